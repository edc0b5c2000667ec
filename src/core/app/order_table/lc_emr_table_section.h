#pragma once

// One section of the clinical record's order table: what it shows, the records it loaded last,
// the conditions it adds to its searches and where its records come from.

#include <functional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/app/order_table/emr_table_row.h"
#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/net/response_helper.h"

namespace his {

// The part of a section that does not depend on its record type.
struct LcEmrTableSectionRows {
    std::string title;  // a translation key ("Medication", "Laboratory", ...)
    bool isCollapsed = false;
    std::vector<EmrTableModelRowLocal> rows;
    std::vector<BaseFilterMapRequest> filters;  // added to every search of the section
};

template <class R> struct LcEmrTableSection : LcEmrTableSectionRows {
    using Search = std::function<QCoro::Task<ResponseHelper<ListResponse<R>>>(BaseFilter)>;
    std::vector<R> items;  // the records loaded last
    Search search;         // empty: the section never loads
};

} // namespace his
