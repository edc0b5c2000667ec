#pragma once

// One emergency contact: the three roles, the name, the relationship and the phone. "Save" hands
// the contact to the contacts' holder, which checks the phone and, for a known patient, saves the
// list; the dialog closes only when the holder accepts, so a refused save keeps what was typed.

#include <optional>

#include <QCoroTask>
#include <QPointer>

#include "core/app/registry/emergency_contacts_holder.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppForm;

class AddEmergencyContactDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // `position`: the contact to edit; none for a new one.
    AddEmergencyContactDialog(QWidget* parent, EmergencyContactsHolder& holder, std::optional<std::size_t> position);

    // Opens the dialog and waits until it closes; true when a contact was taken.
    static QCoro::Task<bool> ask(QWidget* parent, EmergencyContactsHolder& holder, std::optional<std::size_t> position);

    AppForm* form() const { return form_; }
    QCoro::Task<void> save();

private:
    QPointer<EmergencyContactsHolder> holder_;  // the table's; it may close first
    std::optional<std::size_t> position_;
    AppForm* form_;
};

} // namespace his
