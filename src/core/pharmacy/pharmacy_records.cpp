/*
 * Maps the pharmacy records to and from JSON and adds a few small lookups over the loaded data.
 * Each describe() fills a schema that names the keys, the members behind them and how they are
 * read or written; where a plain field is not enough, a custom reader and writer pair or a changed
 * field entry takes over. Order matters inside describe(): a key must be in the schema before
 * fieldFor can adjust it. Readers reject wrong kinds by throwing JsonTypeMismatch, in places with
 * the path of the bad value.
 */
#include "core/pharmacy/pharmacy_records.h"

#include "core/base/audit_forms.h"
#include "core/base/body_schema.h"
#include "core/base/json_text.h"
#include "core/base/schema.h"
#include "core/store/status_tables.h"

namespace his {
namespace {

// Only a null pointer gives no drug here; any JSON value, whatever its kind, goes to
// Drug::fromJson. The result is const because several records may share it.
std::shared_ptr<const Drug> pharmacyDrugOf(const Json* value) {
    if (!value) return nullptr;
    return std::make_shared<const Drug>(Drug::fromJson(*value));
}

} // namespace

namespace {
namespace HIS_LOCAL {

// The base keys of a drug line, read by the line itself: dates leniently in the zone of the text,
// "id" "" when absent; the joined creator read for the drug label, neither user written.
void lineAudit(Schema<PrescriptionDetails>& s) {
    s.remove("modifierUser");
    // Clearing only the writer leaves the reader in place. The pointer from fieldFor is used
    // unchecked, so the key must already be in the schema when this runs; the same holds for "id"
    // below.
    s.fieldFor("creatorUser")->write = nullptr;
    s.date("dateCreated", &BaseTableId::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &BaseTableId::dateChanged, DateRead::KeepZoneLenient)
        .date("dateVoided", &BaseTableVoid::dateVoided, DateRead::KeepZoneLenient);
    s.fieldFor("id")->onMissing = [](PrescriptionDetails& r) { r.id = std::string(); };
}

// Gives any record with a shared drug member the same "drug" key. The member pointer is captured
// by value because the lambdas outlive this call inside the schema.
template <class R> Schema<R>& withDrug(Schema<R>& s, std::shared_ptr<const Drug> R::*member) {
    return s.custom(
        "drug", [member](R& r, const Json& v) { r.*member = pharmacyDrugOf(&v); },
        [member](const R& r, Json& out) {
            // An empty pointer must not be dereferenced, so a record without a drug hands out a
            // JSON null.
            out = r.*member ? (r.*member)->toJson() : Json();
            return true;
        });
}

} // namespace HIS_LOCAL
} // namespace

void PrescriptionDetails::describe(Schema<PrescriptionDetails>& s) {
    using P = PrescriptionDetails;
    // Adjusts the inherited keys first; the line's own keys follow.
    HIS_LOCAL::lineAudit(s);
    s.field("prescriptionId", &P::prescriptionId).field("odooId", &P::odooId);
    HIS_LOCAL::withDrug(s, &P::drug);
    s.field("dose", &P::dose)
        .field("dailyDose", &P::dailyDose)
        .field("frequency", &P::frequency)
        .custom(
            "duration", [](P& r, const Json& v) { r.duration = textForm(v); },
            [](const P& r, Json& out) {
                // The member holds text, so a duration that came as a number goes back as a JSON
                // string; a line with no duration set gives a JSON null.
                out = r.duration ? Json(*r.duration) : Json();
                return true;
            })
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
        .field("status", &P::status)
        .field("quantity", &P::quantity)
        .field("patientId", &P::patientId)
        .field("serviceId", &P::serviceId)
        .field("dispencedCount", &P::dispencedCount)
        .derived("frequencyMapped", [](const P& r) { return Json(r.frequencyMapped()); })
        .readOnly("groupNumber", &P::groupNumber)
        .readAs<Json>("serviceObj", [](P&, const Json& v) {
            // The value is checked for its kind and then dropped: no member keeps it, yet a wrong
            // kind still fails the line.
            if (!v.is_object()) throw JsonTypeMismatch{"object"};
        });
    // A map without the key stores the four-letter text, not an empty optional, so such a line
    // later writes the string "null" and not a JSON null. The handler is attached after the key is
    // described, since fieldFor needs it to exist.
    s.fieldFor("duration")->onMissing = [](P& r) { r.duration = "null"; };
}
HIS_RECORD_DEFAULTS(PrescriptionDetails)

std::string PrescriptionDetails::frequencyMapped() const {
    // A missing frequency is looked up as the empty code, so it takes the same path as an unknown
    // one and needs no branch of its own.
    const auto label = frequencyMap().label(frequency.value_or(""));
    return label ? label->toStdString() : std::string();
}

void Prescription::describe(Schema<Prescription>& s) {
    using P = Prescription;
    audit::common(s);
    s.field("patientId", &P::patientId)
        .field("status", &P::status)
        .field("practitionerId", &P::practitionerId)
        .field("patient", &P::patient)
        .field("practitioner", &P::practitioner)
        .field("compositionId", &P::compositionId)
        .field("details", &P::details)
        .field("prescriptionType", &P::prescriptionType)
        .field("visitId", &P::visitId)
        .field("admissionId", &P::admissionId);
}
HIS_RECORD_DEFAULTS(Prescription)

void PrescriptionPackage::describe(Schema<PrescriptionPackage>& s) {
    using P = PrescriptionPackage;
    audit::common(s);
    // Runs after the common keys are described, because it edits their entries. The dates are
    // still read; only their writers go.
    for (const char* date : {"dateCreated", "dateChanged", "dateVoided"}) s.fieldFor(date)->write = nullptr;
    s.field("practitionerId", &P::practitionerId)
        .field("practitioner", &P::practitioner)
        .field("details", &P::details)
        .field("name", &P::name)
        .field("description", &P::description);
}
HIS_RECORD_DEFAULTS(PrescriptionPackage)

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

void PharmacyOrderCollectionDetail::describe(Schema<PharmacyOrderCollectionDetail>& s) {
    using D = PharmacyOrderCollectionDetail;
    audit::common(s);
    // The quantities and the drug id go through number() into JSON members, which keeps the number
    // as it was sent and avoids forcing it into one C++ type.
    s.field("locationOrderCollectionId", &D::locationOrderCollectionId)
        .number("odooDrugId", &D::odooDrugId)
        .number("requestedQuantity", &D::requestedQuantity)
        .number("recievedQuantity", &D::recievedQuantity)
        .field("recievedBy", &D::recievedBy)
        .field("status", &D::status)
        .field("patientId", &D::patientId)
        .field("service", &D::service);
}
HIS_RECORD_DEFAULTS(PharmacyOrderCollectionDetail)

void PharmacyOrderCollection::describe(Schema<PharmacyOrderCollection>& s) {
    using C = PharmacyOrderCollection;
    s.field("locationId", &C::locationId)
        .date("startDate", &C::startDate, DateRead::KeepZoneLenient)
        .date("endDate", &C::endDate, DateRead::KeepZoneLenient)
        .field("approvedBy", &C::approvedBy)
        .field("status", &C::status)
        .field("details", &C::details)
        .field("prescriptionDetails", &C::prescriptionDetails)
        .field("location", &C::location)
        .field("approvedByPractitioner", &C::approvedByPractitioner)
        .field("mainPickingId", &C::mainPickingId)
        .field("sourceLocationId", &C::sourceLocationId)
        .field("targetLocationid", &C::targetLocationid)
        .field("transitPickingId", &C::transitPickingId);
}
HIS_RECORD_DEFAULTS(PharmacyOrderCollection)

void PharmacyOrderCollectionResponse::describe(Schema<PharmacyOrderCollectionResponse>& s) {
    using R = PharmacyOrderCollectionResponse;
    s.custom(
         "detail",
         [](R& r, const Json& v) {
             // The whole list is decoded before the patient check below, because
             // PrescriptionDetails itself accepts a line without a patient and other records rely
             // on that.
             r.detail = JsonCodec<std::vector<PrescriptionDetails>>::read(v);
             // The index goes into the error path: if the third line has no patient, the error
             // names "[2].patientId".
             for (std::size_t i = 0; i < r.detail.size(); ++i)
                 if (!r.detail[i].patientId)
                     throw JsonTypeMismatch{"text", "absent", "[" + std::to_string(i) + "].patientId"};
         },
         [](const R& r, Json& out) {
             out = JsonCodec<std::vector<PrescriptionDetails>>::write(r.detail);
             return true;
         })
        .custom(
            "quantitySumByDrug",
            [](R& r, const Json& v) {
                if (!v.is_object()) throw JsonTypeMismatch{"map"};
                // The sums are gathered in a local list and moved into the record only after each
                // entry has passed, so a bad value leaves the member as it was.
                Sums sums;
                sums.reserve(v.size());
                for (auto it = v.begin(); it != v.end(); ++it) {
                    // A text value under the key "a1" fails with the path ".a1"; an integer such
                    // as 3 passes and is kept as 3.0.
                    if (!it->is_number()) throw JsonTypeMismatch{"number", jsonKindName(*it), "." + it.key()};
                    sums.emplace_back(it.key(), it->get<double>());
                }
                r.quantitySumByDrug = std::move(sums);
            },
            [](const R& r, Json& out) {
                // No map and an empty map stay distinct when written: the first gives null, the
                // second {}.
                if (!r.quantitySumByDrug) {
                    out = Json();
                    return true;
                }
                out = Json::object();
                for (const auto& [serviceId, sum] : *r.quantitySumByDrug) out[serviceId] = sum;
                return true;
            });
}
HIS_RECORD_DEFAULTS(PharmacyOrderCollectionResponse)

std::optional<double> PharmacyOrderCollectionResponse::sumFor(const std::string& serviceId) const {
    if (!quantitySumByDrug) return std::nullopt;
    // A linear scan over pairs, where the first match wins. Should code fill the list with the
    // same id twice, this returns the first sum, while the writer above keeps the last.
    for (const auto& [id, sum] : *quantitySumByDrug)
        if (id == serviceId) return sum;
    // An id that is not listed gives nothing and not 0, so a caller can tell it from a drug whose
    // sum is 0.
    return std::nullopt;
}

// Sums of 1.5 and 2 give 3.5. An empty map also gives 0, so the result does not tell whether a map
// was there.
double PharmacyOrderCollectionResponse::totalQuantity() const {
    double total = 0;
    if (quantitySumByDrug)
        for (const auto& entry : *quantitySumByDrug) total += entry.second;
    return total;
}

void PharmacyDashboardMostPrescribedDrug::describe(Schema<PharmacyDashboardMostPrescribedDrug>& s) {
    using R = PharmacyDashboardMostPrescribedDrug;
    s.field("drugId", &R::drugId);
    // The count is kept as JSON, as the collection lines keep their quantities.
    body::number(s, "drugCount", &R::drugCount);
    HIS_LOCAL::withDrug(s, &R::drug);
}
HIS_RECORD_DEFAULTS(PharmacyDashboardMostPrescribedDrug)

} // namespace his
