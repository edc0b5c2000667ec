#pragma once

// The records that carry a blood donor from registration through examination to the donated bag.
// Their maps are the rows the donor, examination and donation lists read; the examination's map
// is also the body of its create and update calls.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/base/wire_enum.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"

namespace his {

// A donor's status: registered, then examined, then donated; a status only moves forward.
enum class BloodDonorStatus { Unknown, Registered, Examined, Donated, Cancelled };
HIS_WIRE_ENUM(BloodDonorStatus, {BloodDonorStatus::Registered, "REGISTERED"}, {BloodDonorStatus::Examined, "EXAMINED"},
              {BloodDonorStatus::Donated, "DONATED"}, {BloodDonorStatus::Cancelled, "CANCELLED"});

// Whether a donor in `from` may be moved to `to`: only REGISTERED -> EXAMINED -> DONATED, one
// step or more forward (an unknown or missing status counts as registered).
bool donorStatusMovesForward(BloodDonorStatus from, BloodDonorStatus to);

// A patient who is a donor. Of the base only "id" (required) and "dateCreated" (kept as written)
// are read; the map writes the ten audit keys, then "patientId", "donorStatus", the derived
// "firstContactNumber" and "patient" only when there is one. The map is never sent.
struct BloodDonor : BaseTableVoid {
    HIS_RECORD(BloodDonor, BaseTableVoid)
    // Read from an integer or a text (the sample hospital's patient ids are texts), written as text.
    std::optional<std::string> patientId;
    std::optional<std::string> donorStatus;
    std::optional<Patient> patient;

    // The phone of the patient's first contact entry; "" without a patient or contact.
    std::string firstContactNumber() const;
    BloodDonorStatus status() const { return fromWire<BloodDonorStatus>(donorStatus); }
};

// One examination of a donor. "id" and "voided" are required; its map is the body the server
// gets. `status` is null for an ordinary examination and "CANCELLED" for a cancelled one.
struct BloodDonorExamination : BaseTableVoid {
    HIS_RECORD(BloodDonorExamination, BaseTableVoid)
    std::optional<std::string> bloodDonorId;
    std::optional<std::string> visitType;
    std::optional<std::string> hemoglobin;
    std::optional<double> bodyTemperature;  // degrees, one decimal
    std::optional<double> weight;           // kilograms, one decimal
    std::optional<std::int64_t> bpMax;
    std::optional<std::int64_t> bpMin;
    std::optional<std::int64_t> donationQty;
    std::optional<std::string> units;
    std::optional<std::string> cancelReason;
    std::optional<std::string> note;
    std::optional<std::string> doctorSign;
    std::optional<std::string> nurseSign;
    std::optional<BloodDonor> donor;
    std::optional<std::int64_t> doctorId;
    std::optional<std::int64_t> nurseId;
    std::optional<Practitioner> doctor;
    std::optional<Practitioner> nurse;
    std::optional<std::string> status;

    bool isCancelled() const { return fromWire<BloodDonorStatus>(status) == BloodDonorStatus::Cancelled; }
};

// A blood bag: "volume" is read from a number or a text and written as text.
struct BloodBag : BaseTableVoid {
    HIS_RECORD(BloodBag, BaseTableVoid)
    std::optional<std::string> code;  // the bag number, also its barcode
    std::optional<std::string> volume;
    std::optional<std::string> type;
    std::optional<std::string> status;
    std::optional<std::string> description;
};

// One donation with its bag ("bloodBags" holds one bag despite its name).
struct BloodDonation : BaseTableVoid {
    HIS_RECORD(BloodDonation, BaseTableVoid)
    std::optional<std::int64_t> bloodDonorId;
    std::optional<std::string> donationStatus;
    std::optional<std::int64_t> bagId;
    std::optional<std::int64_t> segmentNo;
    std::optional<std::string> phlebotomy;
    std::optional<std::string> storage;
    std::optional<std::string> expiryDate;  // the text the form sent
    std::optional<std::string> details;
    std::optional<std::string> barCode;
    std::optional<std::int64_t> nurseId;
    std::optional<std::int64_t> doctorId;
    std::optional<BloodDonor> bloodDonor;
    std::optional<BloodBag> bloodBags;
    std::optional<BloodDonorExamination> bloodDonorExamination;
    std::optional<std::int64_t> bloodExaminationId;
};

} // namespace his
