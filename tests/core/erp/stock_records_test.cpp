// The stock records: recorded replies read and written back key for key with their derived names,
// the field lists, and the values the rule treats in its own way.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/erp/odoo_records.h"
#include "support/erp_replies.h"
#include "support/record_keys.h"

using namespace his;

namespace {

// Each written key's value as the reply sent it unless `differently` names it.
void checkStockValues(const Json& reply, const Json& written, const char* differentlyText) {
    // The overrides are JSON text so that numbers keep their form: 100.0 and 100 are different
    // expectations here.
    const Json differently = Json::parse(differentlyText);
    // Only written keys are visited, so a reply key that the record fails to write goes unnoticed
    // here. The callers compare the key lists separately for that reason.
    for (const auto& [key, value] : written.items()) {
        // This assertion leaves only the helper, not the calling test. It has to come before the
        // at() below, which would throw for a key that neither map has.
        ASSERT_TRUE(differently.contains(key) || reply.contains(key)) << key;
        const Json& expected = differently.contains(key) ? differently.at(key) : reply.at(key);
        // Comparing the dumped text tells 5 from 5.0 and null from an empty list, and the message
        // names the key at fault.
        EXPECT_EQ(value.dump(), expected.dump()) << key;
    }
}

// The reply's keys in order without `dropped`, `renamed` keys renamed and `derived` keys after
// the key named first in each pair.
std::vector<std::string> stockKeysWritten(const Json& reply, const std::vector<std::string>& dropped,
                                     const std::vector<std::pair<std::string, std::string>>& renamed,
                                     const std::vector<std::pair<std::string, std::string>>& derived) {
    std::vector<std::string> keys;
    // The key is taken by value because the rename below changes it in place.
    for (std::string key : test::keysOf(reply)) {
        // Dropping is decided on the reply's own name, before any rename, so `dropped` must list
        // names as the ERP sends them.
        if (std::find(dropped.begin(), dropped.end(), key) != dropped.end()) continue;
        for (const auto& [from, to] : renamed)
            if (key == from) key = to;
        keys.push_back(key);
        // This looks at the key after renaming, so a derived key that follows a renamed one must
        // be paired with the new name. For example, location_id with the pair {location_id,
        // locationName} gives location_id, locationName.
        for (const auto& [after, name] : derived)
            if (key == after) keys.push_back(name);
    }
    return keys;
}

TEST(StockPicking, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedStockPicking());
    const auto picking = StockPicking::fromJson(reply);
    // The id is held as text on the stock records, while the sale order holds it as a number; the
    // written form is the quoted "3105" as well.
    EXPECT_EQ(picking.id, "3105");
    EXPECT_EQ(picking.name(), "WH/INT/00311");
    EXPECT_EQ(picking.note(), "<p>Ward 3, bed 12</p>");
    EXPECT_EQ(picking.state(), "done");
    // The clock digits are read as local time and written back unchanged as
    // 2024-05-01T09:40:12.000, with no shift between zones.
    EXPECT_EQ(picking.date(), DateTime::local(2024, 5, 1, 9, 40, 12));
    EXPECT_EQ(picking.moveIds(), (std::vector<std::int64_t>{12, 13}));
    // The name is the second element of the create_uid pair, so [6,"Nurse Saran"] gives "Nurse
    // Saran".
    EXPECT_EQ(picking.creatorName(), "Nurse Saran");
    const Json written = picking.toJson();
    // The visit id is read past and not written, and the one derived key stands directly after the
    // key it comes from.
    EXPECT_EQ(test::keysOf(written), stockKeysWritten(reply, {"qor_visit_id"}, {}, {{"create_uid", "creatorName"}}));
    // The expected key list is built from the reply, so it would move along with an edited reply.
    // The fixed count catches that.
    EXPECT_EQ(written.size(), 63u);
    // Empty values take two forms here: relations such as partner_id are written as an empty list,
    // flags such as has_kits as null. Code that reads the map has to expect both.
    checkStockValues(reply, written, R"({
 "id": "3105", "backorder_id": [], "has_deadline_issue": null, "delay_alert_date": null, "partner_id": [],
 "scheduled_date": "2024-05-01T10:00:00.000", "date": "2024-05-01T09:40:12.000",
 "date_done": "2024-05-01T11:02:00.000", "__last_update": "2024-05-01T11:02:00.000",
 "create_date": "2024-05-01T09:40:12.000", "write_date": "2024-05-01T11:02:00.000",
 "picking_type_entire_packs": null, "use_create_lots": null, "hide_picking_type": null, "has_scrap_move": null,
 "show_check_availability": null, "show_mark_as_todo": null, "show_validate": null, "show_allocation": null,
 "has_packages": null, "owner_id": [], "immediate_transfer": null, "show_set_qty_button": null,
 "show_clear_qty_button": null, "has_kits": null, "creatorName": "Nurse Saran"
})");
}

