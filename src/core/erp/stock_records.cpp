// The stock records: transfers, their movements, stock levels and reordering rules.
#include <cstdio>

#include "core/erp/odoo_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;
// A value whose field the ERP fills with a flag, a reference or a text once it is set.
constexpr unsigned kSetLater = kLenient;

// The place of create_uid matters: toJson splits the table there to put the creator's name right
// behind it. The transfer's lists of moves and move lines use strictIdList, while backorder_ids
// and the package levels are plain relations. Not every date is a date row: date_deadline,
// delay_alert_date and supplier_receipt_date are kept as text, so dateAt is no way to read them.
std::vector<ErpKey> pickingKeys() {
    return {
        {"id", idText},
        {"name", text},
        {"origin", text},
        {"note", text},
        {"backorder_id", relation},
        {"backorder_ids", relation},
        {"move_type", text},
        {"state", text},
        {"priority", text},
        {"scheduled_date", date},
        {"date_deadline", text},
        {"has_deadline_issue", flag},
        {"date", date},
        {"date_done", date},
        {"delay_alert_date", text},
        {"location_id", relation},
        {"location_dest_id", relation},
        {"move_ids", strictIdList},
        {"move_ids_without_package", strictIdList},
        {"has_scrap_move", flag},
        {"picking_type_id", relation},
        {"picking_type_code", text},
        {"picking_type_entire_packs", flag},
        {"use_create_lots", flag},
        {"use_existing_lots", flag},
        {"hide_picking_type", flag},
        {"partner_id", relation},
        {"company_id", relation},
        {"user_id", relation},
        {"move_line_ids", strictIdList},
        {"move_line_ids_without_package", strictIdList},
        {"move_line_nosuggest_ids", strictIdList},
        {"move_line_exist", flag},
        {"has_packages", flag},
        {"show_check_availability", flag},
        {"show_mark_as_todo", flag},
        {"show_validate", flag},
        {"show_allocation", flag},
        {"owner_id", relation},
        {"printed", flag},
        {"signature", relation, kSetLater},
        {"is_signed", flag},
        {"is_locked", flag},
        {"product_id", relation},
        {"immediate_transfer", flag},
        {"package_level_ids", relation},
        {"package_level_ids_details", relation},
        {"products_availability", text},
        {"products_availability_state", text},
        {"show_set_qty_button", flag},
        {"show_clear_qty_button", flag},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"has_kits", flag},
        {"payment_type", text},
        {"supplier_receipt_number", text},
        {"supplier_receipt_date", text},
        {"received_by", text},
    };
}

// Order counts here: toJson writes the table in pieces and needs lot_name before location_id, and
// location_id before location_dest_id. Moving one of these rows past another would give it ranges
// that run backwards. Other rows may move, which only changes the order of the written keys.
std::vector<ErpKey> moveLineKeys() {
    return {
        {"id", idText},
        {"picking_id", relation},
        {"move_id", relation},
        {"company_id", relation},
        {"product_id", relation},
        {"product_uom_id", relation},
        {"product_uom_category_id", relation},
        {"product_category_name", text},
        {"reserved_qty", number},
        {"reserved_uom_qty", number},
        {"qty_done", number},
        {"package_id", relation},
        {"package_level_id", relation},
        {"lot_id", relation},
        {"lot_name", text},
        {"date", date},
        {"owner_id", flag, kSetLater},
        {"location_id", relation},
        {"location_dest_id", relation},
        {"location_usage", text},
        {"location_dest_usage", text},
        {"lots_visible", flag},
        {"picking_partner_id", relation},
        {"picking_code", text},
        {"picking_type_id", relation},
        {"picking_type_use_create_lots", flag},
        {"picking_type_use_existing_lots", flag},
        {"picking_type_entire_packs", flag},
        {"state", text},
        {"is_initial_demand_editable", flag},
        {"is_inventory", flag},
        {"is_locked", flag},
        {"consume_line_ids", relation},
        {"produce_line_ids", relation},
        {"reference", text},
        {"tracking", text},
        {"origin", text},
        {"description_picking", flag},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"workorder_id", flag, kSetLater},
        {"production_id", flag, kSetLater},
        {"description_bom_line", flag},
        {"expiration_date", flag, kSetLater},
        {"is_expired", flag},
        {"use_expiration_date", flag},
        {"total_price", number},
    };
}

