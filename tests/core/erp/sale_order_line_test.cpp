// The sale-order line: a recorded reply read and written back key for key, and the values the
// cleaned rule and the line's own forms treat in their own way.
#include <gtest/gtest.h>

#include "core/erp/odoo_records.h"
#include "support/erp_replies.h"
#include "support/record_keys.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// Stands for a key that is missing from the reply, as opposed to one sent as false.
const Json kAbsent = Json::value_t::discarded;

// Starts from the complete recorded line and replaces or removes one key, so the remaining keys
// are known to decode and the outcome depends on the changed key alone.
Json lineWith(const char* key, const Json& value) {
    Json reply = Json::parse(test::recordedSaleOrderLine());
    if (value.is_discarded()) reply.erase(key);
    else reply[key] = value;
    return reply;
}

TEST(SaleOrderLine, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedSaleOrderLine());
    const auto line = SaleOrderLine::fromJson(reply);
    EXPECT_EQ(line.id, "57");
    // These four fields stay empty after decoding, even though the line carries create_date and
    // write_date; the reply's own dates must not leak into them.
    EXPECT_FALSE(line.dateCreated || line.creatorUserId || line.dateChanged || line.modifierUserId);
    EXPECT_EQ(line.name(), "X-ray");
    // The getter answers false for an empty flag, so callers see a plain yes or no while toJson
    // writes null for the same flag.
    EXPECT_FALSE(line.isRewardLine());
    EXPECT_FALSE(line.isDownpayment());
    EXPECT_EQ(line.displayType(), std::nullopt);
    EXPECT_EQ(line.priceUnit(), 45000.0);
    EXPECT_EQ(line.qtyInvoiced(), 1);
    EXPECT_EQ(line.priceSubtotal(), 90000.0);

    const Json written = line.toJson();
    // Compared before the values, so a lost or extra key is reported as such and not only as a
    // wrong value.
    EXPECT_EQ(test::keysOf(written), test::keysOf(reply));
    // False reads as empty, counts as integers, dates as ISO text without zone, the id as text.
    const Json differently = Json::parse(R"({
 "id": "57", "analytic_distribution": null, "analytic_distribution_search": null, "display_type": null,
 "is_downpayment": null, "is_expense": null, "pricelist_item_id": null, "product_packaging_id": null,
 "product_packaging_qty": 0.0, "qty_delivered": 0, "qty_invoiced": 1, "qty_to_invoice": 1,
 "product_updatable": null, "__last_update": "2024-03-05T02:25:11.482913", "create_date": "2024-03-05T02:20:30.000",
 "write_date": "2024-03-05T02:25:11.482913", "is_configurable_product": null,
 "scheduled_date": "2024-03-05T02:20:30.000", "forecast_expected_date": null, "is_mto": null,
 "display_qty_widget": null, "project_id": null, "task_id": null, "remaining_hours_available": null,
 "has_displayed_warning_upsell": null, "is_reward_line": null
})");
    for (const auto& [key, value] : written.items()) {
        const Json& expected = differently.contains(key) ? differently.at(key) : reply.at(key);
        EXPECT_EQ(value.dump(), expected.dump()) << key;
    }
}

