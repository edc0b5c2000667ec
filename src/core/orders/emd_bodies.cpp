/*
 * Builds the JSON bodies of the EMD, insurance claim and prescription requests from patients,
 * practitioners, claim lines and drugs. Each describe() ties the keys of one body to members, to
 * values worked out while writing, or to a fixed null or constant. Helper functions fill records
 * from other records beforehand, and nested records are written through their own toJson(), so
 * their defaults apply inside the outer body too. Amounts and departments must be set before
 * writing, since the bodies write them as stored. The environment and the clock are the outside
 * state read here.
 */
#include "core/orders/emd_bodies.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "core/base/schema.h"
#include "core/base/body_schema.h"
#include "core/directory/practitioner.h"
#include "core/base/json_text.h"
#include "core/base/clock.h"
#include "core/store/env.h"
#include "core/base/workstation_keys.h"

namespace his {

namespace {
// An unset value becomes a JSON null, so the functions below can return one type for both cases.
template <class T> Json emdOr(const std::optional<T>& v) { return v ? Json(*v) : Json(); }
// The pointer leads into the person's own name list, so it holds only while that person lives and
// the list is unchanged.
const PersonName* emdFirstName(const Person& p) { return p.name.empty() ? nullptr : &p.name.front(); }
// Null comes out in two cases: the person has no name entry, or the first entry lacks this part.
// Later entries are not tried.
Json emdFirstNamePart(const Person& p, std::optional<std::string> PersonName::*part) {
    const PersonName* first = emdFirstName(p);
    return first ? emdOr(first->*part) : Json();
}
// The person's own name part, else that of the first name entry.
Json emdOwnName(const Person& p, std::optional<std::string> Person::*own,
                std::optional<std::string> PersonName::*part) {
    // An own part that is set but empty still wins over the name entry, because only its presence
    // is tested.
    return p.*own ? Json(*(p.*own)) : emdFirstNamePart(p, part);
}
template <class R> Json emdRecordOr(const std::optional<R>& v) { return v ? v->toJson() : Json(); }

namespace HIS_LOCAL {
// The paid amount of a claim line, which may hold any value: 0 unless it is an amount.
Money paidAmountOf(const std::optional<Json>& paid) {
    // A text such as "1500" is not a number here and counts as 0. A number that Money refuses also
    // ends as 0 instead of stopping the whole body.
    if (!paid || !paid->is_number()) return Money();
    try {
        return Money::read(*paid);
    } catch (const MoneyError&) {
        return Money();
    }
}

// The environment's value of a department key; none when it has no filled one.
std::optional<std::string> departmentInEnv(std::string_view key) {
    // An environment that has not been loaded is treated like a missing key, and a blank value
    // likewise, so the caller goes on to its default.
    if (!Env::isLoaded()) return std::nullopt;
    auto value = Env::get(key);
    if (!value || value->empty()) return std::nullopt;
    return value;
}
std::optional<std::int64_t> departmentNumber(const std::optional<std::string>& text) {
    std::int64_t number = 0;
    if (!text) return std::nullopt;
    // The whole text has to be a number: "12" gives 12, while "12a", " 12" and an empty text give
    // none. Comparing the end pointer is what rejects the trailing letter.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return number;
}
} // namespace HIS_LOCAL
} // namespace

// Number and name are settled separately, each from the workstation setting first, then the
// environment, then the built-in default. The two can therefore come from different sources.
EmdDepartment emdDepartment(const Json& workstationSettings) {
    namespace ws = workstation;
    EmdDepartment d;
    const auto savedNumber = ws::stored(workstationSettings, ws::emdDepartNo);
    const auto envNumber = HIS_LOCAL::departmentNumber(HIS_LOCAL::departmentInEnv("EMD_CLAIM_DEPART_NO"));
    // Any saved number counts, 0 included; an environment text that is no whole number falls
    // through to the default.
    d.number = savedNumber ? *savedNumber : envNumber.value_or(ws::emdDepartNo.defaultValue);
    const auto savedName = ws::stored(workstationSettings, ws::emdDepartName);
    // Unlike the number, a saved name must also be filled: an empty one gives way to the
    // environment or the default.
    if (savedName && !savedName->empty()) d.name = *savedName;
    else d.name = HIS_LOCAL::departmentInEnv("EMD_CLAIM_DEPART_NAME").value_or(std::string(ws::emdDepartName.defaultValue));
    return d;
}

// Reads a text as a JSON number, whole if possible. " 12 " gives 12, "1.5" gives 1.5, and blank
// text or text with other characters in it gives nothing.
std::optional<Json> emdTextNumber(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view t = *text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    // from_chars takes no leading plus, so "+5" is cut to "5". The sign is dropped only before a
    // digit or a point; "+-5" keeps it and is refused.
    if (t.size() > 1 && t.front() == '+' && (std::isdigit(static_cast<unsigned char>(t[1])) || t[1] == '.'))
        t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    const char* end = t.data() + t.size();
    std::int64_t whole = 0;
    // Whole numbers are tried first so that they are written without a fraction. "1e3" stops this
    // reading after the 1 and goes on to the next one, as does a number too large for 64 bits.
    if (const auto [p, ec] = std::from_chars(t.data(), end, whole); ec == std::errc() && p == end) return Json(whole);
    double number = 0;
    const auto [p, ec] = std::from_chars(t.data(), end, number);
    // from_chars also accepts words such as "inf" and "nan", which JSON numbers cannot express, so
    // the finite check is needed besides the error check.
    if (ec != std::errc() || p != end || !std::isfinite(number)) return std::nullopt;
    return Json(number);
}

// Age 5 gives 1 and age 6 gives 2. A patient without any age counts as 20 and gives 2, but an age
// record whose years are missing counts as 0 and gives 1.
std::int64_t emdAgeType(const Patient& patient) {
    const std::int64_t years = patient.ageDuration ? patient.ageDuration->years.value_or(0) : 20;
    return years < 6 ? 1 : 2;
}

void CreateBodyEmdService::describe(Schema<CreateBodyEmdService>& s) {
    using B = CreateBodyEmdService;
    // Several keys repeat one source: regNo is the doctorRegNo again, and patientRegno and regNum
    // are both the patient's nationalityId. The name parts prefer the person's own and fall back
    // to the first name entry. An unset department is written as 2 and "Амбулатори", whatever
    // emdDepartment() would give, so callers that want the configured one must fill it in.
    s.field("doctorRegNo", &B::doctorRegNo)
        .derived("regNo", [](const B& b) { return emdOr(b.doctorRegNo); })
        .derived("patientRegno", [](const B& b) { return emdOr(b.patient.nationalityId); })
        .field("patientFingerprint", &B::patientFingerprint)
        .derived("patientFirstname",
                 [](const B& b) { return emdOwnName(b.patient, &Person::firstName, &PersonName::firstName); })
        .derived("patientLastname",
                 [](const B& b) { return emdOwnName(b.patient, &Person::lastName, &PersonName::lastName); })
        .field("secondRegno", &B::secondRegno)
        .date("startDate", &B::startDate)
        .date("endDate", &B::endDate)
        .field("hicsServiceId", &B::hicsServiceId)
        .field("parentServiceNumber", &B::parentServiceNumber)
        .field("doctorServiceNumber", &B::doctorServiceNumber)
        .field("sent13RequestNo", &B::sent13RequestNo)
        .derived("departNo", [](const B& b) { return Json(b.departNo.value_or(2)); })
        .derived("departName", [](const B& b) { return Json(b.departName.value_or("Амбулатори")); });
    body::nullKey(s, "diagnosis");
    // The flag goes out as the number 1 or 0, and a patient with no isForeign value counts as 0.
    s.derived("isForeign", [](const B& b) { return Json(b.patient.isForeign.value_or(false) ? 1 : 0); })
        .derived("freeTypeId", [](const B& b) { return Json(b.freeTypeId.value_or(0)); })
        .field("historyCode", &B::historyCode)
        .derived("phoneNo", [](const B& b) { return Json(b.patient.getPhoneNumber()); });
    body::constant(s, "isLiver", 0);
    s.field("startCode", &B::startCode).field("xypResponse", &B::xypResponse);
    body::constant(s, "paymentType", 0);
    s.derived("regNum", [](const B& b) { return emdOr(b.patient.nationalityId); })
        .field("id", &B::id)
        .derived("ageType", [](const B& b) { return Json(emdAgeType(b.patient)); });
}

// Unset dates are the moment of writing, one reading of the clock for both.
Json CreateBodyEmdService::toJson() const {
    const DateTime now = Clock::now();
    // The dates are filled in on a copy, so this record stays undated and a later writing takes
    // the time of that moment.
    CreateBodyEmdService dated = *this;
    dated.startDate = startDate.value_or(now);
    dated.endDate = endDate.value_or(now);
    // writeRecord() is called directly because dated.toJson() would come back into this method
    // without end.
    return writeRecord(dated);
}

void CreateBodyDiagnosis::describe(Schema<CreateBodyDiagnosis>& s) {
    using D = CreateBodyDiagnosis;
    // The keys written as null here have no member behind them; they are listed so that the body
    // still names them.
    s.field("icdGroup", &D::icdGroup);
    body::nullKey(s, "icdGroupName");
    s.field("icdCode", &D::icdCode);
    body::nullKey(s, "icdCode1");
    s.field("icdCodeName", &D::icdCodeName).field("icdAddCode", &D::icdAddCode);
    body::nullKey(s, "icdAddName");
    s.field("icd9Code", &D::icd9Code);
    body::nullKey(s, "icd9Name");
    body::nullKey(s, "abcType");
    s.field("drgCode", &D::drgCode);
    body::nullKey(s, "examCode");
    s.field("description", &D::description);
}
HIS_BODY_DEFAULTS(CreateBodyDiagnosis)

void CreateBodyEmdInsuranceComplete::describe(Schema<CreateBodyEmdInsuranceComplete>& s) {
    using B = CreateBodyEmdInsuranceComplete;
    s.field("episodeId", &B::episodeId)
        .field("visitId", &B::visitId)
        .field("patientId", &B::patientId)
        .field("locationId", &B::locationId)
        .field("practitionerId", &B::practitionerId);
    body::nullKey(s, "secondRegno");
    body::dateValue(s, "startDate", &B::startDate);
    body::dateValue(s, "endDate", &B::endDate);
    s.field("hicsServiceId", &B::hicsServiceId).field("freeTypeId", &B::freeTypeId);
    body::nullKey(s, "historyCode");
    // The diagnosis is held by value, not as an optional, so its object is written even when none
    // of its fields has been filled.
    s.field("ageType", &B::ageType)
        .field("paymentType", &B::paymentType)
        .field("fromServiceId", &B::fromServiceId)
        .field("toServiceId", &B::toServiceId)
        .field("approvalDesc", &B::approvalDesc)
        .derived("diagnosis", [](const B& b) { return b.diagnosis.toJson(); });
    body::nullKey(s, "obsDate");
    body::nullKey(s, "obsDuration");
}
HIS_BODY_DEFAULTS(CreateBodyEmdInsuranceComplete)

void CreateBodyEmdZaalt::describe(Schema<CreateBodyEmdZaalt>& s) {
    using B = CreateBodyEmdZaalt;
    s.field("patientRegno", &B::patientRegno)
        .field("patientFirstname", &B::patientFirstname)
        .field("patientLastname", &B::patientLastname)
        .field("fromServiceId", &B::fromServiceId)
        .field("toServiceId", &B::toServiceId)
        .field("approvalDesc", &B::approvalDesc);
    body::nullKey(s, "toHospitalId");
    s.field("doctorRegno", &B::doctorRegno).field("visitId", &B::visitId);
}
HIS_BODY_DEFAULTS(CreateBodyEmdZaalt)

void CreateBodyEmdServiceCancel::describe(Schema<CreateBodyEmdServiceCancel>& s) {
    using B = CreateBodyEmdServiceCancel;
    s.field("serviceNumber", &B::serviceNumber).field("reason", &B::reason);
    body::dateValue(s, "canceledDate", &B::canceledDate);
    // Here "no" is 2, not 0: isBudgetExceed gives 1 when true and 2 when false or unset, unlike
    // the 1 and 0 of isForeign.
    s.field("regNo", &B::regNo)
        .field("visitId", &B::visitId)
        .derived("isBudgetExceed", [](const B& b) { return Json(b.isBudgetExceed.value_or(false) ? 1 : 2); });
}
HIS_BODY_DEFAULTS(CreateBodyEmdServiceCancel)

void CreateBodyHicsCost::describe(Schema<CreateBodyHicsCost>& s) {
    using B = CreateBodyHicsCost;
    body::nullKey(s, "emdUrl");
    s.field("serviceId", &B::serviceId).field("drgCode", &B::drgCode).field("icdCode", &B::icdCode);
    // Of the codes in this body only drgCode and icdCode carry values; these three are named but
    // stay null.
    for (const char* key : {"drgTypeCode", "icd9Code", "icdType"}) body::nullKey(s, key);
}
HIS_BODY_DEFAULTS(CreateBodyHicsCost)

void CreateBodyEmdSendEpisode::describe(Schema<CreateBodyEmdSendEpisode>& s) {
    using B = CreateBodyEmdSendEpisode;
    // An unset salesName is sent as an empty text here, while EmdPayment hands over its salesName
    // member without such a default.
    s.field("episodeId", &B::episodeId)
        .field("invoiceId", &B::invoiceId)
        .derived("salesName", [](const B& b) { return Json(b.salesName.value_or("")); });
}
HIS_BODY_DEFAULTS(CreateBodyEmdSendEpisode)

void EmdPayment::describe(Schema<EmdPayment>& s) {
    using P = EmdPayment;
    s.field("posRno", &P::posRno)
        .field("totalAmount", &P::totalAmount)
        .field("discountAmount", &P::discountAmount)
        .field("payedAmount", &P::payedAmount)
        .field("salesName", &P::salesName);
    body::dateValue(s, "salesDate", &P::salesDate);
    s.field("vatAmount", &P::vatAmount);
}
HIS_BODY_DEFAULTS(EmdPayment)

void HealthInfo::describe(Schema<HealthInfo>& s) {
    using H = HealthInfo;
    s.field("healthType", &H::healthType)
        .field("isPregnancy", &H::isPregnancy)
        .field("lastPeriod", &H::lastPeriod)
        .field("weight", &H::weight)
        .field("height", &H::height)
        .field("isImpairment", &H::isImpairment);
}
HIS_BODY_DEFAULTS(HealthInfo)

void MedicalInfo::describe(Schema<MedicalInfo>& s) {
    using M = MedicalInfo;
    s.field("generalDoctor", &M::generalDoctor)
        .field("inpatientStatusName", &M::inpatientStatusName)
        .field("treatmentResultId", &M::treatmentResultId)
        .field("treatmentResult", &M::treatmentResult)
        .field("hasSurgery", &M::hasSurgery)
        .field("surgeryType", &M::surgeryType)
        .field("surgerySeverity", &M::surgerySeverity)
        .field("drugExpenses", &M::drugExpenses)
        .field("examName", &M::examName)
        .field("diseaseName", &M::diseaseName)
        .field("icd10code", &M::icd10code)
        .field("isSendSubstate", &M::isSendSubstate);
    body::nullKey(s, "indateInpatient");
    body::nullKey(s, "outdateInpatient");
    // This paymentType is the text "0" and does not depend on the record, whereas
    // CreateBodyEmdService writes the number 0 under the same key.
    s.field("inpatientDays", &M::inpatientDays)
        .field("doctorId", &M::doctorId)
        .field("doctorName", &M::doctorName)
        .derived("paymentType", [](const M&) { return Json("0"); });
}
HIS_BODY_DEFAULTS(MedicalInfo)

void TreatingDoctor::describe(Schema<TreatingDoctor>& s) {
    using T = TreatingDoctor;
    s.field("doctorRegno", &T::doctorRegno)
        .field("doctorLastname", &T::doctorLastname)
        .field("doctorFirstname", &T::doctorFirstname)
        .field("licenseNo", &T::licenseNo)
        .field("specialty", &T::specialty);
}
HIS_BODY_DEFAULTS(TreatingDoctor)

TreatingDoctor TreatingDoctor::fromPractitioner(const Practitioner& practitioner) {
    // Takes the names from the first name entry alone; the practitioner's own name members are not
    // consulted. Without an entry both names stay unset, and licenseNo is left for the caller.
    TreatingDoctor d;
    d.doctorRegno = practitioner.nationalityId;
    if (const PersonName* first = emdFirstName(practitioner)) {
        d.doctorLastname = first->lastName;
        d.doctorFirstname = first->firstName;
    }
    d.specialty = practitioner.getSpecialityNames();
    return d;
}

void EmdServiceList::describe(Schema<EmdServiceList>& s) {
    using L = EmdServiceList;
    // Makes a reader for one member of the claim line. The member pointer is captured by value
    // because the reader is used after describe() has returned. A missing claim line and an unset
    // member both give null.
    const auto claimLineKey = [](std::optional<Json> EmdDiagnosis::*key) {
        return [key](const L& l) { return l.diagnosis ? ((*l.diagnosis).*key).value_or(Json()) : Json(); };
    };
    body::dateValue(s, "startDate", &L::startDate);
    body::dateValue(s, "endDate", &L::endDate);
    // These keys are copies from the claim line, lifted to the top level; the same line also
    // follows in full under "diagnosis".
    s.derived("hicsServiceId", claimLineKey(&EmdDiagnosis::hicsServiceId))
        .derived("parentServiceNumber", [](const L& l) {
            return l.diagnosis && l.diagnosis->parentServiceNumber ? Json(*l.diagnosis->parentServiceNumber) : Json();
        })
        .derived("doctorServiceNumber", claimLineKey(&EmdDiagnosis::doctorServiceNumber))
        .derived("startCode", claimLineKey(&EmdDiagnosis::startCode));
    s.field("departNo", &L::departNo)
        .field("departName", &L::departName)
        .field("discountAmount", &L::discountAmount)
        .field("payedAmount", &L::payedAmount)
        .field("totalAmount", &L::totalAmount)
        .field("isBold", &L::isBold)
        .field("pregnantWeek", &L::pregnantWeek)
        .field("isConfirm", &L::isConfirm)
        .field("obsDate", &L::obsDate)
        .field("obsDuration", &L::obsDuration)
        .field("teethId", &L::teethId)
        .derived("diagnosis", [](const L& l) {
            if (!l.diagnosis) return Json();
            // The joined person records are removed from the written JSON only; the claim line in
            // memory keeps them.
            Json line = l.diagnosis->toJson();
            for (const char* joined : {"patient", "modifierUser", "creatorUser"}) line.erase(joined);
            return line;
        });
    body::nullKey(s, "packages");
}
HIS_BODY_DEFAULTS(EmdServiceList)

EmdServiceList EmdServiceList::fromClaimLine(std::optional<EmdDiagnosis> claimLine, const EmdDepartment& department) {
    // One reading of the clock serves both the end and the fallback start, so the span cannot be
    // skewed by a second reading.
    const DateTime now = Clock::now();
    // Without a creation date the service is taken to have begun 900 seconds ago: written at
    // 10:00, it starts at 09:45.
    const DateTime start = claimLine && claimLine->dateCreated ? *claimLine->dateCreated : now.addSeconds(-900);
    EmdServiceList l(start, now);
    l.departNo = department.number;
    l.departName = department.name;
    // A missing claim line and an unset amount both count as zero, so the three amounts are always
    // filled.
    const auto amount = [&](std::optional<Money> EmdDiagnosis::*key) {
        return claimLine ? ((*claimLine).*key).value_or(Money()) : Money();
    };
    l.discountAmount = amount(&EmdDiagnosis::discountAmount);
    // The paid amount is kept as free JSON in the claim line, so it goes through paidAmountOf()
    // and not through the reader above.
    l.payedAmount = HIS_LOCAL::paidAmountOf(claimLine ? claimLine->payedAmount : std::nullopt);
    l.totalAmount = amount(&EmdDiagnosis::totalAmount);
    // Moved last, because the start date and all amounts are read from the claim line before this
    // point.
    l.diagnosis = std::move(claimLine);
    return l;
}

void CreateBodyEmdSendService::describe(Schema<CreateBodyEmdSendService>& s) {
    using B = CreateBodyEmdSendService;
    // The names come from the first name entry only, without the fallback order of
    // CreateBodyEmdService. The id is written twice, as id and as visitId. Unset nested records
    // become null, but treatingDoctor is always a list, empty when there are no doctors.
    s.derived("patientRegno", [](const B& b) { return emdOr(b.patient.nationalityId); })
        .field("patientFingerprint", &B::patientFingerprint)
        .derived("patientFirstname", [](const B& b) { return emdFirstNamePart(b.patient, &PersonName::firstName); })
        .derived("patientLastname", [](const B& b) { return emdFirstNamePart(b.patient, &PersonName::lastName); })
        .field("secondRegno", &B::secondRegno)
        .derived("payment", [](const B& b) { return emdRecordOr(b.payment); })
        .field("employment", &B::employment)
        .derived("healthInfo", [](const B& b) { return emdRecordOr(b.healthInfo); })
        .derived("medicalInfo", [](const B& b) { return emdRecordOr(b.medicalInfo); })
        .field("questionnaire", &B::questionnaire)
        .field("medicalLinks", &B::medicalLinks)
        .field("id", &B::id)
        .field("invoiceId", &B::invoiceId)
        .derived("visitId", [](const B& b) { return emdOr(b.id); })
        .field("regNo", &B::regNo)
        .derived("service", [](const B& b) { return emdRecordOr(b.service); })
        .derived("treatingDoctor", [](const B& b) {
            Json list = Json::array();
            for (const auto& d : b.treatingDoctor) list.push_back(d.toJson());
            return list;
        });
}
HIS_BODY_DEFAULTS(CreateBodyEmdSendService)

void CreateBodyEmdDiagnose::setAmounts(const EmdHicsCost& costRow) {
    // With freeTypeId 3 the whole total is the discount and nothing is left to pay. For a total of
    // 100 split into 70 and 30, that gives 100, 0 and 100; any other type gives 70, 30 and 100.
    // Set freeTypeId before the call, as a later change does not recalculate the amounts.
    const bool free = freeTypeId == 3;
    discountAmount = free ? costRow.amountTotal : costRow.amountHi;
    payedAmount = free ? Money() : costRow.amountCit;
    totalAmount = costRow.amountTotal;
}

void CreateBodyEmdDiagnose::describe(Schema<CreateBodyEmdDiagnose>& s) {
    using B = CreateBodyEmdDiagnose;
    // icdCode, drgCode and hicsServiceId are read from the chosen drg document at the time of
    // writing, so changing drg changes all three. hicsServiceId is turned from text into a number:
    // "12" gives 12, and a text that is no number gives null. The patient's keys are likewise read
    // from the patient record and have no members of their own.
    s.field("visitId", &B::visitId)
        .field("parentServiceNumber", &B::parentServiceNumber)
        .field("doctorServiceNumber", &B::doctorServiceNumber)
        .field("startCode", &B::startCode)
        .moneyText("discountAmount", &B::discountAmount)
        .moneyText("payedAmount", &B::payedAmount)
        .moneyText("totalAmount", &B::totalAmount)
        .derived("icdCode", [](const B& b) { return emdOr(b.drg.icd10code); })
        .field("icdCodeName", &B::icdCodeName)
        .field("icdCode1", &B::icdCode1)
        .field("icdGroup", &B::icdGroup)
        .field("icdGroupName", &B::icdGroupName)
        .field("icdAddCode", &B::icdAddCode)
        .field("icdAddCode3", &B::icdAddCode3)
        .field("icdAddCode4", &B::icdAddCode4)
        .field("icd9Code", &B::icd9Code)
        .field("icd9Name", &B::icd9Name)
        .field("abcType", &B::abcType)
        .derived("drgCode", [](const B& b) { return emdOr(b.drg.drgcode); })
        .field("examCode", &B::examCode)
        .field("icdAddName", &B::icdAddName)
        .field("description", &B::description)
        .derived("hicsServiceId", [](const B& b) { return emdTextNumber(b.drg.hssubtypecode).value_or(Json()); })
        .derived("patientId", [](const B& b) { return emdOr(b.patient.id); })
        .derived("regNum", [](const B& b) { return emdOr(b.patient.nationalityId); })
        .derived("fname", [](const B& b) { return emdFirstNamePart(b.patient, &PersonName::firstName); })
        .derived("lname", [](const B& b) { return emdFirstNamePart(b.patient, &PersonName::lastName); })
        .field("isSecond", &B::isSecond)
        .field("freeTypeId", &B::freeTypeId)
        .field("packageEnd", &B::packageEnd)
        .field("examTransferNo", &B::examTransferNo)
        .field("isPackage", &B::isPackage)
        .field("hasExam", &B::hasExam)
        .field("checkUpNum", &B::checkUpNum)
        .field("doctorRegNo", &B::doctorRegNo)
        .field("isConfirm", &B::isConfirm)
        .field("obsDate", &B::obsDate)
        .field("obsDuration", &B::obsDuration)
        .field("baseType", &B::baseType);
}
HIS_BODY_DEFAULTS(CreateBodyEmdDiagnose)

void CreateBodyEmdList::describe(Schema<CreateBodyEmdList>& s) {
    using B = CreateBodyEmdList;
    body::nullKey(s, "companyId");
    s.field("icdCode", &B::icdCode)
        .field("startDate", &B::startDate)
        .field("endDate", &B::endDate)
        .field("createdDate", &B::createdDate);
    body::nullKey(s, "updatedDate");
    s.field("treatedDays", &B::treatedDays)
        .field("lastName", &B::lastName)
        .field("firstName", &B::firstName)
        .field("regId", &B::regId)
        .field("phone", &B::phone)
        .field("address", &B::address)
        .field("aimagCode", &B::aimagCode)
        .field("aimagId", &B::aimagId)
        .field("reasonName", &B::reasonName)
        .field("reasonId", &B::reasonId);
    // These keys have no members to fill them, although the general and the confirming doctor
    // written below do.
    for (const char* key :
         {"medicalCertTypeName", "medicalCertTypeId", "treatedName", "treatedId", "hospitalName", "hospitalId"})
        body::nullKey(s, key);
    s.field("generalDoctorName", &B::generalDoctorName)
        .field("generalDoctorId", &B::generalDoctorId)
        .field("confirmDoctorName", &B::confirmDoctorName)
        .field("confirmDoctorId", &B::confirmDoctorId)
        .field("visitId", &B::visitId)
        .field("patientId", &B::patientId)
        .field("admissionId", &B::admissionId)
        .field("orgName", &B::orgName);
}
HIS_BODY_DEFAULTS(CreateBodyEmdList)

void CreateBodyEmdPrescriptionDoctor::describe(Schema<CreateBodyEmdPrescriptionDoctor>& s) {
    s.field("regNo", &CreateBodyEmdPrescriptionDoctor::regNo)
        .field("fingerImage", &CreateBodyEmdPrescriptionDoctor::fingerImage);
}
HIS_BODY_DEFAULTS(CreateBodyEmdPrescriptionDoctor)

void CreateBodyEmdPrescriptionSurvey::describe(Schema<CreateBodyEmdPrescriptionSurvey>& s) {
    using S = CreateBodyEmdPrescriptionSurvey;
    // The keys go out in exactly this spelling. HealthInfo uses "height" and "weight" for its own
    // body, so the two sets of keys cannot be exchanged.
    s.field("heigth", &S::heigth)
        .field("weigth", &S::weigth)
        .field("waist", &S::waist)
        .field("breath", &S::breath)
        .field("temp", &S::temp)
        .field("saturatsi", &S::saturatsi)
        .field("sugar", &S::sugar)
        .field("cholesterol", &S::cholesterol)
        .field("pulse", &S::pulse)
        .field("maxPressure", &S::maxPressure)
        .field("minPressure", &S::minPressure)
        .field("smoke", &S::smoke);
}
HIS_BODY_DEFAULTS(CreateBodyEmdPrescriptionSurvey)

void CreateBodyEmdPrescriptionTablet::describe(Schema<CreateBodyEmdPrescriptionTablet>& s) {
    using T = CreateBodyEmdPrescriptionTablet;
    s.field("name", &T::name)
        .field("desc", &T::desc)
        .field("packGroup", &T::packGroup)
        .field("dailyCount", &T::dailyCount)
        .field("totalDays", &T::totalDays)
        .field("isDiscount", &T::isDiscount)
        .field("tbltSize", &T::tbltSize)
        .field("icdCode", &T::icdCode)
        .field("tbltTypeName", &T::tbltTypeName)
        .field("tbltId", &T::tbltId);
}
HIS_BODY_DEFAULTS(CreateBodyEmdPrescriptionTablet)

CreateBodyEmdPrescriptionTablet CreateBodyEmdPrescriptionTablet::fromDrug(const EmdDrugTablet& drug) {
    // Covers only what the drug record knows. The desc, dailyCount, totalDays, tbltSize and
    // icdCode are not touched and remain for the caller to fill.
    CreateBodyEmdPrescriptionTablet t;
    t.name = drug.shownName();
    t.packGroup = drug.packGroup;
    // The drug's isDiscount wins whenever it is set, even against a true tbltIsDiscount. Only
    // without it does the second flag decide, giving 1 for true and 0 for false or unset.
    t.isDiscount = drug.isDiscount ? *drug.isDiscount : drug.tbltIsDiscount.value_or(false) ? 1 : 0;
    t.tbltTypeName = drug.tbltTypeName;
    t.tbltId = drug.tbltId;
    return t;
}

void CreateBodyEmdPrescription::describe(Schema<CreateBodyEmdPrescription>& s) {
    using B = CreateBodyEmdPrescription;
    // Both receiptType and prescriptionType are written as 1 when unset. The patient, doctor and
    // survey become null when missing.
    s.derived("receiptType", [](const B& b) { return Json(b.receiptType.value_or(1)); })
        .field("receiptDiag", &B::receiptDiag)
        .derived("desc", [](const B& b) {
            // The description may be any JSON but is always sent as text. Unset or null gives an
            // empty text, a single value its text form, and a list its items joined by a comma and
            // a space; an empty list also gives an empty text.
            if (!b.desc || b.desc->is_null()) return Json("");
            if (!b.desc->is_array()) return Json(textForm(*b.desc));
            std::string joined;
            for (std::size_t i = 0; i < b.desc->size(); ++i) joined += (i ? ", " : "") + textForm((*b.desc)[i]);
            return Json(joined);
        })
        .field("doctorRegno", &B::doctorRegno)
        .derived("prescriptionType", [](const B& b) { return Json(b.prescriptionType.value_or(1)); })
        .derived("patient", [](const B& b) { return emdRecordOr(b.patient); })
        .derived("doctor", [](const B& b) { return emdRecordOr(b.doctor); })
        .derived("survey", [](const B& b) { return emdRecordOr(b.survey); })
        .derived("tablets", [](const B& b) {
            Json list = Json::array();
            // At most kMaxTablets tablets are written, the first ones in their order. Any beyond
            // that stay in the record but are missing from the body without a message, so the
            // limit has to be watched where tablets are added.
            for (std::size_t i = 0; i < b.tablets.size() && i < kMaxTablets; ++i) list.push_back(b.tablets[i].toJson());
            return list;
        });
}
HIS_BODY_DEFAULTS(CreateBodyEmdPrescription)

} // namespace his
