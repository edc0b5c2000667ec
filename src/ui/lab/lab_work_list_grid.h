#pragma once

// What the work-list grids (reception, result entry) share: paging through their work list and
// the status column.

#include <memory>

#include "core/app/table/table_meta.h"

namespace his {

class AppTable;
class LaboratoryProvider;

// The work list's page size and current page; the grid's page and filter changes go to the list.
// `filter` is the grid's filter, kept by the owner across rebuilds.
void pageByWorkList(AppTableMeta& meta, LaboratoryProvider& list, std::shared_ptr<BaseFilter> filter);
// The list's page and totals into the description, its specimens as the grid's rows.
void showWorkListRows(AppTable& table, AppTableMeta& meta, const LaboratoryProvider& list);
// "status/nameMn" as a status chip: labels from the status ids, colours from the lower-cased name.
AppTableColumnMeta workListStatusColumn();

} // namespace his
