#pragma once

// Bodies sent to the state health-insurance relay. Only written.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/patient/patient.h"
#include "core/orders/solr_response.h"
#include "core/orders/emd_records.h"
#include "core/base/date_time.h"
#include "core/base/money.h"

namespace his {

struct Practitioner;

// The text read as a JSON number (plain digits give an integer); nothing when it is not one.
std::optional<Json> emdTextNumber(const std::optional<std::string>& text);

// 1 below 6 years of age, else 2; a patient without an age duration counts as 20 years.
std::int64_t emdAgeType(const Patient& patient);

// Start of an insured inpatient service.
struct CreateBodyEmdService : BaseBody {
    HIS_BODY(CreateBodyEmdService, BaseBody)
    explicit CreateBodyEmdService(Patient patient) : patient(std::move(patient)) {}
    std::optional<std::string> patientFingerprint;
    std::optional<Json> secondRegno;
    std::optional<DateTime> startDate, endDate;  // the moment of writing when unset
    std::optional<Json> hicsServiceId;          // a number
    std::optional<Json> parentServiceNumber, doctorServiceNumber, sent13RequestNo;
    std::optional<std::int64_t> departNo;       // 2 when unset
    std::optional<std::string> departName;      // "Амбулатори" when unset
    std::optional<std::int64_t> freeTypeId;     // 0 when unset
    std::optional<std::string> historyCode;
    std::optional<Json> startCode, xypResponse;
    std::optional<std::string> id;              // the visit id
    Patient patient;
    std::optional<std::string> doctorRegNo;
};

// The diagnosis part of a completion.
struct CreateBodyDiagnosis {
    HIS_WRITTEN(CreateBodyDiagnosis, void)
    std::optional<Json> icdGroup;  // a number
    std::optional<std::string> icdCode, icdCodeName, icdAddCode, icd9Code, drgCode, description;
};

// Completion of the insurance process of a visit.
struct CreateBodyEmdInsuranceComplete : BaseBody {
    HIS_BODY(CreateBodyEmdInsuranceComplete, BaseBody)
    CreateBodyEmdInsuranceComplete(DateTime startDate, DateTime endDate, CreateBodyDiagnosis diagnosis)
        : startDate(startDate), endDate(endDate), diagnosis(std::move(diagnosis)) {}
    std::optional<std::string> episodeId, visitId, patientId, locationId, practitionerId;
    DateTime startDate, endDate;
    std::optional<std::int64_t> hicsServiceId, freeTypeId, ageType;
    std::int64_t paymentType = 0;
    std::optional<std::int64_t> fromServiceId, toServiceId;
    std::optional<std::string> approvalDesc;
    CreateBodyDiagnosis diagnosis;
};

// Request for a referral approval.
struct CreateBodyEmdZaalt : BaseBody {
    HIS_BODY(CreateBodyEmdZaalt, BaseBody)
    std::optional<std::string> patientRegno, patientFirstname, patientLastname;
    std::optional<Json> fromServiceId, toServiceId;  // numbers
    std::optional<std::string> approvalDesc, doctorRegno, visitId;
};

// Cancellation of an insured service.
struct CreateBodyEmdServiceCancel : BaseBody {
    HIS_BODY(CreateBodyEmdServiceCancel, BaseBody)
    explicit CreateBodyEmdServiceCancel(DateTime canceledDate) : canceledDate(canceledDate) {}
    std::optional<std::string> serviceNumber, reason;
    DateTime canceledDate;
    std::optional<std::string> regNo, visitId;
    std::optional<bool> isBudgetExceed;  // 1 when true, 2 otherwise
};

// Question for the DRG cost split.
struct CreateBodyHicsCost : BaseBody {
    HIS_BODY(CreateBodyHicsCost, BaseBody)
    std::optional<std::string> serviceId, drgCode, icdCode;
};

// An episode sent to the insurance service.
struct CreateBodyEmdSendEpisode : BaseBody {
    HIS_BODY(CreateBodyEmdSendEpisode, BaseBody)
    std::optional<std::string> episodeId;
    std::string invoiceId;
    std::optional<std::string> salesName;
};

// The payment part of a closed service.
struct EmdPayment {
    HIS_WRITTEN(EmdPayment, void)
    explicit EmdPayment(DateTime salesDate) : salesDate(salesDate) {}
    std::optional<std::string> posRno;
    std::optional<Money> totalAmount, discountAmount, payedAmount;
    std::optional<std::string> salesName;
    DateTime salesDate;
    std::optional<std::int64_t> vatAmount;
};

// The health part of a closed service.
struct HealthInfo {
    HIS_WRITTEN(HealthInfo, void)
    std::optional<std::string> healthType;
    std::optional<Json> isPregnancy, lastPeriod, weight, height;
    std::optional<std::int64_t> isImpairment;
};

// The medical part of a closed service.
struct MedicalInfo {
    HIS_WRITTEN(MedicalInfo, void)
    std::optional<Json> generalDoctor, inpatientStatusName, treatmentResultId, treatmentResult, hasSurgery,
        surgeryType, surgerySeverity, drugExpenses, examName, diseaseName;
    std::optional<std::string> icd10code;
    std::optional<Json> isSendSubstate, inpatientDays, doctorId, doctorName;
};

// One treating doctor of a closed service.
struct TreatingDoctor {
    HIS_WRITTEN(TreatingDoctor, void)
    // Register number, the first name entry's names and the speciality names of the practitioner.
    static TreatingDoctor fromPractitioner(const Practitioner& practitioner);
    std::optional<std::string> doctorRegno, doctorLastname, doctorFirstname;
    std::optional<Json> licenseNo;
    std::optional<std::string> specialty;
};

// The department a closed service is reported in.
struct EmdDepartment {
    std::int64_t number = 1;
    std::string name;
    bool operator==(const EmdDepartment&) const = default;
};
// The workstation's saved department ("EMD_DEPART_NO", "EMD_DEPART_NAME"), else the environment's
// ("EMD_CLAIM_DEPART_NO", "EMD_CLAIM_DEPART_NAME"), else 1 and the intensive-care department; each
// value on its own, and one that is empty or not a number counts as not saved.
EmdDepartment emdDepartment(const Json& workstationSettings = Json::object());

// The one service line of a closed service. The claim line gives "hicsServiceId",
// "parentServiceNumber", "doctorServiceNumber" and "startCode" (null without one) and is written
// under "diagnosis" without its joined patient and users.
struct EmdServiceList {
    HIS_WRITTEN(EmdServiceList, void)
    EmdServiceList(DateTime startDate, DateTime endDate) : startDate(startDate), endDate(endDate) {}
    // The line of a claim line closed now in the department: it starts at the line's creation
    // (without one, 900 s ago) and ends now; its amounts are the line's, 0 when it has none.
    static EmdServiceList fromClaimLine(std::optional<EmdDiagnosis> claimLine,
                                        const EmdDepartment& department = emdDepartment());

