// The discharge note and the stand-in openers of the ward's dialogs.
#include "ui/inpatient/inpatient_popups.h"

#include <QPointer>

#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_repo.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "ui/common/stand_in_dialog.h"

namespace his::PopupFactory {

namespace {
namespace HIS_LOCAL {

CreateBodyPatientDischarge discharge(const Admission& admission, const QString& notes) {
    CreateBodyPatientDischarge body;
    body.admissionId = admission.id;
    body.practitionerId = admission.admittingPractitionerId;
    body.notes = notes.toStdString();
    return body;
}

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<NoteOutcome> showIpdDischargeDialog(QWidget* parent, Admission admission, std::function<void()> onDone) {
    const QPointer<QWidget> view = parent;
    NoteOutcome out;
    out.text = co_await showCreateNotes(parent, nullptr, std::nullopt, std::nullopt, QStringLiteral("Discharge"));
    if (!out.text) co_return out;
    const auto reply = co_await IpdRepoImpl::instance().dischargePatient(HIS_LOCAL::discharge(admission, *out.text));
    out.succeeded = reply.isSuccess;
    if (!view) co_return out;
    if (!reply.isSuccess) {
        showError(view, failureText(reply, "Error"));
        co_return out;
    }
    if (onDone) onDone();
    if (view) showSuccess(view, translate("Success"));
    co_return out;
}

QCoro::Task<std::optional<QVariant>> showIpdChangeDoctorDialog(QWidget* parent, Admission admission) {
    return showStandInDialog(parent, {QStringLiteral("IPDChangeDoctorDialog"), {standInIdLine("admission", admission)}},
                             true);
}

QCoro::Task<std::optional<QVariant>> showIPDQueueDetailsDialog(QWidget* parent, Patient patient,
                                                               Practitioner practitioner, AdmissionQueue entry,
                                                               QString dialogType, AdmissionRequestOrigin origin) {
    QStringList arguments{QStringLiteral("type: ") + dialogType, standInIdLine("entry", entry),
                          standInIdLine("patient", patient), standInIdLine("practitioner", practitioner),
                          QStringLiteral("text: IPD")};
    if (!origin.visitId.empty()) arguments << standInLine("visitId", origin.visitId);
    if (!origin.baseType.empty()) arguments << standInLine("baseType", origin.baseType);
    if (origin.locationId) arguments << standInLine("locationId", *origin.locationId);
    if (origin.emergencyCaseId) arguments << standInLine("emergencyCaseId", *origin.emergencyCaseId);
    return showStandInDialog(parent, {QStringLiteral("IPDQueueDetailsDialog"), arguments}, true);
}

} // namespace his::PopupFactory
