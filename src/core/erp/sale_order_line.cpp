// The line of a sale order, read in cleaned style: every false reads as empty.
#include "core/erp/odoo_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;
// A flag whose field the ERP sends as a reference, a map or a date once it is set.
constexpr unsigned kSetLater = kLenient;

// The id row is needed by readRowsWithId, which fromJson uses. Numbers come in several forms:
// prices and taxes are amounts, the delivered, invoiced and to-invoice quantities are counts, and
// product_packaging_qty and customer_lead use amountOrZero. The accessor has to fit the form:
// qty_invoiced is read with integerAt, price_unit with numberAt. Changing a form here means
// checking the accessor of that key.
std::vector<ErpKey> saleOrderLineKeys() {
    return {
        {"id", idText},
        {"analytic_distribution", flag, kSetLater},
        {"analytic_distribution_search", flag},
        {"analytic_precision", integer},
        {"order_id", relation},
        {"sequence", integer},
        {"company_id", relation},
        {"currency_id", relation},
        {"order_partner_id", relation},
        {"salesman_id", relation},
        {"state", text},
        {"display_type", text},
        {"is_downpayment", flag},
        {"is_expense", flag},
        {"product_id", relation},
        {"product_template_id", relation},
        {"product_uom_category_id", relation},
        {"product_custom_attribute_value_ids", relation},
        {"product_no_variant_attribute_value_ids", relation},
        {"name", text},
        {"product_uom_qty", amount},
        {"product_uom", relation},
        {"tax_id", relation},
        {"pricelist_item_id", flag, kSetLater},
        {"price_unit", amount},
        {"discount", amount},
        {"price_reduce", amount},
        {"price_subtotal", amount},
        {"price_tax", amount},
        {"price_total", amount},
        {"price_reduce_taxexcl", amount},
        {"price_reduce_taxinc", amount},
        {"product_packaging_id", flag, kSetLater},
        {"product_packaging_qty", amountOrZero},
        {"customer_lead", amountOrZero},
        {"qty_delivered_method", text},
        {"qty_delivered", count},
        {"qty_invoiced", count},
        {"qty_to_invoice", count},
        {"analytic_line_ids", relation},
        {"invoice_lines", relation},
        {"invoice_status", text},
        {"untaxed_amount_invoiced", amount},
        {"untaxed_amount_to_invoice", amount},
        {"product_type", text},
        {"product_updatable", flag},
        {"product_uom_readonly", flag},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"sale_order_option_ids", relation},
        {"is_configurable_product", flag},
        {"product_template_attribute_value_ids", relation},
        {"purchase_line_ids", relation},
        {"purchase_line_count", integer},
        {"route_id", flag, kSetLater},
        {"move_ids", relation},
        {"virtual_available_at_date", amount},
        // A map holds no date value: written as ISO text like the other dates.
        {"scheduled_date", date},
        {"forecast_expected_date", flag, kSetLater},
        {"free_qty_today", amount},
        {"qty_available_today", amount},
        {"warehouse_id", relation},
        {"qty_to_deliver", amount},
        {"is_mto", flag},
        {"display_qty_widget", flag},
        {"pos_order_line_ids", relation},
        {"project_id", flag, kSetLater},
        {"task_id", flag, kSetLater},
        {"is_service", flag},
        {"reached_milestones_ids", relation},
        {"remaining_hours_available", flag},
        {"remaining_hours", amount},
        {"has_displayed_warning_upsell", flag},
        {"timesheet_ids", relation},
        {"is_reward_line", flag},
    };
}

} // namespace HIS_LOCAL
} // namespace

// Shared by reading and writing, so a key added to the list is both read and written without
// further code. Being static, it is built once, on first use.
const ErpTable& SaleOrderLine::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::saleOrderLineKeys());
    return t;
}

// The order goes through readRows and a mail pass instead; a line has its own id row and no mail
// part.
SaleOrderLine SaleOrderLine::fromJson(const Json& json) { return readRowsWithId<SaleOrderLine>(json); }

// The rows go out in table order with nothing added between them, so the list above also fixes the
// order of the keys.
Json SaleOrderLine::toJson() const { return writeRows(table()); }

std::optional<std::string> SaleOrderLine::name() const { return textAt(HIS_ERP_ROW("name")); }

// The fallback gives back what the cleaned style took away: the ERP sends false, the row reads as
// empty, flagAt finds no flag, and value_or turns that into false again. A line that lacks the key
// gives the same answer.
bool SaleOrderLine::isRewardLine() const { return flagAt(HIS_ERP_ROW("is_reward_line")).value_or(false); }

// Works as isRewardLine does: empty and false are one case here, and only a true from the ERP
// gives true.
bool SaleOrderLine::isDownpayment() const { return flagAt(HIS_ERP_ROW("is_downpayment")).value_or(false); }

// Odoo sends false for an ordinary product line and a text for a section or a note. In cleaned
// style that false is empty, so no value here means an ordinary line.
std::optional<std::string> SaleOrderLine::displayType() const { return textAt(HIS_ERP_ROW("display_type")); }

// No value means the ERP gave no price. The choice of a fallback is left to the caller, unlike in
// qtyInvoiced.
std::optional<double> SaleOrderLine::priceUnit() const { return numberAt(HIS_ERP_ROW("price_unit")); }

// An empty row counts as nothing invoiced, so callers can add and compare without a test of their
// own.
std::int64_t SaleOrderLine::qtyInvoiced() const { return integerAt(HIS_ERP_ROW("qty_invoiced")).value_or(0); }

std::optional<double> SaleOrderLine::priceSubtotal() const { return numberAt(HIS_ERP_ROW("price_subtotal")); }

} // namespace his
