/*
 * Describes how the laboratory's records are read from and written to JSON, and computes the few
 * values that are not plain members. A describe function takes the schema of its type, drops or
 * holds back base keys where needed and adds the record's own; the order of the calls sets the
 * order of the keys. A defaults macro follows each describe. Reading an analysis goes through
 * readUsage, writing one through translated, and writing an order calls duration, which depends on
 * the clock.
 */
#include "core/lab/lab_records.h"

#include <algorithm>
#include <cmath>

#include <QString>

#include "core/base/audit_forms.h"
#include "core/base/body_schema.h"
#include "core/base/checked_math.h"
#include "core/base/clock.h"
#include "core/base/json_text.h"
#include "core/base/schema.h"
#include "core/lab/lab_schema.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {

void LabResultSimple::describe(Schema<LabResultSimple>& s) {
    using L = LabResultSimple;
    // A result line carries no creation or change audit keys and no uuid, so these leave the
    // schema before its own keys are added.
    s.remove("dateCreated").remove("creatorUserId").remove("dateChanged").remove("modifierUserId").remove("uuid");
    // The quoted texts are the JSON keys, so a spelling such as "colledtedDate" belongs to the
    // wire format and cannot be changed here alone.
    s.field("code", &L::code)
        .field("typeId", &L::typeId)
        .field("type", &L::type)
        .field("nameMn", &L::nameMn)
        .field("nameEn", &L::nameEn)
        .field("reference", &L::reference)
        .field("result", &L::result)
        .field("flag", &L::flag)
        .field("unit", &L::unit)
        .field("istest", &L::istest)
        .field("hasparameter", &L::hasparameter)
        .field("parent", &L::parent)
        .field("paid", &L::paid)
        .field("danger", &L::danger)
        .field("specimen", &L::specimen)
        .field("deviceName", &L::deviceName)
        .field("collectedTechnician", &L::collectedTechnician)
        .date("colledtedDate", &L::colledtedDate, DateRead::KeepZoneLenient)
        .field("performedTechnician", &L::performedTechnician)
        .date("performedDate", &L::performedDate, DateRead::KeepZoneLenient)
        .field("confirmedDoctor", &L::confirmedDoctor)
        .date("confirmedDate", &L::confirmedDate, DateRead::KeepZoneLenient)
        .field("rtype", &L::rtype);
    // body::number is a free function, so the chain stops here and starts again at "barcode"; this
    // keeps "low" and "high" between "rtype" and "barcode".
    body::number(s, "low", &L::low);
    body::number(s, "high", &L::high);
    s.field("barcode", &L::barcode).field("specimenId", &L::specimenId);
}
HIS_RECORD_DEFAULTS(LabResultSimple)

namespace {
namespace HIS_LOCAL {

// The dashboard counts read and write only the base "id".
template <class R> void idOnly(Schema<R>& s) {
    s.remove("dateCreated").remove("creatorUserId").remove("dateChanged").remove("modifierUserId").remove("uuid");
}

} // namespace HIS_LOCAL
} // namespace

// The three dashboard records share one shape, the base id, one key of their own and "count", and
// differ only in that middle key.
void LabDashboardType::describe(Schema<LabDashboardType>& s) {
    HIS_LOCAL::idOnly(s);
    s.field("type", &LabDashboardType::type).field("count", &LabDashboardType::count);
}
HIS_RECORD_DEFAULTS(LabDashboardType)

void LabDashboardPriority::describe(Schema<LabDashboardPriority>& s) {
    HIS_LOCAL::idOnly(s);
    s.field("priority", &LabDashboardPriority::priority).field("count", &LabDashboardPriority::count);
}
HIS_RECORD_DEFAULTS(LabDashboardPriority)

void LabDashboardService::describe(Schema<LabDashboardService>& s) {
    HIS_LOCAL::idOnly(s);
    s.field("service", &LabDashboardService::service).field("count", &LabDashboardService::count);
}
HIS_RECORD_DEFAULTS(LabDashboardService)

