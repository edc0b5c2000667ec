#pragma once

// The patient's emergency contacts under their title: the role buttons, name, relationship and
// phone of each contact, with edit and delete, on the emergency-contact grid. The list and its
// saving live in EmergencyContactsHolder; changes are refused (buttons disabled) while it says so.

#include <optional>

#include <QCoroTask>

#include "core/app/registry/emergency_contacts_holder.h"
#include "core/patient/patient.h"
#include "ui/patient/registry_table_parts.h"

namespace his {

class EmergencyContactTable;

class EmergencyContactSection : public RegistrySection {
    Q_OBJECT
public:
    // Without a patient the list stays here and goes to `onChange`; with one every change is saved.
    EmergencyContactSection(EmergencyContactsHolder::Contacts contacts, EmergencyContactsHolder::ChangeCallback onChange,
                            const std::optional<Patient>& patient = std::nullopt, QWidget* parent = nullptr);

    EmergencyContactsHolder& holder() { return holder_; }
    EmergencyContactTable* grid() const;

    QCoro::Task<void> showContactDialog(std::optional<std::size_t> index = std::nullopt);

private:
    QWidget* buildGrid();
    QWidget* roleButtons(std::size_t index);

    EmergencyContactsHolder holder_;
};

} // namespace his
