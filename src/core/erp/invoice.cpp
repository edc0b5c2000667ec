// The invoice and its lines.
#include "core/base/schema.h"
#include "core/erp/odoo_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;
// Limits a relation's elements to numbers, for rows whose ids are read as integers later: idsAt,
// behind invoiceLineIds, expects a list of numbers.
constexpr auto kNumbers = ErpElements::numbers;
// The guard acts only in the direct style, so it appears in the invoice's rows and not in those of
// the lines, whose table is cleaned.
constexpr unsigned kG = kGuarded;
// A flag whose field the ERP sends as a text, a reference or a map once it is set.
constexpr unsigned kSetLater = kLenient;

// The reply's "activity_date_deadline", "my_activity_date_deadline" and "invoice_date_due" are
// not kept.
std::vector<ErpKey> invoiceKeys() {
    // Row order sets both the order of decoding, and so which bad value is reported first, and the
    // order of keys in the written map. Members find their rows by key text, so rows may be added
    // or moved without touching them, but a renamed key must be changed in its accessor too. There
    // is no "id" row here; toJson writes the id itself.
    return {
        {"campaign_id", relation, kG},
        {"source_id", relation, kG},
        {"medium_id", relation, kG},
        {"sequence_prefix", text, kG},
        {"sequence_number", number, kG},
        {"activity_ids", relation, kG},
        {"activity_state", text, kG},
        {"activity_user_id", relation, kG},
        {"activity_type_id", relation, kG},
        {"activity_summary", text, kG},
        {"activity_exception_decoration", text, kG},
        {"activity_calendar_event_id", relation, kG},
        {"access_url", text, kG},
        {"access_token", text, kG},
        {"access_warning", text, kG},
        {"name", text, kG},
        {"ref", text, kG},
        {"date", date, kG | kUnwritten},
        {"state", text, kG},
        {"move_type", text, kG},
        {"is_storno", flag},
        {"journal_id", relation, kG},
        {"company_id", relation, kG},
        {"line_ids", relation, kG, kNumbers},
        {"payment_id", relation, kG},
        {"statement_line_id", relation, kG},
        {"tax_cash_basis_rec_id", relation, kG},
        {"tax_cash_basis_origin_move_id", relation, kG},
        {"tax_cash_basis_created_move_ids", relation, kG},
        {"always_tax_exigible", flag},
        {"auto_post", text},
        {"auto_post_until", date, kG},
        {"auto_post_origin_id", relation, kG},
        {"hide_post_button", flag},
        {"to_check", flag},
        {"posted_before", flag},
        {"suitable_journal_ids", relation, kG, kNumbers},
        {"highest_name", text, kG},
        {"made_sequence_hole", flag},
        {"show_name_warning", flag},
        {"type_name", text, kG},
        {"country_code", text, kG},
        {"attachment_ids", relation, kG},
        {"restrict_mode_hash_table", flag},
        {"secure_sequence_number", number},
        {"inalterable_hash", flag, kSetLater},
        {"invoice_line_ids", relation, kG, kNumbers},
        // Written last, after the derived keys.
        {"invoice_date", localDate, kG | kUnwritten},
        {"invoice_payment_term_id", list, kG},
        {"needed_terms_dirty", flag},
        {"partner_id", relation, kG},
        {"commercial_partner_id", relation, kG},
        {"partner_shipping_id", relation, kG},
        {"partner_bank_id", relation, kG},
        {"fiscal_position_id", relation, kG},
        {"payment_reference", text, kG},
        {"display_qr_code", flag},
        {"qr_code_method", flag, kSetLater},
        {"invoice_outstanding_credits_debits_widget", map, kG},
        {"invoice_has_outstanding", flag},
        {"invoice_payments_widget", map, kG},
        {"company_currency_id", relation, kG},
        {"currency_id", relation, kG},
        {"direction_sign", number},
        {"amount_untaxed", number},
        {"amount_tax", number},
        {"amount_total", number, kMoney},
        {"amount_residual", number, kMoney},
        {"amount_untaxed_signed", number},
        {"amount_tax_signed", number},
        {"amount_total_signed", number},
        {"amount_total_in_currency_signed", number},
        {"amount_residual_signed", amount},
        {"tax_totals", totals, kG},
        {"payment_state", text},
        {"reversed_entry_id", list, kFlagIsEmptyList},
        {"reversal_move_id", relation, kG},
        {"invoice_vendor_bill_id", flag, kSetLater},
        {"invoice_source_email", flag, kSetLater},
        {"invoice_partner_display_name", text, kG},
        {"quick_edit_mode", flag},
        {"quick_edit_total_amount", number},
        {"narration", text, kG},
        {"is_move_sent", flag},
        {"invoice_user_id", relation, kG},
        {"user_id", relation, kG},
        {"invoice_origin", text, kG},
        {"invoice_incoterm_id", flag, kSetLater},
        {"invoice_cash_rounding_id", flag, kSetLater},
        {"invoice_filter_type_domain", text, kG},
        {"bank_partner_id", relation, kG},
        {"tax_lock_date_message", flag, kSetLater},
        {"display_inactive_currency_warning", flag},
        {"tax_country_id", list, kG},
        {"tax_country_code", text, kG},
        {"has_reconciled_entries", flag},
        {"show_reset_to_draft_button", flag},
        {"partner_credit_warning", text, kG},
        {"duplicated_ref_ids", relation, kG},
        {"show_payment_term_details", flag},
        {"show_discount_details", flag},
        {"__last_update", date, kG},
        {"display_name", text, kG},
        {"create_uid", relation, kG},
        {"create_date", date, kG},
        {"write_uid", relation, kG},
        {"write_date", date, kG},
        {"payment_ids", relation, kG},
        {"statement_line_ids", relation, kG},
        {"edi_document_ids", relation, kG},
        {"edi_state", flag, kSetLater},
        {"edi_error_count", number, kG},
        {"edi_blocking_level", flag, kSetLater},
        {"edi_error_message", flag, kSetLater},
        {"edi_web_services_to_process", text},
        {"edi_show_cancel_button", flag},
        {"edi_show_abandon_cancel_button", flag},
        {"transaction_ids", relation, kG},
        {"authorized_transaction_ids", relation, kG},
        {"amount_paid", amount},
        {"expense_sheet_id", relation, kG},
        {"purchase_vendor_bill_id", flag, kSetLater},
        {"purchase_id", flag, kSetLater},
        {"purchase_order_count", number},
        {"stock_move_id", flag, kSetLater},
        {"stock_valuation_layer_ids", relation, kG},
        {"pos_order_ids", relation, kG},
        {"pos_payment_ids", relation, kG},
        {"team_id", relation, kG},
        {"sale_order_count", number},
        {"landed_costs_ids", relation, kG},
        {"landed_costs_visible", flag},
        {"ticket_id", flag, kSetLater},
        {"timesheet_ids", relation, kG},
        {"timesheet_count", number},
        {"timesheet_encode_uom_id", relation, kG},
        {"timesheet_total_duration", number},
    };
}

