/*
 * Keeps the choices made while an appointment is being booked and turns them into a slot booking
 * or a queue booking. The constructor seeds the choices from the options, start() begins the first
 * loads, and the onChange and onSelected handlers edit the choices and emit changed() so that the
 * view reads them again. bookingBody() then hands the choices to the builder that suits the
 * booker. Loads are coroutines that take a ticket before they wait and drop their reply if the
 * ticket has lapsed, so a newer load wins over an older one. The services, specialities and
 * filter_ are shared by these loads, which makes their order matter.
 */
#include "core/appointment/appointment_booking_state.h"

#include <algorithm>

#include "core/appointment/choice_values.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/app/session_repos.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/service_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The range given to the speciality searches as well as to the service searches.
constexpr int kServiceCount = 100;

// Treats an absent string and an empty one alike, as ids and nationality ids may be either.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// The room's specialities: those of its services, the first of each id, in id order.
std::vector<Specialty> distinctSpecialities(const std::vector<Service>& services) {
    std::vector<Specialty> out;
    for (const Service& service : services) {
        if (!service.specialities) continue;
        for (const Specialty& s : *service.specialities) {
            // Skipping records without an id is what allows the sort below to dereference both
            // ids.
            if (!s.id) continue;
            // The first record of an id wins. With services offering b, a and then a, c, the list
            // becomes b, a, c and is sorted to a, b, c.
            if (std::none_of(out.begin(), out.end(), [&](const Specialty& o) { return o.id == s.id; })) out.push_back(s);
        }
    }
    // Ids compare as text, so "10" comes before "2".
    std::stable_sort(out.begin(), out.end(), [](const Specialty& a, const Specialty& b) { return *a.id < *b.id; });
    return out;
}

// One term over a list of ids.
BaseFilter idsFilter(const std::vector<std::string>& ids) {
    // adoptDevice() calls this just for a list that has ids; an empty one starts no search there.
    BaseFilter filter;
    filter.setRange(kServiceCount, 0);
    Json values = Json::array();
    for (const std::string& id : ids) values.push_back(id);
    filter.setFilterAnd("id", "EQ", values);
    return filter;
}

// Falls back to a record with nothing but the id, so a choice can be held and sent before the list
// with its name has arrived. Passing an empty list asks for that bare record directly.
Specialty specialtyWithId(const std::vector<Specialty>& known, const std::string& id) {
    for (const Specialty& s : known)
        if (s.id == id) return s;
    Specialty s;
    s.id = id;
    return s;
}

// A service without a list of specialities is offered under none of them.
bool offersSpecialty(const Service& service, const std::string& specialtyId) {
    if (!service.specialities) return false;
    return std::any_of(service.specialities->begin(), service.specialities->end(),
                       [&](const Specialty& s) { return s.id == specialtyId; });
}

} // namespace HIS_LOCAL
} // namespace

// Ends in one of three ways: formFailed for an incomplete form, a messageKey for a missing date or
// slot, or a body. The checks run in that order and the first that fails returns, so the user gets
// one complaint at a time.
BookingBodyOutcome buildBookingBody(const BookingChoices& c, bool formValid) {
    BookingBodyOutcome out;
    if (!formValid || !c.service) {
        out.formFailed = true;
        return out;
    }
    // The EMD flag may still be true after the insurance answer was withdrawn, so both are needed:
    // insured false with emd true sends false.
    const bool emd = c.insured && c.emd;
    const std::optional<std::string> specialtyId = c.specialty ? c.specialty->id : std::nullopt;
    // A room leads to the queue body and a slot to the appointment body. The selection handlers
    // drop one when the other is picked; if both were set, the room would win.
    if (c.room) {
        if (!c.queueDate) {
            out.messageKey = "Please_select_date";
            return out;
        }
        // The room supplies both the queue id and the location, and the practitioner may be
        // absent.
        out.body = CreateBodyAppointmentQueue(c.queueDate, emd, c.room->locationId, c.patient, c.patientId,
                                              c.practitioner ? c.practitioner->id : std::nullopt, c.room->id,
                                              c.service->id, specialtyId);
        return out;
    }
    // startDateTime is dereferenced below, so a slot without a time gets the same message as no
    // slot.
    if (!c.slot || !c.slot->startDateTime) {
        out.messageKey = "Please_select_time_slot";
        return out;
    }
    // The description goes out as an empty string here; the notes are sent by the other two
    // builders.
    out.body = CreateBodyAppointment(c.slot->id, *c.slot->startDateTime, emd, c.slot->locationId, c.patient, c.patientId,
                                     c.service->id, c.service->baseType, specialtyId, std::string(), std::nullopt,
                                     c.online);
    return out;
}

