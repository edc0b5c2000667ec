// The product template, the payment journal and the payments grouped by journal.
#include <QString>

#include "core/base/schema.h"
#include "core/erp/odoo_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;
// Element kind for id lists whose elements are to be numbers. It is the fourth column of a row, so
// a row that needs it must fill the flags column first, with 0 if it has no flags.
constexpr auto kNumbers = ErpElements::numbers;
// In productTemplateKeys() every text, relation and list row carries this flag, while the number
// and date rows do not; journalKeys() sets no flags at all. Flags are joined with |, as in
// "description_picking", which has both kG and kSetLater.
constexpr unsigned kG = kGuarded;
// A flag whose field the ERP sends as a text or a reference once it is set.
constexpr unsigned kSetLater = kLenient;

// Columns are key, form, flags and element kind, the last two left out where the defaults do.
// There is no "id" row: the id is a member of the record and toJson() writes it separately.
// name(), dose(), drugDoseUnitText() and detailedType() name their rows by key, so those four keys
// and their text form have to stay in step with the accessors.
std::vector<ErpKey> productTemplateKeys() {
    return {
        {"__last_update", date},
        {"product_variant_count", number},
        {"service_type", text, kG},
        {"visible_expense_policy", flag},
        {"is_kits", flag},
        {"is_product_variant", flag},
        {"attribute_line_ids", relation, kG},
        {"type", text, kG},
        {"company_id", flag, kSetLater},
        {"pricelist_item_count", number},
        {"tracking", text, kG},
        {"show_on_hand_qty_status_button", flag},
        {"show_forecasted_qty_status_button", flag},
        {"qty_available", number},
        {"uom_name", text, kG},
        {"virtual_available", number},
        {"nbr_moves_in", number},
        {"nbr_moves_out", number},
        {"reordering_min_qty", number},
        {"reordering_max_qty", number},
        {"nbr_reordering_rules", number},
        {"bom_count", number},
        {"used_in_bom_count", number},
        {"mrp_product_qty", number},
        {"purchased_product_qty", number},
        {"sales_count", number},
        {"image_1920", text, kG},
        {"image_display", text, kG},
        {"priority", text, kG},
        {"name", text, kG},
        {"product_tmpl_id", relation, kG},
        {"sale_ok", flag},
        {"purchase_ok", flag},
        {"active", flag},
        {"detailed_type", text, kG},
        {"e_service_type", list, kG},
        {"service_code", text, kG},
        {"e_general_type", text, kG},
        {"invoice_policy", text, kG},
        {"expense_policy", text, kG},
        {"product_tooltip", text, kG},
        {"list_price", number},
        {"lst_price", number},
        {"tax_string", text, kG},
        {"taxes_id", relation, kG, kNumbers},
        {"standard_price", number},
        {"cost_method", text, kG},
        {"valuation", text, kG},
        {"default_code", text, kG},
        {"barcode", text, kG},
        {"categ_id", relation, kG},
        {"product_tag_ids", relation, kG},
        {"additional_product_tag_ids", relation, kG},
        {"currency_id", relation, kG},
        {"cost_currency_id", relation, kG},
        {"product_variant_id", relation, kG},
        {"description", text, kG},
        {"e_parent_service_id", relation, kG},
        {"optional_product_ids", relation, kG},
        {"available_in_pos", flag},
        {"to_weight", flag},
        {"pos_categ_id", flag, kSetLater},
        {"description_sale", text, kG},
        {"seller_ids", relation, kG},
        {"variant_seller_ids", relation, kG},
        {"service_to_purchase", flag},
        {"supplier_taxes_id", relation, kG, kNumbers},
        {"purchase_method", text, kG},
        {"description_purchase", text, kG},
        {"has_available_route_ids", flag},
        {"route_ids", relation, kG, kNumbers},
        {"route_from_categ_ids", relation, kG},
        {"weight", number},
        {"weight_uom_name", text, kG},
        {"volume", number},
        {"volume_uom_name", text, kG},
        {"produce_delay", number},
        {"days_to_prepare_mo", number},
        {"sale_delay", number},
        {"property_stock_production", relation, kG},
        {"property_stock_inventory", relation, kG},
        {"description_pickingin", flag, kG | kSetLater},
        {"description_pickingout", flag, kG | kSetLater},
        {"description_picking", flag, kG | kSetLater},
        {"property_account_income_id", flag, kSetLater},
        {"property_account_expense_id", flag, kSetLater},
        {"property_account_creditor_price_difference", flag, kSetLater},
        {"tblt_id", text, kG},
        {"registration_number", text, kG},
        {"name_en", text, kG},
        {"name_mn", text, kG},
        {"drug_thumbnail", text, kG},
        {"drug_sell_condition", text, kG},
        {"drug_otc_category", text, kG},
        {"is_emergency_drug", flag},
        {"atc_code", text, kG},
        {"drug_active_components", relation, kG},
        {"drug_other_components", relation, kG},
        {"country_id", relation, kG},
        {"manufacture_id", relation, kG},
        {"drug_type_id", relation, kG},
        {"package_type_text", text, kG},
        {"package_size", number},
        {"dose", text, kG},
        {"drug_dose_unit_text", text, kG},
        {"drug_storage_condition", text, kG},
        {"incompatible_active_components", relation, kG},
        {"display_name", text, kG},
    };
}

