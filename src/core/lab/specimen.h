#pragma once

// A specimen: one tube or container of one patient for one kind of analysis, with the history of
// what was done to it, its analysis and printable result lines, and a visit's results.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/base/wire_enum.h"
#include "core/directory/practitioner.h"
#include "core/lab/lab_references.h"
#include "core/net/ids_map.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

namespace his {

// The status of a specimen or an analysis line; also the type of a history step.
enum class SpecimenStatus { Unknown, Ordered, Collected, Received, Analyzed, ConfirmBegin, Confirmed, Retested, Released };
HIS_WIRE_ENUM(SpecimenStatus, {SpecimenStatus::Ordered, "$ordered"}, {SpecimenStatus::Collected, "$collected"},
              {SpecimenStatus::Received, "$received"}, {SpecimenStatus::Analyzed, "$analyzed"},
              {SpecimenStatus::ConfirmBegin, "$confirmbegin"}, {SpecimenStatus::Confirmed, "$confirmed"},
              {SpecimenStatus::Retested, "$retested"}, {SpecimenStatus::Released, "$released"});

// "H" above, "L" below a reference "low-high" (a bound that is no number counts as 0), "" within
// it; the server's flag for any other reference; "" without a result or with a result that is no
// plain decimal number. The screens and the result document flag through this one rule.
std::string labLocalFlag(const std::optional<std::string>& reference, const std::optional<std::string>& result,
                         const std::optional<std::string>& flag);

// One step of a specimen's history.
struct LabSpecimenProcess : BaseBody {
    HIS_RECORD_ROOT(LabSpecimenProcess)
    std::optional<std::string> id;
    std::optional<DateTime> dateCreated;
    std::optional<std::string> specimenId;
    std::optional<std::string> type;    // the status id of the step, such as "$collected"
    std::optional<std::string> userId;  // who did it
    std::optional<std::string> note;
    std::optional<Practitioner> practitioner;
};

// A printable result line of a specimen.
struct LabResultDetail : BaseBody {
    HIS_RECORD_ROOT(LabResultDetail)
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;
    std::optional<std::string> reference;  // "low-high"
    std::optional<std::string> result;
    std::optional<std::string> unit;
    std::optional<std::string> flag;  // the server's
    std::optional<std::string> panic;

    std::string localFlag() const;  // labLocalFlag of the line
};

// One analysis line of a specimen, or one parameter line of an analysis. Written as "id" and the
// line's own keys.
struct SpecimenDetail : BaseTableVoid {
    HIS_RECORD(SpecimenDetail, BaseTableVoid)
    std::optional<std::string> code, typeId, type, nameMn, nameEn, reference, referenceText, result, flag, unit;
    std::optional<bool> istest, hasparameter;
    std::optional<std::string> parent, paid, danger, specimen, deviceName, collectedTechnicianId, colledtedDate,
        performedTechnicianId, performedDate, confirmedDoctorId, confirmedDate;
    std::optional<Sample> status;  // as sent
    std::optional<std::string> rtype;  // "TEXT": the reference is `referenceText`
    std::optional<Json> low, high, dangerLow, dangerHigh;  // numbers as sent
    std::optional<std::string> barcode, specimenId;

    std::string localFlag() const;  // labLocalFlag of the line
    // ARGB: transparent without a result, else by the server's flag ("H" red, "L" blue, "N" amber,
    // any other green).
    std::uint32_t refColor() const;
    // A result may be entered while the line is received, analysed or retested.
    bool canInputResult() const;
    // "Reference: …" and, on a second line after a blank, "Units: …".
    std::string tooltip() const;
};

// The analysis lines of one visit.
struct SpecimenDetails : BaseBody {
    HIS_RECORD_ROOT(SpecimenDetails)
    std::optional<std::string> visitId;
    std::vector<SpecimenDetail> data;  // empty when absent
};

// Of the base, only the id ("" when absent), the two audit dates and the two user ids are read.
// Nested records are written only when present.
struct Specimen : BaseTableVoid {
    HIS_RECORD(Specimen, BaseTableVoid)
    std::optional<std::string> barcode;
    std::optional<std::string> visitId;
    std::optional<std::string> patientId;
    std::optional<std::string> patientType;
    std::optional<std::string> statusId;
    std::optional<std::string> method;
    std::optional<std::string> volume;
    std::optional<std::string> priority;
    std::optional<std::string> typeId;
    std::optional<std::string> deviceId;
    std::optional<std::string> tubeId;
    std::optional<std::string> sampleId;
    std::optional<std::string> pregnancyStatus;
    std::optional<std::string> pregnancyPriod;
    std::optional<std::string> notes;
    std::optional<std::string> mainType;  // "MICROBIOLOGY" for a microbiology specimen
    std::vector<LabSpecimenProcess> processes;  // empty when absent
    std::optional<Visit> visit;
    std::optional<Patient> patient;
    std::optional<Type> type;
    std::optional<Type> status;
    std::optional<Tube> tube;
    std::optional<Sample> sample;
    std::optional<LabEquipment> equipment;
    std::optional<Tube> department;
    std::optional<Tube> branch;
    std::optional<Tube> ward;
    std::optional<Tube> room;
    std::vector<LabResultDetail> detail;  // empty when absent
    std::optional<std::string> collectedUser;
    std::optional<DateTime> collectedDate;
    std::optional<std::string> analyzedUser;
    std::optional<DateTime> analyzedDate;
    std::optional<std::string> confirmedUser;
    std::optional<DateTime> confirmedDate;
    std::optional<std::string> collectedUserId;
    std::optional<std::string> analyzedUserId;
    std::optional<std::string> confirmedUserId;
    bool urgent = false;
    bool cdiRead = false;
};

// One visit's laboratory results, with the people and specialities they name.
struct LabOrderResult {
    static constexpr const char* kRecordName = "LabOrderResult";
    std::optional<Visit> visit;
    std::vector<Specimen> specimens;  // empty when absent
    // Null until the repository sets it, and when its entity-map request failed. The results of one
    // period share one map.
    std::shared_ptr<const IdsMapResponse> idsMapResponse;

    static LabOrderResult fromJson(const Json& json, std::shared_ptr<const IdsMapResponse> idsMapResponse = nullptr);
    // The "fullName" of the practitioner the entity map holds under the user id; "" for none.
    std::string staffName(const std::optional<std::string>& userId) const;
    // {"visit", "specimens"}; the entity map is not written.
    Json toJson() const;
};

} // namespace his
