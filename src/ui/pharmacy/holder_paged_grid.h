#pragma once

// A grid whose page, page count and total come from a screen's holder rather than from a fetch
// of its own: the description keeps the numbers, the grid shows the holder's rows.

#include <functional>
#include <memory>
#include <vector>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"

namespace his {

class AppTable;

struct HolderPage {
    int page = 0;
    int totalPage = 0;
    int totalCount = 0;
    TableRows rows;
    bool loading = false;
};

// A full-width grid of 16 rows of 34 with the pager, whose page changes go to `onChangePage`.
std::shared_ptr<AppTableMeta> holderPagedMeta(TableColumns columns, std::function<void(int page)> onChangePage);
// Shows the page's rows and numbers in the grid made over `meta`.
void showHolderPage(AppTable& grid, AppTableMeta& meta, HolderPage page);

// The rows of a list of records.
template <class R> TableRows rowsOfRecords(const std::vector<R>& records) {
    TableRows rows;
    rows.reserve(records.size());
    for (const R& record : records) rows.push_back(TableRow::of(record));
    return rows;
}

} // namespace his
