#pragma once

// The ward lists paged on the server: one description shape (34-high rows, the header search and
// the pager, no summary) and one way of showing a holder's page with its counters.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"

namespace his {

inline std::shared_ptr<AppTableMeta> serverPagedMeta(EnumTableType type, int pageSize) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = type;
    meta->rowHeight = 34;
    meta->itemCount = pageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->filter = std::make_shared<BaseFilter>();
    return meta;
}

// A row-menu action of the record's rows: its label key, icon and what it does with the record.
template <class R> AppTableCellActionMeta listRowAction(const char* label, uint icon, std::function<void(const R&)> onTap) {
    AppTableCellActionMeta action;
    action.width = 40;
    action.height = 40;
    action.iconSize = 20;
    action.icon = icon;
    action.label = label;
    action.onTap = onRow<R>(std::move(onTap));
    return action;
}

// The holder's page: its rows, its page and totals on the pager, and its loading flag.
template <class Holder, class R>
void showServerPage(AppTable* table, AppTableMeta& meta, const Holder& holder, const std::vector<R>& records) {
    if (!table) return;
    meta.page = holder.page();
    meta.totalPage = holder.totalPage();
    meta.totalCount = holder.totalCount();
    TableRows rows;
    for (const R& record : records) rows.push_back(TableRow::of(record));
    table->setRows(std::move(rows));
    table->setLoading(holder.isLoading());
    if (TablePagination* pager = table->pagination()) pager->refresh();
}

} // namespace his