// No row order is relied on here, since toJson writes the table in one piece and adds its names at
// the end. Unlike in the other stock tables, yes-or-no fields such as on_hand and is_outdated are
// texts with kSetLater, so flagAt is not the way to read them. warehouse_id is a list and not a
// relation.
std::vector<ErpKey> quantKeys() {
    return {
        {"id", idText},
        {"product_id", relation},
        {"product_tmpl_id", relation},
        {"product_uom_id", relation},
        {"priority", text},
        {"company_id", relation},
        {"location_id", relation},
        {"warehouse_id", list},
        {"storage_category_id", text, kSetLater},
        {"cyclic_inventory_frequency", number},
        {"lot_id", relation},
        {"sn_duplicated", text, kSetLater},
        {"package_id", relation},
        {"owner_id", text, kSetLater},
        {"quantity", number},
        {"reserved_quantity", number},
        {"available_quantity", number},
        {"in_date", date},
        {"tracking", text},
        {"on_hand", text, kSetLater},
        {"product_categ_id", relation},
        {"inventory_quantity", number},
        {"inventory_quantity_auto_apply", number},
        {"inventory_diff_quantity", number},
        {"inventory_date", text},
        {"inventory_quantity_set", text, kSetLater},
        {"is_outdated", text, kSetLater},
        {"user_id", text, kSetLater},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"removal_date", text},
        {"use_expiration_date", text, kSetLater},
        {"value", number},
        {"currency_id", relation},
        {"accounting_date", text},
        {"cost_method", text},
        {"is_sterilization_equipment", text},
    };
}

// Quantities are required amounts and the three visibility fields are whole numbers read with
// intFromText, which is why visibilityDays uses integerAt and productMinQty uses numberAt. The row
// lead_days_date is where toJson splits the table.
std::vector<ErpKey> orderPointKeys() {
    return {
        {"id", idText},
        {"name", text},
        {"trigger", text},
        {"active", flag},
        {"snoozed_until", flag},
        {"warehouse_id", relation},
        {"location_id", relation},
        {"product_tmpl_id", relation},
        {"product_id", relation},
        {"product_category_id", relation},
        {"product_uom", relation},
        {"product_uom_name", text},
        {"product_min_qty", requiredAmount},
        {"product_max_qty", requiredAmount},
        {"qty_multiple", requiredAmount},
        {"group_id", flag},
        {"company_id", relation},
        {"allowed_location_ids", idList},
        {"rule_ids", idList},
        {"lead_days_date", date},
        {"route_id", relation},
        {"qty_on_hand", requiredAmount},
        {"qty_forecast", requiredAmount},
        {"qty_to_order", requiredAmount},
        {"days_to_order", requiredAmount},
        {"visibility_days", intFromText},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"show_bom", flag},
        {"bom_id", flag},
        {"manufacturing_visibility_days", intFromText},
        {"show_supplier", flag},
        {"supplier_id", flag},
        {"vendor_id", flag},
        {"purchase_visibility_days", intFromText},
    };
}

// Year, month and day joined by "-"; null without a date.
Json calendarDate(const ErpValue& value) {
    // A null pointer means the value holds no DateTime, whether it is empty or of another kind.
    const auto* date = value.get<DateTime>();
    if (!date) return Json();
    char text[32];
    // Pads with zeros, so 7 March 2024 gives 2024-03-07 and the texts sort by date. That takes ten
    // characters and the closing zero, well within the 32; snprintf would cut off a longer text
    // and not write past the end.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year(), date->month(), date->day());
    return std::string(text);
}

} // namespace HIS_LOCAL
} // namespace

// StockPicking

const ErpTable& StockPicking::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::pickingKeys());
    return t;
}

// Needs the id row of pickingKeys. The creator's name is not read from the JSON: creatorName works
// it out from create_uid when asked.
StockPicking StockPicking::fromJson(const Json& json) { return readRowsWithId<StockPicking>(json); }

// Writes the table in two ranges with one extra entry between them. The end of a range is not
// included: create_uid is row 53, so the first write covers rows 0 to 53, then creatorName is
// added, and the second write starts at row 54 with create_date.
Json StockPicking::toJson() const {
    // Looked up once and kept, which is sound because the table never changes after it is built.
    static const std::size_t createUid = table().indexOf("create_uid");
    Json out = Json::object();
    table().write(values_, out, 0, createUid + 1);
    // Appends behind the rows written so far, so the moment of this call decides where the key
    // stands in the output.
    objectEntries(out).emplace_back("creatorName", creatorName());
    table().write(values_, out, createUid + 1, table().keys().size());
    return out;
}

std::optional<std::string> StockPicking::name() const { return textAt(HIS_ERP_ROW("name")); }

std::optional<std::string> StockPicking::note() const { return textAt(HIS_ERP_ROW("note")); }

std::optional<std::string> StockPicking::state() const { return textAt(HIS_ERP_ROW("state")); }

std::optional<DateTime> StockPicking::date() const { return dateAt(HIS_ERP_ROW("date")); }

