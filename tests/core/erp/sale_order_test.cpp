// The sale order and its tax block: a recorded reply read and written back key for key, and the
// values the ERP sends that the rule treats in its own way.
#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"
#include "support/erp_replies.h"
#include "support/time_zone.h"

using namespace his;

namespace {

// The writer's keys: the mail part, its "message_has_sms_error" the order's own, then the order's.
constexpr const char* kWrittenKeys[] = {
    "id", "message_is_follower", "message_follower_ids", "message_partner_ids", "message_ids", "has_message",
    "message_needaction", "message_needaction_counter", "message_has_error", "message_has_error_counter",
    "message_attachment_count", "message_main_attachment_id", "website_message_ids", "message_has_sms_error",
    "campaign_id", "source_id", "medium_id", "activity_ids", "activity_state", "activity_user_id",
    "activity_type_id", "activity_type_icon", "activity_date_deadline", "my_activity_date_deadline",
    "activity_summary", "activity_exception_decoration", "activity_exception_icon", "activity_calendar_event_id",
    "access_url", "access_token", "access_warning", "name", "company_id", "partner_id", "state",
    "client_order_ref", "create_date", "commitment_date", "date_order", "origin", "reference",
    "require_signature", "require_payment", "signature", "signed_by", "signed_on", "validity_date", "note",
    "partner_invoice_id", "partner_shipping_id", "fiscal_position_id", "payment_term_id", "pricelist_id",
    "currency_id", "currency_rate", "user_id", "team_id", "order_line", "amount_untaxed", "amount_tax",
    "amount_total", "invoice_count", "invoice_ids", "invoice_status", "transaction_ids",
    "authorized_transaction_ids", "analytic_account_id", "tag_ids", "amount_undiscounted", "country_code",
    "expected_date", "is_expired", "partner_credit_warning", "tax_country_id", "tax_totals", "terms_type",
    "type_name", "show_update_fpos", "show_update_pricelist", "__last_update", "display_name", "create_uid",
    "write_uid", "write_date", "opportunity_id", "sale_order_template_id", "sale_order_option_ids",
    "purchase_order_count", "incoterm", "incoterm_location", "picking_policy", "warehouse_id", "picking_ids",
    "delivery_count", "delivery_status", "procurement_group_id", "effective_date", "json_popover",
    "show_json_popover", "pos_order_line_ids", "pos_order_count", "amount_unpaid", "expense_ids",
    "expense_count", "mrp_production_count", "mrp_production_ids", "tasks_ids", "tasks_count", "visible_project",
    "project_id", "project_ids", "project_count", "milestone_count", "is_product_milestone", "timesheet_ids",
    "timesheet_count", "timesheet_encode_uom_id", "timesheet_total_duration",
};

// Where the written map differs from the reply: the ERP's false under guarded keys, dates as
// ISO-8601 text, amounts as reals, the attachment pair as ids and the tax block's own form.
constexpr const char* kWrittenDifferently = R"({
 "campaign_id": [], "source_id": [], "medium_id": [], "activity_state": null, "activity_user_id": [],
 "activity_type_id": [], "activity_type_icon": null, "activity_date_deadline": null,
 "my_activity_date_deadline": null, "activity_summary": null, "activity_exception_decoration": null,
 "activity_exception_icon": null, "activity_calendar_event_id": null,
 "message_main_attachment_id": [88, 0], "message_has_sms_error": null, "access_token": null,
 "create_date": "2024-03-05T02:20:30.000", "commitment_date": null, "date_order": "2024-03-05T02:20:30.000",
 "reference": null, "signature": null, "signed_by": [], "payment_term_id": [], "currency_rate": 1.0,
 "amount_total": 120000.0, "amount_undiscounted": 120000.0, "expected_date": "2024-03-05T02:20:30.000",
 "tax_totals": {"amount_untaxed": 107142.86, "amount_total": 120000.0,
  "formatted_amount_total": "120,000.00 ₮", "formatted_amount_untaxed": "107,142.86 ₮",
  "groups_by_subtotal": {}, "subtotals": [{"name": "Untaxed Amount", "amount": 107142.86}],
  "subtotals_order": ["Untaxed Amount"], "display_tax_base": null},
 "__last_update": "2024-03-05T02:25:11.000", "write_date": "2024-03-05T02:25:11.000",
 "delivery_status": null, "procurement_group_id": null
})";

