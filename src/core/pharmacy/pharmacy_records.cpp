#include "core/pharmacy/pharmacy_records.h"

#include "core/base/audit_forms.h"
#include "core/base/body_schema.h"
#include "core/base/json_text.h"
#include "core/base/schema.h"

namespace his {
namespace {

std::shared_ptr<const Drug> pharmacyDrugOf(const Json* value) {
    if (!value) return nullptr;
    return std::make_shared<const Drug>(Drug::fromJson(*value));
}

} // namespace

namespace {
namespace HIS_LOCAL {

// The audit keys of a drug line: dates leniently, in the zone of the text. The joined creator
// stays: the drug label names who prescribed.
void lineAudit(Schema<PrescriptionDetails>& s) {
    s.date("dateCreated", &BaseTableId::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &BaseTableId::dateChanged, DateRead::KeepZoneLenient)
        .date("dateVoided", &BaseTableVoid::dateVoided, DateRead::KeepZoneLenient);
    s.fieldFor("id")->onMissing = [](PrescriptionDetails& r) { r.id = std::string(); };
}

// The kept map with "details" in its place: each line's map, or null.
Json withLines(Json out, const std::optional<std::vector<PrescriptionDetails>>& details) {
    if (!details) {
        out["details"] = Json();
        return out;
    }
    Json lines = Json::array();
    for (const auto& line : *details) lines.push_back(line.toJson());
    out["details"] = std::move(lines);
    return out;
}

} // namespace HIS_LOCAL
} // namespace

void PrescriptionDetails::describe(Schema<PrescriptionDetails>& s) {
    using P = PrescriptionDetails;
    HIS_LOCAL::lineAudit(s);
    s.keepWhole(&P::raw)
        .field("prescriptionId", &P::prescriptionId)
        .field("odooId", &P::odooId)
        .custom(
            "drug", [](P& r, const Json& v) { r.drug = pharmacyDrugOf(&v); }, nullptr)
        .field("dose", &P::dose)
        .field("dailyDose", &P::dailyDose)
        .field("frequency", &P::frequency)
        .custom(
            "duration", [](P& r, const Json& v) { r.duration = textForm(v); }, nullptr)
        .field("routeOfAdministration", &P::routeOfAdministration)
        .field("specialInstruction", &P::specialInstruction)
        .date("requestedDate", &P::requestedDate, DateRead::KeepZoneLenient)
        .field("stopType", &P::stopType)
        .date("stopDate", &P::stopDate, DateRead::KeepZoneLenient)
        .field("priority", &P::priority)
        .field("prnTermOfUse", &P::prnTermOfUse)
        .field("infuseOver", &P::infuseOver)
        .field("infuseRate", &P::infuseRate)
        .field("infuseVolume", &P::infuseVolume)
        .field("status", &P::status);
    body::number(s, "quantity", &P::quantity);
    body::number(s, "dispencedCount", &P::dispencedCount);
    s.field("patientId", &P::patientId)
        .field("serviceId", &P::serviceId)
        .readAs<std::int64_t>("groupNumber", [](P&, std::int64_t) {})
        .readAs<Json>("serviceObj", [](P&, const Json& v) {
            if (!v.is_object()) throw JsonTypeMismatch{"object"};
        });
}

PrescriptionDetails PrescriptionDetails::fromJson(const Json& json) { return readRecord<PrescriptionDetails>(json); }

Json PrescriptionDetails::toJson() const {
    Json out = writeFields(*this);
    out["drug"] = drug ? drug->toJson() : Json();
    return out;
}

void Prescription::describe(Schema<Prescription>& s) {
    using P = Prescription;
    s.keepWhole(&P::raw)
        .field("patientId", &P::patientId)
        .field("practitionerId", &P::practitionerId)
        .field("status", &P::status)
        .field("compositionId", &P::compositionId)
        .field("patient", &P::patient)
        .field("practitioner", &P::practitioner)
        .field("details", &P::details)
        .field("prescriptionType", &P::prescriptionType)
        .field("visitId", &P::visitId)
        .field("admissionId", &P::admissionId);
}

Prescription Prescription::fromJson(const Json& json) { return readRecord<Prescription>(json); }

Json Prescription::toJson() const { return HIS_LOCAL::withLines(writeFields(*this), details); }

void PrescriptionPackage::describe(Schema<PrescriptionPackage>& s) {
    using P = PrescriptionPackage;
    s.keepWhole(&P::raw)
        .field("practitionerId", &P::practitionerId)
        .field("practitioner", &P::practitioner)
        .field("details", &P::details)
        .field("name", &P::name)
        .field("description", &P::description);
}

PrescriptionPackage PrescriptionPackage::fromJson(const Json& json) { return readRecord<PrescriptionPackage>(json); }

Json PrescriptionPackage::toJson() const { return HIS_LOCAL::withLines(writeFields(*this), details); }

void SideEffect::describe(Schema<SideEffect>& s) {
    using E = SideEffect;
    audit::common(s);
    s.field("patientId", &E::patientId)
        .field("weight", &E::weight)
        .field("height", &E::height)
        .field("previousSideEffectDrugId", &E::previousSideEffectDrugId)
        .field("drugId", &E::drugId)
        .field("drugType", &E::drugType)
        .date("startDate", &E::startDate, DateRead::KeepZoneLenient)
        .date("endDate", &E::endDate, DateRead::KeepZoneLenient)
        .field("diagnosesId", &E::diagnosesId)
        .field("singleDose", &E::singleDose)
        .field("dailyDose", &E::dailyDose)
        .date("sideEffectStartDate", &E::sideEffectStartDate, DateRead::KeepZoneLenient)
        .field("sideEffectLevel", &E::sideEffectLevel)
        .field("sideEffectSymptom", &E::sideEffectSymptom)
        .field("action", &E::action)
        .field("changes", &E::changes)
        .field("endSideEffect", &E::endSideEffect)
        .field("practitionerId", &E::practitionerId);
}
HIS_RECORD_DEFAULTS(SideEffect)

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
