/*
 * Connects a table description to a LaboratoryProvider in both directions. pageByWorkList() sends
 * the grid's page and filter changes to the list, showWorkListRows() copies the list's page,
 * totals and specimens back into the grid, and workListStatusColumn() describes the status column.
 */
#include "ui/lab/lab_work_list_grid.h"

#include <QPointer>

#include "core/lab/laboratory_provider.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"

namespace his {

void pageByWorkList(AppTableMeta& meta, LaboratoryProvider& list, std::shared_ptr<BaseFilter> filter) {
    // The filter must not be null, and its page is set before the move below empties this pointer.
    filter->range.page = list.page();
    meta.itemCount = LaboratoryProvider::kPageSize;
    meta.filter = std::move(filter);
    // The handlers are stored in the description and may be called after the list is gone, so they
    // check a guarded pointer.
    QPointer<LaboratoryProvider> guard(&list);
    meta.onChangePage = [guard](int page) {
        if (guard) guard->onChangePage(page);
    };
    meta.onFilterChanged = [guard](const BaseFilter& changed) {
        if (guard) guard->onChangeFilter(changed);
    };
}

// The totals go into the description first, because the pager is refreshed at the end.
void showWorkListRows(AppTable& table, AppTableMeta& meta, const LaboratoryProvider& list) {
    meta.page = list.page();
    meta.totalPage = list.totalPage();
    meta.totalCount = list.totalCount();
    TableRows rows;
    for (const Specimen& specimen : list.specimens()) rows.push_back(TableRow::of(specimen));
    table.setRows(std::move(rows));
    table.setLoading(list.isLoading());
    // The pager follows the holder's notices only; these totals are the screen's own.
    if (TablePagination* pager = table.pagination()) pager->refresh();
}

AppTableColumnMeta workListStatusColumn() {
    using S = Specimen;
    AppTableColumnMeta status =
        recordColumn<S>("status/nameMn", "Status", [](const S& s) { return nested(s.status, &Type::nameMn); }, EnumTableColumnType::status);
    status.labels = labStatus();
    status.colors = labOrderStatusColor();
    // Held upper-cased, shown as the server writes it back: lower-cased.
    status.read = [](const TableRow& row) -> Json {
        // A specimen without a status or a name gives a null value; a name held as "ABC" is read
        // as "abc".
        const S* s = row.as<S>();
        if (!s || !s->status || !s->status->nameMn) return Json();
        return QString::fromStdString(*s->status->nameMn).toLower().toStdString();
    };
    return status;
}

} // namespace his