TEST(StockMoveLine, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedStockMoveLine());
    const auto line = StockMoveLine::fromJson(reply);
    EXPECT_EQ(line.id, "41");
    EXPECT_EQ(line.qtyDone(), 20.0);
    // A movement without a lot has no lot name at all, not an empty text, and null is written for
    // it.
    EXPECT_EQ(line.lotName(), std::nullopt);
    EXPECT_EQ(line.reference(), "WH/INT/00311");
    EXPECT_EQ(line.date(), DateTime::local(2024, 5, 1, 11, 2, 0));
    EXPECT_EQ(line.locationName(), "WH/Pharmacy");
    EXPECT_EQ(line.locationDestName(), "WH/Ward 3");
    // A product has no derived key on this record, so its name is taken from the relation pair
    // when it is needed.
    EXPECT_EQ(ErpValues::displayName(line.productId()), "Paracetamol 500 mg");
    const Json written = line.toJson();
    // Here all three changes meet: one key is dropped, one is renamed, and each location is
    // followed by its name.
    EXPECT_EQ(test::keysOf(written),
              stockKeysWritten(reply, {"result_package_id"}, {{"lot_name", "lotName"}},
                          {{"location_id", "locationName"}, {"location_dest_id", "locationDestName"}}));
    // The reply holds the 52 requested fields; without the dropped one and with the two location
    // names that makes 53.
    EXPECT_EQ(written.size(), 53u);
    // Empty relations are not uniform on this record: package_id is written as an empty list, but
    // owner_id, workorder_id and production_id as null. The picking writes an empty owner_id as a
    // list.
    checkStockValues(reply, written, R"({
 "id": "41", "package_id": [], "package_level_id": [], "lotName": null, "owner_id": null,
 "date": "2024-05-01T11:02:00.000", "__last_update": "2024-05-01T11:02:00.000",
 "create_date": "2024-05-01T10:59:30.000", "write_date": "2024-05-01T11:02:00.000",
 "picking_partner_id": [], "picking_type_use_create_lots": null, "picking_type_entire_packs": null,
 "is_initial_demand_editable": null, "is_inventory": null, "description_picking": null, "workorder_id": null,
 "production_id": null, "description_bom_line": null, "is_expired": null,
 "locationName": "WH/Pharmacy", "locationDestName": "WH/Ward 3"
})");
}

TEST(StockQuant, ARecordReadWithTheItemDetailsFieldsKeepsWhatWasAskedFor) {
    const Json reply = Json::parse(test::recordedStockQuant());
    const auto quant = StockQuant::fromJson(reply);
    EXPECT_EQ(quant.id, "902");
    EXPECT_EQ(quant.locationName(), "WH/Pharmacy");
    EXPECT_EQ(quant.lotName(), "LOT-2406");
    EXPECT_EQ(quant.quantity(), 180.0);
    EXPECT_EQ(quant.inventoryQuantity(), 175.5);
    // The difference fits the two quantities, 175.5 - 180 = -4.5, but it comes from the reply: the
    // value check below expects it exactly as sent.
    EXPECT_EQ(quant.inventoryDiffQuantity(), -4.5);
    EXPECT_EQ(quant.inDate(), DateTime::local(2024, 4, 30, 3, 15, 0));
    const Json written = quant.toJson();
    // The list is spelled out because this reply holds only the requested fields, while the record
    // writes its full set, so the order cannot be derived from the reply. Both derived names stand
    // at the end here, not after their source keys.
    EXPECT_EQ(test::keysOf(written),
              (std::vector<std::string>{
                  "id", "product_id", "product_tmpl_id", "product_uom_id", "priority", "company_id", "location_id",
                  "warehouse_id", "storage_category_id", "cyclic_inventory_frequency", "lot_id", "sn_duplicated",
                  "package_id", "owner_id", "quantity", "reserved_quantity", "available_quantity", "in_date",
                  "tracking", "on_hand", "product_categ_id", "inventory_quantity", "inventory_quantity_auto_apply",
                  "inventory_diff_quantity", "inventory_date", "inventory_quantity_set", "is_outdated", "user_id",
                  "__last_update", "display_name", "create_uid", "create_date", "write_uid", "write_date",
                  "removal_date", "use_expiration_date", "value", "currency_id", "accounting_date", "cost_method",
                  "is_sterilization_equipment", "locationName", "lotName"}));
    // This map is not const because the two loops below add the fields that were not requested.
    Json differently = Json::parse(R"({
 "id": "902", "package_id": [], "in_date": "2024-04-30T03:15:00.000", "locationName": "WH/Pharmacy",
 "lotName": "LOT-2406"
})");
    // Not asked for: empty lists for the relations, null elsewhere.
    for (const char* relation : {"product_id", "product_tmpl_id", "product_uom_id", "company_id", "product_categ_id",
                                 "create_uid", "write_uid", "currency_id"})
        differently[relation] = Json::array();
    // user_id is in this group although it looks like a relation: absent, it is written as null,
    // while create_uid and write_uid become empty lists.
    for (const char* other : {"priority", "storage_category_id", "sn_duplicated", "tracking", "inventory_quantity_set",
                              "is_outdated", "user_id", "__last_update", "display_name", "create_date", "write_date",
                              "removal_date", "use_expiration_date", "value", "accounting_date", "cost_method",
                              "is_sterilization_equipment"})
        differently[other] = nullptr;
    // The text returned by dump() lives until the end of this call, which is long enough because
    // the helper parses it at once.
    checkStockValues(reply, written, differently.dump().c_str());
    EXPECT_FALSE(written.contains("last_count_date"));
}

