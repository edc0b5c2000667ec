#pragma once

// Insurance records of the order screens that the insurance bodies read, kept whole: their typed
// keys are read and checked, and the writer gives the object back as it came.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_record.h"
#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/base/wire_enum.h"

namespace his {

// The insurance claim line.
struct EmdDiagnosis : JsonRecordBase {
    HIS_RECORD(EmdDiagnosis, void)
    std::optional<std::string> id;
    std::optional<DateTime> dateCreated;  // local time
    std::optional<std::string> visitId;
    std::optional<std::string> parentServiceNumber;  // as sent; see serviceNumber()
    std::optional<Json> doctorServiceNumber, startCode;  // any value, as sent
    std::optional<Money> discountAmount, payedAmount, totalAmount;
    std::optional<std::string> description;
    std::optional<Json> hicsServiceId;  // a number, as sent
    std::optional<bool> isComplete, cancelled;
    std::optional<std::string> cancelledReason, insuranceProcessId;

    // The parent service number; nothing when absent or empty.
    std::optional<std::string> serviceNumber() const;
};

// One DRG cost row.
struct EmdHicsCost : JsonRecordBase {
    HIS_RECORD(EmdHicsCost, void)
    std::optional<Json> serviceId;  // a number
    std::optional<Money> amountHi, amountCit, amountTotal;
};

// A referral approval.
struct EmdApproval : JsonRecordBase {
    HIS_RECORD(EmdApproval, void)
    std::optional<std::string> approvalCode;
};

// An organization on the citizen's social-insurance record.
struct EmdOrgItem : BaseBody {
    HIS_RECORD(EmdOrgItem, BaseBody)
    std::optional<std::string> orgId, orgName, province, provinceId, regnum, siId;
};

// One discounted drug of the insurance service's list.
struct EmdDrugTablet : JsonRecordBase {
    HIS_RECORD(EmdDrugTablet, void)
    std::optional<std::int64_t> tbltId;
    std::optional<std::string> tbltNameMon, tbltNameInter, tbltTypeName;
    std::optional<std::int64_t> packGroup;
    std::optional<std::int64_t> isDiscount;
    std::optional<bool> tbltIsDiscount;
};

// One drug category of the insurance service's list.
struct EmdTabletCategory : JsonRecordBase {
    HIS_RECORD(EmdTabletCategory, void)
    std::optional<Json> categoryId;
    std::optional<std::string> categoryName;
};

// A sick-leave certificate of a visit. The writer gives the object back as it came.
struct EmdList : JsonRecordBase {
    HIS_RECORD(EmdList, void)
    std::optional<std::string> id;
    std::optional<std::string> icdCode;
    std::optional<DateTime> startDate, endDate, createdDate;
    std::optional<std::int64_t> treatedDays;
    std::optional<std::string> lastName, firstName, regId, phone, address, aimagCode, aimagId;
    std::optional<std::string> reasonName, reasonId;
    std::optional<std::string> generalDoctorName, generalDoctorId, confirmDoctorName, confirmDoctorId;
    std::optional<std::string> visitId, patientId, admissionId, orgName;
    std::optional<bool> sent;
};

// The status of a sick-leave certificate, read from its marks (emdListStatus); Unknown: there is
// no certificate.
enum class EmdListStatus { Unknown, Draft, Confirmed, Sent };
HIS_WIRE_ENUM(EmdListStatus, {EmdListStatus::Draft, "DRAFT"}, {EmdListStatus::Confirmed, "CONFIRMED"},
              {EmdListStatus::Sent, "SENT"});

// An insurance process log's "step" and "status".
enum class EmdLogStep { Unknown, Start, Save, Send };
HIS_WIRE_ENUM(EmdLogStep, {EmdLogStep::Start, "START"}, {EmdLogStep::Save, "SAVE"}, {EmdLogStep::Send, "SEND"});
enum class EmdLogStatus { Unknown, Pending, Completed };
HIS_WIRE_ENUM(EmdLogStatus, {EmdLogStatus::Pending, "PENDING"}, {EmdLogStatus::Completed, "COMPLETED"});

// One step of an insurance process: its step and status (texts as they came, see EmdLogStep and
// EmdLogStatus), the message sent to the insurance service and its JSON reply as text.
struct EmdLog : JsonRecordBase {
    HIS_RECORD(EmdLog, void)
    std::optional<std::string> insuranceProcessId, step, status, processType, error, request, response;
    std::optional<DateTime> dateCreated;
};

// The insurance process of a claim line, with its log.
struct EmdProcess : JsonRecordBase {
    HIS_RECORD(EmdProcess, void)
    std::optional<std::string> id;
    std::optional<std::vector<EmdLog>> logs;
};

// Replies of the insurance relay kept whole: an examination type, the citizen's insurance data
// and the save-service reply.
HIS_JSON_STAND_IN(EmdHicsExam)
HIS_JSON_STAND_IN(EmdPatientDetails)
HIS_JSON_STAND_IN(EmdSaveServiceResponse)

} // namespace his