// Unlike the product's rows, these include "id" and the activity keys, as a journal has no
// separate mail part. Three of the kNumbers lists, the inbound, outbound and available methods,
// are fetched through idsAt() as integers; "pos_payment_method_ids" has the same form but no
// accessor.
std::vector<ErpKey> journalKeys() {
    return {
        {"id", idText},
        {"activity_ids", relation},
        {"activity_state", text},
        {"activity_user_id", relation},
        {"activity_type_id", relation},
        {"activity_type_icon", text},
        {"activity_date_deadline", date},
        {"my_activity_date_deadline", date},
        {"activity_summary", text},
        {"activity_exception_decoration", text},
        {"activity_exception_icon", text},
        {"activity_calendar_event_id", relation},
        {"name", text},
        {"code", text},
        {"active", flag},
        {"type", text},
        {"account_control_ids", relation},
        {"default_account_type", text},
        {"default_account_id", relation},
        {"suspense_account_id", relation},
        {"restrict_mode_hash_table", flag},
        {"sequence", number},
        {"invoice_reference_type", text},
        {"invoice_reference_model", text},
        {"currency_id", relation},
        {"company_id", relation},
        {"country_code", text},
        {"refund_sequence", flag},
        {"payment_sequence", flag},
        {"sequence_override_regex", text},
        {"inbound_payment_method_line_ids", relation, 0, kNumbers},
        {"outbound_payment_method_line_ids", relation, 0, kNumbers},
        {"profit_account_id", relation},
        {"loss_account_id", relation},
        {"company_partner_id", relation},
        {"bank_account_id", relation},
        {"bank_statements_source", text},
        {"bank_acc_number", text},
        {"bank_id", relation},
        {"sale_activity_type_id", relation},
        {"sale_activity_user_id", relation},
        {"sale_activity_note", text},
        {"alias_id", relation},
        {"alias_domain", text},
        {"alias_name", text},
        {"journal_group_ids", relation},
        {"secure_sequence_id", relation},
        {"available_payment_method_ids", relation, 0, kNumbers},
        {"selected_payment_method_codes", text},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"kanban_dashboard", text},
        {"kanban_dashboard_graph", text},
        {"data_activity_data", text},
        {"show_on_dashboard", flag},
        {"color", number},
        {"current_statement_balance", number},
        {"has_statement_lines", flag},
        {"entries_count", number},
        {"has_sequence_holes", flag},
        {"edi_format_ids", relation},
        {"compatible_edi_ids", relation},
        {"pos_payment_method_ids", relation, 0, kNumbers},
    };
}

} // namespace HIS_LOCAL
} // namespace

// Direct style goes with readRows() and the separate mail read in fromJson(), whereas
// AccountJournal pairs the cleaned style with readRowsWithId(). Style, rows and reading call
// belong together, so change them as a set.
const ErpTable& ProductTemplate::table() {
    static const ErpTable t(kRecordName, ErpStyle::direct, HIS_LOCAL::productTemplateKeys());
    return t;
}

// Makes two passes over the same JSON: readRows() fills the table's values, then readOdooMail()
// fills the BaseOdooMail part of the same object. A bad value that throws among the product's own
// keys ends the read before the mail part is looked at, and in either pass a throw means that no
// half-read product reaches the caller.
ProductTemplate ProductTemplate::fromJson(const Json& json) {
    ProductTemplate r = readRows<ProductTemplate>(json);
    readOdooMail(json, r, kRecordName);
    return r;
}

