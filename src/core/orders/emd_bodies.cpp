#include "core/orders/emd_bodies.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "core/base/schema.h"
#include "core/base/body_schema.h"
#include "core/directory/practitioner.h"
#include "core/base/json_text.h"
#include "core/base/clock.h"

namespace his {

namespace {
template <class T> Json emdOr(const std::optional<T>& v) { return v ? Json(*v) : Json(); }
Json emdDate(const DateTime& v) { return v.toIsoString(); }
const PersonName* emdFirstName(const Person& p) { return p.name.empty() ? nullptr : &p.name.front(); }
Json emdFirstNamePart(const Person& p, std::optional<std::string> PersonName::*part) {
    const PersonName* first = emdFirstName(p);
    return first ? emdOr(first->*part) : Json();
}
template <class R> Json emdRecordOr(const std::optional<R>& v) { return v ? v->toJson() : Json(); }
} // namespace

std::optional<Json> emdTextNumber(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view t = *text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    if (t.size() > 1 && t.front() == '+' && (std::isdigit(static_cast<unsigned char>(t[1])) || t[1] == '.'))
        t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    const char* end = t.data() + t.size();
    std::int64_t whole = 0;
    if (const auto [p, ec] = std::from_chars(t.data(), end, whole); ec == std::errc() && p == end) return Json(whole);
    double number = 0;
    const auto [p, ec] = std::from_chars(t.data(), end, number);
    if (ec != std::errc() || p != end || !std::isfinite(number)) return std::nullopt;
    return Json(number);
}

std::int64_t emdAgeType(const Patient& patient) {
    const std::int64_t years = patient.ageDuration ? patient.ageDuration->years.value_or(0) : 20;
    return years < 6 ? 1 : 2;
}

Json CreateBodyEmdService::toJson() const {
    const DateTime now = Clock::now();
    const PersonName* first = emdFirstName(patient);
    Json j = Json::object();
    j["doctorRegNo"] = emdOr(doctorRegNo);
    j["regNo"] = emdOr(doctorRegNo);
    j["patientRegno"] = emdOr(patient.nationalityId);
    j["patientFingerprint"] = emdOr(patientFingerprint);
    j["patientFirstname"] = patient.firstName ? Json(*patient.firstName) : first ? emdOr(first->firstName) : Json();
    j["patientLastname"] = patient.lastName ? Json(*patient.lastName) : first ? emdOr(first->lastName) : Json();
    j["secondRegno"] = emdOr(secondRegno);
    j["startDate"] = emdDate(startDate.value_or(now));
    j["endDate"] = emdDate(endDate.value_or(now));
    j["hicsServiceId"] = emdOr(hicsServiceId);
    j["parentServiceNumber"] = emdOr(parentServiceNumber);
    j["doctorServiceNumber"] = emdOr(doctorServiceNumber);
    j["sent13RequestNo"] = emdOr(sent13RequestNo);
    j["departNo"] = departNo.value_or(2);
    j["departName"] = departName.value_or("Амбулатори");
    j["diagnosis"] = nullptr;
    j["isForeign"] = patient.isForeign.value_or(false) ? 1 : 0;
    j["freeTypeId"] = freeTypeId.value_or(0);
    j["historyCode"] = emdOr(historyCode);
    j["phoneNo"] = patient.getPhoneNumber();
    j["isLiver"] = 0;
    j["startCode"] = emdOr(startCode);
    j["xypResponse"] = emdOr(xypResponse);
    j["paymentType"] = 0;
    j["regNum"] = emdOr(patient.nationalityId);
    j["id"] = emdOr(id);
    j["ageType"] = emdAgeType(patient);
    return j;
}

Json CreateBodyDiagnosis::toJson() const {
    Json j = Json::object();
    j["icdGroup"] = emdOr(icdGroup);
    j["icdGroupName"] = nullptr;
    j["icdCode"] = emdOr(icdCode);
    j["icdCode1"] = nullptr;
    j["icdCodeName"] = emdOr(icdCodeName);
    j["icdAddCode"] = emdOr(icdAddCode);
    j["icdAddName"] = nullptr;
    j["icd9Code"] = emdOr(icd9Code);
    j["icd9Name"] = nullptr;
    j["abcType"] = nullptr;
    j["drgCode"] = emdOr(drgCode);
    j["examCode"] = nullptr;
    j["description"] = emdOr(description);
    return j;
}

Json CreateBodyEmdInsuranceComplete::toJson() const {
    Json j = Json::object();
    j["episodeId"] = emdOr(episodeId);
    j["visitId"] = emdOr(visitId);
    j["patientId"] = emdOr(patientId);
    j["locationId"] = emdOr(locationId);
    j["practitionerId"] = emdOr(practitionerId);
    j["secondRegno"] = nullptr;
    j["startDate"] = emdDate(startDate);
    j["endDate"] = emdDate(endDate);
    j["hicsServiceId"] = emdOr(hicsServiceId);
    j["freeTypeId"] = emdOr(freeTypeId);
    j["historyCode"] = nullptr;
    j["ageType"] = emdOr(ageType);
    j["paymentType"] = paymentType;
    j["fromServiceId"] = emdOr(fromServiceId);
    j["toServiceId"] = emdOr(toServiceId);
    j["approvalDesc"] = emdOr(approvalDesc);
    j["diagnosis"] = diagnosis.toJson();
    j["obsDate"] = nullptr;
    j["obsDuration"] = nullptr;
    return j;
}

Json CreateBodyEmdZaalt::toJson() const {
    Json j = Json::object();
    j["patientRegno"] = emdOr(patientRegno);
    j["patientFirstname"] = emdOr(patientFirstname);
    j["patientLastname"] = emdOr(patientLastname);
    j["fromServiceId"] = emdOr(fromServiceId);
    j["toServiceId"] = emdOr(toServiceId);
    j["approvalDesc"] = emdOr(approvalDesc);
    j["toHospitalId"] = nullptr;
    j["doctorRegno"] = emdOr(doctorRegno);
    j["visitId"] = emdOr(visitId);
    return j;
}

Json CreateBodyEmdServiceCancel::toJson() const {
    Json j = Json::object();
    j["serviceNumber"] = emdOr(serviceNumber);
    j["reason"] = emdOr(reason);
    j["canceledDate"] = emdDate(canceledDate);
    j["regNo"] = emdOr(regNo);
    j["visitId"] = emdOr(visitId);
    j["isBudgetExceed"] = isBudgetExceed.value_or(false) ? 1 : 2;
    return j;
}

Json CreateBodyHicsCost::toJson() const {
    Json j = Json::object();
    j["emdUrl"] = nullptr;
    j["serviceId"] = emdOr(serviceId);
    j["drgCode"] = emdOr(drgCode);
    j["icdCode"] = emdOr(icdCode);
    j["drgTypeCode"] = nullptr;
    j["icd9Code"] = nullptr;
    j["icdType"] = nullptr;
    return j;
}

Json CreateBodyEmdSendEpisode::toJson() const {
    Json j = Json::object();
    j["episodeId"] = emdOr(episodeId);
    j["invoiceId"] = invoiceId;
    j["salesName"] = salesName.value_or("");
    return j;
}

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
Json EmdPayment::toJson() const { return writeFields(*this); }

void HealthInfo::describe(Schema<HealthInfo>& s) {
    using H = HealthInfo;
    s.field("healthType", &H::healthType)
        .field("isPregnancy", &H::isPregnancy)
        .field("lastPeriod", &H::lastPeriod)
        .field("weight", &H::weight)
        .field("height", &H::height)
        .field("isImpairment", &H::isImpairment);
}
Json HealthInfo::toJson() const { return writeFields(*this); }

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
    s.field("inpatientDays", &M::inpatientDays)
        .field("doctorId", &M::doctorId)
        .field("doctorName", &M::doctorName)
        .derived("paymentType", [](const M&) { return Json("0"); });
}
Json MedicalInfo::toJson() const { return writeFields(*this); }

