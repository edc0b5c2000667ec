#include "core/base/list_response.h"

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

} // namespace

void readListPage(const Json& json, bool rows, ListPageInfo& info, const std::function<void(std::size_t)>& reserve,
                  const std::function<void(const Json&)>& item) {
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
    for (const auto& e : *it) {
        if (rows ? !e.is_array() : !e.is_object())
            throw RecordReadError("ListResponse", key, rows ? "list of lists" : "list of objects",
                                  "list holding " + jsonKindName(e));
        item(e);
    }
}

} // namespace his::list_detail
