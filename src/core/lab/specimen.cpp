/*
 * Maps laboratory JSON to specimen records and back, and works out what is shown for a result
 * line: its flag, colour, tooltip and whether a result may be entered. A record's describe() lists
 * its keys once for both reading and writing; where the two directions differ, it adjusts the
 * entry after declaring it. Both kinds of result line share labLocalFlag, which compares a result
 * with its reference range. LabOrderResult is read without such a schema and takes staff names
 * from an entity map that is handed in and may be null.
 */
#include "core/lab/specimen.h"

#include <cmath>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "core/base/schema.h"
#include "core/lab/lab_schema.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A plain decimal number (sign, digits, at most one point) with blanks around it; nothing for
// any other text, exponents, "inf", "nan" and hexadecimal included.
std::optional<double> number(const QString& text) {
    // The anchors make the whole text count, not just a part of it: "5.", ".5" and "+3" pass,
    // while "1,5", "<5" and "1e3" do not. Being static, the pattern is built only once.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // A run of digits too long for a double still fits the pattern, so overflow is turned away
    // here.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace HIS_LOCAL
} // namespace

// With reference "3.5-5.1", a result of 5.4 gives "H", 3.2 gives "L", and 5.1 gives "" because the
// bounds themselves lie within the range.
std::string labLocalFlag(const std::optional<std::string>& reference, const std::optional<std::string>& result,
                         const std::optional<std::string>& flag) {
    const QString value = QString::fromStdString(result.value_or(""));
    if (value.isEmpty()) return {};
    const QStringList bounds = reference ? QString::fromStdString(*reference).split(QLatin1Char('-')) : QStringList();
    // Only a single hyphen makes a range. "<5" splits into one part and "-5-10" into three, so
    // both fall back to the server's flag; "-5" splits into "" and "5" and is read as 0 to 5. This
    // comes before the result is parsed, so a textual result keeps the server's flag when the
    // reference is no range.
    if (bounds.size() != 2) return flag.value_or("");
    const double low = HIS_LOCAL::number(bounds[0]).value_or(0);
    const double high = HIS_LOCAL::number(bounds[1]).value_or(0);
    const auto read = HIS_LOCAL::number(value);
    // With a two-part reference, a textual result gets no flag at all, even if the server sent
    // one.
    if (!read) return {};
    if (*read < low) return "L";
    if (*read > high) return "H";
    return {};
}

void LabSpecimenProcess::describe(Schema<LabSpecimenProcess>& s) {
    using P = LabSpecimenProcess;
    // The quoted strings are the JSON keys and stand apart from the member names; changing one
    // changes what is read and written.
    s.field("id", &P::id)
        .date("dateCreated", &P::dateCreated, DateRead::LocalLenient)
        .field("specimenId", &P::specimenId)
        .field("type", &P::type)
        .field("note", &P::note)
        .field("userId", &P::userId)
        .field("practitioner", &P::practitioner);
    lab_schema::writtenWhenPresent(s, "practitioner", &P::practitioner);
}
HIS_RECORD_DEFAULTS(LabSpecimenProcess)

void LabResultDetail::describe(Schema<LabResultDetail>& s) {
    using D = LabResultDetail;
    s.field("nameMn", &D::nameMn)
        .field("nameEn", &D::nameEn)
        .field("reference", &D::reference)
        .field("result", &D::result)
        .field("unit", &D::unit)
        .field("flag", &D::flag)
        .field("panic", &D::panic);
}
HIS_RECORD_DEFAULTS(LabResultDetail)

std::string LabResultDetail::localFlag() const { return labLocalFlag(reference, result, flag); }

