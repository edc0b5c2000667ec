// The black-list note and the black-list dialog of a patient.
#include "ui/patient/patient_popups.h"

#include <QPointer>

#include "core/base/notifier.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"
#include "ui/common/modal_surface.h"
#include "ui/patient/black_list_reasons_dialog.h"

namespace his::PopupFactory {

namespace {
namespace HIS_LOCAL {

// Sets this one field; the rest of the body stays as a new UpdateBodyPatient has it.
UpdateBodyPatient blackListReason(const QString& reason) {
    UpdateBodyPatient body;
    body.blackListReason = reason.toStdString();
    return body;
}

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<NoteOutcome> showInputBlackListReason(QWidget* parent, std::string patientId,
                                                  std::function<void(const QString&)> onSaved) {
    // The parent may be destroyed during either wait below, so it is watched from the start.
    const QPointer<QWidget> view = parent;
    NoteOutcome out;
    out.text = co_await showCreateNotes(parent, nullptr, std::nullopt, std::nullopt, QStringLiteral("Notes"));
    // Without a text nothing is sent, and the outcome goes back as it is.
    if (!out.text) co_return out;
    const auto reply = co_await PatientRepoImpl::instance().updatePatient(patientId, HIS_LOCAL::blackListReason(*out.text));
    // Recorded before the view is checked, so the caller learns the result even if the view is
    // gone. In that case onSaved and the toast are skipped although the reason was stored.
    out.succeeded = reply.isSuccess;
    if (!view) co_return out;
    if (!reply.isSuccess) {
        showError(view, failureText(reply, "Error"));
        co_return out;
    }
    if (onSaved) onSaved(*out.text);
    Notifier::success(translate("Success"));
    co_return out;
}

// Hands on the task of showModal, so the dialog's result reaches the caller unchanged.
QCoro::Task<std::optional<QVariant>> showBlackListDialog(QWidget* parent, std::string patientId) {
    return showModal(new PatientBlackListReasonsDialog(parent, std::move(patientId)));
}

} // namespace his::PopupFactory
