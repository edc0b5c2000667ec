// The note actions that end in one server call, the booking-cancel notice and the record-tab
// opener of an outpatient row.
#include "ui/common/popup_factory.h"

#include <QPointer>

#include "core/app/context_extensions.h"
#include "core/app/outpatient_record_tab.h"
#include "core/app/url_opener.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_bodies.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/date_extensions.h"
#include "core/base/json_text.h"
#include "core/base/notifier.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_repo.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"
#include "ui/common/pop_ups.h"
#include "ui/common/stand_in_dialog.h"

namespace his::PopupFactory {

namespace {
namespace HIS_LOCAL {

// The server's message, else the operation's fixed key.
QString failureText(const ResponseMeta& reply, const char* fallbackKey) {
    if (reply.message && !reply.message->empty()) return QString::fromStdString(*reply.message);
    return translate(fallbackKey);
}

// The text under the key of a kept record map; nothing when absent or not a text.
std::optional<std::string> keptText(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

CreateBodyAppointmentNote appointmentNote(const std::string& appointmentId, const QString& note,
                                          const std::string& practitionerId) {
    return CreateBodyAppointmentNote(appointmentId, note.toStdString(), practitionerId);
}

CreateBodyPatientDischarge discharge(const Admission& admission, const QString& notes) {
    CreateBodyPatientDischarge body;
    body.admissionId = keptText(admission.raw, "id");
    body.practitionerId = keptText(admission.raw, "admittingPractitionerId");
    body.notes = notes.toStdString();
    return body;
}

UpdateBodyPatient blackListReason(const QString& reason) {
    UpdateBodyPatient body;
    body.blackListReason = reason.toStdString();
    return body;
}

StandInSubject bookingCancel(const Appointment& appointment, const DateTime& startTime) {
    return {QStringLiteral("DialogBookingCancel"),
            {QStringLiteral("appointment: ") + QString::fromStdString(appointment.id.value_or("null")),
             QStringLiteral("start: ") + QString::fromStdString(startTime.toIsoString())}};
}

QString cancelledNotice(const DateTime& startTime) {
    return QString::fromStdString(
        DateTimeFormatting::formatPattern(startTime, "yyyy-MM-dd өдрийн HH:mm захиалга цуцлагдлаа."));
}

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<NoteOutcome> createAppointmentNote(QWidget* parent, std::string appointmentId, std::string practitionerId,
                                               std::function<void(const AppointmentNote&)> onCreated) {
    const QPointer<QWidget> view = parent;
    NoteOutcome out;
    out.text = co_await showCreateNotes(parent, nullptr);
    if (!out.text) co_return out;
    const auto reply = co_await AppointmentRepoImpl::instance().createAppointmentNote(
        HIS_LOCAL::appointmentNote(appointmentId, *out.text, practitionerId));
    out.succeeded = reply.isSuccess;
    if (!view) co_return out;
    if (!reply.isSuccess) {
        showError(view, translate("Error"));
        co_return out;
    }
    if (onCreated && reply.result) onCreated(*reply.result);
    Notifier::success(translate("Success"));
    co_return out;
}

QCoro::Task<std::optional<AppointmentSlot>> disableAppointmentSlot(QWidget* parent, AppointmentSlot slot) {
    const QPointer<QWidget> view = parent;
    const auto reason = co_await showCreateNotes(parent, nullptr, std::nullopt, std::nullopt, QStringLiteral("Disable"));
    if (!reason) co_return std::nullopt;
    const std::string slotId = HIS_LOCAL::keptText(slot.raw, "id").value_or(std::string());
    auto reply = co_await AppointmentRepoImpl::instance().disableAppointmentSlot(slotId, reason->toStdString());
    if (!view) co_return std::nullopt;
    if (!reply.isSuccess) {
        showError(view, HIS_LOCAL::failureText(reply, "Failed"));
        co_return std::nullopt;
    }
    co_return std::move(reply.result);
}

QCoro::Task<NoteOutcome> showIpdDischargeDialog(QWidget* parent, Admission admission, std::function<void()> onDone) {
    const QPointer<QWidget> view = parent;
    NoteOutcome out;
    out.text = co_await showCreateNotes(parent, nullptr, std::nullopt, std::nullopt, QStringLiteral("Discharge"));
    if (!out.text) co_return out;
    const auto reply = co_await IpdRepoImpl::instance().dischargePatient(HIS_LOCAL::discharge(admission, *out.text));
    out.succeeded = reply.isSuccess;
    if (!view) co_return out;
    if (!reply.isSuccess) {
        showError(view, HIS_LOCAL::failureText(reply, "Error"));
        co_return out;
    }
    if (onDone) onDone();
    if (view) showSuccess(view, translate("Success"));
    co_return out;
}

QCoro::Task<NoteOutcome> showInputBlackListReason(QWidget* parent, std::string patientId,
                                                  std::function<void(const QString&)> onSaved) {
    const QPointer<QWidget> view = parent;
    NoteOutcome out;
    out.text = co_await showCreateNotes(parent, nullptr, std::nullopt, std::nullopt, QStringLiteral("Notes"));
    if (!out.text) co_return out;
    const auto reply = co_await PatientRepoImpl::instance().updatePatient(patientId, HIS_LOCAL::blackListReason(*out.text));
    out.succeeded = reply.isSuccess;
    if (!view) co_return out;
    if (!reply.isSuccess) {
        showError(view, HIS_LOCAL::failureText(reply, "Error"));
        co_return out;
    }
    if (onSaved) onSaved(*out.text);
    Notifier::success(translate("Success"));
    co_return out;
}

QCoro::Task<void> showAppointmentCancel(QWidget* parent, Appointment appointment, DateTime startTime,
                                        std::function<void()> onCancelled) {
    const QPointer<QWidget> view = parent;
    const auto answer = co_await showModal(new StandInDialog(parent, HIS_LOCAL::bookingCancel(appointment, startTime)));
    if (!answer || answer->typeId() != QMetaType::Bool || !answer->toBool()) co_return;
    if (onCancelled) onCancelled();
    if (view) showDialogInfo(view, HIS_LOCAL::cancelledNotice(startTime));
}

void showAppointmentOrderHistory(QWidget* parent, std::string patientId, std::optional<Json> row) {
    const OutpatientRecordOpening opening = outpatientRecordOpening(row, patientId);
    switch (opening.kind) {
    case OutpatientRecordOpening::Kind::noVisit:
        showInfo(parent, translate("Not_found_visit"));
        return;
    case OutpatientRecordOpening::Kind::videoMeeting: {
        const QUrl site = videoMeetingAddress();
        if (site.isValid() && !site.isEmpty() && urlOpener().canOpen(site)) urlOpener().open(site);
        return;
    }
    case OutpatientRecordOpening::Kind::recordTab:
        if (parent) addTab(opening.title, opening.path, std::nullopt, opening.color);
        return;
    }
}

} // namespace his::PopupFactory
