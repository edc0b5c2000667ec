#pragma once

// The clinical side of visits (encounters) and the courses of care that group them (episodes).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/optional_text.h"
#include "core/directory/location.h"
#include "core/patient/patient.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/reception/visit.h"

namespace his {

struct Encounter;

// One status change of an episode.
struct EpisodeStatus : BaseTableVoid {
    HIS_RECORD(EpisodeStatus, BaseTableVoid)
    std::optional<std::string> status;
    std::optional<std::string> practitionerId;
    std::optional<std::string> episodeId;
};

// A course of care. Writes its own keys first and the base keys after them.
struct Episode : BaseTableVoid {
    HIS_RECORD(Episode, BaseTableVoid)
    // Defined where Encounter is complete: the list of encounters needs its element type.
    Episode();
    Episode(const Episode&);
    Episode(Episode&&) noexcept;
    Episode& operator=(const Episode&);
    Episode& operator=(Episode&&) noexcept;
    ~Episode();

    std::optional<DateTime> plannedStartDate;
    std::optional<DateTime> plannedEndDate;  // written as "endDateTime"
    std::optional<std::string> outcome;
    std::optional<std::string> comment;
    std::optional<std::string> status;
    std::optional<std::string> patientId;
    std::vector<Encounter> encounters;
    // The records it refers to, held shared and unchangeable (see Shared).
    Shared<Patient> patient;
    std::optional<std::string> title;
    std::optional<std::string> locationId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> specialityId;
    Shared<Location> location;
    Shared<Practitioner> practitioner;
    Shared<Specialty> speciality;
    std::optional<bool> emd;
    std::optional<std::string> episodeType;
    std::optional<std::string> serviceNumber;
    std::vector<Visit> visits;
    std::vector<EpisodeStatus> episodeStatuses;

    // Each visit's id, in order; a visit without one throws RecordReadError.
    std::vector<std::string> getVisitIds() const;
    // The soonest visit date of the episode's visits and encounters at or after `now`; none when
    // every one lies before it.
    std::optional<DateTime> nextEncounterDate(const DateTime& now) const;
};

// The clinical side of one visit. "id" and "voided" are required; the dates keep their zone and
// an unreadable one leaves the field empty.
struct Encounter : BaseTableVoid {
    HIS_RECORD(Encounter, BaseTableVoid)
    // Its own texts are OptionalText (as std::optional<std::string>, eight bytes smaller): a page
    // holds many rows.
    std::optional<DateTime> visitDate;
    OptionalText purpose;
    OptionalText outcome;
    OptionalText serviceTypeId;
    OptionalText serviceId;
    OptionalText locationId;
    OptionalText organizationId;
    std::optional<DateTime> startDate;  // never read from a reply
    std::optional<DateTime> actualStartDateTime;
    std::optional<DateTime> actualEndDateTime;
    OptionalText type;
    OptionalText patientId;
    OptionalText practitionerId;
    OptionalText status;
    OptionalText episodeId;
    // The nested and joined records, held shared: the rows of a page that refer to one hold it once.
    Shared<Episode> episode;
    Shared<Patient> patient;
    std::optional<std::int64_t> duration;  // seconds
    Shared<Location> location;
    Shared<Practitioner> practitioner;
    OptionalText nurseId;
    Shared<Practitioner> nurse;

    // Whole minutes of the duration; 0 without one.
    std::int64_t durationMinutes() const { return duration.value_or(0) / 60; }
    // "<hours>h <minutes>m".
    std::string getDuration() const;
};

} // namespace his
