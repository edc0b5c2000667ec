// The black-list note, the failure text of every note action and the record-tab opener of an
// outpatient row.
#include "ui/common/popup_factory.h"

#include <QPointer>

#include "core/app/context_extensions.h"
#include "core/app/outpatient_record_tab.h"
#include "core/app/url_opener.h"
#include "core/base/notifier.h"
#include "core/net/response_helper.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"
#include "ui/common/pop_ups.h"

namespace his::PopupFactory {

namespace {
namespace HIS_LOCAL {

UpdateBodyPatient blackListReason(const QString& reason) {
    UpdateBodyPatient body;
    body.blackListReason = reason.toStdString();
    return body;
}

} // namespace HIS_LOCAL
} // namespace

QString failureText(const ResponseMeta& reply, const char* fallbackKey) {
    if (reply.message && !reply.message->empty()) return QString::fromStdString(*reply.message);
    return translate(fallbackKey);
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
        showError(view, failureText(reply, "Error"));
        co_return out;
    }
    if (onSaved) onSaved(*out.text);
    Notifier::success(translate("Success"));
    co_return out;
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
