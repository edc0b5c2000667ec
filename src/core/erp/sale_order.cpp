// The sale order and its tax block.
#include "core/base/schema.h"
#include "core/erp/odoo_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;
// Used by one row, invoice_ids, whose elements are plain integer ids although its form is
// relation.
constexpr auto kIntegers = ErpElements::integers;
// A flag bit like kLenient, kMoney and kUnwritten, so a row joins several of them with |. The
// guard belongs to a row and not to a form: date_order and expected_date are both dates, but only
// the second carries it.
constexpr unsigned kG = kGuarded;
// A flag whose field the ERP sends as a date, a reference or a text once it is set.
constexpr unsigned kSetLater = kLenient;

// A row gives the ERP key, the form its value is read in, then its flags and, for invoice_ids, the
// kind of its elements. The position of a row is also the index of its value in values_, so rows
// and values must stay in step. The accessors below find their row by key: renaming or dropping a
// key here means changing the accessor that names it. There is no id row, unlike in the order
// line's table.
std::vector<ErpKey> saleOrderKeys() {
    return {
        {"campaign_id", relation, kG},
        {"source_id", relation, kG},
        {"medium_id", relation, kG},
        {"activity_ids", relation, kG},
        {"activity_state", text, kG},
        {"activity_user_id", relation, kG},
        {"activity_type_id", relation, kG},
        {"activity_type_icon", flag, kG | kSetLater},
        {"activity_date_deadline", flag, kG | kSetLater},
        {"my_activity_date_deadline", flag, kG | kSetLater},
        {"activity_summary", flag, kG | kSetLater},
        {"activity_exception_decoration", flag, kG | kSetLater},
        {"activity_exception_icon", flag, kG | kSetLater},
        {"activity_calendar_event_id", flag, kG | kSetLater},
        // Written in the mail part's place.
        {"message_has_sms_error", flag, kG | kUnwritten},
        {"access_url", text, kG},
        {"access_token", text, kG},
        {"access_warning", text, kG},
        {"name", text, kG},
        {"company_id", relation, kG},
        {"partner_id", relation, kG},
        {"state", text, kG},
        {"client_order_ref", flag, kG | kSetLater},
        {"create_date", date},
        {"commitment_date", flag, kG | kSetLater},
        {"date_order", date},
        {"origin", text, kG},
        {"reference", flag, kG | kSetLater},
        {"require_signature", flag},
        {"require_payment", flag},
        {"signature", text, kG},
        {"signed_by", relation, kG},
        {"signed_on", flag, kSetLater},
        {"validity_date", flag, kSetLater},
        {"note", text, kG},
        {"partner_invoice_id", relation, kG},
        {"partner_shipping_id", relation, kG},
        {"fiscal_position_id", flag, kSetLater},
        {"payment_term_id", relation, kG},
        {"pricelist_id", relation, kG},
        {"currency_id", relation, kG},
        {"currency_rate", amount},
        {"user_id", relation, kG},
        {"team_id", relation, kG},
        {"order_line", idList, kG},
        {"amount_untaxed", amount},
        {"amount_tax", amount},
        {"amount_total", amount, kMoney},
        {"invoice_count", integer},
        {"invoice_ids", relation, kG, kIntegers},
        {"invoice_status", text},
        {"transaction_ids", relation, kG},
        {"authorized_transaction_ids", relation, kG},
        {"analytic_account_id", flag, kSetLater},
        {"tag_ids", relation, kG},
        {"amount_undiscounted", amount},
        {"country_code", text, kG},
        {"expected_date", date, kG},
        {"is_expired", flag},
        {"partner_credit_warning", text},
        {"tax_country_id", list, kG},
        {"tax_totals", totals, kG},
        {"terms_type", text},
        {"type_name", text},
        {"show_update_fpos", flag},
        {"show_update_pricelist", flag},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation, kG},
        {"write_uid", relation, kG},
        {"write_date", date},
        {"opportunity_id", flag, kSetLater},
        {"sale_order_template_id", flag, kSetLater},
        {"sale_order_option_ids", relation, kG},
        {"purchase_order_count", integer},
        {"incoterm", flag, kSetLater},
        {"incoterm_location", flag, kSetLater},
        {"picking_policy", text},
        {"warehouse_id", relation, kG},
        {"picking_ids", relation, kG},
        {"delivery_count", integer},
        {"delivery_status", text, kG},
        {"procurement_group_id", list, kG},
        {"effective_date", flag, kSetLater},
        {"json_popover", text},
        {"show_json_popover", flag},
        {"pos_order_line_ids", relation, kG},
        {"pos_order_count", integer},
        {"amount_unpaid", real, kMoney},
        {"expense_ids", relation, kG},
        {"expense_count", integer},
        {"mrp_production_count", integer},
        {"mrp_production_ids", relation, kG},
        {"tasks_ids", relation, kG},
        {"tasks_count", integer},
        {"visible_project", flag},
        {"project_id", flag, kSetLater},
        {"project_ids", relation, kG},
        {"project_count", integer},
        {"milestone_count", integer},
        {"is_product_milestone", flag},
        {"timesheet_ids", relation, kG},
        {"timesheet_count", real},
        {"timesheet_encode_uom_id", relation, kG},
        {"timesheet_total_duration", integer},
    };
}

