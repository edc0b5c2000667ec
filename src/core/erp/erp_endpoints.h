#pragma once

// The hospital server's own routes under "BASE_URL/odoo/", one line each. Every other ERP call
// goes through the relay ("BASE_URL/odoo/jsonrpc", core/net/base_repo.h).

#include "core/net/call.h"

namespace his {

namespace StockEndpoints {
inline constexpr Call<NoResult> createStockPicking{"POST", "BASE_URL/odoo/odoo/stock-picking/"};

} // namespace StockEndpoints

struct HisIdsMapResponse;

namespace OdooEndpoints {
// The hospital ids of ERP ids (OdooRepoImpl::getHisIds reads the answer).
inline constexpr Call<HisIdsMapResponse> getHisIds{"POST", "BASE_URL/odoo/idmap/get-his-ids"};
// Answers the count as plain text.
inline constexpr PageCall<BaseTableId> getTotalCount{"POST", "BASE_URL/odoo/total", {}, true, Reply::ignored};

} // namespace OdooEndpoints

} // namespace his
