/*
 * Ties the insurance records to their JSON keys and derives the few values that are computed
 * rather than stored. A describe function fills a schema with pairs of key and member, and a
 * record is read and written through that one schema, so renaming a key changes both directions.
 * Records with audit columns start from audit::common, while several insurance replies first strip
 * those keys. Statuses, colours and display names are worked out from the loaded members on each
 * call, so they follow later changes to those members. Two readers go beyond the schema: one
 * unwraps a reply's "result", the other turns an unreadable stored entry into no value.
 */
#include "core/orders/emd_records.h"

#include "core/base/audit_forms.h"
#include "core/base/body_schema.h"
#include "core/app/brand_colors.h"
#include "core/store/color_tables.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The insurance replies derive from the audit base but carry none of its keys.
template <class R> Schema<R>& withoutAudit(Schema<R>& s) {
    // The list is written out by hand and is not taken from the base, so a key added to the audit
    // base has to be added here too, or it would show up in the replies. The callers strip first
    // and add their own fields afterwards, which keeps a record's own keys out of reach of the
    // removal.
    for (const char* key : {"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid"}) s.remove(key);
    return s;
}

bool isObservationType(const Json& type) {
    // The kind is tested first because get<double> throws on a text or an object. A service type
    // sent as the text "20150" is therefore not an observation type.
    if (!type.is_number()) return false;
    const double value = type.get<double>();
    // Comparing as double lets 20150 and 20150.0 both match; integers of this size are exact in a
    // double, so no tolerance is needed.
    return value == 20150 || value == 20161 || value == 20162;
}

} // namespace HIS_LOCAL
} // namespace

void EmdDiagnosis::describe(Schema<EmdDiagnosis>& s) {
    using E = EmdDiagnosis;
    // Numbers that are kept "as sent" go through number() into a Json member, so they are not
    // forced into one C++ type. "status" has no member behind it: its value comes from status()
    // when the record is written.
    s.field("visitId", &E::visitId)
        .custom(
            "parentServiceNumber",
            [](E& e, const Json& v) {
                // An empty text leaves the member as it was, which is unset on a fresh record.
                // status() and color() test only whether a number is present, so storing "" would
                // turn a draft into "SAVED" and colour it as if it had been registered.
                std::string number = JsonCodec<std::string>::read(v);
                if (!number.empty()) e.parentServiceNumber = std::move(number);
            },
            [](const E& e, Json& out) {
                // A missing number becomes JSON null, not an empty text.
                out = e.parentServiceNumber ? Json(*e.parentServiceNumber) : Json();
                return true;
            })
        .field("doctorServiceNumber", &E::doctorServiceNumber)
        .field("startCode", &E::startCode)
        .field("discountAmount", &E::discountAmount)
        .field("payedAmount", &E::payedAmount)
        .field("totalAmount", &E::totalAmount)
        .field("icdCode", &E::icdCode)
        .field("icdCodeName", &E::icdCodeName)
        .field("icdCode1", &E::icdCode1)
        .field("icdGroup", &E::icdGroup)
        .field("icdGroupName", &E::icdGroupName)
        .field("icdAddName", &E::icdAddName)
        .field("icdAddCode", &E::icdAddCode)
        .field("icdAddCode3", &E::icdAddCode3)
        .field("icdAddCode4", &E::icdAddCode4)
        .field("icd9Code", &E::icd9Code)
        .field("icd9Name", &E::icd9Name)
        .field("abcType", &E::abcType)
        .field("drgCode", &E::drgCode)
        .field("examCode", &E::examCode)
        .field("description", &E::description)
        .number("hicsServiceId", &E::hicsServiceId)
        .field("regNum", &E::regNum)
        .field("fname", &E::fname)
        .field("lname", &E::lname)
        .field("patientId", &E::patientId)
        .field("isComplete", &E::isComplete)
        .number("freeTypeId", &E::freeTypeId)
        .field("packageEnd", &E::packageEnd)
        .field("examTransferNo", &E::examTransferNo)
        .field("isPackage", &E::isPackage)
        .field("hasExam", &E::hasExam)
        .number("checkUpNum", &E::checkUpNum)
        .field("doctorRegNo", &E::doctorRegNo)
        .derived("status", [](const E& e) { return Json(e.status()); })
        .field("isConfirm", &E::isConfirm)
        .field("obsDate", &E::obsDate)
        .field("obsDuration", &E::obsDuration)
        .field("patient", &E::patient)
        .field("baseType", &E::baseType)
        .field("cancelledReason", &E::cancelledReason)
        .field("insuranceProcessId", &E::insuranceProcessId)
        .field("cancelled", &E::cancelled);
}
HIS_RECORD_DEFAULTS(EmdDiagnosis)