// The two amounts use requiredAmount where the order's own rows use amount. They are the numbers
// that amountUntaxed and amountTotal hand out, while the formatted texts are carried along as the
// ERP wrote them.
std::vector<ErpKey> taxTotalsKeys() {
    return {
        {"amount_untaxed", requiredAmount},
        {"amount_total", requiredAmount},
        {"formatted_amount_total", text},
        {"formatted_amount_untaxed", text},
        // Held as an empty map: the breakdown itself is not kept.
        {"groups_by_subtotal", map},
        {"subtotals", relation},
        {"subtotals_order", relation},
        {"display_tax_base", flag},
    };
}

} // namespace HIS_LOCAL
} // namespace

// Built on the first call and kept until the program ends, so the reference may be held freely.
// The language guarantees that the first call builds it once, even when several threads arrive
// together.
const ErpTable& TaxTotals::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::taxTotalsKeys());
    return t;
}

// Reads the rows, then swaps whatever came under groups_by_subtotal for the value of a blank
// GroupsBySubtotal. Two replies with different tax groups therefore end up with the same value in
// that row.
TaxTotals TaxTotals::fromJson(const Json& json) {
    TaxTotals r = readRows<TaxTotals>(json);
    const std::size_t groups = HIS_ERP_ROW("groups_by_subtotal");
    // The test keeps a missing breakdown apart from one that was sent: an empty row stays empty,
    // and only a filled one becomes the blank map. Without it groupsBySubtotal would report a
    // breakdown for every block.
    if (!r.values_[groups].empty()) r.values_.set(groups, ErpValue(GroupsBySubtotal().toJson()));
    return r;
}

Json TaxTotals::toJson() const { return writeRows(table()); }

// get gives a null pointer when the row holds no double, and that reads as 0.0. A caller can't
// tell a missing amount from a real zero.
double TaxTotals::amountUntaxed() const {
    const std::size_t at = HIS_ERP_ROW("amount_untaxed");
    const auto* v = valueAt(at).get<double>();
    return v ? *v : 0.0;
}

double TaxTotals::amountTotal() const {
    const std::size_t at = HIS_ERP_ROW("amount_total");
    const auto* v = valueAt(at).get<double>();
    return v ? *v : 0.0;
}

// The object is made afresh and not read from the row, so the result tells whether the ERP sent a
// breakdown but nothing about its groups.
std::optional<GroupsBySubtotal> TaxTotals::groupsBySubtotal() const {
    const std::size_t at = HIS_ERP_ROW("groups_by_subtotal");
    if (valueAt(at).empty()) return std::nullopt;
    return GroupsBySubtotal();
}

// The order is read in direct style, while its tax block and its lines use the cleaned style. The
// same ERP value can therefore be held differently in an order and in a line.
const ErpTable& SaleOrder::table() {
    static const ErpTable t(kRecordName, ErpStyle::direct, HIS_LOCAL::saleOrderKeys());
    return t;
}

// Two passes over the same JSON: the first fills the rows of this table, the second adds the mail
// part to the finished record. The record name goes along with the second pass.
SaleOrder SaleOrder::fromJson(const Json& json) {
    SaleOrder r = readRows<SaleOrder>(json);
    readOdooMail(json, r, kRecordName);
    return r;
}

Json SaleOrder::toJson() const {
    // The mail part supplies the object that the order's rows are then written into, so mail keys
    // come first in the result.
    Json out = BaseOdooMail::toJson();
    table().write(values_, out);
    return out;
}

// The row is marked kUnwritten, which concerns writing only: its value is still read and can be
// asked for here.
std::optional<bool> SaleOrder::messageHasSmsErrorValue() const { return flagAt(HIS_ERP_ROW("message_has_sms_error")); }

std::optional<std::string> SaleOrder::name() const { return textAt(HIS_ERP_ROW("name")); }

std::optional<std::string> SaleOrder::state() const { return textAt(HIS_ERP_ROW("state")); }

std::optional<std::string> SaleOrder::invoiceStatus() const { return textAt(HIS_ERP_ROW("invoice_status")); }

// Relies on the kMoney flag of the row. amount_total and amount_unpaid are the two rows that carry
// it, and the two that are read through moneyAt.
std::optional<Money> SaleOrder::amountTotal() const { return moneyAt(HIS_ERP_ROW("amount_total")); }

std::optional<Money> SaleOrder::amountUnpaid() const { return moneyAt(HIS_ERP_ROW("amount_unpaid")); }

std::vector<std::int64_t> SaleOrder::orderLine() const { return idsAt(HIS_ERP_ROW("order_line")); }

std::optional<std::int64_t> SaleOrder::invoiceCount() const { return integerAt(HIS_ERP_ROW("invoice_count")); }

// Gives ids just as orderLine does, though the rows differ: order_line has the form idList,
// invoice_ids is a relation with integer elements.
std::vector<std::int64_t> SaleOrder::invoiceIds() const { return idsAt(HIS_ERP_ROW("invoice_ids")); }

// Null when the order holds no tax block. The block stays owned by the order's value, so the
// pointer must not be kept longer than the order.
const TaxTotals* SaleOrder::taxTotals() const {
    const std::size_t at = HIS_ERP_ROW("tax_totals");
    const auto* totals = valueAt(at).get<ErpValue::Totals>();
    return totals ? totals->get() : nullptr;
}

} // namespace his
