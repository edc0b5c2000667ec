/*
 * Reads a page of results from a JSON tree or from a parsed view: the counters first, then the
 * item list, then each item through readItem. A bad frame (the page itself, a counter, the list)
 * ends the read, with RecordReadError on the tree path and false on the view path. A bad item only
 * lands in info.leftOut. The view path gives false before it reserves or hands over an item, so a
 * caller can start again with the tree.
 */
#include "core/base/list_response.h"

#include <new>

#include "core/base/log.h"
#include "core/base/schema.h"

namespace his {
namespace list_detail {
namespace {
namespace HIS_LOCAL {

int listReadCounter(const Json& json, const char* key, int fallback) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return fallback;
    try {
        return JsonCodec<int>::read(*it);
    } catch (const JsonTypeMismatch& m) {
        // The mismatch is thrown again with the key it belongs to; the value's own kind fills in
        // when the mismatch names none.
        throw RecordReadError("ListResponse", key, m.expected, m.actual.empty() ? jsonKindName(*it) : m.actual);
    }
}

// A counter of a parsed reply; false when the tree reader would refuse it.
bool viewCounter(const JsonView& json, const char* key, int fallback, int& out) {
    const auto v = json.find(key);
    if (!v || v->isNull()) {
        out = fallback;
        return true;
    }
    try {
        schema_detail::readViewMember<int>(&out, *v);
        return true;
    } catch (const JsonTypeMismatch&) {
        return false;
    }
}

// The error of a page item of the wrong kind.
RecordReadError wrongKind(const char* key, bool rows, const Json& item) {
    return RecordReadError("ListResponse", key, rows ? "list of lists" : "list of objects",
                           "list holding " + jsonKindName(item));
}

} // namespace HIS_LOCAL
} // namespace

bool readListCountersView(const JsonView& json, ListPageInfo& info) {
    // A bare list is accepted with info untouched. In an object the first refused counter stops
    // the chain, with those before it already written.
    if (!json.isObject()) return json.isArray();
    return HIS_LOCAL::viewCounter(json, "page", 1, info.page) &&
           HIS_LOCAL::viewCounter(json, "count", 0, info.count) &&
           HIS_LOCAL::viewCounter(json, "totalPage", 0, info.totalPage) &&
           HIS_LOCAL::viewCounter(json, "totalCount", 0, info.totalCount);
}

bool readListPageView(const JsonView& json, ListPageInfo& info, FunctionRef<void(std::size_t)> reserve,
                      FunctionRef<void(const JsonView&)> item) {
    // A list passes readListCountersView but not readListPage, so it is refused here first.
    if (!json.isObject() || !readListCountersView(json, info)) return false;
    const char* key = "data";
    auto list = json.find("data");
    if (!list || list->isNull()) {
        key = "result";
        list = json.find("result");
    }
    if (!list || list->isNull()) return true;
    if (!list->isArray()) return false;
    const auto items = list->items();
    reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        readItem(i, info.leftOut, [&] {
            // Thrown inside readItem, so an item of the wrong kind costs that item and not the
            // page.
            if (!items[i].isObject()) throw HIS_LOCAL::wrongKind(key, false, items[i].toJson());
            item(items[i]);
        });
    return true;
}

void readItem(std::size_t index, LeftOutItems& leftOut, FunctionRef<void()> read) {
    try {
        read();
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is a std::exception too, so it has to be caught first: running out of
        // memory ends the read instead of passing for a bad item.
        throw;
    } catch (const std::exception& error) {
        leftOut.add(index, error);
    }
}

void readListPage(const Json& json, bool rows, ListPageInfo& info, FunctionRef<void(std::size_t)> reserve,
                  FunctionRef<void(const Json&)> item) {
    if (!json.is_object()) throw RecordReadError("ListResponse", "", "object", jsonKindName(json));
    info.page = HIS_LOCAL::listReadCounter(json, "page", 1);
    info.count = HIS_LOCAL::listReadCounter(json, "count", 0);
    info.totalPage = HIS_LOCAL::listReadCounter(json, "totalPage", 0);
    info.totalCount = HIS_LOCAL::listReadCounter(json, "totalCount", 0);

    const char* key = "data";
    auto it = json.find("data");
    if (!rows && (it == json.end() || it->is_null())) {
        key = "result";
        it = json.find("result");
    }
    if (it == json.end() || it->is_null()) return;
    if (!it->is_array()) throw RecordReadError("ListResponse", key, "list", jsonKindName(*it));
    reserve(it->size());
    std::size_t index = 0;
    for (const auto& e : *it) {
        // The index moves on for left-out items too: with the second of three items bad, the log
        // names item 1 and two items are read.
        readItem(index++, info.leftOut, [&] {
            if (rows ? !e.is_array() : !e.is_object()) throw HIS_LOCAL::wrongKind(key, rows, e);
            item(e);
        });
    }
}

} // namespace list_detail

void LeftOutItems::add(std::size_t index, const std::exception& error) {
    // Must run before the count goes up, as a count of zero marks the first error.
    if (count == 0) firstError = error.what();
    ++count;
    diag::printError("Page item " + std::to_string(index) + " left out: " + error.what());
}

} // namespace his