// For a slot chosen beforehand. The location is the one passed in and not the slot's own, and the
// notes become the description.
BookingBodyOutcome buildGivenSlotBody(const BookingChoices& c, const std::optional<Location>& location, bool formValid) {
    BookingBodyOutcome out;
    // A missing slot counts as a failed form here, because the slot came with the options and
    // there is no picker message that would help.
    if (!formValid || !c.service || !c.slot) {
        out.formFailed = true;
        return out;
    }
    // Checked after the form and before the time: a valid form with a service and slot but an
    // empty patientId yields "Please_select_a_patient".
    if (c.patientId.empty()) {
        out.messageKey = "Please_select_a_patient";
        return out;
    }
    if (!c.slot->startDateTime) {
        out.messageKey = "Please_select_time_slot";
        return out;
    }
    out.body = CreateBodyAppointment(c.slot->id, *c.slot->startDateTime, c.insured && c.emd,
                                     location ? location->id : std::nullopt, c.patient, c.patientId, c.service->id,
                                     c.service->baseType, c.specialty ? c.specialty->id : std::nullopt, c.notes,
                                     std::nullopt, c.online);
    return out;
}

// Takes no form flag: it tests each needed choice itself and reports any gap as formFailed, with
// no message key.
BookingBodyOutcome buildDeviceBody(const BookingChoices& c) {
    BookingBodyOutcome out;
    // The slot's own service goes before the one from the dropdown. The pointers refer into the
    // choices passed in and are used just within this call.
    const Service* slotService = c.slot && c.slot->service ? &*c.slot->service : nullptr;
    const Service* service = slotService ? slotService : (c.service ? &*c.service : nullptr);
    // Without a specialty the dropdown shows its required message and nothing goes out.
    if (!c.specialty || !HIS_LOCAL::hasText(c.specialty->id) || !service || !c.slot || !c.slot->startDateTime ||
        c.patientId.empty()) {
        out.formFailed = true;
        return out;
    }
    // serviceType is filled just when the service came from the slot; a service from the dropdown
    // goes out without it. isOnline is left at its default of no value.
    out.body = CreateBodyAppointment(c.slot->id, *c.slot->startDateTime, c.insured && c.emd, c.slot->locationId,
                                     c.patient, c.patientId, service->id,
                                     slotService ? slotService->baseType : std::nullopt, c.specialty->id, c.notes);
    return out;
}

// The last argument ties the id to "practitioners", so the id is the practitioner's and not a
// service's.
BaseFilter practitionerServicesFilter(const std::string& practitionerId) {
    BaseFilter filter;
    filter.setRange(HIS_LOCAL::kServiceCount, 0);
    filter.setFilterAnd("id", "EQ", Json(practitionerId), "practitioners");
    return filter;
}

BaseFilter ownServicesFilter(const std::vector<Service>& services) {
    BaseFilter filter;
    filter.setRange(HIS_LOCAL::kServiceCount, 0);
    Json ids = Json::array();
    // A service without an id adds a null, so the array keeps one entry for each service.
    for (const Service& s : services) ids.push_back(s.id ? Json(*s.id) : Json());
    filter.setFilterAnd("id", "EQ", ids);
    return filter;
}

// Adjusts its own copy of the options: a logged-in practitioner, a given slot and a device all
// book as "OUTPATIENT", whatever type was passed. No load starts here; that is left to start().
AppointmentBookingState::AppointmentBookingState(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    // A shared, constant copy. A later change of patient replaces the pointer, so a body built
    // earlier keeps the patient it was made for.
    choices_.patient = std::make_shared<const Patient>(options_.patient);
    choices_.patientId = options_.patient.id.value_or(std::string());
    if (options_.booker == BookingBooker::loggedPractitioner) {
        options_.type = "OUTPATIENT";
        options_.allowSlot = true;
        if (options_.loggedPractitioner) choices_.practitioner = *options_.loggedPractitioner;
    }
    if (options_.booker == BookingBooker::givenSlot || options_.booker == BookingBooker::device) {
        options_.type = "OUTPATIENT";
        choices_.slot = options_.slot;
        if (options_.slot && options_.slot->service) choices_.service = *options_.slot->service;
        // Nothing is loaded yet, so the specialty holds the id alone. A device booking does not
        // take this path; adoptDevice() sets its specialty.
        if (options_.booker == BookingBooker::givenSlot && options_.slot && options_.slot->specialityId)
            choices_.specialty = HIS_LOCAL::specialtyWithId({}, *options_.slot->specialityId);
        choices_.practitioner = options_.slotPractitioner;
    }
}

