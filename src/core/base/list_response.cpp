#include "core/base/list_response.h"

#include "core/base/log.h"
#include "core/base/schema.h"

namespace his::list_detail {
namespace {

int listReadCounter(const Json& json, const char* key, int fallback) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return fallback;
    try {
        return JsonCodec<int>::read(*it);
    } catch (const JsonTypeMismatch& m) {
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

} // namespace

bool readListCountersView(const JsonView& json, ListPageInfo& info) {
    if (!json.isObject()) return json.isArray();
    return viewCounter(json, "page", 1, info.page) && viewCounter(json, "count", 0, info.count) &&
           viewCounter(json, "totalPage", 0, info.totalPage) && viewCounter(json, "totalCount", 0, info.totalCount);
}

bool readListPageView(const JsonView& json, ListPageInfo& info, FunctionRef<void(std::size_t)> reserve,
                      FunctionRef<void(const JsonView&)> item) {
    if (!json.isObject()) return false;
    if (!viewCounter(json, "page", 1, info.page) || !viewCounter(json, "count", 0, info.count) ||
        !viewCounter(json, "totalPage", 0, info.totalPage) || !viewCounter(json, "totalCount", 0, info.totalCount))
        return false;
    auto list = json.find("data");
    if (!list || list->isNull()) list = json.find("result");
    if (!list || list->isNull()) return true;
    if (!list->isArray()) return false;
    const auto items = list->items();
    for (const auto& e : items)
        if (!e.isObject()) return false;
    reserve(items.size());
    for (const auto& e : items) item(e);
    return true;
}

void logLeftOutItem(std::size_t index, const std::exception& error) {
    diag::printError("Page item " + std::to_string(index) + " left out: " + error.what());
}

void readListPage(const Json& json, bool rows, ListPageInfo& info, FunctionRef<void(std::size_t)> reserve,
                  FunctionRef<void(const Json&)> item, bool leaveOutUnread) {
    if (!json.is_object()) throw RecordReadError("ListResponse", "", "object", jsonKindName(json));
    info.page = listReadCounter(json, "page", 1);
    info.count = listReadCounter(json, "count", 0);
    info.totalPage = listReadCounter(json, "totalPage", 0);
    info.totalCount = listReadCounter(json, "totalCount", 0);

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
        try {
            if (rows ? !e.is_array() : !e.is_object())
                throw RecordReadError("ListResponse", key, rows ? "list of lists" : "list of objects",
                                      "list holding " + jsonKindName(e));
            item(e);
        } catch (const RecordReadError& error) {
            if (!leaveOutUnread) throw;
            logLeftOutItem(index, error);
        }
        ++index;
    }
}

} // namespace his::list_detail
