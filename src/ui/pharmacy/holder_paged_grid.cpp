/*
 * Builds the description of a fixed-size paged table, then pours each new page of results into the
 * grid made over it; callers keep the description, since the page numbers live there while the
 * rows go to the grid.
 */
#include "ui/pharmacy/holder_paged_grid.h"

#include <utility>

#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"

namespace his {

std::shared_ptr<AppTableMeta> holderPagedMeta(TableColumns columns, std::function<void(int page)> onChangePage) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->itemCount = 16;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->columns = std::move(columns);
    meta->onChangePage = std::move(onChangePage);
    return meta;
}

void showHolderPage(AppTable& grid, AppTableMeta& meta, HolderPage page) {
    // The numbers go in before the pager's refresh below.
    meta.page = page.page;
    meta.totalPage = page.totalPage;
    meta.totalCount = page.totalCount;
    grid.setRows(std::move(page.rows));
    grid.setLoading(page.loading);
    // The pager follows the holder's notices only; these totals are the screen's own.
    if (TablePagination* pager = grid.pagination()) pager->refresh();
}

} // namespace his