// True where the slot or device was settled before booking. It also decides the form of the
// specialty dropdown's values: plain ids here, encoded records otherwise.
bool AppointmentBookingState::fixedOwner() const {
    return options_.booker == BookingBooker::givenSlot || options_.booker == BookingBooker::device;
}

bool AppointmentBookingState::slotSpecialty() const {
    return options_.slot && HIS_LOCAL::hasText(options_.slot->specialityId);
}

bool AppointmentBookingState::slotService() const { return options_.slot && options_.slot->service; }

bool AppointmentBookingState::slotDevice() const {
    return options_.slot && HIS_LOCAL::hasText(options_.slot->equipmentId);
}

bool AppointmentBookingState::buttonsEnabled() const { return !choices_.patientId.empty() && choices_.slot; }

// Hidden exactly when the EMD flag would be sent as true, except for a device, where it is shown
// regardless.
bool AppointmentBookingState::payNowShown() const {
    if (options_.booker == BookingBooker::device) return true;
    return !(choices_.insured && choices_.emd);
}

// formValid has no effect for a device, whose builder does its own checks. The default branch
// covers the searched doctor and the logged-in practitioner.
BookingBodyOutcome AppointmentBookingState::bookingBody(bool formValid) const {
    switch (options_.booker) {
    case BookingBooker::givenSlot: return buildGivenSlotBody(choices_, options_.location, formValid);
    case BookingBooker::device: return buildDeviceBody(choices_);
    default: return buildBookingBody(choices_, formValid);
    }
}

// Begins the first loads for the booker. The tasks are discarded on purpose: a QCoro task runs at
// once up to its first wait and goes on after the Task object is gone.
void AppointmentBookingState::start() {
    if (options_.booker == BookingBooker::givenSlot) {
        // The search is narrowed by the practitioner if there is one, otherwise by the location. A
        // location without an id puts a null into the term.
        if (options_.slotPractitioner) {
            filter_.setFilterAnd("id", "EQ", Json(options_.slotPractitioner->id.value_or("")), "practitioners");
        } else {
            const auto& location = options_.location;
            filter_.setFilterAnd("locationId", "EQ", location && location->id ? Json(*location->id) : Json());
        }
        filter_.setRange(HIS_LOCAL::kServiceCount, 0);
        // No specialities are loaded at this point, so this shows the slot's speciality id as text
        // until the names arrive.
        updateSpecialityName();
        // The specialty search goes first; each sends the filter as it stands when it starts.
        if (options_.slotPractitioner) (void)getSpecialities();
        // Must stay after the speciality search: it adds a baseType term to the shared filter_,
        // which that search would otherwise send too. It is skipped when the slot already brought
        // its service.
        if (!choices_.service) (void)getSlotServices();
        return;
    }
    if (options_.booker == BookingBooker::device) {
        (void)getEquipment();
        return;
    }
    // A searched doctor loads nothing here; his services are fetched when onChangeDoctor() sets
    // him.
    if (options_.booker != BookingBooker::loggedPractitioner || !choices_.practitioner) return;
    (void)loadServices(ownServicesFilter(choices_.practitioner->services), "OUTPATIENT");
}

bool AppointmentBookingState::canBook() const {
    return options_.booker != BookingBooker::loggedPractitioner || options_.loggedPractitioner != nullptr;
}

const char* AppointmentBookingState::titleKey() const {
    if (options_.booker == BookingBooker::searchedDoctor && options_.type == "EMERGENCY") return "Enroll_to_emergency";
    return "Create_appointment";
}

