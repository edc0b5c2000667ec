#pragma once

// A grid whose holder pages through the server by itself: the grid shows the holder's page of
// rows with its counters, and its pager and header search call back into the holder.

#include <functional>
#include <memory>
#include <vector>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"

namespace his {

class AppTable;

// A full grid over `filter` (shared with the holder), `rowsPerPage` rows a page, the header search
// and the pager shown, no summary; a page change and a header-search change go to the callbacks.
std::shared_ptr<AppTableMeta> serverPagedMeta(std::shared_ptr<BaseFilter> filter, int rowsPerPage,
                                              std::function<void(int page)> onChangePage,
                                              std::function<void(const BaseFilter& filter)> onFilterChanged);

// Shows one page the holder read.
void showServerPage(AppTable& table, AppTableMeta& meta, TableRows rows, int page, int totalPages, int totalCount);

template <class R> TableRows tableRowsOf(const std::vector<R>& records) {
    TableRows rows;
    rows.reserve(records.size());
    for (const R& record : records) rows.push_back(TableRow::of(record));
    return rows;
}

} // namespace his
