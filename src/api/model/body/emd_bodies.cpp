/*
 * Writes the insurance bodies key by key instead of through a field table. Json keeps insertion
 * order, so the order of the assignments is the key order on the wire. Keys are written even
 * without a value: an unset optional becomes null or a fixed default, and some keys are constant.
 * The small helpers at the top turn optionals, dates and patient names into values for the writers
 * below.
 */
#include "api/model/body/emd_bodies.h"

#include "api/model/base/schema.h"
#include "utils/clock.h"

namespace his {

namespace {
// T may itself be Json. The parentheses matter: with braces, nlohmann can wrap the value in a
// one-element array.
template <class T> Json emdOr(const std::optional<T>& v) { return v ? Json(*v) : Json(); }
Json emdDate(const DateTime& v) { return v.toIsoString(); }
// The pointer refers into the patient's own name list, so it is valid only while that list is
// unchanged.
const PersonName* emdFirstName(const Patient& p) { return p.name.empty() ? nullptr : &p.name.front(); }
} // namespace

std::int64_t emdAgeType(const Patient& patient) {
    // Missing years within a present duration count as 0 and give 1, whereas a missing duration
    // counts as 20 and gives 2. At the border, 5 years gives 1 and 6 gives 2.
    const std::int64_t years = patient.ageDuration ? patient.ageDuration->years.value_or(0) : 20;
    return years < 6 ? 1 : 2;
}

Json CreateBodyEmdService::toJson() const {
    // Read once, so that startDate and endDate carry the same moment when both are unset.
    const DateTime now = Clock::now();
    const PersonName* first = emdFirstName(patient);
    Json j = Json::object();
    j["doctorRegNo"] = emdOr(doctorRegNo);
    // The same member feeds both doctorRegNo and regNo.
    j["regNo"] = emdOr(doctorRegNo);
    // nationalityId is sent twice, here and as regNum further down.
    j["patientRegno"] = emdOr(patient.nationalityId);
    j["patientFingerprint"] = emdOr(patientFingerprint);
    // The patient's own firstName wins, then the first entry of the name list, then null. The last
    // name follows the same order independently, so the two can come from different places.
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

// Nested by the insurance completion under its diagnosis key. Keys such as icdGroupName and
// examCode have no member behind them and stay null.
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

// Both dates are constructor arguments here, so there is no fallback to the clock. Unlike in
// CreateBodyEmdService, an unset freeTypeId is null rather than 0, and ageType is whatever the
// caller set, not computed from a patient.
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

// A body with nothing set still yields all nine keys, each of them null.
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
    // False and unset are written as 2 here, not as the 0 that isForeign uses.
    j["isBudgetExceed"] = isBudgetExceed.value_or(false) ? 1 : 2;
    return j;
}

// Only serviceId, drgCode and icdCode come from members; the other keys are fixed nulls.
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
    // An unset salesName becomes an empty string, while an unset episodeId becomes null.
    j["salesName"] = salesName.value_or("");
    return j;
}

} // namespace his
