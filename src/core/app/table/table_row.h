#pragma once

// The rows of a data table. A typed row holds its record once; its columns read the record through
// typed accessors (recordColumn in table_meta.h). The record's JSON map is made only when something
// reads the row by slash paths ("patient/fullName"): the export, an edited row's copy, or a
// column that arrives as text from the server or the stored settings and has no accessor.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/base/money.h"
#include "core/base/record.h"
#include "core/base/schema.h"
#include "core/net/response_helper.h"

namespace his {

// A cell's value as a typed accessor gives it, in the form cells, rules, grouping and summaries
// read: texts as texts, numbers and flags as themselves, amounts as their numbers, date-times as
// their ISO-8601 text, records as their map, nothing as null.
template <class T> Json toCellValue(const T& value);

namespace table_detail {
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> concept HasId = requires(const T& record) { record.id; };
template <class T> concept WritesJson = requires(const T& record) {
    { record.toJson() } -> std::convertible_to<Json>;
};
template <class> inline constexpr bool kNoCellValue = false;
} // namespace table_detail

template <class T> Json toCellValue(const T& value) {
    if constexpr (table_detail::IsOptional<T>::value) {
        return value ? toCellValue(*value) : Json();
    } else if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return writeDateTime(value);
    } else if constexpr (std::is_same_v<T, Money>) {
        return value.toJson();
    } else if constexpr (std::is_same_v<T, QString>) {
        return value.toStdString();
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (table_detail::WritesJson<T>) {
        return value.toJson();
    } else {
        static_assert(table_detail::kNoCellValue<T>, "a table cell cannot show this type");
    }
}

namespace table_detail {
template <class T, class O, class M> auto nestedOf(const O& outer, M member) {
    using Value = std::decay_t<std::invoke_result_t<M, const T&>>;
    if constexpr (IsOptional<Value>::value) {
        return outer ? Value(std::invoke(member, *outer)) : Value();
    } else {
        return outer ? std::optional<Value>(std::invoke(member, *outer)) : std::optional<Value>();
    }
}
} // namespace table_detail

// A member of an optional (or shared) nested record, or nothing when the record is absent:
// nested(r.patient, &Patient::code). An optional member is not wrapped twice.
template <class T, class M> auto nested(const std::optional<T>& outer, M member) {
    return table_detail::nestedOf<T>(outer, member);
}
template <class T, class M> auto nested(const Shared<T>& outer, M member) {
    return table_detail::nestedOf<T>(outer, member);
}

class TableRow {
public:
    // No row.
    TableRow() = default;
    // A row of a record of unknown kind: read through its JSON map.
    explicit TableRow(std::shared_ptr<const BaseBody> record);
    // A row of values alone (no record behind it).
    explicit TableRow(Json values);
    template <class Record> static TableRow of(Record&& record) {
        TableRow row;
        row.entry_ = std::make_shared<const RecordEntry<std::decay_t<Record>>>(std::forward<Record>(record));
        return row;
    }

    explicit operator bool() const { return entry_ != nullptr; }
    // The record, or null for a row of values alone (and for no row).
    const BaseBody* record() const { return entry_ ? entry_->record : nullptr; }
    // The record as R, or null when it is another kind.
    template <class R> const R* as() const {
        if (!entry_) return nullptr;
        if (entry_->type && *entry_->type == typeid(R)) return static_cast<const R*>(entry_->typed);
        if constexpr (std::is_base_of_v<BaseBody, R>) return dynamic_cast<const R*>(entry_->record);
        return nullptr;
    }
    // The record's JSON map, made on first use (an empty object for no row).
    const Json& values() const;
    // The "id" entry: the record's id member when it has one, else the map's "id"; null for none.
    Json id() const;
    // The id as text: a text as it stands, another value as its JSON text, "" when absent.
    std::string idText() const;
    // Stays the same for the row and its copies; tells rows apart where they are keyed.
    const void* identity() const { return entry_.get(); }

    // The same row object (a fetched page holds new rows, even for the same records).
    bool operator==(const TableRow& other) const { return entry_ == other.entry_; }

private:
    struct Entry {
        virtual ~Entry() = default;
        virtual Json makeValues() const { return record ? record->toJson() : Json::object(); }
        // The id of a typed record with an id member; none: the map's "id".
        virtual std::optional<Json> idValue() const { return std::nullopt; }
        const BaseBody* record = nullptr;      // null for a row of values and for records of their own kind
        const void* typed = nullptr;           // the record, as its own kind
        const std::type_info* type = nullptr;  // that kind; null when not known
        mutable std::optional<Json> values;    // the map, once something reads it
    };
    struct ValuesEntry : Entry {
        explicit ValuesEntry(Json map) { values = std::move(map); }
    };
    struct SharedEntry : Entry {
        explicit SharedEntry(std::shared_ptr<const BaseBody> kept) : held(std::move(kept)) { record = held.get(); }
        std::shared_ptr<const BaseBody> held;
    };
    template <class R> struct RecordEntry : Entry {
        template <class Kept> explicit RecordEntry(Kept&& kept) : held(std::forward<Kept>(kept)) {
            typed = &held;
            type = &typeid(R);
            if constexpr (std::is_base_of_v<BaseBody, R>) record = &held;
        }
        std::optional<Json> idValue() const override {
            if constexpr (table_detail::HasId<R>) return toCellValue(held.id);
            else return std::nullopt;
        }
        Json makeValues() const override {
            if constexpr (table_detail::WritesJson<R>) return held.toJson();
            else return Json::object();
        }
        R held;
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

// A page source over rows held in memory: each page the filter's range of them, so a table of
// handed rows pages like one that asks the server.
TablePageSource localPageSource(TableRows rows);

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

template <class R> using PageFetch = std::function<QCoro::Task<ResponseHelper<ListResponse<R>>>(BaseFilter)>;

// The page call comes type-erased: the coroutine frame then holds no caller's lambda, whose type
// may be file-local.
template <class R> QCoro::Task<TablePageReply> fetchTablePage(PageFetch<R> fetch, BaseFilter filter) {
    ResponseHelper<ListResponse<R>> reply = co_await fetch(std::move(filter));
    co_return toTablePage(std::move(reply));
}

template <class R> TablePageSource pageSourceOf(PageFetch<R> fetch) {
    return [fetch = std::move(fetch)](BaseFilter filter) { return fetchTablePage<R>(fetch, std::move(filter)); };
}
} // namespace table_detail

// A page source from any page call: `fetch(BaseFilter)` answering
// QCoro::Task<ResponseHelper<ListResponse<R>>>, such as a repository's search.
//
//     meta->fetch = pageSource([](BaseFilter f) { return PatientRepoImpl::instance().searchPatient(f); });
template <class Fetch> TablePageSource pageSource(Fetch fetch) {
    using Reply = typename std::invoke_result_t<Fetch&, BaseFilter>::value_type;
    using Record = typename table_detail::PageRecord<Reply>::type;
    return table_detail::pageSourceOf<Record>(table_detail::PageFetch<Record>(std::move(fetch)));
}

} // namespace his