void LabReport::describe(Schema<LabReport>& s) {
    using L = LabReport;
    // Only the uuid, the void keys and the joined users are dropped. The creation and change keys
    // are not in this list, unlike in the one for LabResultSimple.
    s.remove("uuid")
        .remove("dateVoided")
        .remove("invalidatorUserId")
        .remove("voidReason")
        .remove("voided")
        .remove("creatorUser")
        .remove("modifierUser");
    s.field("reportId", &L::reportId)
        .field("date", &L::date)
        .field("subsidiaryName", &L::subsidiaryName)
        .field("contractId", &L::contractId)
        .field("referralName", &L::referralName)
        .field("typeId", &L::typeId)
        .field("typeName", &L::typeName)
        .field("medrecName", &L::medrecName)
        .field("amount", &L::amount)
        .field("total", &L::total)
        .field("discount", &L::discount)
        .field("toPay", &L::toPay);
}
// This record takes the body macro, where the other records here take HIS_RECORD_DEFAULTS.
HIS_BODY_DEFAULTS(LabReport)

void LabResult::describe(Schema<LabResult>& s) {
    s.field("analyzeId", &LabResult::analyzeId).field("value", &LabResult::value);
}
HIS_RECORD_DEFAULTS(LabResult)

void LabResultValue::describe(Schema<LabResultValue>& s) {
    // The shared audit keys come first; the calls after it describe the three audit dates again,
    // to have them read leniently and in the zone of their text.
    audit::common(s);
    s.date("dateCreated", &BaseTableId::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &BaseTableId::dateChanged, DateRead::KeepZoneLenient)
        .date("dateVoided", &BaseTableVoid::dateVoided, DateRead::KeepZoneLenient);
}
HIS_RECORD_DEFAULTS(LabResultValue)

void LabBacteriaList::describe(Schema<LabBacteriaList>& s) {
    using L = LabBacteriaList;
    s.field("type", &L::type).field("code", &L::code).field("name", &L::name).field("seq", &L::seq);
}
HIS_RECORD_DEFAULTS(LabBacteriaList)

void LabBacteria::describe(Schema<LabBacteria>& s) {
    using L = LabBacteria;
    // All the audit keys except "id" are named here, so a bacteria line is written with its id and
    // its own keys.
    lab_schema::unwritten(s, {"dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid", "dateVoided",
                              "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser"});
    // The order of the next steps matters: "parentId" is added, then "id" is moved behind it, and
    // the other keys follow. Adding them before the move would put "id" last.
    s.field("parentId", &L::parentId);
    // The base's "id", read and written second.
    s.moveToEnd({"id"});
    s.field("code", &L::code)
        .field("antibioticName", &L::antibioticName)
        .field("reference", &L::reference)
        .field("resultAmount", &L::resultAmount)
        .field("resultSIR", &L::resultSIR)
        .field("status", &L::status)
        .field("low", &L::low)
        .field("high", &L::high);
}
HIS_RECORD_DEFAULTS(LabBacteria)

void LabAntibiotics::describe(Schema<LabAntibiotics>& s) {
    using L = LabAntibiotics;
    s.field("classId", &L::classId)
        .field("code", &L::code)
        .field("name", &L::name)
        .field("seq", &L::seq)
        .field("low", &L::low)
        .field("high", &L::high)
        .field("volume", &L::volume)
        .field("remarks", &L::remarks);
}
HIS_RECORD_DEFAULTS(LabAntibiotics)

void LabBacResults::describe(Schema<LabBacResults>& s) {
    // The id is a member of this record itself and is described like any other field; the same
    // holds for LabResults below.
    s.field("id", &LabBacResults::id)
        .field("resultAmount", &LabBacResults::resultAmount)
        .field("resultSIR", &LabBacResults::resultSIR);
}
HIS_RECORD_DEFAULTS(LabBacResults)

void LabResults::describe(Schema<LabResults>& s) {
    s.field("id", &LabResults::id).field("result", &LabResults::result);
}
HIS_RECORD_DEFAULTS(LabResults)

} // namespace his

