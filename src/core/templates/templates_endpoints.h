#pragma once

// The template management's endpoints (archetypes, archetype templates and results) and the
// document service, one line each.

#include "core/net/call.h"

namespace his {

// What the report repository's hand-written methods send (its plain endpoints are its members). The list calls are read from the reply text.
namespace ReportEndpoints {

inline constexpr Call<NoResult> createArchTypeResult{"POST", "BASE_URL/report/tm/archetype-result/create"};
inline constexpr Call<NoResult> archeTypeGetMany{"POST", "BASE_URL/report/tm/archetype/get-many"};
inline constexpr Call<NoResult> searchResult{"POST", "BASE_URL/report/tm/archetype-result/search"};
inline constexpr Call<NoResult> searchArchType{"POST", "BASE_URL/report/tm/archetype/search"};
inline constexpr Call<NoResult> searchTemplate{"POST", "BASE_URL/report/tm/template/search"};
inline constexpr Call<NoResult> getSummary{"GET", "BASE_URL/report/tm/archetype-result/summary/{}"};

} // namespace ReportEndpoints

} // namespace his
