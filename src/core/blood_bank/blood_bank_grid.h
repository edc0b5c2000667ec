#pragma once

// The grid of a blood-bank list: ten rows a page from the server, rows 34 high, the paging bar
// shown and no summary row.

#include <memory>
#include <utility>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_filter.h"
#include "core/store/status_tables.h"

namespace his {

inline std::shared_ptr<AppTableMeta> bloodBankGridMeta(const char* tableKey, EnumTableType type, bool headerSearch,
                                                       TablePageSource fetch, TableColumns columns) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = type;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = headerSearch;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->tableKey = tableKey;
    meta->filter = std::make_shared<BaseFilter>();
    meta->fetch = std::move(fetch);
    meta->columns = std::move(columns);
    return meta;
}

// A column of blood-bank codes (components, Kell and ABO/Rh groups): shown in the interface
// language, kept in the cells as the server wrote them.
inline AppTableColumnMeta bloodBankCodeColumn(AppTableColumnMeta column) {
    column.labels = bloodBankCodeMap();
    return column;
}

} // namespace his
