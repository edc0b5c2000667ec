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

class StockRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual Page<StockPicking> searchStockPicking(BaseOdooFilter filter) = 0;
    // The picking goes out with the deployment's partner, picking type, locations and user
    // (stockPickingIds).
    virtual One<NoResult> createStockPicking(const CreateBodyStockPicking& body) = 0;
    virtual Page<StockMoveLine> searchStockMoveLine(BaseOdooFilter filter) = 0;
    virtual Page<StockQuant> searchStockQuant(BaseOdooFilter filter) = 0;
    virtual One<NoResult> deleteStockPicking(std::string pickingId, const DeleteBody& body) = 0;
    virtual Page<StockWarehouseOrderPoint> searchStockWarehouseOrderPoint(BaseOdooFilter filter) = 0;
};

class StockRepoImpl : public StockRepo {
public:
    static StockRepoImpl& instance();

    // The ids of StockPickingIds, each replaced by its environment setting when that is a whole
    // number: ERP_STOCK_PARTNER_ID, ERP_STOCK_PICKING_TYPE_ID, ERP_STOCK_LOCATION_ID,
    // ERP_STOCK_LOCATION_DEST_ID, ERP_STOCK_USER_ID.
    static StockPickingIds stockPickingIds();

    Page<StockPicking> searchStockPicking(BaseOdooFilter filter) override;
    One<NoResult> createStockPicking(const CreateBodyStockPicking& body) override;
    Page<StockMoveLine> searchStockMoveLine(BaseOdooFilter filter) override;
    Page<StockQuant> searchStockQuant(BaseOdooFilter filter) override;
    One<NoResult> deleteStockPicking(std::string pickingId, const DeleteBody& body) override;
    Page<StockWarehouseOrderPoint> searchStockWarehouseOrderPoint(BaseOdooFilter filter) override;
};

} // namespace his
