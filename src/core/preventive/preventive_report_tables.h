#pragma once

// The statistical report forms of the preventive programmes: for a report's title, the grid of
// its column headings (two levels where a heading groups sub-columns) over no rows. No report is
// computed yet, so the grids are never filled and their column keys name no value.

#include <memory>

#include <QString>

#include "core/app/table/table_meta.h"

namespace his {

// The report's grid: basic layout, 10 rows a page, no header search, paging bar or summary, the
// tool row shown, no fetch. The title must equal one of PreventiveReportProvider's names exactly;
// any other title gives null.
std::shared_ptr<AppTableMeta> preventiveReportTable(const QString& name);

} // namespace his
