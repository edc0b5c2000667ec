/*
 * Describes how episode statuses, episodes and encounters are read from and written to JSON, and
 * answers a few questions about the loaded records. Each describe works on a schema that already
 * holds the base record's keys, so it can look up, remove, replace or move them before or after
 * adding its own. The remaining methods compute from the filled fields alone: visit ids, the next
 * date and a readable duration.
 */
#include "core/emr/encounter.h"

#include "core/base/schema.h"

namespace his {

void EpisodeStatus::describe(Schema<EpisodeStatus>& s) {
    using E = EpisodeStatus;
    // Without a writer the joined users are still read but stay out of the written map. The lookup
    // is dereferenced unchecked, so both keys must come from the base schema.
    s.fieldFor("creatorUser")->write = nullptr;
    s.fieldFor("modifierUser")->write = nullptr;
    s.field("status", &E::status).field("practitionerId", &E::practitionerId).field("episodeId", &E::episodeId);
}
HIS_RECORD_DEFAULTS(EpisodeStatus)

void Episode::describe(Schema<Episode>& s) {
    using E = Episode;
    // The planned end has separate keys for each direction: the custom entry only reads
    // "plannedEndDate", the derived one only writes "endDateTime". Renaming one does not affect
    // the other.
    s.date("plannedStartDate", &E::plannedStartDate, DateRead::KeepZone)
        .custom(
            "plannedEndDate", [](E& e, const Json& v) { e.plannedEndDate = readDateTime(v, DateRead::KeepZone); },
            nullptr)
        .derived("endDateTime", [](const E& e) { return writeDateTime(e.plannedEndDate); })
        .field("outcome", &E::outcome)
        .field("comment", &E::comment)
        .field("status", &E::status)
        .field("patientId", &E::patientId)
        .field("encounters", &E::encounters)
        .field("patient", &E::patient)
        .field("title", &E::title)
        .field("locationId", &E::locationId)
        .field("practitionerId", &E::practitionerId)
        .field("specialityId", &E::specialityId)
        .field("location", &E::location)
        .field("practitioner", &E::practitioner)
        .field("speciality", &E::speciality)
        .field("emd", &E::emd)
        .field("episodeType", &E::episodeType)
        .field("serviceNumber", &E::serviceNumber)
        .field("visits", &E::visits)
        .field("episodeStatuses", &E::episodeStatuses);
    // The base map after the episode's own keys.
    s.moveToEnd({"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid", "dateVoided",
                 "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser"});
}
HIS_RECORD_DEFAULTS(Episode)

Episode::Episode() = default;
Episode::Episode(const Episode&) = default;
Episode::Episode(Episode&&) noexcept = default;
Episode& Episode::operator=(const Episode&) = default;
Episode& Episode::operator=(Episode&&) noexcept = default;
Episode::~Episode() = default;

std::vector<std::string> Episode::getVisitIds() const {
    std::vector<std::string> ids;
    ids.reserve(visits.size());
    for (const auto& v : visits) {
        // Throwing instead of skipping keeps the result the same length and order as the visits,
        // so position n in one is position n in the other.
        if (!v.id) throw RecordReadError(Visit::kRecordName, "id", "text", "nothing");
        ids.push_back(*v.id);
    }
    return ids;
}

std::optional<DateTime> Episode::nextEncounterDate(const DateTime& now) const {
    std::optional<DateTime> next;
    const auto consider = [&](const std::optional<DateTime>& date) {
        // A date equal to `now` still counts, and missing dates are passed over. With now at 10
        // May and dates of 3, 20 and 12 May, the 3rd is refused, the 20th is taken, then the 12th
        // replaces it.
        if (date && *date >= now && (!next || *date < *next)) next = date;
    };
    for (const Visit& visit : visits) consider(visit.visitDate);
    for (const Encounter& encounter : encounters) consider(encounter.visitDate);
    return next;
}

void Encounter::describe(Schema<Encounter>& s) {
    using E = Encounter;
    // Own base readers: no joined users, dates kept in their zone and read leniently.
    s.remove("creatorUser").remove("modifierUser");
    s.required("id", &BaseTableId::id)
        .date("dateCreated", &BaseTableId::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &BaseTableId::dateChanged, DateRead::KeepZoneLenient)
        .date("dateVoided", &BaseTableVoid::dateVoided, DateRead::KeepZoneLenient)
        .required("voided", &BaseTableVoid::voided);
    // The helper ends a chain, so its calls stand as statements between the chains; that keeps
    // each date at its place in the order of the keys.
    const auto lenient = [&s](const char* key, std::optional<DateTime> E::*member) {
        s.date(key, member, DateRead::KeepZoneLenient);
    };
    lenient("visitDate", &E::visitDate);
    s.field("purpose", &E::purpose)
        .field("outcome", &E::outcome)
        .field("serviceTypeId", &E::serviceTypeId)
        .field("serviceId", &E::serviceId)
        .field("locationId", &E::locationId)
        .field("organizationId", &E::organizationId)
        .derived("startDate", [](const E& e) { return writeDateTime(e.startDate); });
    lenient("actualStartDateTime", &E::actualStartDateTime);
    lenient("actualEndDateTime", &E::actualEndDateTime);
    // "durationMinutes" is computed from the seconds when writing, like "startDate" above it has
    // no reader, so "duration" is the one key that sets the time spent.
    s.field("type", &E::type)
        .field("patientId", &E::patientId)
        .field("practitionerId", &E::practitionerId)
        .field("status", &E::status)
        .field("episodeId", &E::episodeId)
        .field("episode", &E::episode)
        .field("patient", &E::patient)
        .field("duration", &E::duration)
        .derived("durationMinutes", [](const E& e) { return Json(e.durationMinutes()); })
        .field("location", &E::location)
        .field("practitioner", &E::practitioner)
        .field("nurseId", &E::nurseId)
        .field("nurse", &E::nurse);
}
HIS_RECORD_DEFAULTS(Encounter)

std::string Encounter::getDuration() const {
    const std::int64_t seconds = duration.value_or(0);
    const std::int64_t hours = seconds / 3600;
    // Whole minutes less those already counted as hours; left-over seconds are dropped. 5430
    // seconds give 1 hour and 90 - 60 = 30 minutes, "1h 30m"; no duration gives "0h 0m".
    const std::int64_t minutes = seconds / 60 - hours * 60;
    return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
}

} // namespace his