std::string EmdDiagnosis::status() const {
    // Completion is tested first, so a complete line without a service number is still
    // "COMPLETED". An incomplete line with number "A1" gives "SAVED", and it stays "SAVED" when
    // cancelled is true.
    if (isComplete) return "COMPLETED";
    return parentServiceNumber ? "SAVED" : "DRAFT";
}

// The first matching test decides, so the order matters: a complete line is green even when
// cancelled, and a cancelled one is red even without a number. The check for a missing number must
// stay ahead of the search, which dereferences it. The search is case-sensitive and matches
// anywhere in the text: "12-CANCEL" gives red, "12-cancel" gives blue.
Argb EmdDiagnosis::color() const {
    if (isComplete) return material::kGreen;
    if (cancelled.value_or(false)) return material::kRed;
    if (!parentServiceNumber) return kBrandColor;
    if (parentServiceNumber->find("CANCEL") != std::string::npos) return material::kRed;
    return material::kBlue;
}

// A missing type gives false; the presence test has to come first because the optional is
// dereferenced after it.
bool EmdDiagnosis::isObserveDiagnose() const { return hicsServiceId && HIS_LOCAL::isObservationType(*hicsServiceId); }

// An unset isPackage counts as false, so such a line qualifies only through its observation type.
bool EmdDiagnosis::canCallGetPayment() const { return isPackage.value_or(false) || isObserveDiagnose(); }

// The label is the map's key, so the key changes with the language and with completion; take the
// single entry instead of looking it up by a fixed text. A missing number gives an empty value,
// not an empty map.
std::map<QString, QString> EmdDiagnosis::getServiceNumberWithStatus() const {
    QString label = translate("Emd_service_number") + QLatin1Char(' ');
    if (isComplete) label += QStringLiteral("(Хаагдсан)");
    return {{label, QString::fromStdString(parentServiceNumber.value_or(std::string()))}};
}

void EmdList::describe(Schema<EmdList>& s) {
    using E = EmdList;
    // updatedDate stays plain text while the three other dates are parsed and keep their zone.
    // "status" is computed from sent and confirmDoctorId, so changing those members is the way to
    // change it.
    audit::common(s)
        .number("companyId", &E::companyId)
        .field("icdCode", &E::icdCode)
        .date("startDate", &E::startDate, DateRead::KeepZone)
        .date("endDate", &E::endDate, DateRead::KeepZone)
        .date("createdDate", &E::createdDate, DateRead::KeepZone)
        .field("updatedDate", &E::updatedDate)
        .number("treatedDays", &E::treatedDays)
        .field("lastName", &E::lastName)
        .field("firstName", &E::firstName)
        .field("regId", &E::regId)
        .field("phone", &E::phone)
        .field("address", &E::address)
        .field("aimagCode", &E::aimagCode)
        .field("aimagId", &E::aimagId)
        .field("reasonName", &E::reasonName)
        .field("reasonId", &E::reasonId)
        .field("medicalCertTypeName", &E::medicalCertTypeName)
        .field("medicalCertTypeId", &E::medicalCertTypeId)
        .field("treatedName", &E::treatedName)
        .field("treatedId", &E::treatedId)
        .field("hospitalName", &E::hospitalName)
        .field("hospitalId", &E::hospitalId)
        .field("generalDoctorName", &E::generalDoctorName)
        .field("generalDoctorId", &E::generalDoctorId)
        .field("confirmDoctorName", &E::confirmDoctorName)
        .field("confirmDoctorId", &E::confirmDoctorId)
        .field("visitId", &E::visitId)
        .field("patient", &E::patient)
        .field("sent", &E::sent)
        .derived("status", [](const E& e) { return Json(e.status()); });
}
HIS_RECORD_DEFAULTS(EmdList)

std::string EmdList::status() const {
    // A sent certificate is "sent" even without a confirming doctor. Only the presence of
    // confirmDoctorId is tested, not its content. These texts are lower case, unlike the wire
    // names of EmdListStatus, so "draft" and "DRAFT" are not equal as plain strings.
    if (sent) return "sent";
    return confirmDoctorId ? "confirmed" : "draft";
}