// The item values differ by booker: a plain service id for a device, an encoded record for the
// others. onChangeService() and serviceValue() rely on the same split.
std::vector<DropdownItem> AppointmentBookingState::getServices() const {
    std::vector<DropdownItem> out;
    if (options_.booker == BookingBooker::device) {
        // The slot's own service is the one shown, and the one sent.
        if (slotService()) {
            const Service& s = *options_.slot->service;
            out.emplace_back(QString::fromStdString(s.name.value_or("")), QString::fromStdString(s.id.value_or("")));
            return out;
        }
        // Without a service on the slot, all loaded services of the device are offered, with no
        // filter by specialty.
        for (const Service& s : services_)
            out.emplace_back(QString::fromStdString(s.name.value_or("")), QString::fromStdString(s.id.value_or("")));
        return out;
    }
    // Until a specialty is chosen the list is empty, even though services may be loaded.
    if (!choices_.specialty || !choices_.specialty->id) return out;
    for (const Service& s : services_)
        if (HIS_LOCAL::offersSpecialty(s, *choices_.specialty->id))
            out.emplace_back(QString::fromStdString(s.name.value_or("")), choiceValueOf(s), QString());
    return out;
}

// A fixed owner's items come from the loaded list, the others' from the practitioner's own record,
// which needs no search.
std::vector<DropdownItem> AppointmentBookingState::specialtyItems() const {
    std::vector<DropdownItem> out;
    if (fixedOwner()) {
        for (const Specialty& s : specialities_)
            out.emplace_back(QString::fromStdString(s.name.value_or("")), QString::fromStdString(s.id.value_or("")));
        return out;
    }
    if (!choices_.practitioner) return out;
    for (const Specialty& s : choices_.practitioner->specialities)
        out.emplace_back(QString::fromStdString(s.name.value_or("")), choiceValueOf(s));
    return out;
}

// Has to use the same form as specialtyItems(), or the dropdown would find no item equal to its
// value.
std::optional<QString> AppointmentBookingState::specialtyValue() const {
    if (!choices_.specialty) return std::nullopt;
    if (fixedOwner()) return choices_.specialty->id ? std::optional<QString>(QString::fromStdString(*choices_.specialty->id))
                                                    : std::nullopt;
    return choiceValueOf(*choices_.specialty);
}

std::optional<QString> AppointmentBookingState::serviceValue() const {
    if (options_.booker == BookingBooker::device) {
        // What is shown follows buildDeviceBody(): the slot's service first, then the chosen one.
        const std::optional<Service>& shown = slotService() ? options_.slot->service : choices_.service;
        if (!shown || !shown->id) return std::nullopt;
        return QString::fromStdString(*shown->id);
    }
    // The chosen service may be a different copy of the record, so it is matched by id below;
    // while the list is still empty there is no value.
    if (!choices_.service || !choices_.service->id) return std::nullopt;
    // The list's own record, so the dropdown finds it among its items.
    for (const Service& s : services_)
        if (s.id == choices_.service->id) return choiceValueOf(s);
    return std::nullopt;
}

// An empty value clears the specialty, except for a logged-in practitioner, where it is ignored.
void AppointmentBookingState::onChangeSpecialty(const std::optional<QString>& value) {
    if (fixedOwner()) {
        if (!value || value->isEmpty()) {
            choices_.specialty.reset();
        } else {
            // The value is an id here; if it is not in the loaded list, the id alone is kept and
            // can still be sent.
            choices_.specialty = HIS_LOCAL::specialtyWithId(specialities_, value->toStdString());
        }
        emit changed();
        return;
    }
    const bool fixed = options_.booker == BookingBooker::loggedPractitioner;
    if (!value || value->isEmpty()) {
        if (fixed) return;
        choices_.specialty.reset();
        emit changed();
        return;
    }
    auto specialty = recordOfChoice<Specialty>(*value);
    // A value that does not decode leaves the earlier choice as it was.
    if (!specialty) return;
    choices_.specialty = std::move(specialty);
    // For a logged-in practitioner the service list depends on the specialty, so the old service
    // may no longer be in it.
    if (fixed) choices_.service.reset();
    settleInsurance();
    emit changed();
}