    DateTime startDate, endDate;
    std::optional<std::int64_t> departNo;
    std::optional<std::string> departName;
    std::optional<Money> discountAmount, payedAmount, totalAmount;
    std::optional<Json> isBold, pregnantWeek, isConfirm, obsDate, obsDuration, teethId;
    std::optional<EmdDiagnosis> diagnosis;
};

// A closed insured service with its payment.
struct CreateBodyEmdSendService : BaseBody {
    HIS_BODY(CreateBodyEmdSendService, BaseBody)
    CreateBodyEmdSendService(Patient patient, std::int64_t invoiceId)
        : patient(std::move(patient)), invoiceId(invoiceId) {}
    std::optional<std::string> patientFingerprint;
    std::optional<Json> secondRegno;
    std::optional<EmdPayment> payment;
    std::optional<Json> employment;
    std::optional<HealthInfo> healthInfo;
    std::optional<MedicalInfo> medicalInfo;
    std::optional<Json> questionnaire;
    std::optional<std::string> regNo;
    std::optional<EmdServiceList> service;
    std::vector<Json> medicalLinks;
    std::optional<std::string> id;  // the claim line's id, also written as "visitId"
    Patient patient;
    std::int64_t invoiceId;
    std::vector<TreatingDoctor> treatingDoctor;
};

// An insurance claim line for a visit, priced by its DRG group.
struct CreateBodyEmdDiagnose : BaseBody {
    HIS_BODY(CreateBodyEmdDiagnose, BaseBody)
    CreateBodyEmdDiagnose(Patient patient, DrgDiagnose drg, std::int64_t freeTypeId)
        : freeTypeId(freeTypeId), patient(std::move(patient)), drg(std::move(drg)) {}
    // The amounts of a cost row, written as number text; free type 3 puts the total as the
    // insurer's share and 0 as the citizen's. Set `freeTypeId` first.
    void setAmounts(const EmdHicsCost& costRow);