void SpecimenDetail::describe(Schema<SpecimenDetail>& s) {
    using D = SpecimenDetail;
    s.field("code", &D::code)
        .field("typeId", &D::typeId)
        .field("type", &D::type)
        .field("nameMn", &D::nameMn)
        .field("nameEn", &D::nameEn)
        .field("reference", &D::reference)
        .field("referenceText", &D::referenceText)
        .field("result", &D::result)
        .field("flag", &D::flag)
        .field("unit", &D::unit)
        .field("istest", &D::istest)
        .field("hasparameter", &D::hasparameter)
        .field("parent", &D::parent)
        .field("paid", &D::paid)
        .field("danger", &D::danger)
        .field("specimen", &D::specimen)
        .field("deviceName", &D::deviceName)
        .field("collectedTechnicianId", &D::collectedTechnicianId)
        .field("colledtedDate", &D::colledtedDate)
        .field("performedTechnicianId", &D::performedTechnicianId)
        .field("performedDate", &D::performedDate)
        .field("confirmedDoctorId", &D::confirmedDoctorId)
        .field("confirmedDate", &D::confirmedDate)
        .field("status", &D::status)
        .field("rtype", &D::rtype)
        .number("low", &D::low)
        .number("high", &D::high)
        .number("dangerLow", &D::dangerLow)
        .number("dangerHigh", &D::dangerHigh)
        .field("barcode", &D::barcode)
        .field("specimenId", &D::specimenId);
    // The base is read after the line's own keys; of it only "id" is written.
    for (const char* key : {"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid", "dateVoided",
                            "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser"})
        s.moveToEnd({key});
    // Without a writer these base keys are still read but no longer written. "id" is missing from
    // this list, though it is in the one above, because it must stay in the output.
    for (const char* key : {"dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid", "dateVoided",
                            "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser"})
        s.fieldFor(key)->write = nullptr;
}

SpecimenDetail SpecimenDetail::fromJson(const Json& json) { return readRecord<SpecimenDetail>(json); }

// The id goes in first, as null when absent, and the loop skips the record's own "id" so that this
// value stands.
Json SpecimenDetail::toJson() const {
    Json out = Json::object();
    out["id"] = id ? Json(*id) : Json();
    // Kept in a named variable because items() only refers to the object, which must outlive the
    // loop. Its values are moved out, so it is not used afterwards.
    Json own = writeRecord(*this);
    for (auto& [key, value] : own.items())
        if (key != "id") out[key] = std::move(value);
    return out;
}

std::string SpecimenDetail::localFlag() const { return labLocalFlag(reference, result, flag); }

// Goes by the server's flag, not by localFlag(), so the two can differ: a result of 5.4 against
// "3.5-5.1" with no server flag is "H" there but green here.
std::uint32_t SpecimenDetail::refColor() const {
    if (result.value_or("").empty()) return 0;  // transparent
    const std::string f = flag.value_or("");
    if (f == "H") return material::kRed;
    if (f == "L") return material::kBlue;
    if (f == "N") return material::kAmber;
    return material::kGreen;
}

bool SpecimenDetail::canInputResult() const {
    // A line without a status is looked up as "", which is not among the wire ids of
    // SpecimenStatus.
    const auto state = fromWire<SpecimenStatus>(status ? status->id.value_or("") : std::string());
    return state == SpecimenStatus::Received || state == SpecimenStatus::Analyzed || state == SpecimenStatus::Retested;
}

std::string SpecimenDetail::tooltip() const {
    // An absent rtype compares unequal to "TEXT", so such a line shows the plain reference.
    const auto& shown = rtype == std::optional<std::string>("TEXT") ? referenceText : reference;
    return (translate("Reference") + QStringLiteral(": ") + QString::fromStdString(shown.value_or("")) +
            QStringLiteral("\n ") + translate("Units") + QStringLiteral(": ") + QString::fromStdString(unit.value_or("")))
        .toStdString();
}

void SpecimenDetails::describe(Schema<SpecimenDetails>& s) {
    s.field("visitId", &SpecimenDetails::visitId).field("data", &SpecimenDetails::data);
}
HIS_RECORD_DEFAULTS(SpecimenDetails)