// The typed getters are checked first, then the written map twice: its keys in order, then each
// value. A value that kWrittenDifferently does not name has to come back exactly as the reply sent
// it.
TEST(SaleOrder, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedSaleOrder());
    const SaleOrder order = SaleOrder::fromJson(reply);
    EXPECT_EQ(order.id, 41);
    // The ids keep the reply's order, 905 before 901; sorting them while reading would fail here.
    EXPECT_EQ(order.messageIds, (std::vector<std::int64_t>{905, 901}));
    EXPECT_EQ(order.name(), "S00041");
    EXPECT_EQ(order.state(), "sale");
    EXPECT_EQ(order.invoiceStatus(), "invoiced");
    EXPECT_EQ(order.amountTotal(), Money::whole(120000));
    EXPECT_EQ(order.amountUnpaid(), Money());
    EXPECT_EQ(order.orderLine(), (std::vector<std::int64_t>{312, 313}));
    EXPECT_EQ(order.invoiceCount(), 1);
    EXPECT_EQ(order.invoiceIds(), std::vector<std::int64_t>{77});
    ASSERT_TRUE(order.taxTotals());
    EXPECT_EQ(order.taxTotals()->amountTotal(), 120000.0);
    // The getter only says that the groups were sent. Their content is not kept, so the written
    // block holds an empty object; a block with false there writes null instead.
    EXPECT_TRUE(order.taxTotals()->groupsBySubtotal());

    // The key list is not alphabetical, so this comparison also fixes the order in which toJson
    // writes. Moving a key in the writer means moving it in kWrittenKeys too.
    const Json written = order.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(kWrittenKeys), std::end(kWrittenKeys)));
    const Json differently = Json::parse(kWrittenDifferently);
    for (const auto& [key, value] : written.items()) {
        // The override wins when a key is in both maps. A written key found in neither makes at()
        // throw and ends the test, so a new derived key has to be added to kWrittenDifferently.
        const Json& expected = differently.contains(key) ? differently.at(key) : reply.at(key);
        // The texts are compared because Json equality treats 120000 and 120000.0 as the same
        // number, while dump() keeps them apart and so shows whether an amount was written as a
        // real.
        EXPECT_EQ(value.dump(), expected.dump()) << key;
    }
    // What was set under the flags kept for later goes back as it came.
    EXPECT_EQ(written.at("validity_date"), "2024-04-04");
    // These two are compared with literals, not with the reply, so they hold their values even if
    // the recorded reply is edited.
    EXPECT_EQ(written.at("client_order_ref"), "VISIT-2024-0311");
}

// The order read from the reply with one key replaced, as its map writes that key back.
std::string writtenWith(const char* key, const char* value, const char* writtenKey = nullptr) {
    // The reply starts as an empty object, so the order is read from this one key alone and the
    // rest count as absent. That works only because an order can be read with its other keys
    // missing.
    Json reply = Json::object();
    reply[key] = Json::parse(value);
    // A bad value throws ErpDecodeError out of fromJson before anything is written, and the table
    // below relies on that for its failing rows.
    return SaleOrder::fromJson(reply).toJson().at(writtenKey ? writtenKey : key).dump();
}