// The ids come from a strictIdList row. They name the moves and do not load them.
std::vector<std::int64_t> StockPicking::moveIds() const { return idsAt(HIS_ERP_ROW("move_ids")); }

// Derived from the create_uid reference on each call, so there is no second copy of the name that
// could disagree with the record.
std::string StockPicking::creatorName() const { return displayNameAt(HIS_ERP_ROW("create_uid")); }

// StockMoveLine

const ErpTable& StockMoveLine::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::moveLineKeys());
    return t;
}

StockMoveLine StockMoveLine::fromJson(const Json& json) { return readRowsWithId<StockMoveLine>(json); }

// Three keys of the output are not table rows. lot_name is row 14, location_id 17 and
// location_dest_id 18, so the sequence is rows 0 to 13, lotName, rows 15 to 17, locationName, row
// 18, locationDestName, then row 19 to the end. A new extra key needs another split of this kind.
Json StockMoveLine::toJson() const {
    static const std::size_t lot = table().indexOf("lot_name");
    static const std::size_t location = table().indexOf("location_id");
    static const std::size_t locationDest = table().indexOf("location_dest_id");
    Json out = Json::object();
    // Refers to the entries inside out, so the appends below and the table writes fill the same
    // object in turn. Giving out a new value after this line would break that.
    auto& entries = objectEntries(out);
    table().write(values_, out, 0, lot);
    // Takes the place of its row: the first range ends before lot_name and the next starts after
    // it, so the value appears under lotName alone. The two location rows are different, as they
    // are written themselves and then followed by their names.
    entries.emplace_back("lotName", valueAt(lot).toJson());
    table().write(values_, out, lot + 1, location + 1);
    entries.emplace_back("locationName", locationName());
    table().write(values_, out, location + 1, locationDest + 1);
    entries.emplace_back("locationDestName", locationDestName());
    table().write(values_, out, locationDest + 1, table().keys().size());
    return out;
}

// A list of its own, not derived from moveLineKeys: a row added to the table does not appear here
// by itself. Keep both in view when a field is added.
std::vector<std::string> StockMoveLine::getFields() {
    return {"id", "picking_id", "move_id", "company_id", "product_id", "product_uom_id", "product_uom_category_id",
            "product_category_name", "reserved_qty", "reserved_uom_qty", "qty_done", "package_id",
            "package_level_id", "lot_id", "lot_name", "result_package_id", "date", "owner_id", "location_id",
            "location_dest_id", "location_usage", "location_dest_usage", "lots_visible", "picking_partner_id",
            "picking_code", "picking_type_id", "picking_type_use_create_lots", "picking_type_use_existing_lots",
            "picking_type_entire_packs", "state", "is_initial_demand_editable", "is_inventory", "is_locked",
            "consume_line_ids", "produce_line_ids", "reference", "tracking", "origin", "description_picking",
            "__last_update", "display_name", "create_uid", "create_date", "write_uid", "write_date", "workorder_id",
            "production_id", "description_bom_line", "expiration_date", "is_expired", "use_expiration_date",
            "total_price"};
}

// Gives the reference as the ERP's list, not a bare id. It is returned without a copy, so don't
// hold on to it after the record is gone.
const Json& StockMoveLine::productId() const { return listAt(HIS_ERP_ROW("product_id")); }

// The lot's text from its own row lot_name, not the display name of the lot_id reference.
std::optional<std::string> StockMoveLine::lotName() const { return textAt(HIS_ERP_ROW("lot_name")); }

std::optional<DateTime> StockMoveLine::date() const { return dateAt(HIS_ERP_ROW("date")); }

std::optional<std::string> StockMoveLine::reference() const { return textAt(HIS_ERP_ROW("reference")); }

// No value is kept apart from a quantity of zero, so callers choose how to treat a line without
// one.
std::optional<double> StockMoveLine::qtyDone() const {
    return numberAt(HIS_ERP_ROW("qty_done"));
}

// Needs location_id to have been read; the name is part of that reference and has no row of its
// own.
std::string StockMoveLine::locationName() const { return displayNameAt(HIS_ERP_ROW("location_id")); }

std::string StockMoveLine::locationDestName() const { return displayNameAt(HIS_ERP_ROW("location_dest_id")); }

std::string StockMoveLine::pickingPartnerName() const { return displayNameAt(HIS_ERP_ROW("picking_partner_id")); }

// StockQuant

const ErpTable& StockQuant::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::quantKeys());
    return t;
}

StockQuant StockQuant::fromJson(const Json& json) { return readRowsWithId<StockQuant>(json); }

