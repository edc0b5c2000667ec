#include "core/inpatient/inpatient_records.h"

#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The value under the key, nothing when absent or null.
const Json* valueOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<std::string> textOf(const Json& map, const char* record, const char* key) {
    const Json* v = valueOf(map, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) throw RecordReadError(record, key, "text", jsonKindName(*v));
    return v->get<std::string>();
}

template <class R> std::optional<R> recordOf(const Json& map, const char* key) {
    const Json* v = valueOf(map, key);
    if (!v) return std::nullopt;
    return R::fromJson(*v);
}

template <class R> Json writtenOrNull(const std::optional<R>& record) { return record ? record->toJson() : Json(); }

} // namespace HIS_LOCAL
} // namespace

AdmissionQueue AdmissionQueue::fromJson(const Json& json) {
    AdmissionQueue r;
    r.raw = keepObject(json, kRecordName);
    r.id = HIS_LOCAL::textOf(r.raw, kRecordName, "id");
    r.primaryDiagnosisIcd10 = HIS_LOCAL::textOf(r.raw, kRecordName, "primaryDiagnosisIcd10");
    r.primaryDiagnosis = HIS_LOCAL::recordOf<ICD10>(r.raw, "primaryDiagnosis");
    return r;
}

Json AdmissionQueue::toJson() const {
    Json out = raw;
    out["primaryDiagnosis"] = HIS_LOCAL::writtenOrNull(primaryDiagnosis);
    return out;
}

ProductUsage ProductUsage::fromJson(const Json& json) {
    ProductUsage r;
    r.raw = keepObject(json, kRecordName);
    r.id = HIS_LOCAL::textOf(r.raw, kRecordName, "id");
    r.prescriptionDetailId = HIS_LOCAL::textOf(r.raw, kRecordName, "prescriptionDetailId");
    r.prescriptionDetail = HIS_LOCAL::recordOf<PrescriptionDetails>(r.raw, "prescriptionDetail");
    return r;
}

Json ProductUsage::toJson() const {
    Json out = raw;
    out["prescriptionDetail"] = HIS_LOCAL::writtenOrNull(prescriptionDetail);
    return out;
}

} // namespace his