namespace his {
namespace {
namespace HIS_LOCAL {

// A number in the value's text form ("12.5" and 12.5 alike); none for any other value.
void readUsage(LabAnalyze& r, const Json& value) {
    // Going through the text form lets one parser handle strings and numbers. QString reads
    // numbers in the C locale, so " 7 " gives 7 after trimming, while "12,5" and an empty text
    // give none.
    bool ok = false;
    const double number = QString::fromStdString(textForm(value)).trimmed().toDouble(&ok);
    r.usage = ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// The keys the catalogue shows for the analysis methods and the title-cased main types.
constexpr const char* kAnalysisTextKeys[] = {"R", "S", "General", "Microbiology", "Patology", "Divaveduv"};

// The translation of a method, or of a main type in title case; a text that is no key is shown as
// it is, and no text is null.
Json translated(const std::optional<std::string>& text, bool titleCased) {
    // Null is kept apart from an empty text, which passes on and comes back as a text.
    if (!text) return Json();
    const QString raw = QString::fromStdString(*text);
    // Only main types change case: "general" becomes "General" and matches a key, while a method
    // "r" stays as it is and does not match "R".
    const QString key = titleCased ? capitalizeCode(raw) : raw;
    // The comparison is exact, so a new method or main type needs its key in the table above, or
    // it is shown untranslated.
    const bool known = std::ranges::any_of(kAnalysisTextKeys, [&](const char* k) { return key == QLatin1String(k); });
    // A main type that is no key comes back in title case, not in its raw form: "other" gives
    // "Other".
    return (known ? translate(key) : key).toStdString();
}

} // namespace HIS_LOCAL
} // namespace

void LabVisit::describe(Schema<LabVisit>& s) {
    using L = LabVisit;
    // The creation and change keys are not in this list, so a visit keeps them as its base
    // describes them.
    lab_schema::unwritten(s, {"uuid", "dateVoided", "invalidatorUserId", "voidReason", "voided", "creatorUser",
                              "modifierUser"});
    s.field("visitId", &L::visitId)
        .field("patientId", &L::patientId)
        .field("locationId", &L::locationId)
        .field("organizationId", &L::organizationId)
        .field("specimenId", &L::specimenId)
        .field("patient", &L::patient)
        .field("visit", &L::visit)
        .field("department", &L::department)
        .field("ward", &L::ward)
        .field("statusId", &L::statusId)
        .field("speciality", &L::speciality)
        .field("urgent", &L::urgent);
    // Each of these calls names a key and member already described above, to change how it is
    // written. A nested record added to the schema needs both calls, with the same key and member.
    lab_schema::writtenWhenPresent(s, "patient", &L::patient);
    lab_schema::writtenWhenPresent(s, "visit", &L::visit);
    lab_schema::writtenWhenPresent(s, "department", &L::department);
    lab_schema::writtenWhenPresent(s, "ward", &L::ward);
    lab_schema::writtenWhenPresent(s, "speciality", &L::speciality);
}
HIS_RECORD_DEFAULTS(LabVisit)

void LabMainOrder::describe(Schema<LabMainOrder>& s) {
    using L = LabMainOrder;
    // There is no reader (nullptr), so a "duration" in a reply is not taken over. The value is
    // worked out from the clock at the moment of writing, and the same order written twice can
    // give two numbers.
    s.custom("duration", nullptr, [](const L& r, Json& out) {
        const auto seconds = r.duration();
        if (seconds) out = *seconds;
        // Tells the schema whether out was filled; an order whose duration cannot be worked out
        // returns false.
        return seconds.has_value();
    });
    // The base after "duration", its "uuid" among the void keys; the joined users are not written.
    s.moveToEnd({"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "dateVoided",
                 "invalidatorUserId", "uuid", "voidReason", "voided", "creatorUser", "modifierUser"});
    // Held back after the move, which still names both users to give them their place in the key
    // order.
    lab_schema::unwritten(s, {"creatorUser", "modifierUser"});
    // "scheduledDate" is read as local time, unlike the other dates described here, which keep the
    // zone of their text. The clinical record's order table prints its day and hour from this
    // value.
    s.field("visitId", &L::visitId)
        .field("patientId", &L::patientId)
        .field("locationId", &L::locationId)
        .field("organizationId", &L::organizationId)
        .field("paymentStatus", &L::paymentStatus)
        .field("barcode", &L::barcode)
        .field("barcodeDate", &L::barcodeDate)
        .field("note", &L::note)
        .field("specimenId", &L::specimenId)
        .field("specimen", &L::specimen)
        .field("service", &L::service)
        .field("department", &L::department)
        .field("ward", &L::ward)
        .field("isPregnant", &L::isPregnant)
        .field("pregnancyWeek", &L::pregnancyWeek)
        .field("lastPeriod", &L::lastPeriod)
        .field("transportMode", &L::transportMode)
        .field("sendTo", &L::sendTo)
        .field("patient", &L::patient)
        .field("urgent", &L::urgent)
        .date("scheduledDate", &L::scheduledDate, DateRead::LocalLenient);
    // As in LabVisit, these repeat keys described above to change their writing; "scheduledDate"
    // is among them although it is a date and not a nested record.
    lab_schema::writtenWhenPresent(s, "specimen", &L::specimen);
    lab_schema::writtenWhenPresent(s, "service", &L::service);
    lab_schema::writtenWhenPresent(s, "department", &L::department);
    lab_schema::writtenWhenPresent(s, "ward", &L::ward);
    lab_schema::writtenWhenPresent(s, "patient", &L::patient);
    lab_schema::writtenWhenPresent(s, "scheduledDate", &L::scheduledDate);
}
HIS_RECORD_DEFAULTS(LabMainOrder)

std::optional<std::int64_t> LabMainOrder::duration() const {
    // Gives the seconds by which an order has passed its service's planned minutes, counted from
    // its creation. With 30 planned minutes, an order made 45 minutes ago gives 2700 - 1800 = 900,
    // and one made 10 minutes ago gives 600 - 1800 = -1200, the time still left. Without a
    // service, its duration or a creation date there is no result.
    if (!service || !service->duration || !dateCreated) return std::nullopt;
    constexpr std::int64_t kMicrosPerMinute = 60'000'000;
    const auto now = Clock::now().checkedEpochMicros();
    const auto created = dateCreated->checkedEpochMicros();
    // The planned minutes come from the service record and can be any number, so the product is
    // checked: 30 gives 1,800,000,000 microseconds, and a product that does not fit gives no
    // value.
    const auto planned = checked::mul(*service->duration, kMicrosPerMinute);
    if (!now || !created || !planned) return std::nullopt;
    // Both subtractions are checked as well, and the second runs only if the first gave a value. A
    // step that fails ends in no duration, not in a wrapped number.
    const auto elapsed = checked::sub(*now, *created);
    const auto past = elapsed ? checked::sub(*elapsed, *planned) : std::nullopt;
    if (!past) return std::nullopt;
    // The sum stays in microseconds until here, so only the final result is cut: -1,500,000 gives
    // -1, and anything less than a second from the limit, on either side, gives 0.
    return *past / 1'000'000;  // toward zero
}

namespace {
namespace HIS_LOCAL {

// The catalogue records' audit keys: no "uuid", dates read leniently in the zone of the text.
template <class R> void catalogueBase(Schema<R>& s) {
    // Four records start from this: tube, type, equipment and maker. A change here alters the JSON
    // of all of them.
    s.remove("uuid")
        .date("dateCreated", &BaseTableId::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &BaseTableId::dateChanged, DateRead::KeepZoneLenient);
}

} // namespace HIS_LOCAL
} // namespace

void LabTestTube::describe(Schema<LabTestTube>& s) {
    HIS_LOCAL::catalogueBase(s);
    s.field("name", &LabTestTube::name);
}
HIS_RECORD_DEFAULTS(LabTestTube)

void LabTestType::describe(Schema<LabTestType>& s) {
    HIS_LOCAL::catalogueBase(s);
    s.field("nameMn", &LabTestType::nameMn).field("nameEn", &LabTestType::nameEn);
}
HIS_RECORD_DEFAULTS(LabTestType)

std::string LabTestType::toString() const {
    // The check for stored preferences comes first, so the language is not asked for before they
    // are registered; the English name is used then, as for any language but "mn".
    const bool mongolian = Injector::instance().hasSharedPref() && sharedPref().getLanguage() == "mn";
    // A missing name gives an empty text; the name in the other language does not step in.
    return (mongolian ? nameMn : nameEn).value_or("");
}

void LabTestEquipment::describe(Schema<LabTestEquipment>& s) {
    HIS_LOCAL::catalogueBase(s);
    s.field("name", &LabTestEquipment::name)
        .field("makerId", &LabTestEquipment::makerId)
        .field("make", &LabTestEquipment::make);
}
HIS_RECORD_DEFAULTS(LabTestEquipment)

void LabTestMaker::describe(Schema<LabTestMaker>& s) {
    // A maker holds the list of its equipments, while an equipment points back with "makerId" and
    // carries "make".
    HIS_LOCAL::catalogueBase(s);
    s.field("name", &LabTestMaker::name).field("equipments", &LabTestMaker::equipments);
}
HIS_RECORD_DEFAULTS(LabTestMaker)

void LabAnalyzeReference::describe(Schema<LabAnalyzeReference>& s) {
    using L = LabAnalyzeReference;
    // The same eleven keys that LabBacteria holds back from writing are removed from the schema
    // here, which leaves the base's "id".
    for (const char* key : {"dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid", "dateVoided",
                            "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser"})
        s.remove(key);
    // Of the records here, only this one marks its id as required.
    s.require("id")
        .field("analyzeId", &L::analyzeId)
        .field("gender", &L::gender)
        .field("ageType", &L::ageType)
        .field("low", &L::low)
        .field("high", &L::high)
        .field("ageLow", &L::ageLow)
        .field("ageHigh", &L::ageHigh)
        .field("panicLowCriteria", &L::panicLowCriteria)
        .field("panicHighCriteria", &L::panicHighCriteria)
        .field("deltaLowCriteria", &L::deltaLowCriteria)
        .field("deltaHighCriteria", &L::deltaHighCriteria)
        .field("analyze", &L::analyze);
}
HIS_RECORD_DEFAULTS(LabAnalyzeReference)

void LabAnalyze::describe(Schema<LabAnalyze>& s) {
    using L = LabAnalyze;
    // "parentId" is the service's: it keeps its place there.
    s.field("displayNum", &L::displayNum)
        .field("nameMn", &L::nameMn)
        .field("nameEn", &L::nameEn)
        .field("typeId", &L::typeId)
        .field("equipmentId", &L::equipmentId)
        .field("tubeId", &L::tubeId)
        .field("sampleId", &L::sampleId)
        .field("unitId", &L::unitId)
        .field("hasChild", &L::hasChild)
        .field("isService", &L::isService)
        .field("referenceText", &L::referenceText)
        .field("referenceType", &L::referenceType)
        .field("loincCode", &L::loincCode)
        .field("method", &L::method)
        .custom("usage", HIS_LOCAL::readUsage,
                Schema<L>::Writer::computed([](const L& r) { return r.usage ? Json(*r.usage) : Json(); }))
        .field("mainType", &L::mainType)
        .field("active", &L::active)
        .field("type", &L::type)
        .field("tube", &L::tube)
        .field("sample", &L::sample)
        .field("equipment", &L::equipment)
        .field("unit", &L::unit)
        .derived("methodFull", [](const L& r) { return HIS_LOCAL::translated(r.method, false); })
        .derived("mainTypeFull", [](const L& r) { return HIS_LOCAL::translated(r.mainType, true); })
        .field("refs", &L::refs)
        .field("loincCode2", &L::loincCode2);
}
HIS_RECORD_DEFAULTS(LabAnalyze)

std::unique_ptr<Service> LabAnalyze::clone() const { return std::make_unique<LabAnalyze>(*this); }

} // namespace his
