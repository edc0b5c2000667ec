#pragma once

// The template management's endpoints (archetypes, archetype templates and results) and the
// document service, one line each.

#include "core/net/call.h"

namespace his {

struct ArchType;
struct ArchTypeTemplate;

// The report repository's own endpoints. The list calls are read from the reply text.
namespace ReportEndpoints {

inline constexpr Call<NoResult> createArchTypeResult{"POST", "BASE_URL/report/tm/archetype-result/create"};
inline constexpr Call<NoResult> archeTypeGetMany{"POST", "BASE_URL/report/tm/archetype/get-many"};
inline constexpr Call<NoResult> searchResult{"POST", "BASE_URL/report/tm/archetype-result/search"};
inline constexpr Call<NoResult> searchArchType{"POST", "BASE_URL/report/tm/archetype/search"};
inline constexpr Call<NoResult> searchTemplate{"POST", "BASE_URL/report/tm/template/search"};
inline constexpr Call<ArchTypeTemplate> getTemplate{"GET", "BASE_URL/report/tm/template/{}"};
inline constexpr Call<NoResult> templateRender{"POST", "BASE_URL/documentserverapi/render/"};
inline constexpr Call<ArchType> getArchType{"GET", "BASE_URL/report/tm/archetype/{}"};
inline constexpr Call<NoResult> getSummary{"GET", "BASE_URL/report/tm/archetype-result/summary/{}"};

} // namespace ReportEndpoints

} // namespace his
