#pragma once

// Insurance records: the claim line of a visit, the sick-leave certificate, the seal process with
// its log, and the replies of the insurance service the hospital server relays.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/base/base_table.h"
#include "core/base/json_record.h"
#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/base/string_extensions.h"
#include "core/base/wire_enum.h"
#include "core/patient/patient.h"

namespace his {

class SharedPref;

// The insurance claim line of one visit.
struct EmdDiagnosis : BaseTableVoid {
    HIS_RECORD(EmdDiagnosis, BaseTableVoid)
    std::optional<std::string> visitId;
    std::optional<std::string> parentServiceNumber;  // an empty text is read as none
    std::optional<Json> doctorServiceNumber, startCode;
    std::optional<Money> discountAmount;
    std::optional<Json> payedAmount;
    std::optional<Money> totalAmount;
    std::optional<std::string> icdCode;
    std::optional<Json> icdCodeName, icdCode1, icdGroup, icdGroupName, icdAddName, icdAddCode, icdAddCode3,
        icdAddCode4;
    std::optional<std::string> icd9Code, icd9Name, abcType, drgCode, examCode, description;
    std::optional<Json> hicsServiceId;  // a number, as sent
    std::optional<std::string> regNum, fname, lname, patientId;
    bool isComplete = false;
    std::optional<Json> freeTypeId;  // a number, as sent
    std::optional<bool> packageEnd;
    std::optional<std::string> examTransferNo;
    std::optional<bool> isPackage, hasExam;
    std::optional<Json> checkUpNum;  // a number, as sent
    std::optional<std::string> doctorRegNo;
    std::optional<std::int64_t> isConfirm;
    std::optional<std::string> obsDate, obsDuration;
    std::optional<Patient> patient;
    std::optional<std::string> baseType, cancelledReason, insuranceProcessId;
    std::optional<bool> cancelled;

    // "COMPLETED", "DRAFT" without a service number, else "SAVED"; cancelling shows in color().
    std::string status() const;
    // The colour of the line's service number.
    Argb color() const;
    // The insurance service type is one of the three observation types.
    bool isObserveDiagnose() const;
    // The insurance's share must be asked from the server.
    bool canCallGetPayment() const;
    // One entry: the service-number label (" (Хаагдсан)" added when complete) and the number.
    std::map<QString, QString> getServiceNumberWithStatus() const;
};

// The sick-leave certificate of a visit.
struct EmdList : BaseTableVoid {
    HIS_RECORD(EmdList, BaseTableVoid)
    std::optional<Json> companyId;  // a number, as sent
    std::optional<std::string> icdCode;
    std::optional<DateTime> startDate, endDate, createdDate;  // kept in the zone of their text
    std::optional<std::string> updatedDate;
    std::optional<Json> treatedDays;  // a number, as sent
    std::optional<std::string> lastName, firstName, regId, phone, address, aimagCode, aimagId;
    std::optional<std::string> reasonName, reasonId, medicalCertTypeName, medicalCertTypeId, treatedName, treatedId;
    std::optional<std::string> hospitalName, hospitalId;
    std::optional<std::string> generalDoctorName, generalDoctorId, confirmDoctorName, confirmDoctorId;
    std::optional<std::string> visitId;
    std::optional<Patient> patient;
    bool sent = false;

