/*
 * Describes the two tables of a payment order as metadata and turns records into rows for them.
 * Each table function hands its key and its numbered columns to one helper that fixes the shared
 * layout, so a layout change there reaches both tables. The columns read their values from a
 * record of one type, so rows from orderDetailRows() belong to the services table and rows from
 * paymentRows() to the payments table.
 */
#include "core/billing/payment_order_detail_tables.h"

#include "core/billing/billing_records.h"
#include "core/orders/order_records.h"
#include "core/store/color_tables.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;

// Takes and returns the column by value so that it can wrap a column inside the initializer list.
// Both tables pass their status column through it and so share one set of colours.
AppTableColumnMeta paymentStatusColumn(AppTableColumnMeta column) {
    column.colors = paymentStatusColor();
    return column;
}

// Every call makes a new meta object, so a change to one table's meta does not reach another's.
std::shared_ptr<AppTableMeta> givenRowsTable(const char* key, TableColumns columns) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->columns = std::move(columns);
    meta->rowHeight = 34;
    meta->itemCount = 10;
    // Settings are stored under this key, so it has to differ between tables, and renaming it cuts
    // a table off from settings already saved.
    meta->tableKey = key;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->hideToolbar = true;
    return meta;
}

// Gives one row per record in the order received; an empty list gives no rows.
template <class R> TableRows rowsOf(const std::vector<R>& records) {
    TableRows rows;
    rows.reserve(records.size());
    for (const R& record : records) rows.push_back(TableRow::of(record));
    return rows;
}

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<AppTableMeta> paymentOrderServicesTable() {
    using K = HIS_LOCAL::K;
    using D = OrderDetails;
    // The row number column belongs to no record field, hence its empty key. The service code sits
    // in the detail's nested service, which a pointer to a member of OrderDetails cannot reach, so
    // a lambda fetches it.
    return HIS_LOCAL::givenRowsTable(
        kPaymentOrderServicesTableKey,
        {
            {10, readOnlyColumn("", "№", K::rowIndex, 50)},
            {20, recordColumn<D>("dateCreated", "date_created", &D::dateCreated, K::datetime)},
            {30, recordColumn<D>("serviceName", "Service_name", &D::serviceName)},
            {31, recordColumn<D>("service/code", "Service_code", [](const D& d) { return nested(d.service, &Service::code); })},
            {50, recordColumn<D>("quantity", "Quantity", &D::quantity, K::string, 80)},
            {51, recordColumn<D>("unitPrice", "Unit_price", &D::unitPrice, K::currency)},
            {52, recordColumn<D>("totalAmount", "Total_amount", &D::totalAmount, K::currency)},
            {60, HIS_LOCAL::paymentStatusColumn(
                     recordColumn<D>("paymentStatus", "Payment_status", &D::paymentStatus, K::status))},
        });
}

std::shared_ptr<AppTableMeta> paymentOrderPaymentsTable() {
    using K = HIS_LOCAL::K;
    using P = Payment;
    return HIS_LOCAL::givenRowsTable(
        kPaymentOrderPaymentsTableKey,
        {
            {10, readOnlyColumn("", "№", K::rowIndex, 50)},
            {20, recordColumn<P>("dateCreated", "Date_created", &P::dateCreated, K::datetime)},
            {30, recordColumn<P>("paymentNumber", "Payment_number", &P::paymentNumber)},
            {40, recordColumn<P>("paymentMethod", "Payment_method", &P::paymentMethod)},
            {70, recordColumn<P>("amount", "Amount", &P::amount)},
            {60, HIS_LOCAL::paymentStatusColumn(recordColumn<P>("status", "Status", &P::status, K::status))},
        });
}

// The header only forward-declares the record types; these plain functions keep the template,
// which needs the full types, inside this file.
TableRows orderDetailRows(const std::vector<OrderDetails>& details) { return HIS_LOCAL::rowsOf(details); }

TableRows paymentRows(const std::vector<Payment>& payments) { return HIS_LOCAL::rowsOf(payments); }

} // namespace his