void Specimen::describe(Schema<Specimen>& s) {
    using S = Specimen;
    // Removed from the inherited schema, so these base keys are neither read nor written for a
    // specimen, although the members still exist in the base.
    for (const char* key :
         {"uuid", "dateVoided", "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser"})
        s.remove(key);
    s.date("dateCreated", &S::dateCreated, DateRead::LocalLenient)
        .date("dateChanged", &S::dateChanged, DateRead::LocalLenient);
    // An absent id becomes "" rather than an empty optional, so specimens read without one compare
    // equal by id.
    s.fieldFor("id")->onMissing = [](S& r) { r.id = std::string(); };
    // "bacteriaNumber" and "isCalibration" are read as a number and a boolean, but their setters
    // drop the value: the record has no member for them.
    s.field("barcode", &S::barcode)
        .field("visitId", &S::visitId)
        .field("patientId", &S::patientId)
        .field("patientType", &S::patientType)
        .field("statusId", &S::statusId)
        .field("method", &S::method)
        .field("volume", &S::volume)
        .field("priority", &S::priority)
        .field("typeId", &S::typeId)
        .field("deviceId", &S::deviceId)
        .field("tubeId", &S::tubeId)
        .field("sampleId", &S::sampleId)
        .field("pregnancyStatus", &S::pregnancyStatus)
        .field("pregnancyPriod", &S::pregnancyPriod)
        .field("notes", &S::notes)
        .field("mainType", &S::mainType)
        .readAs<std::int64_t>("bacteriaNumber", [](S&, std::int64_t) {})
        .readAs<bool>("isCalibration", [](S&, bool) {})
        .field("processes", &S::processes)
        .field("visit", &S::visit)
        .field("patient", &S::patient)
        .field("type", &S::type)
        .field("status", &S::status)
        .field("tube", &S::tube)
        .field("sample", &S::sample)
        .field("equipment", &S::equipment)
        .field("department", &S::department)
        .field("branch", &S::branch)
        .field("ward", &S::ward)
        .field("room", &S::room)
        .field("detail", &S::detail)
        .field("collectedUser", &S::collectedUser)
        .date("collectedDate", &S::collectedDate, DateRead::LocalLenient)
        .field("analyzedUser", &S::analyzedUser)
        .date("analyzedDate", &S::analyzedDate, DateRead::LocalLenient)
        .field("confirmedUser", &S::confirmedUser)
        .date("confirmedDate", &S::confirmedDate, DateRead::LocalLenient)
        .field("collectedUserId", &S::collectedUserId)
        .field("analyzedUserId", &S::analyzedUserId)
        .field("confirmedUserId", &S::confirmedUserId)
        .field("urgent", &S::urgent)
        .field("cdiRead", &S::cdiRead);
    lab_schema::writtenWhenPresent(s, "visit", &S::visit);
    lab_schema::writtenWhenPresent(s, "patient", &S::patient);
    // A braced list in a loop needs one element type, so only members of the same type can share a
    // loop: two of Type here, five of Tube below. The other nested records are handled one by one.
    for (const auto& [key, member] : {std::pair{"type", &S::type}, std::pair{"status", &S::status}})
        lab_schema::writtenWhenPresent(s, key, member);
    for (const auto& [key, member] : {std::pair{"tube", &S::tube}, std::pair{"department", &S::department},
                                      std::pair{"branch", &S::branch}, std::pair{"ward", &S::ward},
                                      std::pair{"room", &S::room}})
        lab_schema::writtenWhenPresent(s, key, member);
    lab_schema::writtenWhenPresent(s, "sample", &S::sample);
    lab_schema::writtenWhenPresent(s, "equipment", &S::equipment);
}
HIS_RECORD_DEFAULTS(Specimen)

LabOrderResult LabOrderResult::fromJson(const Json& json, std::shared_ptr<const IdsMapResponse> idsMapResponse) {
    // Anything but an object is refused before the form map is built over it; absent specimens, by
    // contrast, simply give an empty list.
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    LabOrderResult r;
    FormMap map(json, kRecordName);
    r.visit = map.get<Visit>("visit");
    r.specimens = map.get<std::vector<Specimen>>("specimens").value_or(std::vector<Specimen>());
    r.idsMapResponse = std::move(idsMapResponse);
    return r;
}

std::string LabOrderResult::staffName(const std::optional<std::string>& userId) const {
    // A missing user id, a missing map, an unknown user and an entry that is no object all end in
    // "", so callers need no checks of their own.
    if (!userId || !idsMapResponse) return {};
    const auto found = idsMapResponse->practitioners.find(*userId);
    if (found == idsMapResponse->practitioners.end() || !found->second.is_object()) return {};
    const auto name = found->second.find("fullName");
    if (name == found->second.end()) return {};
    // A numeric name is given as its JSON text, so 12 becomes "12"; null, a boolean or a nested
    // value gives "".
    if (name->is_string()) return name->get<std::string>();
    return name->is_number() ? name->dump() : std::string();
}

Json LabOrderResult::toJson() const {
    Json out = Json::object();
    // An absent visit is written as an explicit null, whereas Specimen leaves its absent nested
    // records out.
    out["visit"] = visit ? visit->toJson() : Json();
    Json list = Json::array();
    for (const auto& specimen : specimens) list.push_back(specimen.toJson());
    out["specimens"] = std::move(list);
    return out;
}

} // namespace his
