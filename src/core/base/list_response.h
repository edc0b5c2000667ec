#pragma once

#include <exception>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/function_ref.h"
#include "core/base/json_view.h"
#include "core/base/record.h"

namespace his {

// The counters of a page of results.
struct ListPageInfo {
    int page = 1;
    int count = 0;
    int totalPage = 0;
    int totalCount = 0;
};

// A record type whose page items that do not read are left out, each with a line in the log,
// while the page keeps the others: it declares `static constexpr bool kLeavesOutUnreadItems = true;`.
// Every other record fails its whole page on one item that does not read.
template <class T> constexpr bool leavesOutUnreadItems() {
    if constexpr (requires { T::kLeavesOutUnreadItems; }) return T::kLeavesOutUnreadItems;
    else return false;
}

namespace list_detail {
// The log line of an item left out of a page: "Page item <index> left out: <error>".
void logLeftOutItem(std::size_t index, const std::exception& error);

// Reads the counters and hands each item to `item`, in reply order; `reserve` gets the item count
// first. Items come from "data" (or "result" when "data" is absent or null) and must be objects;
// with `rows`, from "data" only and must be arrays. A wrong kind throws RecordReadError; with
// `leaveOutUnread`, an item of a wrong kind or one whose `item` throws RecordReadError is left
// out and logged instead.
void readListPage(const Json& json, bool rows, ListPageInfo& info, FunctionRef<void(std::size_t)> reserve,
                  FunctionRef<void(const Json&)> item, bool leaveOutUnread = false);
// The same for item objects of a parsed reply; false when the reply is not one readListPage takes
// without complaint (read it as a tree then, for its error).
bool readListPageView(const JsonView& json, ListPageInfo& info, FunctionRef<void(std::size_t)> reserve,
                      FunctionRef<void(const JsonView&)> item);
// The counters of a parsed page reply (an object; a list has the defaults); false when the tree
// reader would refuse one.
bool readListCountersView(const JsonView& json, ListPageInfo& info);
} // namespace list_detail

// One page of results. Only read, never written.
template <class T = BaseTableId> struct ListResponse : ListPageInfo {
    using Reader = T (*)(const Json&);
    std::vector<T> data;

    // Items read by `reader` (by T::fromJson when none is given).
    static ListResponse fromJson(const Json& json, Reader reader = nullptr) {
        ListResponse out;
        const Reader read = reader ? reader : defaultReader();
        list_detail::readListPage(
            json, false, out, [&](std::size_t n) { out.data.reserve(n); },
            [&](const Json& e) { out.data.push_back(read(e)); }, leavesOutUnreadItems<T>());
        return out;
    }

    // Items are rows (JSON arrays) of "data", each read by `rowReader`.
    static ListResponse fromArray(const Json& json, Reader rowReader) {
        ListResponse out;
        list_detail::readListPage(
            json, true, out, [&](std::size_t n) { out.data.reserve(n); },
            [&](const Json& e) { out.data.push_back(rowReader(e)); }, leavesOutUnreadItems<T>());
        return out;
    }

private:
    static Reader defaultReader() {
        if constexpr (requires(const Json& j) { T::fromJson(j); }) return [](const Json& j) { return T::fromJson(j); };
        else return nullptr;
    }
};

} // namespace his
