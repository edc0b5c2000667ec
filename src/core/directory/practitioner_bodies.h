/*
 * Request bodies for changing a practitioner, creating a login, asking for and approving a
 * transfer, and saving a service package. Optional members start unset, which differs from holding
 * empty text.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

// The practitioner profile change; only the two image paths carry values.
struct UpdateBodyPractitioner : BaseBody {
    HIS_RECORD(UpdateBodyPractitioner, BaseBody)
    std::optional<std::string> practitionerId;
    // Unset and an empty list are two different states here; test the optional before walking the
    // list.
    std::optional<std::vector<std::string>> practitionerRoleIds;
    std::optional<std::vector<std::string>> serviceIds;
    std::optional<std::string> gender;
    std::optional<std::string> imagePath;
    std::optional<std::string> signatureImage;
};

struct CreateLoginBody : BaseBody {
    HIS_RECORD(CreateLoginBody, BaseBody)
    std::optional<std::string> username;
    std::optional<std::string> password;
};

// A request to move an admitted patient to another practitioner: written as text only.
struct CreateBodyTransferPractitionerRequest : BaseBody {
    HIS_RECORD(CreateBodyTransferPractitionerRequest, BaseBody)
    std::optional<std::string> admissionId;
    // Held as a date and turned into ISO text only when the body is written, with "" for unset.
    std::optional<DateTime> transferDateTime;
    std::optional<std::string> reason;
};

struct CreateBodyTransferPractitionerApprove : BaseBody {
    HIS_RECORD(CreateBodyTransferPractitionerApprove, BaseBody)
    std::optional<std::string> practitionerId;
    std::optional<std::string> transferRequestId;
    std::optional<std::string> admissionId;
};

struct CreateBodyPractitionerPackageService : BaseBody {
    HIS_RECORD(CreateBodyPractitionerPackageService, BaseBody)
    std::optional<std::string> name;
    std::optional<std::string> practitionerId;
    // A plain vector, unlike the lists of UpdateBodyPractitioner: it has no unset state, only an
    // empty one.
    std::vector<std::string> serviceIds;
};

} // namespace his
