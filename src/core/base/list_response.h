#pragma once

#include <exception>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/function_ref.h"
#include "core/base/json_view.h"
#include "core/base/record.h"

namespace his {

// The items of a page that did not read. They are left out and the page keeps the others; each
// is logged with its index and error.
struct LeftOutItems {
    int count = 0;
    std::string firstError;  // the error of the first one left out

    explicit operator bool() const { return count > 0; }
    // Leaves out the item at `index` of the page: counts it and logs it with its error.
    void add(std::size_t index, const std::exception& error);
};

// The counters of a page of results, and what was left out of it.
struct ListPageInfo {
    int page = 1;
    int count = 0;
    int totalPage = 0;
    int totalCount = 0;
    LeftOutItems leftOut;
};

namespace list_detail {
// Reads the item at `index` with `read`: an item that does not read (`read` throws) is left out
// of the page, counted in `leftOut`, and the page goes on.
void readItem(std::size_t index, LeftOutItems& leftOut, FunctionRef<void()> read);

// Reads the counters and hands each item to `item`, in reply order; `reserve` gets the item count
// first. Items come from "data" (or "result" when "data" is absent or null) and are objects; with
// `rows`, from "data" only and are arrays. An item of another kind, and one that `item` cannot
// read, is left out (info.leftOut). A page that is not an object, a counter of the wrong type or
// an item list that is not a list throws RecordReadError.
void readListPage(const Json& json, bool rows, ListPageInfo& info, FunctionRef<void(std::size_t)> reserve,
                  FunctionRef<void(const Json&)> item);
// The same for the items of a parsed reply; false when the page's frame is not one readListPage
// takes without complaint (read it as a tree then, for its error).
bool readListPageView(const JsonView& json, ListPageInfo& info, FunctionRef<void(std::size_t)> reserve,
                      FunctionRef<void(const JsonView&)> item);
// The counters of a parsed page reply (an object; a list has the defaults); false when the tree
// reader would refuse one.
bool readListCountersView(const JsonView& json, ListPageInfo& info);
} // namespace list_detail

// One page of results: the items that read, in reply order. Only read, never written.
template <class T = BaseTableId> struct ListResponse : ListPageInfo {
    using Reader = T (*)(const Json&);
    std::vector<T> data;

    // Items read by `reader` (by T::fromJson when none is given).
    static ListResponse fromJson(const Json& json, Reader reader = nullptr) {
        ListResponse out;
        const Reader read = reader ? reader : defaultReader();
        list_detail::readListPage(
            json, false, out, [&](std::size_t n) { out.data.reserve(n); },
            [&](const Json& e) { out.data.push_back(read(e)); });
        return out;
    }

    // Items are rows (JSON arrays) of "data", each read by `rowReader`.
    static ListResponse fromArray(const Json& json, Reader rowReader) {
        ListResponse out;
        list_detail::readListPage(
            json, true, out, [&](std::size_t n) { out.data.reserve(n); },
            [&](const Json& e) { out.data.push_back(rowReader(e)); });
        return out;
    }

private:
    static Reader defaultReader() {
        if constexpr (requires(const Json& j) { T::fromJson(j); }) return [](const Json& j) { return T::fromJson(j); };
        else return nullptr;
    }
};

} // namespace his
