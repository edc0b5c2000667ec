#pragma once

// The frame of every blood-bank form dialog. Save delivers what the forms still hold back, asks
// the holder whether the form may be sent, then awaits the opener's save with the buttons locked:
// the dialog closes with true once the record is stored, and stays open with every typed value
// otherwise (the holder has shown the server's message).

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QString>
// The dialog frame's inline body() needs the layout class whole.
#include <QVBoxLayout>

#include "core/blood_bank/blood_bank_form_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppFormGenerator;
class AppSolidButton;

// A muted line that says what a screen or form does not do yet (the translation of `key`).
QLabel* bloodBankNotice(QWidget* parent, const char* key, const QString& objectName);

class BloodBankFormDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // Stores the record; true once stored.
    using Save = std::function<QCoro::Task<bool>()>;
    // Why the form may not be sent: none when it may, an empty text for the form-fill warning,
    // else the warning's text.
    using Check = std::function<std::optional<QString>()>;

    BloodBankFormDialog(QWidget* parent, const QString& title);

    // The Check of a form that may be sent once its required fields are filled: the form-fill
    // warning while `filled` says no.
    static Check formFillCheck(std::function<bool()> filled) {
        return [filled = std::move(filled)]() -> std::optional<QString> {
            if (!filled || filled()) return std::nullopt;
            return QString();
        };
    }
    // The Check answer for a holder's problem: none, the form-fill warning, the expiry that must
    // lie ahead, or the field that could not be read.
    static std::optional<QString> problemText(const BloodBankFormProblem& problem);

    // A bold heading over the next part of the body.
    QLabel* addHeading(const char* key);
    // A form whose pending values every action delivers first.
    void addForm(AppFormGenerator* form);
    void removeForm(AppFormGenerator* form);
    // A solid action: delivers the forms, runs `check` (none: no check) and awaits `save`.
    AppSolidButton* solidAction(const char* key, Check check, Save save);
    // The buttons right-aligned under the body.
    void setActionRow(const std::vector<QWidget*>& buttons);

    bool isSaving() const { return saving_; }

    // Delivers the forms, checks and saves; closes with true once stored.
    QCoro::Task<void> submit(Check check, Save save);

private:
    void flushForms();
    void lockActions(bool locked);

    std::vector<QPointer<AppFormGenerator>> forms_;
    std::vector<QPointer<AppSolidButton>> actions_;
    bool saving_ = false;
};

} // namespace his
