#include "core/lab/specimen.h"

#include "core/base/schema.h"

namespace his {
namespace {

// The text under the key; nothing when absent or null; another kind fails the record.
std::optional<std::string> specimenText(const Json& map, const char* key, const char* record) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw RecordReadError(record, key, "text", jsonKindName(*it));
    return it->get<std::string>();
}

// The list under the key, each element read by `read`; empty when absent or null.
template <class T, class Read>
std::vector<T> specimenList(const Json& map, const char* key, const char* record, Read read) {
    std::vector<T> out;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return out;
    if (!it->is_array()) throw RecordReadError(record, key, "list", jsonKindName(*it));
    out.reserve(it->size());
    for (const auto& e : *it) out.push_back(read(e));
    return out;
}

} // namespace

LabSpecimenProcess LabSpecimenProcess::fromJson(const Json& json) {
    LabSpecimenProcess r;
    r.raw = keepObject(json, kRecordName);
    r.type = specimenText(r.raw, "type", kRecordName);
    r.userId = specimenText(r.raw, "userId", kRecordName);
    return r;
}

Specimen Specimen::fromJson(const Json& json) {
    Specimen r;
    r.raw = keepObject(json, kRecordName);
    r.id = specimenText(r.raw, "id", kRecordName).value_or("");
    r.processes = specimenList<LabSpecimenProcess>(r.raw, "processes", kRecordName, &LabSpecimenProcess::fromJson);
    r.collectedUserId = specimenText(r.raw, "collectedUserId", kRecordName);
    r.analyzedUserId = specimenText(r.raw, "analyzedUserId", kRecordName);
    r.confirmedUserId = specimenText(r.raw, "confirmedUserId", kRecordName);
    return r;
}

LabOrderResult LabOrderResult::fromJson(const Json& json, std::shared_ptr<const IdsMapResponse> idsMapResponse) {
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    LabOrderResult r;
    if (const auto visit = json.find("visit"); visit != json.end() && !visit->is_null()) r.visit = Visit::fromJson(*visit);
    r.specimens = specimenList<Specimen>(json, "specimens", kRecordName, &Specimen::fromJson);
    r.idsMapResponse = std::move(idsMapResponse);
    return r;
}

} // namespace his