// No row carries a guard, because this table is read in the cleaned style, where every false
// already reads as empty. That covers the flag rows too: a false there is held as empty, not as
// false.
std::vector<ErpKey> invoiceLineKeys() {
    // The id is kept as text, so a numeric 42 becomes "42" and an empty one becomes "null".
    // readRowsWithId looks this key up by name, so the row must stay.
    return {
        {"id", idText},
        {"analytic_distribution", flag, kSetLater},
        {"analytic_distribution_search", flag, kSetLater},
        {"analytic_precision", number},
        {"move_id", relation},
        {"journal_id", relation},
        {"company_id", relation},
        {"company_currency_id", relation},
        {"move_name", text},
        {"parent_state", text},
        {"date", date},
        {"ref", text},
        {"is_storno", flag},
        {"sequence", number},
        {"move_type", text},
        {"account_id", relation},
        {"name", text},
        {"debit", number},
        {"credit", number},
        {"balance", number},
        {"cumulated_balance", number},
        {"currency_rate", number},
        {"amount_currency", number},
        {"currency_id", relation},
        {"is_same_currency", flag},
        {"partner_id", relation},
        {"reconcile_model_id", relation},
        {"payment_id", relation},
        {"statement_line_id", relation},
        {"statement_id", relation},
        {"tax_ids", relation},
        {"group_tax_id", relation},
        {"tax_line_id", relation},
        {"tax_group_id", relation},
        {"tax_base_amount", number},
        {"tax_repartition_line_id", relation},
        {"tax_tag_ids", relation},
        {"tax_audit", text},
        {"tax_tag_invert", flag},
        {"amount_residual", real},
        {"amount_residual_currency", real},
        {"reconciled", flag},
        {"full_reconcile_id", relation},
        {"matched_debit_ids", relation},
        {"matched_credit_ids", relation},
        {"matching_number", text},
        {"is_account_reconcile", flag},
        {"account_type", text},
        {"account_internal_group", text},
        {"account_root_id", relation},
        {"display_type", text},
        {"product_id", relation},
        {"product_uom_id", relation},
        {"product_uom_category_id", relation},
        {"quantity", number},
        {"date_maturity", date},
        {"price_unit", number},
        {"price_subtotal", number},
        {"price_total", number},
        {"discount", number},
        {"compute_all_tax_dirty", flag},
        {"epd_dirty", flag},
        {"analytic_line_ids", relation},
        {"discount_date", date},
        {"discount_amount_currency", number},
        {"discount_balance", number},
        {"discount_percentage", number},
        {"blocked", flag},
        {"is_refund", flag},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"vehicle_id", relation},
        {"need_vehicle", flag},
        {"expense_id", relation},
        {"purchase_line_id", relation},
        {"purchase_order_id", relation},
        {"stock_valuation_layer_ids", relation},
        {"is_downpayment", flag},
        {"sale_line_ids", relation, 0, kNumbers},
        {"is_landed_costs_line", flag},
    };
}