void TreatingDoctor::describe(Schema<TreatingDoctor>& s) {
    using T = TreatingDoctor;
    s.field("doctorRegno", &T::doctorRegno)
        .field("doctorLastname", &T::doctorLastname)
        .field("doctorFirstname", &T::doctorFirstname)
        .field("licenseNo", &T::licenseNo)
        .field("specialty", &T::specialty);
}
Json TreatingDoctor::toJson() const { return writeFields(*this); }

TreatingDoctor TreatingDoctor::fromPractitioner(const Practitioner& practitioner) {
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
    const auto claimLineKey = [](const char* key) {
        return [key](const L& l) { return l.diagnosis ? l.diagnosis->value(key) : Json(); };
    };
    body::dateValue(s, "startDate", &L::startDate);
    body::dateValue(s, "endDate", &L::endDate);
    for (const char* key : {"hicsServiceId", "parentServiceNumber", "doctorServiceNumber", "startCode"})
        s.derived(key, claimLineKey(key));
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
            Json line = l.diagnosis->toJson();
            for (const char* joined : {"patient", "modifierUser", "creatorUser"}) line.erase(joined);
            return line;
        });
    body::nullKey(s, "packages");
}
Json EmdServiceList::toJson() const { return writeFields(*this); }

EmdServiceList EmdServiceList::fromClaimLine(std::optional<EmdDiagnosis> claimLine) {
    const DateTime now = Clock::now();
    const DateTime start = claimLine && claimLine->dateCreated ? *claimLine->dateCreated : now.addSeconds(-900);
    EmdServiceList l(start, now);
    l.departNo = 1;
    l.departName = "Эрчимт эмчилгээ, мэдээгүйжүүлгийн тасаг";
    const auto amount = [&](const char* key) {
        Json v = claimLine ? claimLine->value(key) : Json();
        return v.is_null() ? Json(0) : v;
    };
    l.discountAmount = amount("discountAmount");
    l.payedAmount = amount("payedAmount");
    l.totalAmount = amount("totalAmount");
    l.diagnosis = std::move(claimLine);
    return l;
}

