/*
 * Describes a grid whose paging lives with its holder, then puts each page that was read into the
 * table. The meta starts with page and counters at zero, and showServerPage overwrites them on
 * each call.
 */
#include "ui/billing/server_paged_grid.h"

#include <utility>

#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"

namespace his {

std::shared_ptr<AppTableMeta> serverPagedMeta(std::shared_ptr<BaseFilter> filter, int rowsPerPage,
                                              std::function<void(int page)> onChangePage,
                                              std::function<void(const BaseFilter& filter)> onFilterChanged) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->itemCount = rowsPerPage;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->filter = std::move(filter);
    meta->page = 0;
    meta->totalCount = 0;
    meta->totalPage = 0;
    meta->onChangePage = std::move(onChangePage);
    meta->onFilterChanged = std::move(onFilterChanged);
    return meta;
}

void showServerPage(AppTable& table, AppTableMeta& meta, TableRows rows, int page, int totalPages, int totalCount) {
    // Page and counters go into the meta before the pager is refreshed, so the refresh runs with
    // the new numbers in place.
    meta.page = page;
    meta.totalPage = totalPages;
    meta.totalCount = totalCount;
    table.setRows(std::move(rows));
    table.setLoading(false);
    // pagination() may give null; the rows are then shown without a pager to refresh.
    if (TablePagination* pager = table.pagination()) pager->refresh();
}

} // namespace his
