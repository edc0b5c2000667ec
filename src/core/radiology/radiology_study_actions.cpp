/*
 * Works out which actions a radiology study offers and builds what they need: viewer and download
 * addresses, the clinical record's tab title and address, and the bodies for a report or a status
 * change. Nothing here sends a request or alters the study; the caller acts on the results. Order
 * data is reached through orderOf, and missing fields become empty text or an empty optional.
 */
#include "core/radiology/radiology_study_actions.h"

#include <QLoggingCategory>
#include <QUrlQuery>

#include "core/base/clock.h"
#include "core/radiology/radiology_viewer.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/env.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The inner * opens the optional, the next one the box, and & gives a pointer into the study
// itself. It is null without an order and must not outlive the study.
const RadiologyOrder* orderOf(const RadiologyStudy& study) { return study.order ? &**study.order : nullptr; }

// Percent-encoded text is plain ASCII, so fromLatin1 loses nothing; "A&B" becomes "A%26B".
QString encoded(const std::string& value) { return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(value))); }

} // namespace HIS_LOCAL
} // namespace

// The order of the pushes is the order of the entries. A booked study with an instance UID gives
// print, download, view image, write report, start and view reports; a finished one without a UID
// gives the same list less download and start.
std::vector<RadiologyStudyActionEntry> RadiologyStudyActions::forStudy(const RadiologyStudy& study) {
    using A = RadiologyStudyAction;
    using I = RadiologyActionIcon;
    std::vector<RadiologyStudyActionEntry> out;
    out.push_back({A::print, "Print", I::printer});
    if (study.studyInstanceUid) out.push_back({A::downloadImage, "Download_image", I::download});
    out.push_back({A::viewImage, "View_image", I::eye});
    out.push_back({A::writeReport, "Write_radiology_report", I::pencil});
    // A missing status becomes empty text and matches neither state, so neither Start nor Finish
    // is offered.
    const std::string status = study.status.value_or(std::string());
    if (status == kBooked) out.push_back({A::start, "Start", I::play});
    if (status == kOnProgress) out.push_back({A::finish, "Finish", I::bin});
    out.push_back({A::viewReports, "View_reports", I::bin});
    return out;
}

// A missing UID is passed on as empty text. The result may hold no address, so callers must check
// it before opening.
std::optional<QUrl> RadiologyStudyActions::viewerUrl(const RadiologyStudy& study) {
    return radiologyStudyAddress("RADIOLOGY_URL", study.studyInstanceUid.value_or(std::string()), "The image viewer");
}

// Works as viewerUrl does but from another setting, with a suffix that asks for a zip archive in
// any transfer syntax.
std::optional<QUrl> RadiologyStudyActions::downloadUrl(const RadiologyStudy& study) {
    return radiologyStudyAddress("RADIOLOGY_DOWNLOAD_URL", study.studyInstanceUid.value_or(std::string()),
                                 "The study download", "?accept=application/zip;transfer-syntax=*");
}

// Order, speciality and name are tested in turn before the next is followed. A gap gives nullopt
// here, where specialityIdOf gives empty text.
std::optional<std::string> RadiologyStudyActions::specialityNameOf(const RadiologyStudy& study) {
    const RadiologyOrder* order = HIS_LOCAL::orderOf(study);
    if (!order || !order->speciality || !order->speciality->name) return std::nullopt;
    return order->speciality->name;
}

std::string RadiologyStudyActions::specialityIdOf(const RadiologyStudy& study) {
    const RadiologyOrder* order = HIS_LOCAL::orderOf(study);
    return order ? order->specialityId.value_or(std::string()) : std::string();
}

// Without a patient the title is "EMR () - Rad".
std::string RadiologyStudyActions::recordTabTitle(const RadiologyStudy& study) {
    return "EMR (" + (study.patient ? study.patient->fullName() : std::string()) + ") - Rad";
}

// The speciality's name comes from the caller, its id and the visit from the nested order, and the
// rest from the study.
RadiologyRecordAddress RadiologyStudyActions::recordValues(const RadiologyStudy& study, const std::string& specialityName) {
    const RadiologyOrder* order = HIS_LOCAL::orderOf(study);
    RadiologyRecordAddress out;
    out.visitId = order ? order->visitId.value_or(std::string()) : std::string();
    out.studyId = study.id.value_or(std::string());
    out.patientId = study.patientId.value_or(std::string());
    out.speciality = specialityName;
    out.specialityId = specialityIdOf(study);
    return out;
}

std::string RadiologyStudyActions::recordAddress(const RadiologyStudy& study, const std::string& specialityName) {
    const RadiologyRecordAddress v = recordValues(study, specialityName);
    // The values go in already encoded, so that "&", "=", "#", "?" and "+" stay inside their value.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("visitId"), HIS_LOCAL::encoded(v.visitId));
    query.addQueryItem(QStringLiteral("studyId"), HIS_LOCAL::encoded(v.studyId));
    // A fixed word of plain letters, so it needs no encoding.
    query.addQueryItem(QStringLiteral("emrType"), QStringLiteral("radiology"));
    query.addQueryItem(QStringLiteral("patientId"), HIS_LOCAL::encoded(v.patientId));
    query.addQueryItem(QStringLiteral("speciality"), HIS_LOCAL::encoded(v.speciality));
    query.addQueryItem(QStringLiteral("specialityId"), HIS_LOCAL::encoded(v.specialityId));
    // FullyEncoded leaves the escapes in place, so a speciality "A&B" goes out as
    // "speciality=A%26B" and does not split into two items.
    return "/emr-home?" + query.query(QUrl::FullyEncoded).toStdString();
}

std::optional<std::string> RadiologyStudyActions::loggedPractitionerId() { return storedPractitionerId(); }

CreateBodyRadiologyStudyReport RadiologyStudyActions::reportBody(const RadiologyStudy& study, const std::string& text,
                                                                 const std::string& practitionerId) {
    // The clock is read when the body is built, not when it is sent.
    CreateBodyRadiologyStudyReport body(Clock::now());
    body.studyId = study.id.value_or(std::string());
    body.reportText = text;
    body.reportedById = practitionerId;
    return body;
}

// The status is taken as given, and the study keeps its old one until the caller replaces it.
CreateBodyRadiologyStudyStatus RadiologyStudyActions::statusBody(const RadiologyStudy& study, const std::string& status) {
    CreateBodyRadiologyStudyStatus body;
    body.studyId = study.id.value_or(std::string());
    body.status = status;
    return body;
}

} // namespace his