// Replaces the practitioner and starts over with slot, room, date and service, then loads the new
// doctor's services.
void AppointmentBookingState::onChangeDoctor(const QString& value) {
    auto doctor = recordOfChoice<Practitioner>(value);
    if (!doctor) return;
    choices_.practitioner = std::move(doctor);
    // Nobody is booked into the earlier doctor's slot or with his service.
    choices_.slot.reset();
    choices_.room.reset();
    choices_.queueDate.reset();
    choices_.service.reset();
    // With the service gone the insurance card is hidden, so this also withdraws its answer.
    settleInsurance();
    services_.clear();
    (void)getFullServices();
    // The load above has already run to its first wait, so the view sees an empty list with the
    // loading flag set.
    emit changed();
}

// No value clears the service; otherwise the value is read as an id for a device and as an encoded
// record for the rest.
void AppointmentBookingState::onChangeService(const std::optional<QString>& value) {
    if (!value) {
        choices_.service.reset();
        settleInsurance();
        emit changed();
        return;
    }
    // An id that matches no loaded service leaves the current one in place.
    if (options_.booker == BookingBooker::device) {
        for (const Service& s : services_)
            if (s.id && QString::fromStdString(*s.id) == *value) choices_.service = s;
        settleInsurance();
        emit changed();
        return;
    }
    auto service = recordOfChoice<Service>(*value);
    if (!service) return;
    // The chosen slot's service keeps the EMD flag it set.
    if (options_.booker == BookingBooker::givenSlot) {
        choices_.service = std::move(service);
        settleInsurance();
        emit changed();
        return;
    }
    // Read before the service is moved from on the next line. An absent flag counts as false.
    choices_.emd = service->emd == std::optional<bool>(true);
    choices_.service = std::move(service);
    settleInsurance();
    emit changed();
}

// Swaps in a new shared copy and never edits the old one, because bodies may still point to it.
void AppointmentBookingState::onChangePatient(const Patient& patient) {
    choices_.patient = std::make_shared<const Patient>(patient);
    choices_.patientId = patient.id.value_or(std::string());
    // The insurance card asks again about the new patient.
    choices_.insured = false;
    emit changed();
}

void AppointmentBookingState::onChangeDevice(const QString& value) {
    auto device = recordOfChoice<Equipment>(value);
    if (!device) return;
    // Takes the same path as the device fetched by getEquipment(), so both reset and reload alike.
    adoptDevice(std::move(*device));
}

// Does not emit changed(), unlike the other setters; the notes are picked up when the body is
// built.
void AppointmentBookingState::setNotes(const QString& notes) { choices_.notes = notes.toStdString(); }

// Drops any room and date, so that buildBookingBody() does not take the queue branch for a slot
// booking.
void AppointmentBookingState::onSelectedSlot(const AppointmentSlot& slot) {
    choices_.slot = slot;
    choices_.room.reset();
    choices_.queueDate.reset();
    // A slot of its own service books that service; otherwise the dropdown's stays.
    if (slot.service && options_.booker != BookingBooker::device) choices_.service = *slot.service;
    // The slot may have brought another service, for which the insurance card may not be shown.
    settleInsurance();
    emit changed();
}

// Room and date are set together, as the queue body needs both; the slot goes, so the two kinds of
// booking do not mix.
void AppointmentBookingState::onSelectedQueue(const DateTime& date, const QueueRoom& room) {
    choices_.room = room;
    choices_.queueDate = date;
    choices_.slot.reset();
    emit changed();
}

// Clears just the side its picker stands for, so an emptied slot picker does not lose a chosen
// room.
void AppointmentBookingState::onPickerCleared(AppointmentTimeState::Choice choice) {
    if (choice == AppointmentTimeState::Choice::slot) {
        choices_.slot.reset();
    } else {
        choices_.room.reset();
        choices_.queueDate.reset();
    }
    emit changed();
}

void AppointmentBookingState::onChangeLoading(bool busy) {
    busy_ = busy;
    emit changed();
}

void AppointmentBookingState::setOnline(bool online) {
    choices_.online = online;
    emit changed();
}

void AppointmentBookingState::setEmd(bool emd) {
    choices_.emd = emd;
    emit changed();
}

void AppointmentBookingState::setInsured(bool insured) {
    choices_.insured = insured;
    emit changed();
}

// Needs a patient with a nationality id and a service whose emd is true; an absent flag does not
// count.
bool AppointmentBookingState::showEmdCheckBox() const {
    const bool offered = HIS_LOCAL::hasText(patient().nationalityId) && choices_.service &&
                         choices_.service->emd == std::optional<bool>(true);
    // A slot picked beforehand or a device offers it before the insurance card has answered.
    return offered && (fixedOwner() || choices_.insured);
}

