#pragma once

// The rows of a data table. A row holds its record once, with the record's JSON map computed
// once when the row is made: cells, colour rules, grouping, summaries and export all read that
// map by slash paths ("patient/fullName"), never the record again.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/base/record.h"
#include "core/net/response_helper.h"

namespace his {

class TableRow {
public:
    // No row.
    TableRow() = default;
    explicit TableRow(std::shared_ptr<const BaseBody> record);
    // A row of values alone (no record behind it).
    explicit TableRow(Json values);
    template <class R> static TableRow of(R record) {
        return TableRow(std::shared_ptr<const BaseBody>(std::make_shared<const R>(std::move(record))));
    }

    explicit operator bool() const { return entry_ != nullptr; }
    // The record, or null for a row of values alone (and for no row).
    const BaseBody* record() const { return entry_ ? entry_->record.get() : nullptr; }
    // The record as R, or null when it is another kind.
    template <class R> const R* as() const { return dynamic_cast<const R*>(record()); }
    // The record's JSON map (an empty object for no row).
    const Json& values() const;
    // The "id" entry as text: a text as it stands, another value as its JSON text, "" when absent.
    std::string idText() const;

    // The same row object (a fetched page holds new rows, even for the same records).
    bool operator==(const TableRow& other) const { return entry_ == other.entry_; }

private:
    struct Entry {
        std::shared_ptr<const BaseBody> record;
        Json values;
    };
    std::shared_ptr<const Entry> entry_;
};

using TableRows = std::vector<TableRow>;

// The text alone when it holds no "/", else the part before the first "/" and the rest.
std::vector<std::string> splitAtFirstSlash(std::string_view text);

// The value at a slash path of a row's map. Null for none (a missing or null last entry); the
// empty text when the path runs through a missing or null object; a text, number or list met
// before the path ends is the value itself. Otherwise points into `map`.
const Json* getTableCellValue(const Json& map, std::string_view path);

// The JSON text of a value the way cells, checks and validation read it: a text as it stands,
// nothing for null, any other value as its JSON text.
std::string cellText(const Json& value);

// One page of table rows, as a table's page source answers it.
using TablePageReply = ResponseHelper<ListResponse<TableRow>>;
using TablePageSource = std::function<QCoro::Task<TablePageReply>(BaseFilter filter)>;

namespace table_detail {
template <class R> TablePageReply toTablePage(ResponseHelper<ListResponse<R>>&& reply) {
    TablePageReply out(std::move(reply.meta()));
    if (!reply.result) return out;
    ListResponse<TableRow> page;
    static_cast<ListPageInfo&>(page) = *reply.result;
    page.data.reserve(reply.result->data.size());
    for (auto& record : reply.result->data) page.data.push_back(TableRow::of(std::move(record)));
    out.result = std::move(page);
    return out;
}

template <class Reply> struct PageRecord;
template <class R> struct PageRecord<ResponseHelper<ListResponse<R>>> {
    using type = R;
};

template <class R, class Fetch> QCoro::Task<TablePageReply> fetchTablePage(Fetch fetch, BaseFilter filter) {
    ResponseHelper<ListResponse<R>> reply = co_await fetch(std::move(filter));
    co_return toTablePage(std::move(reply));
}
} // namespace table_detail

// A page source from any page call: `fetch(BaseFilter)` answering
// QCoro::Task<ResponseHelper<ListResponse<R>>>, such as a repository's search.
//
//     meta->fetch = pageSource([](BaseFilter f) { return PatientRepoImpl::instance().searchPatient(f); });
template <class Fetch> TablePageSource pageSource(Fetch fetch) {
    using Reply = typename std::invoke_result_t<Fetch&, BaseFilter>::value_type;
    using Record = typename table_detail::PageRecord<Reply>::type;
    return [fetch = std::move(fetch)](BaseFilter filter) {
        return table_detail::fetchTablePage<Record>(fetch, std::move(filter));
    };
}

} // namespace his
