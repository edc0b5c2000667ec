#pragma once

// The emergency contacts of a patient being registered or of a known patient. Without a patient
// the list lives here and every change goes to the change callback; with a patient every
// confirmed change is saved at once (a patient update holding only the contacts) and the list the
// server returns is shown. A refused save shows that last server list again. While the patient's
// list is not known yet, or a save is running, changes are refused, so a save always starts from
// the last list the server returned.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/directory/person.h"
#include "core/net/load_slot.h"

namespace his {

struct Patient;

enum class ContactRole { committee, testResult, decisionMaker };

class EmergencyContactsHolder : public QObject {
    Q_OBJECT
public:
    using Contacts = std::vector<PersonEmergencyContact>;
    using ChangeCallback = std::function<void(const Contacts&)>;

    explicit EmergencyContactsHolder(Contacts contacts = {}, ChangeCallback onChange = {}, QObject* parent = nullptr);

    // A known patient: its list replaces the one shown and later changes are saved.
    void setPatient(const Patient& patient);
    // Saving for a patient not loaded yet: changes are refused until setPatient.
    void awaitPatient();

    const Contacts& contacts() const { return contacts_; }
    bool hasPatient() const { return patientId_.has_value(); }
    bool canEdit() const { return listKnown_ && !saving_; }
    bool isSaving() const { return saving_; }

    // The dialog's "Save": the contact at `position` (none: a new one). A phone that is not eight
    // digits gets the info popup and nothing more. True when the dialog may close.
    QCoro::Task<bool> saveContact(std::optional<std::size_t> position, PersonEmergencyContact contact);
    // After "Are_you_sure": removes the contact at its position.
    QCoro::Task<void> removeContact(std::size_t position);
    // After the role's question: the pressed row's role takes the opposite value.
    QCoro::Task<void> toggleRole(std::size_t position, ContactRole role);

    static bool holds(const PersonEmergencyContact& contact, ContactRole role);
    // The translation key of the question asked before the role changes.
    static QString roleQuestion(ContactRole role);

signals:
    void changed();

private:
    // Sends the list; success shows the server's list, failure the last one before.
    QCoro::Task<bool> saveList(Contacts list);
    void applyLocally(Contacts list);

    Contacts contacts_;
    Contacts serverContacts_;
    ChangeCallback onChange_;
    std::optional<std::string> patientId_;
    bool listKnown_ = true;
    bool saving_ = false;
    LoadSlot save_{this};
};

} // namespace his
