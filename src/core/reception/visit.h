#pragma once

// Records of the reception screens that episodes, appointments and practitioners read.

#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/base/date_time.h"
#include "core/base/wire_enum.h"
#include "core/directory/practitioner.h"

namespace his {

// A visit's "status".
enum class VisitStatus { Unknown, Scheduled, InProgress, OnHold, Complete };
HIS_WIRE_ENUM(VisitStatus, {VisitStatus::Scheduled, "SCHEDULED"}, {VisitStatus::InProgress, "IN_PROGRESS"},
              {VisitStatus::OnHold, "ON_HOLD"}, {VisitStatus::Complete, "COMPLETE"});

// The visit record. The server's map is kept whole and given back as it came (it is the body of
// the visit update); the keys read are typed.
struct Visit : JsonRecordBase {
    HIS_RECORD(Visit, void)
    std::optional<std::string> id;
    std::optional<std::string> status;
    std::optional<std::string> practitionerId;
    std::optional<std::string> locationId;
    std::optional<std::string> specialityId;
    std::optional<std::string> serviceName;
    std::optional<std::string> parentId;
    std::optional<std::string> episodeId;
    std::optional<std::string> saleOrderName;
    std::optional<std::string> nurseId;
    std::optional<Practitioner> nurse;
    // Local time; text that does not read leaves them empty.
    std::optional<DateTime> dateCreated, actualStartDateTime;
    std::optional<Json> duration;  // seconds, a number kept as sent
};

} // namespace his