    std::optional<std::string> visitId;
    std::optional<Json> parentServiceNumber;
    std::optional<std::string> doctorServiceNumber;
    std::optional<Json> startCode;
    std::optional<Money> discountAmount, payedAmount, totalAmount;  // written as number text
    std::optional<std::string> icdCodeName, icdCode1, icdGroup, icdGroupName, icdAddCode, icdAddCode3, icdAddCode4,
        icd9Code, icd9Name;
    std::optional<std::string> abcType;
    std::optional<Json> examCode, icdAddName;
    std::optional<std::string> description;
    std::optional<Json> isSecond;
    std::int64_t freeTypeId;
    std::optional<Json> packageEnd, examTransferNo, isPackage, hasExam, checkUpNum;
    Patient patient;
    DrgDiagnose drg;
    std::optional<std::string> doctorRegNo;
    std::optional<Json> baseType, isConfirm, obsDate, obsDuration;
};

// The values of a sick-leave or disability list entry; set by name:
// CreateBodyEmdList({.confirmDoctorId = id, .confirmDoctorName = name}).
struct EmdListValues {
    std::optional<std::string> address, admissionId, aimagCode, aimagId, confirmDoctorId, confirmDoctorName;
    std::optional<std::string> createdDate, endDate;  // ISO-8601 text
    std::optional<std::string> firstName, generalDoctorId, generalDoctorName, icdCode, lastName, orgName,
        patientId, phone, reasonId, reasonName, regId;
    std::optional<std::string> startDate;  // ISO-8601 text
    std::optional<std::int64_t> treatedDays;
    std::optional<std::string> visitId;
};

// A sick-leave or disability list entry, created or updated.
struct CreateBodyEmdList : BaseBody, EmdListValues {
    HIS_BODY(CreateBodyEmdList, BaseBody)
    CreateBodyEmdList() = default;
    explicit CreateBodyEmdList(EmdListValues values) : EmdListValues(std::move(values)) {}
};

// A person with a fingerprint: the patient or the doctor of an e-prescription.
struct CreateBodyEmdPrescriptionDoctor {
    HIS_WRITTEN(CreateBodyEmdPrescriptionDoctor, void)
    std::optional<std::string> regNo, fingerImage;
};

// The measurements of an e-prescription; keys spelled as the service spells them.
struct CreateBodyEmdPrescriptionSurvey {
    HIS_WRITTEN(CreateBodyEmdPrescriptionSurvey, void)
    std::optional<Json> heigth, weigth, waist, breath, temp, saturatsi, sugar, cholesterol;
    std::optional<Json> pulse, maxPressure, minPressure;  // numbers
    std::optional<Json> smoke;
};

// One discounted drug of an e-prescription.
struct CreateBodyEmdPrescriptionTablet {
    HIS_WRITTEN(CreateBodyEmdPrescriptionTablet, void)
    // Name (Mongolian, else international), package group, form, id and the discount flag of
    // the drug: its "isDiscount", else 1 when "tbltIsDiscount" is true, else 0.
    static CreateBodyEmdPrescriptionTablet fromDrug(const EmdDrugTablet& drug);
    std::optional<std::string> name;
    std::optional<Json> desc;
    std::optional<std::int64_t> packGroup, dailyCount, totalDays, isDiscount;
    std::optional<Json> tbltSize, icdCode;
    std::optional<std::string> tbltTypeName;
    std::optional<std::int64_t> tbltId;
};

// An electronic prescription of discounted drugs.
struct CreateBodyEmdPrescription : BaseBody {
    HIS_BODY(CreateBodyEmdPrescription, BaseBody)
    static constexpr std::size_t kMaxTablets = 3;

    std::optional<std::int64_t> receiptType;  // 1 when unset
    std::optional<std::string> receiptDiag;
    std::optional<Json> desc;                 // a note or a list of notes, joined with ", "; "" when unset
    std::optional<std::string> doctorRegno;
    std::optional<std::int64_t> prescriptionType;  // 1 when unset
    std::optional<CreateBodyEmdPrescriptionDoctor> patient, doctor;
    std::optional<CreateBodyEmdPrescriptionSurvey> survey;
    // The service takes at most kMaxTablets drugs: only the first ones are written.
    std::vector<CreateBodyEmdPrescriptionTablet> tablets;
};

} // namespace his