// A logged-in practitioner and a given slot show the card for any EMD service; a searched doctor
// and a device also need the patient's nationality id.
bool AppointmentBookingState::insuranceCardShown() const {
    if (!choices_.service || choices_.service->emd != std::optional<bool>(true)) return false;
    if (options_.booker == BookingBooker::loggedPractitioner || options_.booker == BookingBooker::givenSlot) return true;
    return HIS_LOCAL::hasText(patient().nationalityId);
}

// A card that is not shown cannot take back its answer, so a stale yes would still send the EMD
// flag. Called after the service may have changed; it can clear the answer but does not set it.
void AppointmentBookingState::settleInsurance() {
    if (!insuranceCardShown()) choices_.insured = false;
}

// Does nothing except for a searched doctor, whose service type comes from the options.
QCoro::Task<void> AppointmentBookingState::getFullServices() {
    if (!choices_.practitioner || options_.booker != BookingBooker::searchedDoctor) co_return;
    services_.clear();
    co_await loadServices(practitionerServicesFilter(choices_.practitioner->id.value_or("")), options_.type);
}

// Filter and type are taken by value because the coroutine outlives the caller's arguments:
// start() passes temporaries that are gone while the search is waiting.
QCoro::Task<void> AppointmentBookingState::loadServices(BaseFilter filter, std::string type) {
    // Taken before the wait; a later begin() or cancel() on the same slot makes this ticket false.
    const LoadSlot::Ticket ticket = servicesLoad_.begin();
    servicesLoading_ = true;
    const auto reply = co_await ServiceRepoImpl::instance().searchService(filter);
    // A reply for an earlier doctor changes nothing.
    if (!ticket) co_return;
    // Reached just by the current load, so an outdated reply cannot switch off the indicator of a
    // newer one.
    servicesLoading_ = false;
    services_.clear();
    // Keeps the services whose baseType equals the wanted type, such as "OUTPATIENT". A failed
    // search leaves the list empty and still signals, so the view stops waiting.
    if (reply.isSuccess && reply.result)
        for (const Service& s : reply.result->data)
            if (s.baseType == type) services_.push_back(s);
    emit changed();
}

// Looks up the chosen specialty's name among the loaded ones and otherwise falls back to the
// slot's speciality id, or to an empty text without a slot.
void AppointmentBookingState::updateSpecialityName() {
    const std::optional<std::string> id = choices_.specialty ? choices_.specialty->id : std::nullopt;
    for (const Specialty& s : specialities_) {
        if (id && s.id == id) {
            specialityName_ = QString::fromStdString(s.name.value_or(""));
            return;
        }
    }
    specialityName_ = QString::fromStdString(options_.slot ? options_.slot->specialityId.value_or("") : std::string());
}

QCoro::Task<void> AppointmentBookingState::getSpecialities() {
    const LoadSlot::Ticket ticket = specialitiesLoad_.begin();
    specialities_.clear();
    // Copied before the wait, so the baseType term that getSlotServices() adds to filter_
    // meanwhile does not reach this search.
    const BaseFilter filter = filter_;
    const auto reply = co_await PmsApi::searchSpeciality(filter);
    // On failure the list stays empty, and the name set by start() remains.
    if (!ticket || !reply.isSuccess) co_return;
    specialities_ = reply.result ? reply.result->data : std::vector<Specialty>();
    updateSpecialityName();
    // The owner's one specialty, unless the slot names its own (what is shown is what is sent).
    if (specialities_.size() == 1 && !slotSpecialty()) choices_.specialty = specialities_.front();
    emit changed();
}

