#include "core/nursing/nursing_records.h"

#include "core/base/schema.h"

namespace his {

void CarePlan::describe(Schema<CarePlan>& s) {
    using C = CarePlan;
    s.keepWhole(&C::raw)
        .field("episodeId", &C::episodeId)
        .field("visitId", &C::visitId)
        .field("patientId", &C::patientId)
        .field("practitionerId", &C::practitionerId)
        .field("title", &C::title)
        .field("status", &C::status)
        .field("description", &C::description)
        .field("baseType", &C::baseType)
        .date("startDate", &C::startDate, DateRead::KeepZoneLenient)
        .date("endDate", &C::endDate, DateRead::KeepZoneLenient)
        .readAs<std::vector<Json>>("activities",
                                   [](C& r, std::vector<Json> all) {
                                       for (const Json& a : all)
                                           if (!a.is_object()) throw JsonTypeMismatch{"list of objects"};
                                       r.activities = std::move(all);
                                   })
        .object("servicePackage", &C::servicePackage)
        .field("patient", &C::patient)
        .field("practitioner", &C::practitioner)
        .object("episode", &C::episode)
        .field("visit", &C::visit)
        .field("packageId", &C::packageId);
}
HIS_RECORD_DEFAULTS(CarePlan)

// Reads every key itself: the audit dates leniently in the zone of the text, no joined users.
void DutyType::describe(Schema<DutyType>& s) {
    using D = DutyType;
    s.keepWhole(&D::raw).remove("creatorUser").remove("modifierUser");
    s.required("id", &BaseTableId::id)
        .date("dateCreated", &BaseTableId::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &BaseTableId::dateChanged, DateRead::KeepZoneLenient)
        .date("dateVoided", &BaseTableVoid::dateVoided, DateRead::KeepZoneLenient)
        .field("name", &D::name)
        .field("description", &D::description);
}
HIS_RECORD_DEFAULTS(DutyType)

} // namespace his
