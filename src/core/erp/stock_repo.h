#pragma once

// The ERP's stock: pickings, move lines, stock on hand and reorder rules. The searches go through
// the ERP relay (an ERP error shows its toast and gives an unsuccessful answer with an empty
// page); pickings are created and deleted through the hospital server.

#include <string>

#include <QCoroTask>

#include "core/erp/odoo_records.h"
#include "core/net/base_repo.h"

namespace his {

struct DeleteBody;

class StockRepoImpl : public BaseRepo {
public:
    static StockRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    Page<StockPicking> searchStockPicking(BaseOdooFilter filter);
    // The picking goes out with the deployment's partner, picking type, locations and user
    // (stockPickingIds).
    One<NoResult> createStockPicking(const CreateBodyStockPicking& body);
    Page<StockMoveLine> searchStockMoveLine(BaseOdooFilter filter);
    Page<StockQuant> searchStockQuant(BaseOdooFilter filter);
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteStockPicking{
        "DELETE", "BASE_URL/odoo/odoo/stock-picking/{}"};
    Page<StockWarehouseOrderPoint> searchStockWarehouseOrderPoint(BaseOdooFilter filter);

    // The ids of StockPickingIds, each replaced by its environment setting when that is a whole
    // number: ERP_STOCK_PARTNER_ID, ERP_STOCK_PICKING_TYPE_ID, ERP_STOCK_LOCATION_ID,
    // ERP_STOCK_LOCATION_DEST_ID, ERP_STOCK_USER_ID.
    static StockPickingIds stockPickingIds();
};

} // namespace his
