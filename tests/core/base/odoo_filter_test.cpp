/*
 * Compares the JSON that the Odoo request and record types produce, as whole dumps, so that key
 * order, argument positions and fixed values all count. Filters are built through their setters
 * and turned into positional arguments, mail records are read from loosely typed replies and
 * written back, and a stock picking body is written from its constructor arguments.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/odoo_filter.h"
#include "core/base/schema.h"
#include "core/erp/odoo_records.h"
#include "support/time_zone.h"

using namespace his;

namespace {

TEST(BaseOdooFilter, PositionalArguments) {
    struct Case {
        const char* name;
        BaseOdooFilter filter;
        const char* expected;
    };
    BaseOdooFilter paged;
    // Page size 16 and page 2, counted from zero, become offset 32 and limit 16 in the expected
    // arguments.
    paged.setRange(16, 2);
    BaseOdooFilter orFilter;
    // An empty field name adds the bare operator. Odoo domains use prefix notation, so "|" has to
    // come before the two conditions it joins.
    orFilter.setFilterAnd("", "", Json(), "|");
    orFilter.setFilterAnd("name", "ilike", "%a%");
    orFilter.setFilterAnd("name", "ilike", "%b%");
    orFilter.fields = {"id", "name"};
    BaseOdooFilter grouped;
    // Grouping inserts an argument before the offset, which shifts the later positions by one.
    grouped.groupBy = std::vector<std::string>{"journal_id"};
    grouped.count = 80;
    grouped.setFilterAnd("state", "in", Json::array({"posted", "paid"}));
    const Case cases[] = {
        {"empty", BaseOdooFilter(), R"([[],[],0,20,false])"},
        {"paged", paged, R"([[],[],32,16,false])"},
        {"or", orFilter, R"([["|",["name","ilike","%a%"],["name","ilike","%b%"]],["id","name"],0,20,false])"},
        {"grouped", grouped, R"([[["state","in",["posted","paid"]]],[],["journal_id"],0,80,false])"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.filter.toJsonRpc().dump(), c.expected) << c.name;
}

// Conditions are appended, not keyed by field; otherwise a second bound on the same date would
// replace the first.
TEST(BaseOdooFilter, SameFieldTwiceGivesTwoConditions) {
    BaseOdooFilter f;
    f.setFilterAnd("invoice_date", ">=", "2024-01-01");
    f.setFilterAnd("invoice_date", ">=", "2024-02-01");
    EXPECT_EQ(f.filter.size(), 2u);
}

TEST(BaseOdooMail, ReadsLenientlyAndWritesEveryKeyInOrder) {
    // Numbers may come as text or with a fraction, "2" as 2 and 3.9 as 3, and Odoo sends false for
    // an empty field, which a counter reads as 0.
    const auto mail = BaseOdooMail::fromJson(Json::parse(
        R"({"message_follower_ids":[1,"2",3.9],"message_main_attachment_id":[7,"scan.pdf"],)"
        R"("message_needaction_counter":"4","message_attachment_count":false,"has_message":true,)"
        R"("website_message_ids":null,"message_has_sms_error":true})"));
    EXPECT_EQ(mail.toJson().dump(),
              R"({"id":0,"message_is_follower":null,"message_follower_ids":[1,2,3],"message_partner_ids":[],)"
              R"("message_ids":[],"has_message":true,"message_needaction":null,"message_needaction_counter":4,)"
              R"("message_has_error":null,"message_has_error_counter":0,"message_attachment_count":0,)"
              R"("message_main_attachment_id":[7,0],"website_message_ids":[],"message_has_sms_error":null})");
    EXPECT_TRUE(BaseOdooMail::fromJson(Json::parse(R"({"id":12,"message_main_attachment_id":false})"))
                    .messageMainAttachmentId.empty());
    EXPECT_EQ(BaseOdooMail::fromJson(Json::parse(R"({"id":"12.7"})")).id, 12);
}

TEST(CreateBodyStockPicking, FixedValuesAndKeyOrder) {
    // The scheduled date is written in local time, so the zone is pinned: 02:03:04 UTC is 10:03:04
    // at UTC+8. On another machine zone the literal would not match.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    CreateBodyStockPicking body(DateTime::utc(2024, 5, 1, 2, 3, 4), {Json(1)},
                                {Json::array({0, "virtual_1", Json::object({{"product_id", 9}})})}, {}, {}, {},
                                std::nullopt, true, "aGk=", "visit-1");
    EXPECT_EQ(body.toJson().dump(),
              R"({"is_locked":true,"immediate_transfer":true,"priority":"0","partner_id":3,"picking_type_id":2,)"
              R"("location_id":8,"location_dest_id":5,"supplier_receipt_number":false,"supplier_receipt_date":false,)"
              R"("scheduled_date":"2024-05-01 10:03:04","origin":"","payment_type":"cash",)"
              R"("move_line_nosuggest_ids":[1],"move_line_ids_without_package":[[0,"virtual_1",{"product_id":9}]],)"
              R"("package_level_ids_details":[],"move_ids_without_package":[],"package_level_ids":[],)"
              R"("move_type":"direct","user_id":2,"note":null,"is_signed":true,"signature":"aGk=","qor_visit_id":"visit-1"})");
}

} // namespace
