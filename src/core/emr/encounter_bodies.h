#pragma once

// Bodies the clinical record sends about episodes and encounters.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

// Create or update an episode.
struct CreateBodyEpisode : BaseBody {
    HIS_BODY(CreateBodyEpisode, BaseBody)
    CreateBodyEpisode() = default;
    CreateBodyEpisode(std::optional<DateTime> plannedStartDate, std::optional<DateTime> plannedEndDate)
        : plannedStartDate(plannedStartDate), plannedEndDate(plannedEndDate) {}

    // From a form's value map: the planned dates from the text form of any value, parsed
    // leniently and kept in the zone they state; the rest type-checked.
    static CreateBodyEpisode fromJson(const Json& values);

    std::optional<DateTime> plannedStartDate;
    std::optional<DateTime> plannedEndDate;
    std::optional<std::string> outcome;
    std::optional<std::string> comment;
    std::optional<std::string> title;
    std::optional<bool> emd;
    std::optional<std::string> patientId;
    std::optional<std::string> locationId;
    std::optional<std::string> organizationId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> specialityId;
    std::vector<std::string> visitIds;  // written as null when empty
};

// Stores the time spent in an encounter.
struct UpdateBodyEncounterStatus : BaseBody {
    HIS_BODY(UpdateBodyEncounterStatus, BaseBody)
    explicit UpdateBodyEncounterStatus(std::int64_t duration, std::optional<std::string> status = std::nullopt,
                                       std::optional<std::string> practitionerId = std::nullopt)
        : status(std::move(status)), practitionerId(std::move(practitionerId)), duration(duration) {}
    std::optional<std::string> status;
    std::optional<std::string> practitionerId;
    std::int64_t duration;  // seconds
};

// Asks for the templates filled in an encounter.
struct CreateBodyEncounterIds : BaseBody {
    HIS_BODY(CreateBodyEncounterIds, BaseBody)
    CreateBodyEncounterIds() = default;
    explicit CreateBodyEncounterIds(std::optional<std::vector<std::string>> ids) : encounterId(std::move(ids)) {}
    std::optional<std::vector<std::string>> encounterId;
};

} // namespace his
