/*
 * Turns stock calls into ERP requests. The searches hand an Odoo model name and the caller's
 * filter to the base class, while creating a picking goes through an endpoint after the configured
 * ids are put into the body. Those ids are looked up again for each picking created.
 */
#include "core/erp/stock_repo.h"

#include <charconv>

#include "core/base/base_bodies.h"
#include "core/erp/erp_endpoints.h"
#include "core/store/env.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Replaces id only when the entire text reads as a number: "12" gives 12, but "12a" stops at the
// "a", so at is not end and the default stays. Leading blanks, a plus sign or a value too large
// for 64 bits also leave id alone.
void overrideFromEnv(std::int64_t& id, const char* key) {
    const auto text = Env::get(key);
    if (!text || text->empty()) return;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, value);
    if (error == std::errc() && at == end) id = value;
}

} // namespace HIS_LOCAL
} // namespace

StockRepoImpl& StockRepoImpl::instance() {
    static StockRepoImpl repo;
    return repo;
}

StockPickingIds StockRepoImpl::stockPickingIds() {
    StockPickingIds ids;
    HIS_LOCAL::overrideFromEnv(ids.partnerId, "ERP_STOCK_PARTNER_ID");
    HIS_LOCAL::overrideFromEnv(ids.pickingTypeId, "ERP_STOCK_PICKING_TYPE_ID");
    HIS_LOCAL::overrideFromEnv(ids.locationId, "ERP_STOCK_LOCATION_ID");
    HIS_LOCAL::overrideFromEnv(ids.locationDestId, "ERP_STOCK_LOCATION_DEST_ID");
    HIS_LOCAL::overrideFromEnv(ids.userId, "ERP_STOCK_USER_ID");
    return ids;
}

StockRepoImpl::Page<StockPicking> StockRepoImpl::searchStockPicking(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<StockPicking>("stock.picking", filter);
}

StockRepoImpl::One<NoResult> StockRepoImpl::createStockPicking(const CreateBodyStockPicking& body) {
    // The ids go into a copy, since the caller's body is const.
    CreateBodyStockPicking picking = body;
    picking.setIds(stockPickingIds());
    return send(StockEndpoints::createStockPicking(picking));
}

StockRepoImpl::Page<StockMoveLine> StockRepoImpl::searchStockMoveLine(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<StockMoveLine>("stock.move.line", filter);
}

StockRepoImpl::Page<StockQuant> StockRepoImpl::searchStockQuant(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<StockQuant>("stock.quant", filter);
}


StockRepoImpl::Page<StockWarehouseOrderPoint> StockRepoImpl::searchStockWarehouseOrderPoint(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<StockWarehouseOrderPoint>("stock.warehouse.orderpoint", filter);
}

} // namespace his
