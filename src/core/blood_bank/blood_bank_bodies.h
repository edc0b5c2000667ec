#pragma once

// Request bodies of the blood bank, and the server's named option lists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

struct BloodRequest;

// A request for blood products to another hospital.
struct CreateBodyBloodRequest : BaseBody {
    HIS_BODY(CreateBodyBloodRequest, BaseBody)
    // The stored request copied back with status "IN_STOCK", once stock has been added from it.
    static CreateBodyBloodRequest inStockFrom(const BloodRequest& request);
    // The ordering practitioner: the one chosen for a reserve order, else the logged-in
    // practitioner's id (the "id" of its stored record, a number or a text of digits); 0 when
    // neither is known.
    static std::int64_t orderingPractitionerId(std::optional<std::int64_t> reserveChoice,
                                               const std::optional<Json>& loggedPractitioner);

    std::optional<std::int64_t> patientId;
    std::optional<std::string> status;
    std::optional<std::int64_t> orderedPractitionerId;
    std::optional<DateTime> requiredDate;
    std::optional<std::int64_t> emrNo;
    std::optional<std::string> diagnosisCode;  // "" is written as null
    std::optional<std::string> bloodGroup;     // "" is written as null
    std::optional<std::int64_t> orderedVolume;
    std::optional<std::string> unit;
    std::optional<std::int64_t> bloodTransfusion;  // 1 or 0
    std::optional<std::int64_t> reaction;          // 1 or 0
    std::optional<std::int64_t> antiBody;          // 1 or 0
    std::optional<std::int64_t> undeliveredVolume;
    std::optional<std::string> requestToOrganization;    // organization id
    std::optional<std::string> requestFromOrganization;  // organization id
};

// One donation with its bag.
struct CreateBodyBloodDonation : BaseBody {
    HIS_BODY(CreateBodyBloodDonation, BaseBody)
    // A bag form's number field: 0 when it holds no value, nothing when its text is no integer.
    static std::optional<std::int64_t> formNumber(const std::optional<std::string>& text);

    std::optional<std::string> bloodDonorId;
    std::optional<std::string> donationStatus;
    std::optional<std::string> bagType;
    std::optional<std::int64_t> segmentNo;
    std::optional<std::string> phlebotomy;
    std::optional<std::string> bagVolume;
    std::optional<std::string> storage;
    std::optional<std::string> expiryDate;  // the form's text
    std::optional<std::string> details;
    std::optional<std::string> barCode;
    std::optional<std::string> bloodExaminationId;
    std::optional<std::int64_t> bagId;
    std::optional<std::string> practitionerId;
};

// "REGISTERED", then "EXAMINED", then "DONATED".
struct CreateBodyDonor : BaseBody {
    HIS_BODY(CreateBodyDonor, BaseBody)
    std::optional<std::string> patientId;
    std::optional<std::string> donorStatus;
};

struct BloodComponentSearchBody : BaseBody {
    HIS_BODY(BloodComponentSearchBody, BaseBody)
    std::optional<std::string> componentType;
};

// The server's option lists. A new record has every list empty (null).
struct Enums {
    HIS_RECORD_ROOT(Enums)
    using List = std::optional<std::vector<std::string>>;
    List bloodComponentType;
    List bloodRequestStatus;
    List bloodDonor;
    List bloodBag;
    List bloodAdverse;
    List appointmentStatus;
    List locationType;
    List genders;
    List bloodStockAddType;
    List bloodDonationStatus;
    List bloodStockStatus;
    List bloodGroup;
    List locationPurpose;
    List bloodDonorExaminationVisitType;
    List bloodStockKellGroup;
    List paymentMethods;
    List bedStatus;
    List EBloodAdverseObservationTime;
    List patientStatus;
    List paymentStatus;
    List bloodOrderStatus;
};

} // namespace his
