#pragma once

// A ward's order of blood for one of its patients. Its map is the row the order list reads and
// the body of the order's create and update calls.

#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/base/wire_enum.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"

namespace his {

// The client writes ORDERED (a new order) and CANCELLED (with a reason); the server sets the rest.
enum class BloodOrderStatus { Unknown, Ordered, SentToLab, Matched, InMatched, Delivered, Transfused, Returned, Cancelled };
HIS_WIRE_ENUM(BloodOrderStatus, {BloodOrderStatus::Ordered, "ORDERED"}, {BloodOrderStatus::SentToLab, "SENT_TOLAB"},
              {BloodOrderStatus::Matched, "MATCHED"}, {BloodOrderStatus::InMatched, "IN_MATCHED"},
              {BloodOrderStatus::Delivered, "DELIVERED"}, {BloodOrderStatus::Transfused, "TRANSFUSED"},
              {BloodOrderStatus::Returned, "RETURNED"}, {BloodOrderStatus::Cancelled, "CANCELLED"});

// The map writes 25 keys in a fixed order, absent values as null: the ten audit keys, the
// order's own eleven, the nested practitioner and patient, then the derived "patientFirstName"
// and "patientLastName" (the first name entry of the patient; "" without one). The patient and
// practitioner references are read from an integer or a text and written as an integer when
// they are digits (the server's ids), else as the text they came as.
struct BloodOrder : BaseTableVoid {
    HIS_RECORD(BloodOrder, BaseTableVoid)
    std::optional<DateTime> orderDate;
    std::optional<std::string> patientId;
    std::optional<std::string> department;  // the ordering organisation's id, or a name stored before
    std::optional<std::string> hospital;
    std::optional<std::string> emrNo;
    std::optional<std::string> weight;  // the volume the form's "Volume" field takes
    std::optional<std::string> diagnosisCode;
    std::optional<DateTime> requiredOn;
    std::optional<std::string> practitionerId;
    std::optional<std::string> status;
    std::optional<std::string> cancelReason;
    std::optional<Practitioner> practitioner;
    std::optional<Patient> patient;

    std::string patientFirstName() const;
    std::string patientLastName() const;
    BloodOrderStatus statusCode() const { return fromWire<BloodOrderStatus>(status); }
};

// A reference id as the server takes it: an integer for a text of digits, the text otherwise,
// null for none.
Json bloodBankReferenceJson(const std::optional<std::string>& id);

} // namespace his
