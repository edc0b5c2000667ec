#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/directory/organization.h"
#include "core/directory/person.h"
#include "core/directory/reference_records.h"
#include "core/directory/weekly_availability.h"
#include "core/directory/service.h"
#include "core/directory/registry_records.h"
#include "core/base/date_time.h"

namespace his {

struct PractitionerRole : BaseTableVoid {
    HIS_RECORD(PractitionerRole, BaseTableVoid)
    PractitionerRole() = default;
    PractitionerRole(std::optional<std::string> id, std::optional<std::string> role);
    std::optional<std::string> role;

    // "name: <role>,".
    std::string toString() const;
};

// The role in which the clinical record explorer is opened.
enum class EMRPractitionerRole { doctor, nursing };
// "EMRPractitionerRole.doctor" ...
std::string toString(EMRPractitionerRole role);

struct PractitionerQualification : BaseTableVoid {
    HIS_RECORD(PractitionerQualification, BaseTableVoid)
    std::optional<std::string> practitionerId;
    std::optional<std::string> identifier;
    std::optional<std::string> qualificationCode;
    std::optional<std::string> qualificationText;
    std::optional<std::string> issuer;
    std::optional<DateTime> dateStart;  // keeps the zone it was read with
    std::optional<DateTime> endTime;

    std::string toString() const;
};

// A staff member.
struct Practitioner : Person {
    HIS_RECORD(Practitioner, Person)
    std::optional<std::string> practitionerId;
    std::optional<std::string> code;
    std::vector<PractitionerRole> practitionerRole;
    std::vector<Service> services;
    std::vector<PractitionerQualification> qualifications;
    std::vector<WeeklyAvailability> availability;
    std::optional<std::string> nationalityId;
    std::vector<Specialty> specialities;
    std::optional<std::string> organizationId;
    std::optional<Organization> organization;
    std::optional<std::string> signatureImage;
    // Stays empty (not an empty list) when the key is absent.
    std::optional<std::vector<LocationPractitioner>> locationPractitioners;

    // The roles joined with ", " ("" for a role without a name).
    std::string getPractitionerRoleNames() const;
    // The specialities' names joined with ", ".
    std::string getSpecialityNames() const;
    // The ids of the locations directly under the assigned locations (one page of at most 100);
    // empty when the search fails.
    QCoro::Task<std::vector<std::string>> getLocationIds() const;
};

} // namespace his
