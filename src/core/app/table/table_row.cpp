/*
 * Gives typed records and plain JSON maps one row interface, reads cells by slash path, and serves
 * a list held in memory as pages. A row's map is made at the first call that needs it and kept in
 * the row's entry; id() tries the entry's typed id before it falls back on that map.
 */
#include "core/app/table/table_row.h"

#include <algorithm>

namespace his {
namespace {
namespace HIS_LOCAL {

const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

const Json& emptyText() {
    static const Json empty = "";
    return empty;
}

} // namespace HIS_LOCAL
} // namespace

TableRow::TableRow(std::shared_ptr<const BaseBody> record) {
    // A null record leaves the row without an entry: its map is then an empty object and its id
    // null.
    if (record) entry_ = std::make_shared<const SharedEntry>(std::move(record));
}

TableRow::TableRow(Json values) : entry_(std::make_shared<const ValuesEntry>(std::move(values))) {}

const Json& TableRow::values() const {
    if (!entry_) return HIS_LOCAL::emptyObject();
    if (!entry_->values) entry_->values = entry_->makeValues();
    return *entry_->values;
}

Json TableRow::id() const {
    if (!entry_) return Json();
    if (std::optional<Json> typed = entry_->idValue()) return std::move(*typed);
    const Json& map = values();
    if (!map.is_object()) return Json();
    const auto found = map.find("id");
    return found == map.end() ? Json() : *found;
}

std::string TableRow::idText() const { return cellText(id()); }

// Only the first slash splits: "a/b/c" gives "a" and "b/c", and a text without one gives a single
// element.
std::vector<std::string> splitAtFirstSlash(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return {std::string(text)};
    return {std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

const Json* getTableCellValue(const Json& map, std::string_view path) {
    const Json* current = &map;
    while (true) {
        if (!current->is_object()) return nullptr;
        const auto slash = path.find('/');
        const auto head = path.substr(0, slash);
        const auto entry = current->find(head);
        const bool missing = entry == current->end() || entry->is_null();
        if (slash == std::string_view::npos) return missing ? nullptr : &*entry;
        // Null is returned only for a missing last part or a non-object start. With {"a": null},
        // "a" gives null but "a/b" gives an empty text.
        if (missing) return &HIS_LOCAL::emptyText();
        // A plain value met early ends the walk: "a/b" on {"a": 5} gives 5.
        if (!entry->is_object()) return &*entry;
        current = &*entry;
        path = path.substr(slash + 1);
    }
}

std::string cellText(const Json& value) {
    // Taken directly because dump() would put quotes around a text.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

namespace {
namespace HIS_LOCAL {

QCoro::Task<TablePageReply> localPage(std::shared_ptr<const TableRows> rows, BaseFilter filter) {
    const int total = int(rows->size());
    // At least 1, as the page total below divides by it.
    const int count = std::max(1, filter.range.count);
    const int page = std::max(0, filter.range.page);
    ResponseMeta meta;
    meta.statusCode = 200;
    meta.isSuccess = true;
    ListResponse<TableRow> out;
    out.page = page + 1;
    out.count = count;
    out.totalCount = total;
    // Rounds up: 21 rows by 10 make 3 pages, no rows make 0.
    out.totalPage = (total + count - 1) / count;
    // A page past the end starts at `total` and so comes back empty.
    const long long first = std::min<long long>(total, (long long)page * count);
    const long long last = std::min<long long>(total, first + count);
    out.data.assign(rows->begin() + first, rows->begin() + last);
    co_return TablePageReply(std::move(meta), std::move(out));
}

} // namespace HIS_LOCAL
} // namespace

TablePageSource localPageSource(TableRows rows) {
    auto shared = std::make_shared<const TableRows>(std::move(rows));
    return [shared](BaseFilter filter) { return HIS_LOCAL::localPage(shared, std::move(filter)); };
}

} // namespace his