TEST(StockWarehouseOrderPoint, ARecordedReplyReadsAndWritesBackKeyForKey) {
    const Json reply = Json::parse(test::recordedStockWarehouseOrderPoint());
    const auto rule = StockWarehouseOrderPoint::fromJson(reply);
    EXPECT_EQ(rule.id, "17");
    EXPECT_EQ(rule.name(), "OP/00017");
    EXPECT_EQ(rule.productName(), "Paracetamol 500 mg");
    EXPECT_EQ(rule.productMinQty(), 100.0);
    EXPECT_EQ(rule.productMaxQty(), 500.0);
    EXPECT_EQ(rule.qtyOnHand(), 40.0);
    // The visibility days are whole numbers and are written without a fraction, unlike the
    // quantities above, which are reals.
    EXPECT_EQ(rule.visibilityDays(), 3);
    const Json written = rule.toJson();
    // The product name follows purchase_visibility_days and not product_id, so the pair names that
    // key as its place.
    EXPECT_EQ(test::keysOf(written), stockKeysWritten(reply, {}, {}, {{"purchase_visibility_days", "productName"}}));
    // Nothing is dropped and one name is added, so the recorded reply itself has 39 keys.
    EXPECT_EQ(written.size(), 40u);
    // Each quantity gets a fraction when written, such as 100.0, while lead_days_date keeps only
    // its date and the other dates carry a time.
    checkStockValues(reply, written, R"({
 "id": "17", "snoozed_until": null, "group_id": null, "route_id": [], "show_bom": null, "bom_id": null,
 "show_supplier": null, "supplier_id": null, "vendor_id": null,
 "product_min_qty": 100.0, "qty_multiple": 1.0, "qty_on_hand": 40.0, "days_to_order": 0.0,
 "lead_days_date": "2025-01-01", "visibility_days": 3, "purchase_visibility_days": 0,
 "__last_update": "2024-05-01T11:02:00.000", "create_date": "2024-01-10T04:00:00.000",
 "write_date": "2024-05-01T11:02:00.000", "productName": "Paracetamol 500 mg"
})");
}

TEST(StockRecords, FieldListsAreThoseTheScreensAskFor) {
    const auto lineFields = StockMoveLine::getFields();
    EXPECT_EQ(lineFields.size(), 52u);
    // The package is requested although the record does not write it back. Its place is fixed
    // because the order of the list counts as well.
    EXPECT_EQ(lineFields[15], "result_package_id");
    // The recorded movement was read with exactly that list.
    EXPECT_EQ(lineFields, test::keysOf(Json::parse(test::recordedStockMoveLine())));
    // Comparing the lists in order ties the recorded reply to the request: a field added to one
    // must be added to the other at the same place.
    EXPECT_EQ(StockQuant::getFields(), test::keysOf(Json::parse(test::recordedStockQuant())));
}

