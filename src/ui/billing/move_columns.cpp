/*
 * Builds ready-made columns for move rows: both state columns start from plain() and then take the
 * shared invoice colour or label tables.
 */
#include "ui/billing/move_columns.h"

#include <utility>

#include "core/store/color_tables.h"
#include "core/store/status_tables.h"

namespace his::moveColumns {

AppTableColumnMeta plain(std::string key, std::string label, EnumTableColumnType kind, std::optional<double> width) {
    return readOnlyColumn(std::move(key), std::move(label), kind, width);
}

AppTableColumnMeta paymentState(std::optional<double> width) {
    AppTableColumnMeta column = plain("payment_state", "Payment_status", EnumTableColumnType::statusText, width);
    // Colours only: unlike state(), no label table is attached here.
    column.colors = invoicePaymentColorMap();
    return column;
}

AppTableColumnMeta state() {
    AppTableColumnMeta column = plain("state", "Status", EnumTableColumnType::status);
    column.labels = invoiceMap();
    column.colors = invoiceColorMap();
    return column;
}

} // namespace his::moveColumns