void EmdLog::describe(Schema<EmdLog>& s) {
    using E = EmdLog;
    // The error is kept as raw JSON and so may be of any kind, whereas request and response are
    // texts that a reader has to parse again to look inside.
    audit::common(s)
        .field("insuranceProcessId", &E::insuranceProcessId)
        .field("step", &E::step)
        .field("status", &E::status)
        .field("processType", &E::processType)
        .field("error", &E::error)
        .field("request", &E::request)
        .field("response", &E::response);
}
HIS_RECORD_DEFAULTS(EmdLog)

void EmdProcess::describe(Schema<EmdProcess>& s) {
    using E = EmdProcess;
    // The three lenient dates end up unset when their text is no date, so one bad retry time does
    // not cost the whole process with its lines and log. startDate and endDate are plain texts
    // here, unlike those of EmdList. Nested diagnoses and logs are read by their own descriptions,
    // so the rule about empty service numbers holds for them as well.
    audit::common(s)
        .field("episodeId", &E::episodeId)
        .field("patientId", &E::patientId)
        .field("processType", &E::processType)
        .field("currentStep", &E::currentStep)
        .field("status", &E::status)
        .field("errorMessage", &E::errorMessage)
        .number("retryCount", &E::retryCount)
        .date("lastTriedAt", &E::lastTriedAt, DateRead::KeepZoneLenient)
        .date("nextTryAt", &E::nextTryAt, DateRead::KeepZoneLenient)
        .date("completedAt", &E::completedAt, DateRead::KeepZoneLenient)
        .number("failureCount", &E::failureCount)
        .number("hicsServiceId", &E::hicsServiceId)
        .field("patientFingerprint", &E::patientFingerprint)
        .field("cancelledReason", &E::cancelledReason)
        .field("secondRegno", &E::secondRegno)
        .field("startDate", &E::startDate)
        .field("endDate", &E::endDate)
        .field("historyCode", &E::historyCode)
        .number("ageType", &E::ageType)
        .number("paymentType", &E::paymentType)
        .number("fromServiceId", &E::fromServiceId)
        .number("toServiceId", &E::toServiceId)
        .field("approvalDesc", &E::approvalDesc)
        .field("salesName", &E::salesName)
        .field("invoiceId", &E::invoiceId)
        .field("currentDiagnosisId", &E::currentDiagnosisId)
        .field("lastVisitId", &E::lastVisitId)
        .field("diagnoses", &E::diagnoses)
        .field("logs", &E::logs);
}
HIS_RECORD_DEFAULTS(EmdProcess)

void ListExamCode::describe(Schema<ListExamCode>& s) {
    using L = ListExamCode;
    s.field("icd10", &L::icd10).field("icd9", &L::icd9).number("packTypeId", &L::packTypeId);
    s.field("packTypeName", &L::packTypeName).field("examCode", &L::examCode).field("examName", &L::examName);
    // real() is a free function that takes the schema, so it cannot stand in the middle of a chain
    // and starts a new statement; the chain then goes on from the schema it returns.
    real(s, "amount", &L::amount).field("examResult", &L::examResult).field("inDate", &L::inDate);
}
HIS_RECORD_DEFAULTS(ListExamCode)

void EmdPatientDetail::describe(Schema<EmdPatientDetail>& s) {
    using D = EmdPatientDetail;
    // createdDate names no zone mode and is held as local time, unlike the dates of EmdApproval.
    // inDateStr and outDateStr remain texts as received.
    s.number("serviceId", &D::serviceId)
        .field("serviceName", &D::serviceName)
        .field("hospitalName", &D::hospitalName)
        .field("hospitalId", &D::hospitalId)
        .field("inDateStr", &D::inDateStr)
        .field("outDateStr", &D::outDateStr)
        .date("createdDate", &D::createdDate)
        .field("drgCode", &D::drgCode)
        .field("status", &D::status)
        .number("statusCode", &D::statusCode)
        .field("description", &D::description)
        .field("serviceNumber", &D::serviceNumber)
        .field("listExamCode", &D::listExamCode)
        .field("icdCode", &D::icdCode)
        .field("icdCodeName", &D::icdCodeName)
        .field("icd9Code", &D::icd9Code)
        .field("paymentType", &D::paymentType);
}
HIS_RECORD_DEFAULTS(EmdPatientDetail)