// One key of a reply alone: what the record writes under `writtenKey`, or nullptr when it fails.
struct StockKeyCase {
    // The key as the ERP sends it; it is set on the base reply, or erased from it when the value
    // is absent.
    const char* key;
    const char* value;  // nullptr: absent
    // It differs from `key` where the record renames or derives, so lot_name is looked up as
    // lotName and create_uid can be looked up as creatorName.
    const char* writtenKey;
    const char* written;  // nullptr: the record does not decode
};

// The base supplies what a record needs before it can be read at all. Three of the records can be
// read from an empty object and use the default.
template <class R> void checkStockKeys(const std::vector<StockKeyCase>& cases, const char* base = "{}") {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.value ? c.value : "absent"));
        // The base is parsed again for each case, so a key set or erased by one row cannot reach
        // the next.
        Json reply = Json::parse(base);
        // The erase matters when the base itself holds the key: without it, an absent required
        // amount would still be found there.
        if (c.value) reply[c.key] = Json::parse(c.value);
        else reply.erase(c.key);
        // The braces keep the else below with this if, since the assertion macro expands to an if
        // and else of its own.
        if (c.written) { EXPECT_EQ(R::fromJson(reply).toJson().at(c.writtenKey).dump(), c.written); }
        else EXPECT_THROW((void)R::fromJson(reply), ErpDecodeError);
    }
}

TEST(StockPicking, ValuesTheRuleTreatsInItsOwnWay) {
    checkStockKeys<StockPicking>({
        {"move_ids", "[12,13]", "move_ids", "[12,13]"},
        {"move_ids", "false", "move_ids", "[]"},
        {"move_ids", nullptr, "move_ids", "[]"},
        {"move_ids", "[8.9,-2.5]", "move_ids", "[8,-2]"},
        {"move_ids", R"(["7"])", "move_ids", "[7]"},
        {"move_ids", R"(["abc"])", "move_ids", nullptr},
        {"move_line_nosuggest_ids", R"([""])", "move_line_nosuggest_ids", nullptr},
        {"move_line_ids", "[true]", "move_line_ids", nullptr},
        {"move_line_ids", "5", "move_line_ids", nullptr},
        {"date_deadline", R"("2024-05-01 10:00:00")", "date_deadline", R"("2024-05-01 10:00:00")"},
        {"scheduled_date", R"("2024-05-01 10:00:00")", "scheduled_date", R"("2024-05-01T10:00:00.000")"},
        {"printed", "false", "printed", "null"},
        {"printed", "true", "printed", "true"},
        {"printed", nullptr, "printed", "null"},
        {"printed", R"("yes")", "printed", nullptr},
        {"signature", R"("iVBORw0KGgo=")", "signature", R"("iVBORw0KGgo=")"},
        {"signature", "false", "signature", "[]"},
        {"create_uid", nullptr, "creatorName", R"("")"},
        {"create_uid", R"([6,"Nurse Saran"])", "creatorName", R"("Nurse Saran")"},
        {"name", "5", "name", nullptr},
    });
    // A key the record does not know is ignored while reading and does not come back when writing.
    const auto picking = StockPicking::fromJson(Json::parse(R"({"scheduled_date":"2024-05-01 10:00:00","x_other":[1]})"));
    EXPECT_FALSE(picking.toJson().contains("x_other"));
    // The first bad value in the table's order names the record and the key.
    try {
        (void)StockPicking::fromJson(Json::parse(R"({"received_by":1,"move_ids":["x"]})"));
        ADD_FAILURE() << "decoded";
    } catch (const ErpDecodeError& e) {
        // The reply puts received_by first, yet the error names move_ids: the order in which the
        // record reads its keys decides, not the order in the reply.
        EXPECT_EQ(e.key(), "move_ids");
    }
}

// A missing lot name is null, but a missing location name is an empty text, so the two need
// different checks for "none". The quantity takes a number or false and refuses the text "2",
// while an id list would accept "7".
TEST(StockMoveLine, ValuesTheRuleTreatsInItsOwnWay) {
    checkStockKeys<StockMoveLine>({
        {"lot_name", R"("LOT-1")", "lotName", R"("LOT-1")"},
        {"lot_name", "false", "lotName", "null"},
        {"lot_name", nullptr, "lotName", "null"},
        {"location_id", "false", "locationName", R"("")"},
        {"location_dest_id", "[]", "locationDestName", R"("")"},
        {"expiration_date", R"("2026-06-30 00:00:00")", "expiration_date", R"("2026-06-30 00:00:00")"},
        {"owner_id", R"([57,"Bat-Erdene Dorj"])", "owner_id", R"([57,"Bat-Erdene Dorj"])"},
        {"workorder_id", R"([3,"WO/3"])", "workorder_id", R"([3,"WO/3"])"},
        {"production_id", "false", "production_id", "null"},
        {"is_expired", R"("no")", "is_expired", nullptr},
        {"qty_done", "2.5", "qty_done", "2.5"},
        {"qty_done", "false", "qty_done", "null"},
        {"qty_done", R"("2")", "qty_done", nullptr},
    });
    // Even when the reply carries a package it is not written, so that omission does not depend on
    // the value being empty.
    const Json written = StockMoveLine::fromJson(Json::parse(R"({"result_package_id":[4,"PACK"]})")).toJson();
    EXPECT_FALSE(written.contains("result_package_id"));
    // The lot name goes out only under its new key; the ERP's own key is not written beside it.
    EXPECT_FALSE(written.contains("lot_name"));
}

