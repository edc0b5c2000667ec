#include "core/lab/specimen.h"

#include <cmath>

#include <QString>
#include <QStringList>

#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A number with blanks around it; nothing when the text is no number.
std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace HIS_LOCAL
} // namespace

void LabSpecimenProcess::describe(Schema<LabSpecimenProcess>& s) {
    using P = LabSpecimenProcess;
    s.keepWhole(&P::raw)
        .field("id", &P::id)
        .date("dateCreated", &P::dateCreated, DateRead::LocalLenient)
        .field("specimenId", &P::specimenId)
        .field("type", &P::type)
        .field("note", &P::note)
        .field("userId", &P::userId)
        .field("practitioner", &P::practitioner);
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

std::string LabResultDetail::localFlag() const {
    const QString value = QString::fromStdString(result.value_or(""));
    if (value.isEmpty()) return {};
    const QStringList bounds = reference ? QString::fromStdString(*reference).split(QLatin1Char('-')) : QStringList();
    if (bounds.size() != 2) return flag.value_or("");
    const double low = HIS_LOCAL::number(bounds[0]).value_or(0);
    const double high = HIS_LOCAL::number(bounds[1]).value_or(0);
    const auto read = HIS_LOCAL::number(value);
    if (!read) return {};
    if (*read < low) return "L";
    if (*read > high) return "H";
    return {};
}

void Specimen::describe(Schema<Specimen>& s) {
    using S = Specimen;
    s.keepWhole(&S::raw);
    for (const char* key :
         {"uuid", "dateVoided", "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser"})
        s.remove(key);
    s.date("dateCreated", &S::dateCreated, DateRead::LocalLenient)
        .date("dateChanged", &S::dateChanged, DateRead::LocalLenient);
    s.fieldFor("id")->onMissing = [](S& r) { r.id = std::string(); };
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
}
HIS_RECORD_DEFAULTS(Specimen)

LabOrderResult LabOrderResult::fromJson(const Json& json, std::shared_ptr<const IdsMapResponse> idsMapResponse) {
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    LabOrderResult r;
    FormMap map(json, kRecordName);
    r.visit = map.get<Visit>("visit");
    r.specimens = map.get<std::vector<Specimen>>("specimens").value_or(std::vector<Specimen>());
    r.idsMapResponse = std::move(idsMapResponse);
    return r;
}

} // namespace his