void EmdPatientDetails::describe(Schema<EmdPatientDetails>& s) {
    using D = EmdPatientDetails;
    // These keys are those of the object inside "result", not of the whole reply; fromJson applies
    // them one level down.
    s.field("patientRegno", &D::patientRegno)
        .field("patientLastname", &D::patientLastname)
        .field("patientFirstname", &D::patientFirstname)
        .field("details", &D::details);
}

// There are three outcomes. A reply that is not an object, or whose "result" is neither null nor
// an object, throws RecordReadError. A missing or null "result" gives a blank record with details
// unset. An object is read into the record, and details is then always set.
EmdPatientDetails EmdPatientDetails::fromJson(const Json& json) {
    EmdPatientDetails r;
    // For a non-object the iterator is simply end(); the next line throws before it is used.
    const auto result = json.is_object() ? json.find("result") : json.end();
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "map", jsonKindName(json));
    if (result == json.end() || result->is_null()) return r;
    if (!result->is_object()) throw RecordReadError(kRecordName, "result", "map", jsonKindName(*result));
    readFields(*result, r);
    // An empty list here tells "a result without services" apart from "no result at all", where
    // details stays unset.
    if (!r.details) r.details.emplace();
    return r;
}

// The output has no "result" level, so it is not a mirror of fromJson: passing {"patientRegno":
// "X"} back to fromJson finds no "result" and gives a blank record.
Json EmdPatientDetails::toJson() const { return writeRecord(*this); }

void EmdApproval::describe(Schema<EmdApproval>& s) {
    using A = EmdApproval;
    // The service ids are integers here, while EmdHicsCost keeps its serviceId as raw JSON, so the
    // two need converting before they are compared.
    HIS_LOCAL::withoutAudit(s)
        .field("patientLastname", &A::patientLastname)
        .field("patientFirstname", &A::patientFirstname)
        .field("fromServiceId", &A::fromServiceId)
        .field("fromServiceName", &A::fromServiceName)
        .field("toServiceId", &A::toServiceId)
        .field("toServiceName", &A::toServiceName)
        .field("approvalDesc", &A::approvalDesc)
        .field("approvalCode", &A::approvalCode)
        .field("fromHospitalName", &A::fromHospitalName)
        .field("toHospitalName", &A::toHospitalName)
        .date("approvalDate", &A::approvalDate, DateRead::KeepZone)
        .date("startDate", &A::startDate, DateRead::KeepZone)
        .date("endDate", &A::endDate, DateRead::KeepZone)
        .field("patientRegno", &A::patientRegno);
}
HIS_RECORD_DEFAULTS(EmdApproval)

void EmdHicsCost::describe(Schema<EmdHicsCost>& s) {
    using C = EmdHicsCost;
    // The three shares use the ordinary Money field, whereas EmdHicsExam writes its shares as
    // reals; copying lines between the two changes the form of the amounts. totalAmt is raw JSON
    // and not Money.
    HIS_LOCAL::withoutAudit(s)
        .number("groupId", &C::groupId)
        .number("serviceId", &C::serviceId)
        .field("drgCode", &C::drgCode)
        .field("drgName", &C::drgName)
        .field("icd10Code", &C::icd10Code)
        .field("icd10Name", &C::icd10Name)
        .field("icd9Code", &C::icd9Code)
        .field("icd9Name", &C::icd9Name)
        .number("drgTypeCode", &C::drgTypeCode)
        .field("icdTypeAbc", &C::icdTypeAbc)
        .number("drgCost", &C::drgCost)
        .field("amountHi", &C::amountHi)
        .field("amountCit", &C::amountCit)
        .field("amountTotal", &C::amountTotal)
        .field("totalAmt", &C::totalAmt);
}
HIS_RECORD_DEFAULTS(EmdHicsCost)

void EmdHicsExam::describe(Schema<EmdHicsExam>& s) {
    using X = EmdHicsExam;
    HIS_LOCAL::withoutAudit(s)
        .field("groupId", &X::groupId)
        .field("groupName", &X::groupName)
        .field("subGroupId", &X::subGroupId)
        .field("subGroupName", &X::subGroupName)
        .field("examName", &X::examName)
        .field("examCode", &X::examCode)
        .field("serviceId", &X::serviceId)
        .field("drgCode", &X::drgCode);
    // The shares go through real() so that they are written as reals; a plain field() would give
    // them the ordinary Money form.
    real(s, "amountHi", &X::amountHi);
    real(s, "amountCit", &X::amountCit);
    real(s, "amountTotal", &X::amountTotal);
}
HIS_RECORD_DEFAULTS(EmdHicsExam)

