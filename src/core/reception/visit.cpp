#include "core/reception/visit.h"

#include "core/base/schema.h"

namespace his {

Visit Visit::fromJson(const Json& json) {
    Visit r;
    r.raw = keepObject(json, kRecordName);
    if (auto it = json.find("id"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) throw RecordReadError(kRecordName, "id", "text", jsonKindName(*it));
        r.id = it->get<std::string>();
    }
    return r;
}

} // namespace his