// An absent text matches nothing, so a record without the value fails every test built on this.
// The comparison is exact, including case. The choices are views and are used only during the
// call.
bool isOneOf(const std::optional<std::string>& text, std::initializer_list<std::string_view> choices) {
    if (!text) return false;
    for (const auto choice : choices)
        if (*text == choice) return true;
    return false;
}

} // namespace HIS_LOCAL
} // namespace

// The table is built on the first call and lives until the program ends. It has to outlive every
// line read by it, since each ErpRow keeps a pointer to the table's values of absent keys.
const ErpTable& AccountMoveLine::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::invoiceLineKeys());
    return t;
}

// Throws ErpDecodeError at the first refused value in table order, so a caller gets a whole line
// or none. The id member is filled from the "id" row after the rows are read.
AccountMoveLine AccountMoveLine::fromJson(const Json& json) { return readRowsWithId<AccountMoveLine>(json); }

// The id is written from its row, not from the id member, so changing the member after reading
// does not change the output.
Json AccountMoveLine::toJson() const { return writeRows(table()); }

// The reference as [id, name], or an empty list when the line has no product. The invoice's toJson
// takes the product name from its second element.
const Json& AccountMoveLine::productId() const { return listAt(HIS_ERP_ROW("product_id")); }

// The row keeps an integer or a real as received; the accessor widens both to a real, so 3 gives
// 3.0.
std::optional<double> AccountMoveLine::quantity() const { return numberAt(HIS_ERP_ROW("quantity")); }

std::optional<Money> AccountMoveLine::priceSubtotal() const { return moneyAt(HIS_ERP_ROW("price_subtotal")); }

// Built once, on first use, and kept for the whole run for the same reason as the line table. The
// direct style is what makes the kG marks count: a false in an unguarded flag row stays a false.
const ErpTable& AccountMove::table() {
    static const ErpTable t(kRecordName, ErpStyle::direct, HIS_LOCAL::invoiceKeys());
    return t;
}

// Uses the plain reader because the invoice table has no "id" row; readRowsWithId would look that
// key up and end in std::logic_error.
AccountMove AccountMove::fromJson(const Json& json) {
    AccountMove r = readRows<AccountMove>(json);
    // Must come after readRows, which returns a new record: anything stored in r earlier would be
    // overwritten.
    readOdooMail(json, r, kRecordName);
    return r;
}

// The output order is the id, the table's written rows, then the derived keys with the invoice
// date last. The product names come from lines, so they are only as complete as that member is
// when this is called.
Json AccountMove::toJson() const {
    static const std::size_t writeUid = table().indexOf("write_uid");
    static const std::size_t partner = table().indexOf("partner_id");
    static const std::size_t invoiceDate = table().indexOf("invoice_date");
    Json out = Json::object();
    // Entries are appended without a search for an existing key, so an "id" row added to the table
    // would put the key in the map twice.
    objectEntries(out).emplace_back("id", id);
    // Leaves out the two kUnwritten rows. "invoice_date" is appended further down, while "date" is
    // held but does not reach the map.
    table().write(values_, out);
    std::string products;
    // The separator depends on the position, not on the name. A line without a product adds an
    // empty name, so "A", none, "B" gives "A, , B", and no lines give an empty text.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) products += ", ";
        products += ErpValues::displayName(lines[i].productId());
    }
    auto& entries = objectEntries(out);
    // The name is the second element of the write_uid reference, or an empty text when there is
    // none; the key is present either way.
    entries.emplace_back("writeName", displayNameAt(writeUid));
    entries.emplace_back("products", std::move(products));
    entries.emplace_back("partnerName", displayNameAt(partner));
    // Taken from the held row, already turned into local time on reading; an empty date is written
    // as null.
    entries.emplace_back("invoice_date", valueAt(invoiceDate).toJson());
    return out;
}