Json ProductTemplate::toJson() const {
    Json out = Json::object();
    // Appended without a look for an earlier "id", which is enough because out is still empty and
    // the table has no such row. Going first also puts the id ahead of the table's keys.
    objectEntries(out).emplace_back("id", id);
    table().write(values_, out);
    return out;
}

std::optional<std::string> ProductTemplate::name() const { return textAt(HIS_ERP_ROW("name")); }

std::optional<std::string> ProductTemplate::dose() const { return textAt(HIS_ERP_ROW("dose")); }

std::optional<std::string> ProductTemplate::drugDoseUnitText() const { return textAt(HIS_ERP_ROW("drug_dose_unit_text")); }

std::optional<std::string> ProductTemplate::detailedType() const { return textAt(HIS_ERP_ROW("detailed_type")); }

const ErpTable& AccountJournal::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::journalKeys());
    return t;
}

AccountJournal AccountJournal::fromJson(const Json& json) { return readRowsWithId<AccountJournal>(json); }

Json AccountJournal::toJson() const { return writeRows(table()); }

std::optional<std::string> AccountJournal::name() const { return textAt(HIS_ERP_ROW("name")); }

// A journal without a name is compared as "null", which matches neither accepted name, so the
// answer is false.
bool AccountJournal::isEmd() const { return isEmdName(name().value_or("null")); }

bool AccountJournal::isEmdName(std::string_view name) {
    // Lower-casing goes through QString because lower-casing UTF-8 byte by byte would not handle
    // the Cyrillic name. The length is passed since a string_view need not end in a zero byte.
    // "EMD" and "ЭМД" match; "EMD 2" and " emd" do not, as nothing is trimmed.
    const QString lower = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower();
    return lower == QStringLiteral("emd") || lower == QStringLiteral("эмд");
}

// The row is declared with kNumbers, which suits the integers returned here; the same holds for
// the two lists below.
std::vector<std::int64_t> AccountJournal::inboundPaymentMethodLineIds() const { return idsAt(HIS_ERP_ROW("inbound_payment_method_line_ids")); }

std::vector<std::int64_t> AccountJournal::outboundPaymentMethodLineIds() const { return idsAt(HIS_ERP_ROW("outbound_payment_method_line_ids")); }

std::vector<std::int64_t> AccountJournal::availablePaymentMethodIds() const { return idsAt(HIS_ERP_ROW("available_payment_method_ids")); }

// The amount stands last so that toJson() can write the first two rows under their own keys and
// add the amount under another. A row inserted before it would shift the range used there. The
// kMoney flag goes with moneyAt() in amount().
const ErpTable& JournalGroup::table() {
    static const ErpTable t(kRecordName, ErpStyle::plain,
                            {{"journal_id_count", ErpForm::integer},
                             {"journal_id", ErpForm::relation},
                             {"amount_company_currency_signed", ErpForm::real, kMoney}});
    return t;
}

JournalGroup JournalGroup::fromJson(const Json& json) { return readRows<JournalGroup>(json); }

// A count of 3 and the journal [5, "Cash"] come out under their own keys, followed by
// "journalName" as "Cash (3)" and the amount as "amount". That last key is not the one the table
// reads, so fromJson() on this output finds no amount.
Json JournalGroup::toJson() const {
    Json out = Json::object();
    // Covers rows 0 and 1, the count and the journal; row 2 is held back because it gets its new
    // key below.
    table().write(values_, out, 0, 2);
    out["journalName"] = journalName();
    out["amount"] = valueAt(HIS_ERP_ROW("amount_company_currency_signed")).toJson();
    return out;
}

std::optional<std::int64_t> JournalGroup::journalIdCount() const { return integerAt(HIS_ERP_ROW("journal_id_count")); }

const Json& JournalGroup::journalId() const { return listAt(HIS_ERP_ROW("journal_id")); }

std::optional<Money> JournalGroup::amount() const { return moneyAt(HIS_ERP_ROW("amount_company_currency_signed")); }

// The parts fall back separately: [5, "Cash"] with a count of 3 gives "Cash (3)", without a count
// "Cash (0)", and with neither " (0)", leading space included.
std::string JournalGroup::journalName() const {
    return displayName(journalId()) + " (" + std::to_string(journalIdCount().value_or(0)) + ")";
}

} // namespace his