// Loads the services for a given slot and preselects the first one that fits the specialty.
QCoro::Task<void> AppointmentBookingState::getSlotServices() {
    const LoadSlot::Ticket ticket = servicesLoad_.begin();
    services_.clear();
    servicesLoading_ = true;
    filter_.setFilterAnd("baseType", "EQ", Json("OUTPATIENT"));
    const BaseFilter filter = filter_;
    const auto reply = co_await ServiceRepoImpl::instance().searchService(filter);
    if (!ticket) co_return;
    servicesLoading_ = false;
    // Signals even on failure, so the view learns that loading has ended.
    if (!reply.isSuccess) {
        emit changed();
        co_return;
    }
    services_ = reply.result ? reply.result->data : std::vector<Service>();
    // getServices() filters by the chosen specialty, so without one nothing is preselected,
    // however many services came back.
    const std::vector<DropdownItem> available = getServices();
    if (!available.empty()) {
        auto first = recordOfChoice<Service>(*available.front().value);
        if (first) {
            // Same order as in onChangeService(): the flag is read before the record is moved.
            choices_.emd = first->emd == std::optional<bool>(true);
            choices_.service = std::move(first);
        }
    }
    // Without a practitioner start() runs no speciality search, so the list is derived from the
    // services instead.
    if (!options_.slotPractitioner) specialities_ = HIS_LOCAL::distinctSpecialities(services_);
    diag::print("Practitioner Services: " + std::to_string(services_.size()));
    settleInsurance();
    emit changed();
}

// Returns at once if the slot names no device; the user's choice then arrives through
// onChangeDevice().
QCoro::Task<void> AppointmentBookingState::getEquipment() {
    if (!slotDevice()) co_return;
    const LoadSlot::Ticket ticket = deviceLoad_.begin();
    auto reply = co_await MainRepoImpl::getEquipment(*options_.slot->equipmentId);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    adoptDevice(std::move(*reply.result));
}

// Makes a device current and reloads what depends on it. The order matters: compare with the old
// device, replace it, drop choices that no longer fit, then start the searches.
void AppointmentBookingState::adoptDevice(Equipment device) {
    // A device chosen before the current one changes nothing: its reads lose their tickets.
    deviceLoad_.cancel();
    // Compared before device_ is overwritten. It is false for the first device, so a service and
    // slot seeded by the constructor survive, and false when the same device comes again.
    const bool another = device_ && device_->id != device.id;
    device_ = std::move(device);
    choices_.specialty.reset();
    // The first of the device's specialities is preselected by id; its name becomes available when
    // the search returns.
    if (!device_->specialityIds.empty()) choices_.specialty = HIS_LOCAL::specialtyWithId({}, device_->specialityIds.front());
    // Nobody is booked with another device's service or into its slot.
    if (another && !slotService()) choices_.service.reset();
    // A slot passed in with the options is kept, as it is the one being booked.
    if (another && !options_.slot) choices_.slot.reset();
    services_.clear();
    specialities_.clear();
    if (!device_->serviceIds.empty()) {
        (void)getDeviceServices(HIS_LOCAL::idsFilter(device_->serviceIds));
    } else {
        // With no ids there is nothing to search, but a search for the earlier device may still be
        // running; cancelling keeps its reply out of the emptied list.
        servicesLoad_.cancel();
    }
    if (!device_->specialityIds.empty()) {
        (void)getDeviceSpecialties(HIS_LOCAL::idsFilter(device_->specialityIds));
    } else {
        specialitiesLoad_.cancel();
    }
    // Shows the cleared lists at once; each search signals again when its reply is taken over.
    emit changed();
}

// Fills the list for the current device; a failed or outdated reply leaves it as adoptDevice()
// emptied it.
QCoro::Task<void> AppointmentBookingState::getDeviceServices(BaseFilter filter) {
    const LoadSlot::Ticket ticket = servicesLoad_.begin();
    const auto reply = co_await ServiceRepoImpl::instance().searchService(filter);
    if (!ticket || !reply.isSuccess) co_return;
    services_ = reply.result ? reply.result->data : std::vector<Service>();
    // Preselects the first service just when none with an id is chosen, so the slot's service or
    // the user's pick is not overwritten.
    if (!services_.empty() && !(choices_.service && choices_.service->id)) choices_.service = services_.front();
    settleInsurance();
    emit changed();
}

// Fills the list and leaves the chosen specialty alone: the dropdown matches it by id, so the bare
// record set in adoptDevice() is enough.
QCoro::Task<void> AppointmentBookingState::getDeviceSpecialties(BaseFilter filter) {
    const LoadSlot::Ticket ticket = specialitiesLoad_.begin();
    const auto reply = co_await PmsApi::searchSpeciality(filter);
    if (!ticket || !reply.isSuccess) co_return;
    specialities_ = reply.result ? reply.result->data : std::vector<Specialty>();
    emit changed();
}

} // namespace his

#include "moc_appointment_booking_state.cpp"
