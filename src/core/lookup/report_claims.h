#pragma once

// The insurance claim lines of a report's visits: every page of the search (100 to a page) until
// the reply's total, read in creation order so that each visit keeps its newest line.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/orders/emd_records.h"

namespace his::ReportClaims {

inline constexpr int kPageSize = 100;

using ByVisit = std::map<std::string, EmdDiagnosis>;

// "visitId" "eq" the id list, oldest line first, one page.
BaseFilter filter(const std::vector<std::string>& visitIds, int page);
// The ids once each, in their first order, without the empty id.
std::vector<std::string> distinctVisitIds(const std::vector<std::string>& ids);
// Visit id → its newest line. No ids: an empty map without a request. A page that fails, or
// does not read: none (the caller keeps what it showed). Never throws.
QCoro::Task<std::optional<ByVisit>> load(std::vector<std::string> visitIds);

} // namespace his::ReportClaims
