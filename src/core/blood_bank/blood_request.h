#pragma once

// A request for blood products to another hospital, as the server keeps it: "status" is
// "REQUESTED" or "IN_STOCK" ("CANCELLED" is known to the colours). The map is kept whole and
// given back as it came; requests are sent as CreateBodyBloodRequest.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"

namespace his {

// Of the base, the id, the creation date, the creator and modifier ids, the uuid and the void
// reason and flag are read. The whole numbers are read from an integer or a text of digits (a
// text of anything else gives none); the yes/no values are 1 or 0, from true/false or an integer.
struct BloodRequest : BaseTableVoid {
    HIS_RECORD(BloodRequest, BaseTableVoid)
    Json raw = Json::object();
    std::optional<DateTime> requestedDate;  // local time
    std::optional<std::int64_t> patientId;  // none for a reserve request
    std::optional<std::string> status;
    std::optional<std::int64_t> practitionerId;
    std::optional<DateTime> requiredDate;  // local time
    std::optional<std::int64_t> emrNo;
    std::optional<std::string> diagnosisCode;
    std::optional<std::int64_t> orderedDoctorId;
    std::optional<std::int64_t> bloodProductId;
    std::optional<std::string> bloodGroup;
    std::optional<std::int64_t> orderedVolume;
    std::optional<std::string> unit;
    std::optional<std::int64_t> undeliveredVolume;
    std::optional<std::string> undeliveredVolumeUnit;
    std::optional<std::int64_t> bloodTransfusion;  // 1 when the patient had a transfusion before
    std::optional<std::int64_t> reaction;          // 1 when the patient had a transfusion reaction
    std::optional<std::int64_t> antiBody;          // 1 when antibodies were found
    std::optional<Patient> patient;
    std::optional<std::int64_t> orderedPractitionerId;
    std::optional<Practitioner> orderedPractitioner;
    std::optional<Organization> requestToOrganization;    // the hospital asked for the blood
    std::optional<Organization> requestFromOrganization;  // the hospital asking
};

} // namespace his
