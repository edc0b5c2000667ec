/*
 * Keeps the current patient, the form's starting map and the calendar range in step for one
 * screen. Picking, clearing and registering a patient all end in replacePatient, which renews
 * patient and map together, raises the revision and emits changed. init is the one path that sets
 * the revision back to 0.
 */
#include "core/reception/reception_quick_appointment_provider.h"

#include "core/base/clock.h"
#include "core/directory/registry_records.h"

namespace his {

ReceptionQuickAppointmentProvider::ReceptionQuickAppointmentProvider(QObject* parent) : QObject(parent) {
    resetRange();
}

void ReceptionQuickAppointmentProvider::resetRange() {
    // The clock is read once, so the two ends lie exactly 2592000 seconds apart.
    rangeStart_ = Clock::now();
    rangeEnd_ = rangeStart_.addSeconds(kRangeSeconds);
}

Json ReceptionQuickAppointmentProvider::patientMapOf(const Patient& patient) {
    Json map = patient.toJson();
    // Keys can be assigned only on a JSON object, so any other result is replaced by an empty one.
    if (!map.is_object()) map = Json::object();
    Json addresses = Json::array();
    for (const PersonAddress& address : patient.address) addresses.push_back(address.toModelBig().toJson());
    // This list, like the two below, overwrites whatever toJson wrote under the same key; a
    // patient without entries gets an empty list, not null.
    map["address"] = std::move(addresses);
    Json contacts = Json::array();
    for (const PersonContact& contact : patient.contact) contacts.push_back(contact.toJson());
    map["contactData"] = std::move(contacts);
    Json members = Json::array();
    for (const PersonFamilyMember& member : patient.familyMembers) members.push_back(member.toJson());
    map["familyMembers"] = std::move(members);
    return map;
}

Json ReceptionQuickAppointmentProvider::emptyPatientMap() {
    Json map = Json::object();
    map["address"] = Json::array();
    map["contactData"] = Json();
    map["familyMembers"] = Json();
    return map;
}

void ReceptionQuickAppointmentProvider::replacePatient(std::optional<Patient> patient) {
    // The map must be built before the patient is moved into the member, as the moved-from value
    // could have lost its contents.
    patientMap_ = patient ? patientMapOf(*patient) : emptyPatientMap();
    patient_ = std::move(patient);
    // The revision rises even when the same patient is set again, so the panel is rebuilt then
    // too.
    ++formRevision_;
    emit changed();
}

void ReceptionQuickAppointmentProvider::setPatient(std::optional<Patient> patient) { replacePatient(std::move(patient)); }

void ReceptionQuickAppointmentProvider::onPanelCleared(bool beforeRegistration) {
    // Clearing here would raise the revision and rebuild the panel in the middle of its own
    // registration.
    if (beforeRegistration) return;
    replacePatient(std::nullopt);
}

void ReceptionQuickAppointmentProvider::onPatientCreated(const Patient& patient) { replacePatient(patient); }

void ReceptionQuickAppointmentProvider::init() {
    patient_.reset();
    patientMap_ = Json::object();
    formRevision_ = 0;
    resetRange();
    emit changed();
}

} // namespace his

#include "moc_reception_quick_appointment_provider.cpp"