void EmdSaveServiceResponse::describe(Schema<EmdSaveServiceResponse>& s) {
    using R = EmdSaveServiceResponse;
    // createdDate is kept as text here, while EmdStartHicsService parses the key of the same name
    // into a date.
    HIS_LOCAL::withoutAudit(s)
        .field("serviceNumber", &R::serviceNumber)
        .number("hicsServiceId", &R::hicsServiceId)
        .field("hicsServiceName", &R::hicsServiceName)
        .field("createdDate", &R::createdDate);
}
HIS_RECORD_DEFAULTS(EmdSaveServiceResponse)

void EmdStartHicsService::describe(Schema<EmdStartHicsService>& s) {
    using H = EmdStartHicsService;
    // The member behind "createdDate" is optional, so the demand is added separately by require().
    // An entry without it fails to read, which ofVisit reports as no entry; the other keys may be
    // missing.
    s.number("hicsServiceId", &H::hicsServiceId)
        .field("code", &H::code)
        .date("createdDate", &H::createdDate, DateRead::KeepZone)
        .require("createdDate")
        .field("visitId", &H::visitId);
}
HIS_RECORD_DEFAULTS(EmdStartHicsService)

std::optional<EmdStartHicsService> EmdStartHicsService::ofVisit(const SharedPref& prefs, const std::string& visitId) {
    // A visit with nothing stored returns here, before any reading is tried.
    const std::optional<Json> entry = prefs.getHics(visitId);
    if (!entry) return std::nullopt;
    try {
        return fromJson(*entry);
    } catch (const RecordReadError&) {
        // An entry that does not fit the record is treated like a missing one, so callers have a
        // single case to handle. Only RecordReadError is caught; other exceptions reach the
        // caller. The stored entry itself is left as it is.
        return std::nullopt;
    }
}

void EmdOrgItem::describe(Schema<EmdOrgItem>& s) {
    using E = EmdOrgItem;
    // The ids are texts as well, so orgId and provinceId must not be compared with numbers.
    s.field("orgId", &E::orgId)
        .field("orgName", &E::orgName)
        .field("province", &E::province)
        .field("provinceId", &E::provinceId)
        .field("regnum", &E::regnum)
        .field("siId", &E::siId);
}
HIS_RECORD_DEFAULTS(EmdOrgItem)

void EmdDrugTablet::describe(Schema<EmdDrugTablet>& s) {
    using E = EmdDrugTablet;
    // "tbltIsDiscount" and "isDiscount" are separate keys with different types, a bool and an
    // integer; neither is filled from the other.
    s.field("tbltId", &E::tbltId)
        .field("tbltNameMon", &E::tbltNameMon)
        .field("tbltNameInter", &E::tbltNameInter)
        .field("tbltNameSales", &E::tbltNameSales)
        .field("tbltSizeMixture", &E::tbltSizeMixture)
        .field("tbltTypeName", &E::tbltTypeName)
        .field("groupCode", &E::groupCode)
        .field("groupName", &E::groupName)
        .field("tbltBarCode", &E::tbltBarCode)
        .field("tbltIsDiscount", &E::tbltIsDiscount)
        .field("tbltAgeType", &E::tbltAgeType)
        .field("tbltAtcName", &E::tbltAtcName)
        .field("tbltIcdCode", &E::tbltIcdCode)
        .field("necessary", &E::necessary)
        .field("necessaryChild", &E::necessaryChild)
        .field("packGroup", &E::packGroup)
        .field("isDiscount", &E::isDiscount)
        .field("doseMax", &E::doseMax)
        .field("maxDay", &E::maxDay);
}
HIS_RECORD_DEFAULTS(EmdDrugTablet)

std::optional<std::string> EmdDrugTablet::shownName() const {
    // A Mongolian name that is present but empty is passed over too: "" with the international
    // name "Paracetamol" gives "Paracetamol". The international name is returned unchecked, so the
    // result can be unset or an empty text.
    return tbltNameMon && !tbltNameMon->empty() ? tbltNameMon : tbltNameInter;
}

void EmdTabletCategory::describe(Schema<EmdTabletCategory>& s) {
    using E = EmdTabletCategory;
    // Both members are plain strings that cannot express "missing", so a category lacking either
    // key is refused instead of being read with a blank id or name.
    s.required("categoryId", &E::categoryId).required("categoryName", &E::categoryName);
}
HIS_RECORD_DEFAULTS(EmdTabletCategory)

} // namespace his
