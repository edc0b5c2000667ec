/*
 * Describes the sales grid to the generic table: a filter over the chosen period, a source that
 * searches order details page by page, the columns, and one button per row. gridMeta puts these
 * together anew at each call and keeps nothing in the state, so the description it returns can be
 * used independently of later calls.
 */
#include "core/billing/product_sale_state.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/orders/order_records.h"
#include "core/orders/orders_endpoints.h"
#include "core/store/status_tables.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using O = OrderDetails;

// A whole count as a whole number ("2", not "2.0"), as the server sent it.
Json quantityValue(const O& line) {
    // A missing count stays null and is not turned into 0.
    if (!line.quantity) return Json();
    const double q = *line.quantity;
    // Below 1e15 whole doubles are exact and well within 64 bits, so the cast cannot overflow: 2.0
    // becomes 2, while 2.5 stays a double.
    if (std::isfinite(q) && q == std::trunc(q) && std::fabs(q) < 1e15) return Json(static_cast<std::int64_t>(q));
    return Json(q);
}

TableColumns saleColumns() {
    // Built ahead of the list because its colours are set after the column is made.
    AppTableColumnMeta status = recordColumn<O>("paymentStatus", "Payment_status", &O::paymentStatus, K::statusText);
    status.colors = paymentStatusColor();
    return {
        {1, readOnlyColumn("", "№", K::rowIndex, 50)},
        {2, recordColumn<O>("dateCreated", "Date", &O::dateCreated, K::datetime)},
        {4, recordColumn<O>("serviceName", "Service_name", &O::serviceName)},
        {5, recordColumn<O>("unitPrice", "Unit_price", &O::unitPrice, K::currency)},
        {6, recordColumn<O>("quantity", "Quantity", &HIS_LOCAL::quantityValue, K::string, 80)},
        {7, recordColumn<O>("totalAmount", "Total_amount", &O::totalAmount, K::currency)},
        {10, std::move(status)},
    };
}

AppTableCellActionMeta printAction(std::function<void(const OrderDetails&)> print) {
    AppTableCellActionMeta action;
    action.label = "Print";
    // The test is needed because calling an empty std::function throws; without a callback the
    // button does nothing.
    action.onTap = onRow<O>([print = std::move(print)](const O& line) {
        if (print) print(line);
    });
    return action;
}

} // namespace HIS_LOCAL
} // namespace

ProductSaleState::ProductSaleState(QObject* parent) : BillingPeriod(parent) {}

std::string ProductSaleState::gridKey() const { return startDate().toIsoString(); }

BaseFilter ProductSaleState::initialFilter() const {
    BaseFilter filter;
    filter.setFilterAnd("serviceBaseType", "EQ", Json("OUTPATIENT"));
    filter.setFilterAnd("productType", "EQ", Json("product"), "appointmentService");
    // The period is copied as it stands now; a later change of it does not reach a filter already
    // handed out.
    filter.setFilterAnd("dateCreated", "BET", Json(filterValue()));
    filter.setRange(kFirstRange, 0);
    filter.setSort(false, "dateCreated");
    return filter;
}

std::shared_ptr<AppTableMeta> ProductSaleState::gridMeta(std::function<void(const OrderDetails&)> print) const {
    auto meta = std::make_shared<AppTableMeta>();
    meta->rowHeight = kRowHeight;
    meta->itemCount = kRowsPerPage;
    meta->filter = std::make_shared<BaseFilter>(initialFilter());
    meta->fetch = pageSource([](BaseFilter f) { return PmsApi::searchOrderDetails(f); });
    meta->columns = HIS_LOCAL::saleColumns();
    // The action is built once and held by value in the lambda, so it outlives this call and each
    // row receives a copy.
    meta->rowActions = [action = HIS_LOCAL::printAction(std::move(print))](const TableRow&) {
        return std::vector<AppTableCellActionMeta>{action};
    };
    return meta;
}

} // namespace his

#include "moc_product_sale_state.cpp"
