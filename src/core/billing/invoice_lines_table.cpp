/*
 * Lays out the columns of an invoice-line grid and wraps AccountMoveLine records as its rows. Only
 * the service name has its own reader here; the other columns are described by a key and a display
 * kind.
 */
#include "core/billing/invoice_lines_table.h"

#include "core/erp/odoo_records.h"

namespace his {

std::shared_ptr<AppTableMeta> invoiceLinesTable() {
    using K = EnumTableColumnType;
    using L = AccountMoveLine;
    return pagedTableMeta({
        {1, readOnlyColumn("", "№", K::rowIndex, 50)},
        {2, readOnlyColumn("create_date", "Date_created", K::datetime)},
        {3, recordColumn<L>("product_id/[1]", "Service_name",
                            [](const L& line) { return ErpValues::displayName(line.productId()); })},
        {4, readOnlyColumn("quantity", "Quantity", K::string, 50)},
        {5, readOnlyColumn("price_unit", "Unit_price", K::currency)},
        {6, readOnlyColumn("price_total", "Total_amount", K::currency)},
    });
}

// Rows keep the order of the lines, one row for each, and an empty vector gives an empty table.
TableRows invoiceLineRows(const std::vector<AccountMoveLine>& lines) {
    TableRows rows;
    rows.reserve(lines.size());
    for (const auto& line : lines) rows.push_back(TableRow::of(line));
    return rows;
}

} // namespace his
