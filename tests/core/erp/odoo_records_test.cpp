// The ERP records typed where they are read: the invoice's partner and origin, and the id map.
#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"

using namespace his;

namespace {

TEST(OdooRecords, AnInvoiceReadsItsPartnerAndOriginAndTheErpFalseAsEmpty) {
    const char* invoice = R"({"id":3,"invoice_origin":"S0009","partner_id":[5,"Bat"],"state":"posted"})";
    const auto move = AccountMove::fromJson(Json::parse(invoice));
    EXPECT_EQ(move.invoiceOrigin, "S0009");
    ASSERT_EQ(move.partnerId.size(), 2u);
    EXPECT_EQ(move.partnerId[0], Json(5));
    EXPECT_EQ(move.toJson().dump(), invoice);

    const auto empty = AccountMove::fromJson(Json::parse(R"({"id":4,"invoice_origin":false,"partner_id":false})"));
    EXPECT_FALSE(empty.invoiceOrigin);
    EXPECT_TRUE(empty.partnerId.empty());
    for (const char* text : {R"({"partner_id":5})", R"({"invoice_origin":["S0009"]})"})
        EXPECT_THROW(AccountMove::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(OdooRecords, TheIdMapReadsTextIdsByKindAndGivesTheMapBack) {
    const char* reply = R"({"patients":{"15":"p1","7":"p2"},"services":null,"visits":{"9":"v1"}})";
    const auto ids = HisIdsMapResponse::fromJson(Json::parse(reply));
    EXPECT_EQ(ids.patients.at("15"), "p1");
    EXPECT_EQ(ids.patients.size(), 2u);
    EXPECT_TRUE(ids.services.empty());
    EXPECT_TRUE(ids.practitioners.empty());
    EXPECT_EQ(ids.visits.at("9"), "v1");
    EXPECT_EQ(ids.toJson().dump(), reply);
    for (const char* text : {R"({"visits":{"9":9}})", R"({"patients":{"15":null}})", R"({"orderDetails":[]})"})
        EXPECT_THROW(HisIdsMapResponse::fromJson(Json::parse(text)), RecordReadError) << text;
}

} // namespace