    // "sent", "draft" without a confirming doctor, else "confirmed".
    std::string status() const;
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

// One step of a seal process: its step and status (texts as they came, see EmdLogStep and
// EmdLogStatus), the request sent to the insurance service and its reply, both as JSON text.
struct EmdLog : BaseTableVoid {
    HIS_RECORD(EmdLog, BaseTableVoid)
    std::optional<std::string> insuranceProcessId, step, status, processType;
    std::optional<Json> error;
    std::optional<std::string> request, response;
};

// The insurance seal process of a treatment episode, with its claim lines and its log.
struct EmdProcess : BaseTableVoid {
    HIS_RECORD(EmdProcess, BaseTableVoid)
    std::optional<std::string> episodeId, patientId, processType, currentStep, status, errorMessage;
    std::optional<Json> retryCount;
    std::optional<DateTime> lastTriedAt, nextTryAt, completedAt;  // none when the text is no date
    std::optional<Json> failureCount, hicsServiceId;
    std::optional<std::string> patientFingerprint, cancelledReason, secondRegno, startDate, endDate, historyCode;
    std::optional<Json> ageType, paymentType, fromServiceId, toServiceId;
    std::optional<std::string> approvalDesc, salesName, invoiceId, currentDiagnosisId, lastVisitId;
    std::vector<EmdDiagnosis> diagnoses;
    std::vector<EmdLog> logs;
};

// One examination of an insurance service.
struct ListExamCode {
    HIS_RECORD(ListExamCode, void)
    std::optional<std::string> icd10, icd9;
    std::optional<Json> packTypeId;  // a number, as sent
    std::optional<std::string> packTypeName, examCode, examName;
    std::optional<Money> amount;  // written as a real
    std::optional<std::string> examResult, inDate;
};

// One insurance service of a citizen as the insurance service knows it.
struct EmdPatientDetail : BaseBody {
    HIS_RECORD(EmdPatientDetail, BaseBody)
    std::optional<Json> serviceId;  // a number, as sent
    std::optional<std::string> serviceName, hospitalName;
    std::optional<std::int64_t> hospitalId;
    std::optional<std::string> inDateStr, outDateStr;
    std::optional<DateTime> createdDate;  // local time
    std::optional<std::string> drgCode, status;
    std::optional<Json> statusCode;  // a number, as sent
    std::optional<std::string> description, serviceNumber;
    std::vector<ListExamCode> listExamCode;
    std::optional<std::string> icdCode, icdCodeName, icd9Code, paymentType;
};

// A citizen's insurance services, read from the reply's "result" and written flat.
struct EmdPatientDetails {
    HIS_RECORD(EmdPatientDetails, void)
    std::optional<std::string> patientRegno, patientLastname, patientFirstname;
    std::optional<std::vector<EmdPatientDetail>> details;  // empty when "result" has none
};

// A referral approval of the insurance service for a citizen.
struct EmdApproval : BaseTableId {
    HIS_RECORD(EmdApproval, BaseTableId)
    std::optional<std::string> patientLastname, patientFirstname;
    std::optional<std::int64_t> fromServiceId;
    std::optional<std::string> fromServiceName;
    std::optional<std::int64_t> toServiceId;
    std::optional<std::string> toServiceName, approvalDesc, approvalCode, fromHospitalName, toHospitalName;
    std::optional<DateTime> approvalDate, startDate, endDate;  // kept in the zone of their text
    std::optional<std::string> patientRegno;
};

// One DRG cost row, with the insurance's and the citizen's shares.
struct EmdHicsCost : BaseTableId {
    HIS_RECORD(EmdHicsCost, BaseTableId)
    std::optional<Json> groupId, serviceId;  // numbers, as sent
    std::optional<std::string> drgCode, drgName, icd10Code, icd10Name;
    std::optional<Json> icd9Code, icd9Name, drgTypeCode, icdTypeAbc, drgCost;
    std::optional<Money> amountHi, amountCit, amountTotal;
    std::optional<Json> totalAmt;
};

// One examination of the insurance's examination list with its shares (written as reals).
struct EmdHicsExam : BaseTableId {
    HIS_RECORD(EmdHicsExam, BaseTableId)
    std::optional<std::string> groupId, groupName, subGroupId, subGroupName, examName, examCode;
    std::optional<std::int64_t> serviceId;
    std::optional<Json> drgCode;
    std::optional<Money> amountHi, amountCit, amountTotal;
};

// The reply of registering, sending and cancelling an insurance service.
struct EmdSaveServiceResponse : BaseTableId {
    HIS_RECORD(EmdSaveServiceResponse, BaseTableId)
    std::optional<std::string> serviceNumber;
    std::optional<Json> hicsServiceId;  // a number, as sent
    std::optional<std::string> hicsServiceName, createdDate;
};

// The insurance start code of one visit, as the workstation keeps it ("HICS_START_CODE").
struct EmdStartHicsService {
    HIS_RECORD(EmdStartHicsService, void)
    std::optional<Json> hicsServiceId;  // a number, as sent
    std::optional<std::string> code;
    std::optional<DateTime> createdDate;  // required
    std::optional<std::string> visitId;

    // The visit's stored entry; nothing when it is missing or does not read.
    static std::optional<EmdStartHicsService> ofVisit(const SharedPref& prefs, const std::string& visitId);
};

// An organization on the citizen's social-insurance record.
struct EmdOrgItem : BaseBody {
    HIS_RECORD(EmdOrgItem, BaseBody)
    std::optional<std::string> orgId, orgName, province, provinceId, regnum, siId;
};

// One drug of the insurance service's register.
struct EmdDrugTablet : BaseBody {
    HIS_RECORD(EmdDrugTablet, BaseBody)
    std::optional<std::int64_t> tbltId;
    std::optional<std::string> tbltNameMon, tbltNameInter, tbltNameSales, tbltSizeMixture, tbltTypeName, groupCode,
        groupName, tbltBarCode;
    std::optional<bool> tbltIsDiscount;
    std::optional<std::string> tbltAgeType, tbltAtcName, tbltIcdCode, necessary, necessaryChild;
    std::optional<std::int64_t> packGroup, isDiscount, doseMax, maxDay;

    // The Mongolian name, else the international one, else nothing.
    std::optional<std::string> shownName() const;
};

// One drug category of the insurance service's register; both keys required.
struct EmdTabletCategory : BaseBody {
    HIS_RECORD(EmdTabletCategory, BaseBody)
    std::string categoryId, categoryName;
};

} // namespace his