TEST(SaleOrderLine, ValuesTheLineTreatsInItsOwnWay) {
    // Invoiced quantities are cut toward zero, so 1.5 gives 1 and -1.5 gives -1; the text "3" is
    // accepted, and anything without a number gives 0. A missing customer_lead is 0.0, but a false
    // price_unit is null. A date sent with Z keeps it, and an unreadable one becomes null.
    // forecast_expected_date is passed on untouched, with its space, unlike the other dates here.
    const struct {
        const char* key;
        Json sent;
        const char* written;
    } cases[] = {
        {"is_reward_line", Json(false), "null"},
        {"is_reward_line", Json(true), "true"},
        {"is_downpayment", Json(false), "null"},
        {"order_id", Json(false), "[]"},
        {"order_id", kAbsent, "[]"},
        {"qty_invoiced", Json(2.0), "2"},
        {"qty_invoiced", Json(1.5), "1"},
        {"qty_invoiced", Json(-1.5), "-1"},
        {"qty_invoiced", Json("3"), "3"},
        {"qty_invoiced", kAbsent, "0"},
        {"qty_invoiced", Json("abc"), "0"},
        {"qty_invoiced", Json(false), "0"},
        {"qty_invoiced", Json::array({1}), "0"},
        {"price_unit", Json(0.0), "0.0"},
        {"price_unit", Json(45000), "45000.0"},
        {"price_unit", Json(false), "null"},
        {"customer_lead", kAbsent, "0.0"},
        {"customer_lead", Json(3), "3.0"},
        {"__last_update", Json("2024-03-05 02:25:11"), R"("2024-03-05T02:25:11.000")"},
        {"__last_update", Json("2024-03-05T02:25:11Z"), R"("2024-03-05T02:25:11.000Z")"},
        {"__last_update", Json("not a date"), "null"},
        {"scheduled_date", kAbsent, "null"},
        {"route_id", Json::array({5, "Deliver in 1 step"}), R"([5,"Deliver in 1 step"])"},
        {"analytic_distribution", Json::parse(R"({"3":100.0})"), R"({"3":100.0})"},
        {"forecast_expected_date", Json("2024-03-07 00:00:00"), R"("2024-03-07 00:00:00")"},
        {"project_id", Json::array({4, "Radiology"}), R"([4,"Radiology"])"},
        {"id", kAbsent, R"("null")"},
    };
    for (const auto& c : cases) {
        const auto line = SaleOrderLine::fromJson(lineWith(c.key, c.sent));
        EXPECT_EQ(line.toJson().at(c.key).dump(), c.written) << c.key << " " << c.sent.dump();
    }
    EXPECT_TRUE(SaleOrderLine::fromJson(lineWith("is_reward_line", Json(true))).isRewardLine());
    EXPECT_EQ(SaleOrderLine::fromJson(lineWith("qty_invoiced", Json(2.0))).qtyInvoiced(), 2);
    // A price of 0.0 is a real value and must not be mistaken for an empty one, which is what
    // false gives.
    EXPECT_EQ(SaleOrderLine::fromJson(lineWith("price_unit", Json(0.0))).priceUnit(), 0.0);
}

TEST(SaleOrderLine, AValueOfAnotherFormFailsTheLineNamingTheKey) {
    // The leniency of qty_invoiced does not extend to other numbers: price_unit refuses "45000" as
    // text, and sequence refuses 1.5 instead of cutting it. customer_lead falls back to 0.0 when
    // missing, yet the text "0" is an error.
    const struct {
        const char* key;
        Json sent;
    } cases[] = {
        {"price_unit", Json("45000")},
        {"order_id", Json("S00041")},
        {"name", Json(7)},
        {"is_service", Json("yes")},
        {"sequence", Json(1.5)},
        {"customer_lead", Json("0")},
    };
    for (const auto& c : cases) {
        // Uses try and catch instead of EXPECT_THROW because the exception's contents are checked
        // as well: it has to name both the record and the key that failed.
        try {
            SaleOrderLine::fromJson(lineWith(c.key, c.sent));
            // Reached only when decoding succeeded, which would otherwise pass unnoticed because
            // no expectation in the catch block would run.
            ADD_FAILURE() << c.key << " " << c.sent.dump();
        } catch (const ErpDecodeError& e) {
            EXPECT_EQ(e.record(), "SaleOrderLine");
            EXPECT_EQ(e.key(), c.key);
        }
    }
    // Here the whole reply has the wrong form, so there is no single key to check and the
    // exception type is enough.
    EXPECT_THROW(SaleOrderLine::fromJson(Json::array()), ErpDecodeError);
}

} // namespace HIS_LOCAL
} // namespace