// The same false has three outcomes by key: validity_date keeps it, expected_date turns it into
// null and create_date refuses it. Whole numbers differ as well: amount_total takes 120 and writes
// 120.0, while amount_unpaid refuses 0 and takes 0.0.
TEST(SaleOrder, ValuesTheRuleTreatsInItsOwnWay) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    // A tax block needs both amounts: with amount_untaxed alone, or with amount_total false, the
    // whole order fails. Its other members may be missing and are then written as null or as an
    // empty list.
    const struct {
        const char* key;
        const char* value;
        const char* written;  // nullptr: the order does not decode
    } cases[] = {
        {"tax_totals", "false", "null"},
        {"tax_totals", R"({"amount_untaxed":100,"amount_total":112,"groups_by_subtotal":{"VAT":[1]}})",
         R"({"amount_untaxed":100.0,"amount_total":112.0,"formatted_amount_total":null,)"
         R"("formatted_amount_untaxed":null,"groups_by_subtotal":{},"subtotals":[],"subtotals_order":[],)"
         R"("display_tax_base":null})"},
        {"tax_totals", R"({"amount_untaxed":1,"amount_total":1,"groups_by_subtotal":false,"display_tax_base":true})",
         R"({"amount_untaxed":1.0,"amount_total":1.0,"formatted_amount_total":null,)"
         R"("formatted_amount_untaxed":null,"groups_by_subtotal":null,"subtotals":[],"subtotals_order":[],)"
         R"("display_tax_base":true})"},
        {"tax_totals", R"({"amount_untaxed":100})", nullptr},
        {"tax_totals", R"({"amount_untaxed":100,"amount_total":false})", nullptr},
        {"tax_totals", R"({"amount_untaxed":1,"amount_total":1,"groups_by_subtotal":[]})", nullptr},
        {"tax_totals", R"({"amount_untaxed":1,"amount_total":1,"subtotals":true})", nullptr},
        {"order_line", "[12,13]", "[12,13]"},
        {"invoice_ids", "[5]", "[5]"},
        {"invoice_ids", "[5.0]", nullptr},
        {"client_order_ref", "false", "null"},
        {"client_order_ref", "true", "null"},
        {"validity_date", "false", "false"},
        {"expected_date", "false", "null"},
        {"create_date", "false", nullptr},
        {"create_date", R"("not a date")", "null"},
        {"amount_total", "120", "120.0"},
        {"amount_unpaid", "0", nullptr},
        {"amount_unpaid", "0.0", "0.0"},
        {"invoice_status", "false", nullptr},
        {"invoice_count", "false", nullptr},
        {"message_has_sms_error", "true", "null"},
        {"message_has_sms_error", R"("no")", nullptr},
        {"message_is_follower", R"("yes")", nullptr},
        {"unknown_key", "false", "false"},
    };
    for (const auto& c : cases) {
        // Several rows share a key, so the trace carries the value too; otherwise a failure would
        // not tell which row it came from.
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        // This row needs its own branch because writtenWith looks the key up in the written map,
        // where an unknown key does not exist. Its third column is therefore not compared. The
        // string_view makes the test compare text, not pointers.
        if (std::string_view(c.key) == "unknown_key") {
            Json reply = Json::parse(R"({"unknown_key":false})");
            EXPECT_FALSE(SaleOrder::fromJson(reply).toJson().contains("unknown_key"));
        } else if (c.written) {
            EXPECT_EQ(writtenWith(c.key, c.value), c.written);
        } else {
            // Only ErpDecodeError passes. Another exception, such as the one at() throws for a
            // missing key, fails the row.
            EXPECT_THROW(writtenWith(c.key, c.value), ErpDecodeError);
        }
    }
    // An absent block reads as no block, the same result that the table's first row gets from
    // false.
    EXPECT_FALSE(SaleOrder::fromJson(Json::object()).taxTotals());
    // The whole number 120 reads as the amount 120, not as a count of smaller units.
    EXPECT_EQ(SaleOrder::fromJson(Json::parse(R"({"amount_total":120})")).amountTotal(), Money::whole(120));
}

// Both values in the first reply are bad, so the key in the error tells which part was read first.
// It is "name", although the mail key stands first in the reply and the mail part is also written
// first.
TEST(SaleOrder, TheOwnKeysAreReadBeforeTheMailPart) {
    try {
        (void)SaleOrder::fromJson(Json::parse(R"({"message_is_follower":"x","name":5})"));
        FAIL() << "decoded";
    } catch (const ErpDecodeError& e) {
        EXPECT_EQ(e.record(), "SaleOrder");
        EXPECT_EQ(e.key(), "name");
    }
    // The mail key alone also fails. This proves that the first reply really held two bad values
    // and that the order of reading chose between them.
    try {
        (void)SaleOrder::fromJson(Json::parse(R"({"message_is_follower":"x"})"));
        FAIL() << "decoded";
    } catch (const ErpDecodeError& e) {
        EXPECT_EQ(e.key(), "message_is_follower");
    }
}

TEST(SaleOrder, AnOrderNotReadWritesEveryKeyEmpty) {
    const SaleOrder order;
    EXPECT_FALSE(order.name());
    EXPECT_TRUE(order.orderLine().empty());
    // An unset value still gets its key, so a reader of the map can count on the full set of keys
    // whatever the ERP sent.
    EXPECT_EQ(order.toJson().size(), std::size(kWrittenKeys));
}

} // namespace
