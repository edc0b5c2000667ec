#pragma once

// A request for blood products to another hospital, as the server keeps it. Kept whole until the
// blood-bank records are built field by field; the accessors cover what the request body copies.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/base/date_time.h"

namespace his {

struct BloodRequest : JsonRecordBase {
    HIS_JSON_STAND_IN_READER(BloodRequest)

    // An integer, or a text of digits.
    std::optional<std::int64_t> integer(const char* key) const;
    // A yes/no value as 1 or 0: true/false or an integer as sent; nothing when absent.
    std::optional<std::int64_t> flag(const char* key) const;
    // The "id" of the nested organization record, text or integer.
    std::optional<std::string> organizationId(const char* key) const;

    std::optional<std::int64_t> patientId() const { return integer("patientId"); }
    std::optional<std::int64_t> orderedPractitionerId() const { return integer("orderedPractitionerId"); }
    // Read as the server's ISO-8601 text, turned into local time; nothing when absent or unreadable.
    std::optional<DateTime> requiredDate() const;
    std::optional<std::int64_t> emrNo() const { return integer("emrNo"); }
    std::optional<std::string> diagnosisCode() const { return text("diagnosisCode"); }
    std::optional<std::string> bloodGroup() const { return text("bloodGroup"); }
    std::optional<std::int64_t> orderedVolume() const { return integer("orderedVolume"); }
    std::optional<std::string> unit() const { return text("unit"); }
    std::optional<std::int64_t> bloodTransfusion() const { return flag("bloodTransfusion"); }
    std::optional<std::int64_t> reaction() const { return flag("reaction"); }
    std::optional<std::int64_t> antiBody() const { return flag("antiBody"); }
    std::optional<std::int64_t> undeliveredVolume() const { return integer("undeliveredVolume"); }
    std::optional<std::string> requestToOrganizationId() const { return organizationId("requestToOrganization"); }
    std::optional<std::string> requestFromOrganizationId() const { return organizationId("requestFromOrganization"); }
};

} // namespace his
