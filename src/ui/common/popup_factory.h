#pragma once

// The ready-made notices and confirmations, built on CustomSmallPopUp.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include "core/base/date_time.h"
#include "core/base/json.h"

class QWidget;

namespace his {
struct Patient;
struct ResponseMeta;
} // namespace his

namespace his::PopupFactory {

// "Error" with the message and one "Okay" button, which closes and then runs onConfirm.
QCoro::Task<void> showError(QWidget* parent, const QString& message, std::function<void()> onConfirm = {});
// "Success" with the message ("Амжилттай." by default).
QCoro::Task<void> showSuccess(QWidget* parent, const QString& message = QStringLiteral("Амжилттай."));
// "Info" with the text; returns at once.
void showInfo(QWidget* parent, const QString& text);
// title (or "Warning") with the message and one line per item of messages.
QCoro::Task<void> showWarning(QWidget* parent, const QString& message, const QStringList& messages = {},
                              const QString& title = {});
QCoro::Task<void> formFillWarning(QWidget* parent);
// "No" gives false, "Yes" true, the corner control or a press outside nothing.
QCoro::Task<std::optional<bool>> showConfirmation(QWidget* parent, const QString& title = QStringLiteral("Confirmation"),
                                                  const QString& message = QStringLiteral("Confirmation"));
// The large confirmation: warning picture, title, the message centred, a filled confirm button
// and an outlined cancel button under it (texts as given, already translated). Confirm gives
// true, cancel false, the corner control or a press outside nothing.
QCoro::Task<std::optional<bool>> showBigConfirmation(QWidget* parent, const QString& title, const QString& message,
                                                     const QString& confirmText, const QString& cancelText);
// "You are going to delete" with a reason input: "Continue" gives (true, reason), "Cancel"
// (false, reason), a press outside nothing. The reason may be empty.
QCoro::Task<std::optional<std::pair<bool, QString>>> showConfirmDeleteWithInput(QWidget* parent);

// The note dialog (title or "Create_notes"): its text after Save, which also goes to onSave;
// nothing after Close, the cross or a press outside.
QCoro::Task<std::optional<QString>> showCreateNotes(QWidget* parent, std::function<void(const QString&)> onSave,
                                                    std::optional<QString> initialValue = std::nullopt,
                                                    std::optional<int> minTextLength = std::nullopt,
                                                    QString title = {});

// ---- Notes that end in one server call. Each asks in the note dialog and sends only after Save;
// a failure shows the server's message (else the operation's fixed key). Once the calling view has
// gone a reply changes nothing and shows nothing.

// What a note action came to: the saved text (nothing when the dialog closed without an answer)
// and whether the server accepted it.
struct NoteOutcome {
    std::optional<QString> text;
    bool succeeded = false;
};

// What a failed note action shows: the server's message, else the operation's fixed key.
QString failureText(const ResponseMeta& reply, const char* fallbackKey);

// Opens the clinical record of the visit behind an outpatient work-list row (its map form): a
// notice without a visit, the video-meeting site for an online visit, else the record's tab.
void showAppointmentOrderHistory(QWidget* parent, std::string patientId, std::optional<Json> row = std::nullopt);

// ---- Openers of other areas' dialogs and drawers. The answer is the dialog's result; nothing
// when it closed without one.

// The quick registration drawer, 800 wide, closed by a press outside; its result is not used.
QCoro::Task<void> patientQuickRegister(QWidget* parent);
// The same drawer, closed by a press outside only when dismissible: the created patient, or nothing.
// It is the drawer the patient area registers as "QuickRegistrationDrawer", else a stand-in.
QCoro::Task<std::optional<Patient>> quickRegisterPatient(QWidget* parent, bool dismissible);
// `auditPath`: a server path such as "encounter/encounter-audit/entity/audit/" + the record's id.
QCoro::Task<void> showAuditHistoryDialog(QWidget* parent, std::string auditPath);
QCoro::Task<std::optional<QVariant>> showHealthSummary(QWidget* parent, std::string patientId);
// onDone is handed on to the surgery dialog.
QCoro::Task<void> surgeryQuickRegister(QWidget* parent, Patient patient,
                                       std::optional<std::string> formLocationId = std::nullopt,
                                       std::function<void()> onDone = {});
QCoro::Task<std::optional<QVariant>> showCreateDutyRoster(QWidget* parent, std::optional<DateTime> date = std::nullopt);
QCoro::Task<std::optional<QVariant>> showCreateNursingTask(QWidget* parent);
// The patient list drawer, 70 % of the window wide, closed by a press outside: the patients it
// applied (possibly none), nothing when it closed without applying. It is the drawer the registry
// offers as "PatientListDrawer" (its answer a list of patient maps), else a stand-in.
QCoro::Task<std::optional<std::vector<Patient>>> showPatientList(QWidget* parent, bool hasCallback);

} // namespace his::PopupFactory
