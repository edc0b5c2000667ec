/*
 * Holds a contact list and carries its changes to a callback, to the server or to both. A change
 * is made on a copy of the list; patientId_ then decides whether it stays local or goes on to
 * saveList. A saved contact of a known patient is shown only once the server has answered, while a
 * removal or a role change is shown at once through applyLocally and then sent. The two that ask a
 * question check canEdit again after the answer, because the state may have moved on meanwhile.
 */
#include "core/app/registry/emergency_contacts_holder.h"

#include "core/app/registry/registry_rows.h"
#include "core/app/ui_ports.h"
#include "core/base/notifier.h"
#include "core/base/string_extensions.h"
#include "core/net/reply_message.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The one place that ties a role to its field: holds reads through this member pointer and
// toggleRole writes through it, so a new role needs its case here and its question in
// roleQuestion.
std::optional<bool> PersonEmergencyContact::* roleField(ContactRole role) {
    switch (role) {
    case ContactRole::committee: return &PersonEmergencyContact::commitee;
    case ContactRole::testResult: return &PersonEmergencyContact::getResult;
    case ContactRole::decisionMaker: return &PersonEmergencyContact::decisionMaker;
    }
    return &PersonEmergencyContact::commitee;
}

} // namespace HIS_LOCAL
} // namespace

EmergencyContactsHolder::EmergencyContactsHolder(Contacts contacts, ChangeCallback onChange, QObject* parent)
    : QObject(parent), contacts_(std::move(contacts)), onChange_(std::move(onChange)) {}

void EmergencyContactsHolder::setPatient(const Patient& patient) {
    patientId_ = patient.id.value_or("");
    contacts_ = patient.emergencyContact;
    // The copy that a refused save puts back on view.
    serverContacts_ = contacts_;
    listKnown_ = true;
    emit changed();
}

void EmergencyContactsHolder::awaitPatient() {
    // The list on view stays; only canEdit turns false.
    listKnown_ = false;
    emit changed();
}

bool EmergencyContactsHolder::holds(const PersonEmergencyContact& contact, ContactRole role) {
    return (contact.*HIS_LOCAL::roleField(role)).value_or(false);
}

QString EmergencyContactsHolder::roleQuestion(ContactRole role) {
    switch (role) {
    case ContactRole::committee: return QStringLiteral("Committee_changer");
    case ContactRole::testResult: return QStringLiteral("Get_test_result_changer");
    case ContactRole::decisionMaker: return QStringLiteral("Decision_maker_changer");
    }
    return {};
}

void EmergencyContactsHolder::applyLocally(Contacts list) {
    contacts_ = std::move(list);
    // The callback runs after the list is stored, so contacts() already gives the new list inside
    // it.
    if (onChange_) onChange_(contacts_);
    emit changed();
}

QCoro::Task<bool> EmergencyContactsHolder::saveContact(std::optional<std::size_t> position,
                                                       PersonEmergencyContact contact) {
    if (!canEdit()) co_return false;
    if (!StringExtensions::isValidMobile(contact.phone.value_or(""))) {
        Ports::popup().info(QStringLiteral("Invalid_phone_number"));
        co_return false;
    }
    Contacts list = contacts_;
    RegistryRows::place(list, position, std::move(contact));
    if (!patientId_) {
        applyLocally(std::move(list));
        co_return true;
    }
    // The result decides whether the dialog closes, so a refused save leaves it open with what was
    // typed.
    co_return co_await saveList(std::move(list));
}

QCoro::Task<void> EmergencyContactsHolder::removeContact(std::size_t position) {
    if (!canEdit() || position >= contacts_.size()) co_return;
    QPointer<EmergencyContactsHolder> self(this);
    const bool confirmed = co_await RegistryRows::confirmRemoval();
    // The holder may be gone once the question is answered, so self is tested before any member is
    // read.
    if (!self || !confirmed || !canEdit()) co_return;
    Contacts list = contacts_;
    if (!RegistryRows::removeAt(list, position)) co_return;
    applyLocally(list);
    if (patientId_) co_await saveList(std::move(list));
}

QCoro::Task<void> EmergencyContactsHolder::toggleRole(std::size_t position, ContactRole role) {
    if (!canEdit() || position >= contacts_.size()) co_return;
    QPointer<EmergencyContactsHolder> self(this);
    const std::optional<bool> answer = co_await Ports::popup().confirmation(QStringLiteral("Warning"), roleQuestion(role));
    // The position is checked again because setPatient may have put in a shorter list while the
    // question was open.
    if (!self || !answer.value_or(false) || !canEdit() || position >= contacts_.size()) co_return;
    Contacts list = contacts_;
    // An unset role reads as false, so the first toggle sets it to true and the next one to false.
    list[position].*HIS_LOCAL::roleField(role) = !holds(list[position], role);
    applyLocally(list);
    if (patientId_) co_await saveList(std::move(list));
}

QCoro::Task<bool> EmergencyContactsHolder::saveList(Contacts list) {
    const LoadSlot::Ticket ticket = save_.begin();
    saving_ = true;
    emit changed();
    UpdateBodyPatient body;
    body.emergencyContact = std::move(list);
    const std::string id = *patientId_;
    const auto reply = co_await PatientRepoImpl::instance().updatePatient(id, body);
    if (!ticket) co_return false;
    saving_ = false;
    if (reply.isSuccess) {
        serverContacts_ = reply.result ? reply.result->emergencyContact : Contacts();
        contacts_ = serverContacts_;
        emit changed();
        Notifier::success(translate("Emergency_contact_information_saved"));
        co_return true;
    }
    // Undoes what a removal or role change had already shown, and does so before the popup is
    // awaited, so the server's list is on view behind the message.
    contacts_ = serverContacts_;
    emit changed();
    const QString message = replyMessageOr(reply, QStringLiteral("Error_while_saving"));
    co_await Ports::popup().error(message);
    co_return false;
}

} // namespace his

#include "moc_emergency_contacts_holder.cpp"