// A quantity keeps the form it was sent in, so 5 stays 5 and does not become 5.0 as the reorder
// rule's amounts do. A missing lot is an empty list and an empty name, whereas a warehouse sent as
// false is null.
TEST(StockQuant, ValuesTheRuleTreatsInItsOwnWay) {
    checkStockKeys<StockQuant>({
        {"warehouse_id", "false", "warehouse_id", "null"},
        {"warehouse_id", R"([1,"WH"])", "warehouse_id", R"([1,"WH"])"},
        {"quantity", "5", "quantity", "5"},
        {"quantity", "2.5", "quantity", "2.5"},
        {"on_hand", "true", "on_hand", "true"},
        {"on_hand", "false", "on_hand", "null"},
        {"owner_id", R"([57,"Bat-Erdene Dorj"])", "owner_id", R"([57,"Bat-Erdene Dorj"])"},
        {"use_expiration_date", "true", "use_expiration_date", "true"},
        {"inventory_date", R"("2024-12-31")", "inventory_date", R"("2024-12-31")"},
        {"lot_id", nullptr, "lotName", R"("")"},
        {"lot_id", nullptr, "lot_id", "[]"},
        {"location_id", "[]", "locationName", R"("")"},
        {"location_id", R"([8,"Main Store"])", "locationName", R"("Main Store")"},
        {"tracking", "true", "tracking", nullptr},
    });
    const auto quant = StockQuant::fromJson(Json::parse(R"({"on_hand":true,"owner_id":[57,"Bat-Erdene Dorj"]})"));
    // A true flag keeps its value; the table above shows that false comes back as null, so only
    // true can be told from "not sent".
    EXPECT_EQ(quant.toJson().at("on_hand"), true);
}

TEST(StockWarehouseOrderPoint, ValuesTheRuleTreatsInItsOwnWay) {
    // Every required amount set, so that each case fails only by its own key.
    const char* base = R"({"product_min_qty":1,"product_max_qty":1,"qty_multiple":1,"qty_on_hand":1,)"
                       R"("qty_forecast":1,"qty_to_order":1,"days_to_order":1})";
    // Day counts are lenient: absent, false and "abc" give 0, 3.0 gives 3 and "7" gives 7, but
    // "NaN" fails. Text in allowed_location_ids becomes 0, where the picking's move_ids would
    // fail. The amounts are strict: false, absent and the text "4" are refused.
    checkStockKeys<StockWarehouseOrderPoint>(
        {
            {"visibility_days", nullptr, "visibility_days", "0"},
            {"visibility_days", "false", "visibility_days", "0"},
            {"visibility_days", R"("abc")", "visibility_days", "0"},
            {"visibility_days", "3.0", "visibility_days", "3"},
            {"manufacturing_visibility_days", R"("7")", "manufacturing_visibility_days", "7"},
            {"purchase_visibility_days", R"("NaN")", "purchase_visibility_days", nullptr},
            {"allowed_location_ids", "[8,9]", "allowed_location_ids", "[8,9]"},
            {"allowed_location_ids", R"(["x"])", "allowed_location_ids", "[0]"},
            {"product_min_qty", "10", "product_min_qty", "10.0"},
            {"product_min_qty", "false", "product_min_qty", nullptr},
            {"product_min_qty", nullptr, "product_min_qty", nullptr},
            {"qty_on_hand", R"("4")", "qty_on_hand", nullptr},
            {"lead_days_date", R"("2024-03-05 00:00:00")", "lead_days_date", R"("2024-03-05")"},
            {"lead_days_date", "false", "lead_days_date", "null"},
            {"product_id", nullptr, "productName", R"("")"},
            {"active", "false", "active", "null"},
        },
        base);
}

} // namespace
