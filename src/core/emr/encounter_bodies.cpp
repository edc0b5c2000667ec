/*
 * Describes the JSON of the bodies sent about episodes and encounters. Only the episode body also
 * has a reader, used to build it from a form's values; its dates and visit ids need custom entries
 * because their reading or writing differs from a plain field.
 */
#include "core/emr/encounter_bodies.h"

#include "core/base/schema.h"
#include "core/base/json_text.h"

namespace his {

void CreateBodyEpisode::describe(Schema<CreateBodyEpisode>& s) {
    using B = CreateBodyEpisode;
    // The returned reader captures the member pointer by value, because it is stored in the schema
    // and runs long after this call has ended.
    const auto lenientDate = [](std::optional<DateTime> B::*member) {
        return [member](B& b, const Json& v) { b.*member = DateTime::parseIso(textForm(v)); };
    };
    const auto writeDate = [](std::optional<DateTime> B::*member) {
        // Returning true keeps the key in the body even when the date is missing.
        return [member](const B& b, Json& out) {
            out = writeDateTime(b.*member);
            return true;
        };
    };
    s.custom("plannedStartDate", lenientDate(&B::plannedStartDate), writeDate(&B::plannedStartDate))
        .custom("plannedEndDate", lenientDate(&B::plannedEndDate), writeDate(&B::plannedEndDate))
        .field("outcome", &B::outcome)
        .field("comment", &B::comment)
        .field("title", &B::title)
        .field("emd", &B::emd)
        .field("patientId", &B::patientId)
        .field("locationId", &B::locationId)
        .field("organizationId", &B::organizationId)
        .field("practitionerId", &B::practitionerId)
        .field("specialityId", &B::specialityId)
        .custom(
            "visitIds", [](B& b, const Json& v) { b.visitIds = JsonCodec<std::vector<std::string>>::read(v); },
            [](const B& b, Json& out) {
                // An empty list goes out as an explicit null under the key, not as [].
                out = b.visitIds.empty() ? Json() : JsonCodec<std::vector<std::string>>::write(b.visitIds);
                return true;
            });
}
CreateBodyEpisode CreateBodyEpisode::fromJson(const Json& values) { return readRecord<CreateBodyEpisode>(values); }
HIS_BODY_DEFAULTS(CreateBodyEpisode)

void UpdateBodyEncounterStatus::describe(Schema<UpdateBodyEncounterStatus>& s) {
    using B = UpdateBodyEncounterStatus;
    // Both actual times are sent as null whatever the body holds; only the duration tells the time
    // spent.
    s.field("status", &B::status)
        .field("practitionerId", &B::practitionerId)
        .field("duration", &B::duration)
        .derived("actualStartDateTime", [](const B&) { return Json(); })
        .derived("actualEndDateTime", [](const B&) { return Json(); });
}
HIS_BODY_DEFAULTS(UpdateBodyEncounterStatus)

void CreateBodyEncounterIds::describe(Schema<CreateBodyEncounterIds>& s) {
    // The key is singular but carries a list of ids.
    s.field("encounterId", &CreateBodyEncounterIds::encounterId);
}
HIS_BODY_DEFAULTS(CreateBodyEncounterIds)

} // namespace his
