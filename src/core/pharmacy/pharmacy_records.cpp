#include "core/pharmacy/pharmacy_records.h"

#include "core/base/body_schema.h"
#include "core/base/schema.h"

namespace his {
namespace {

// The value under the key, nothing when absent or null.
const Json* pharmacyValue(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::shared_ptr<const Drug> pharmacyDrugOf(const Json* value) {
    if (!value) return nullptr;
    return std::make_shared<const Drug>(Drug::fromJson(*value));
}

} // namespace

PrescriptionDetails PrescriptionDetails::fromJson(const Json& json) {
    PrescriptionDetails r;
    r.raw = keepObject(json, kRecordName);
    if (const Json* v = pharmacyValue(r.raw, "id")) {
        if (!v->is_string()) throw RecordReadError(kRecordName, "id", "text", jsonKindName(*v));
        r.id = v->get<std::string>();
    }
    if (const Json* v = pharmacyValue(r.raw, "odooId")) {
        if (!v->is_number_integer()) throw RecordReadError(kRecordName, "odooId", "integer", jsonKindName(*v));
        r.odooId = v->get<std::int64_t>();
    }
    r.drug = pharmacyDrugOf(pharmacyValue(r.raw, "drug"));
    return r;
}

Json PrescriptionDetails::toJson() const {
    Json out = raw;
    out["drug"] = drug ? drug->toJson() : Json();
    return out;
}

void PrescriptionLinesRecord::readDetails(const Json& json, const char* record) {
    raw = keepObject(json, record);
    const Json* lines = pharmacyValue(raw, "details");
    if (!lines) return;
    if (!lines->is_array()) throw RecordReadError(record, "details", "list", jsonKindName(*lines));
    details.emplace();
    details->reserve(lines->size());
    for (const auto& line : *lines) details->push_back(PrescriptionDetails::fromJson(line));
}

Json PrescriptionLinesRecord::toJson() const {
    Json out = raw;
    if (!details) {
        out["details"] = Json();
        return out;
    }
    Json lines = Json::array();
    for (const auto& line : *details) lines.push_back(line.toJson());
    out["details"] = std::move(lines);
    return out;
}

Prescription Prescription::fromJson(const Json& json) {
    Prescription r;
    r.readDetails(json, kRecordName);
    return r;
}

PrescriptionPackage PrescriptionPackage::fromJson(const Json& json) {
    PrescriptionPackage r;
    r.readDetails(json, kRecordName);
    return r;
}

void PharmacyDashboardMostPrescribedDrug::describe(Schema<PharmacyDashboardMostPrescribedDrug>& s) {
    using R = PharmacyDashboardMostPrescribedDrug;
    s.field("drugId", &R::drugId);
    body::number(s, "drugCount", &R::drugCount);
    s.custom(
        "drug", [](R& r, const Json& v) { r.drug = pharmacyDrugOf(&v); },
        [](const R& r, Json& out) {
            out = r.drug ? r.drug->toJson() : Json();
            return true;
        });
}
HIS_RECORD_DEFAULTS(PharmacyDashboardMostPrescribedDrug)

} // namespace his