// Unlike a move line, a quant gets its extra names after all of its rows, so the table is written
// whole and no index is needed. Both names are worked out from the location_id and lot_id
// references at the moment of writing.
Json StockQuant::toJson() const {
    Json out = Json::object();
    table().write(values_, out);
    auto& entries = objectEntries(out);
    entries.emplace_back("locationName", locationName());
    entries.emplace_back("lotName", lotName());
    return out;
}

// Much shorter than quantKeys: product_id and currency_id, for example, are in the table but not
// here. Code that relies on productId has to make sure that field was asked for as well.
std::vector<std::string> StockQuant::getFields() {
    return {"id",
            "location_id",
            "warehouse_id",
            "cyclic_inventory_frequency",
            "lot_id",
            "package_id",
            "owner_id",
            "quantity",
            "reserved_quantity",
            "available_quantity",
            "in_date",
            "on_hand",
            "inventory_quantity",
            "inventory_quantity_auto_apply",
            "inventory_diff_quantity",
            "inventory_date",
            "last_count_date"};
}

const Json& StockQuant::productId() const { return listAt(HIS_ERP_ROW("product_id")); }

std::string StockQuant::locationName() const { return displayNameAt(HIS_ERP_ROW("location_id")); }

// The name comes from the lot_id reference, since a quant has no lot_name row.
// StockMoveLine::lotName reads such a row and can return no value, while this one returns a plain
// string.
std::string StockQuant::lotName() const { return displayNameAt(HIS_ERP_ROW("lot_id")); }

std::optional<double> StockQuant::quantity() const {
    return numberAt(HIS_ERP_ROW("quantity"));
}

std::optional<double> StockQuant::inventoryQuantity() const {
    return numberAt(HIS_ERP_ROW("inventory_quantity"));
}

// Taken as the ERP sent it and not worked out from quantity and inventoryQuantity, so it does not
// follow a change to either of them.
std::optional<double> StockQuant::inventoryDiffQuantity() const {
    return numberAt(HIS_ERP_ROW("inventory_diff_quantity"));
}

std::optional<DateTime> StockQuant::inDate() const { return dateAt(HIS_ERP_ROW("in_date")); }

// StockWarehouseOrderPoint

const ErpTable& StockWarehouseOrderPoint::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::orderPointKeys());
    return t;
}

StockWarehouseOrderPoint StockWarehouseOrderPoint::fromJson(const Json& json) { return readRowsWithId<StockWarehouseOrderPoint>(json); }

// Replaces one row and adds one key. lead_days_date is row 19: rows 0 to 18 are written, then the
// day text, then row 20 onwards, and productName comes last.
Json StockWarehouseOrderPoint::toJson() const {
    static const std::size_t leadDays = table().indexOf("lead_days_date");
    Json out = Json::object();
    table().write(values_, out, 0, leadDays);
    // Uses the row's own key again, so the ranges around it must leave that row out or the key
    // would appear twice. Only the day is written and the time is dropped; without a date the key
    // is still there, with null.
    objectEntries(out).emplace_back("lead_days_date", HIS_LOCAL::calendarDate(valueAt(leadDays)));
    table().write(values_, out, leadDays + 1, table().keys().size());
    objectEntries(out).emplace_back("productName", productName());
    return out;
}

std::optional<std::string> StockWarehouseOrderPoint::name() const { return textAt(HIS_ERP_ROW("name")); }

const Json& StockWarehouseOrderPoint::productId() const { return listAt(HIS_ERP_ROW("product_id")); }

// Starts from productId, so the name and the reference come from the same row.
std::string StockWarehouseOrderPoint::productName() const { return displayName(productId()); }

// The fallback of 0.0 covers a row without a number, so a rule with no minimum looks like one with
// a minimum of zero. productMaxQty and qtyOnHand treat their rows in the same way.
double StockWarehouseOrderPoint::productMinQty() const {
    return numberAt(HIS_ERP_ROW("product_min_qty")).value_or(0.0);
}

double StockWarehouseOrderPoint::productMaxQty() const {
    return numberAt(HIS_ERP_ROW("product_max_qty")).value_or(0.0);
}

double StockWarehouseOrderPoint::qtyOnHand() const {
    return numberAt(HIS_ERP_ROW("qty_on_hand")).value_or(0.0);
}

// Gives the full DateTime that was read, including the time that toJson leaves out.
std::optional<DateTime> StockWarehouseOrderPoint::leadDaysDate() const { return dateAt(HIS_ERP_ROW("lead_days_date")); }

// The row has the form intFromText, so it holds a whole number by the time it is read here; an
// empty row gives 0 days.
std::int64_t StockWarehouseOrderPoint::visibilityDays() const {
    return integerAt(HIS_ERP_ROW("visibility_days")).value_or(0);
}

} // namespace his