// Like the other accessors using HIS_ERP_ROW, this looks its row up on the first call and keeps
// it. A key the table does not name therefore shows up as std::logic_error when the accessor runs,
// not when it is compiled. A guarded false gives no text.
std::optional<std::string> AccountMove::name() const { return textAt(HIS_ERP_ROW("name")); }

std::optional<std::string> AccountMove::ref() const { return textAt(HIS_ERP_ROW("ref")); }

std::optional<std::string> AccountMove::state() const { return textAt(HIS_ERP_ROW("state")); }

std::optional<std::string> AccountMove::moveType() const { return textAt(HIS_ERP_ROW("move_type")); }

std::optional<std::string> AccountMove::paymentState() const { return textAt(HIS_ERP_ROW("payment_state")); }

std::optional<std::string> AccountMove::invoiceOrigin() const { return textAt(HIS_ERP_ROW("invoice_origin")); }

// The row is marked kMoney, so an amount that Money cannot hold is refused while reading, before
// this accessor is reached.
std::optional<Money> AccountMove::amountTotal() const { return moneyAt(HIS_ERP_ROW("amount_total")); }

std::optional<Money> AccountMove::amountResidual() const { return moneyAt(HIS_ERP_ROW("amount_residual")); }

std::optional<Money> AccountMove::amountTotalSigned() const { return moneyAt(HIS_ERP_ROW("amount_total_signed")); }

// In local time, unlike create_date and write_date, whose rows use the plain date form. The
// kUnwritten mark affects only the table's writer, so the value is still held here.
std::optional<DateTime> AccountMove::invoiceDate() const { return dateAt(HIS_ERP_ROW("invoice_date")); }

// Only ids, not the lines themselves. An id received as a real is truncated.
std::vector<std::int64_t> AccountMove::invoiceLineIds() const { return idsAt(HIS_ERP_ROW("invoice_line_ids")); }

const Json& AccountMove::partnerId() const { return listAt(HIS_ERP_ROW("partner_id")); }

const Json& AccountMove::journalId() const { return listAt(HIS_ERP_ROW("journal_id")); }

// Null when the invoice has no widget, for instance when the reply gave false. Otherwise the
// pointer leads into this record's values, so it must not outlive the record.
const Json* AccountMove::invoicePaymentsWidget() const {
    const Json* map = valueAt(HIS_ERP_ROW("invoice_payments_widget")).get<Json>();
    // The pointer is tested first because get returns null when the row holds no JSON value.
    return map && map->is_object() ? map : nullptr;
}

// Returns copies, so the result stays valid after the record is gone. A missing widget, a missing
// "content" or one that is not a list all give an empty result, not an error.
std::vector<Json> AccountMove::paymentEntries() const {
    std::vector<Json> out;
    const Json* widget = invoicePaymentsWidget();
    if (!widget) return out;
    const auto content = widget->find("content");
    // The end test must precede is_array, as the iterator may not be dereferenced when the key is
    // absent.
    if (content == widget->end() || !content->is_array()) return out;
    // Entries that are not maps are dropped, so positions may differ from the widget's: a map, a
    // false and a map give two entries.
    for (const Json& entry : *content)
        if (entry.is_object()) out.push_back(entry);
    return out;
}

// All three conditions must hold. A posted "out_invoice" with payment state "partial" qualifies;
// the same invoice in state "draft" does not, nor does a posted "entry". An absent text fails its
// condition.
bool AccountMove::visibleRegisterPaymentBtn() const {
    return state() == "posted" && HIS_LOCAL::isOneOf(paymentState(), {"not_paid", "partial"}) &&
           HIS_LOCAL::isOneOf(moveType(), {"out_invoice", "out_refund", "in_invoice", "in_refund", "out_receipt",
                                           "in_receipt"});
}

// Narrower than the payment button: refunds and receipts are excluded. The two are never true
// together, since this needs "paid" and the other "not_paid" or "partial".
bool AccountMove::canReturn() const {
    return HIS_LOCAL::isOneOf(moveType(), {"out_invoice", "in_invoice"}) && state() == "posted" &&
           paymentState() == "paid";
}

// Any one of the three reasons is enough. An absent flag does not hide the button, and neither
// does an absent move type.
bool AccountMove::hideConfirmBtn() const {
    static const std::size_t hidePost = table().indexOf("hide_post_button");
    static const std::size_t warning = table().indexOf("display_inactive_currency_warning");
    // The comparison with true matters: flagAt returns an optional, which tested on its own would
    // count as true even when it holds false.
    return flagAt(hidePost) == true || moveType() == "entry" || flagAt(warning) == true;
}

} // namespace his