void CreateBodyEmdSendService::describe(Schema<CreateBodyEmdSendService>& s) {
    using B = CreateBodyEmdSendService;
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
    const auto text = [](const std::optional<Json>& v) -> std::optional<std::string> {
        if (!v || v->is_null()) return std::nullopt;
        return textForm(*v);
    };
    const bool free = freeTypeId == 3;
    discountAmount = text(free ? costRow.amountTotal : costRow.amountHi);
    payedAmount = free ? std::optional<std::string>("0") : text(costRow.amountCit);
    totalAmount = text(costRow.amountTotal);
}

void CreateBodyEmdDiagnose::describe(Schema<CreateBodyEmdDiagnose>& s) {
    using B = CreateBodyEmdDiagnose;
    s.field("visitId", &B::visitId)
        .field("parentServiceNumber", &B::parentServiceNumber)
        .field("doctorServiceNumber", &B::doctorServiceNumber)
        .field("startCode", &B::startCode)
        .field("discountAmount", &B::discountAmount)
        .field("payedAmount", &B::payedAmount)
        .field("totalAmount", &B::totalAmount)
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
Json CreateBodyEmdPrescriptionDoctor::toJson() const { return writeFields(*this); }

void CreateBodyEmdPrescriptionSurvey::describe(Schema<CreateBodyEmdPrescriptionSurvey>& s) {
    using S = CreateBodyEmdPrescriptionSurvey;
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
Json CreateBodyEmdPrescriptionSurvey::toJson() const { return writeFields(*this); }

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
Json CreateBodyEmdPrescriptionTablet::toJson() const { return writeFields(*this); }

CreateBodyEmdPrescriptionTablet CreateBodyEmdPrescriptionTablet::fromDrug(const EmdDrugTablet& drug) {
    CreateBodyEmdPrescriptionTablet t;
    t.name = drug.tbltNameMon && !drug.tbltNameMon->empty() ? drug.tbltNameMon : drug.tbltNameInter;
    t.packGroup = drug.packGroup;
    t.isDiscount = drug.isDiscount ? *drug.isDiscount : drug.tbltIsDiscount.value_or(false) ? 1 : 0;
    t.tbltTypeName = drug.tbltTypeName;
    t.tbltId = drug.tbltId;
    return t;
}

void CreateBodyEmdPrescription::describe(Schema<CreateBodyEmdPrescription>& s) {
    using B = CreateBodyEmdPrescription;
    s.derived("receiptType", [](const B& b) { return Json(b.receiptType.value_or(1)); })
        .field("receiptDiag", &B::receiptDiag)
        .derived("desc", [](const B& b) {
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
            for (std::size_t i = 0; i < b.tablets.size() && i < kMaxTablets; ++i) list.push_back(b.tablets[i].toJson());
            return list;
        });
}
HIS_BODY_DEFAULTS(CreateBodyEmdPrescription)

} // namespace his
