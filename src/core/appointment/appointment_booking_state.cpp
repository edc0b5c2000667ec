#include "core/appointment/appointment_booking_state.h"

#include <algorithm>

#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/directory/service_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kServiceCount = 100;

// The record a dropdown or suggestion value stands for; none when it does not read as one.
template <class R> std::optional<R> recordOf(const QString& value) {
    try {
        return R::fromJson(parseJsonOrThrow(value.toStdString()));
    } catch (const std::exception& e) {
        diag::print(std::string("booking choice: ") + e.what());
        return std::nullopt;
    }
}

template <class R> QString valueOf(const R& record) { return QString::fromStdString(record.toJson().dump()); }

bool offersSpecialty(const Service& service, const std::string& specialtyId) {
    if (!service.specialities) return false;
    return std::any_of(service.specialities->begin(), service.specialities->end(),
                       [&](const Specialty& s) { return s.id == specialtyId; });
}

} // namespace HIS_LOCAL
} // namespace

BookingBodyOutcome buildBookingBody(const BookingChoices& c, bool formValid) {
    BookingBodyOutcome out;
    if (!formValid || !c.service) {
        out.formFailed = true;
        return out;
    }
    const bool emd = c.insured && c.emd;
    const std::optional<std::string> specialtyId = c.specialty ? c.specialty->id : std::nullopt;
    if (c.room) {
        if (!c.queueDate) {
            out.messageKey = "Please_select_date";
            return out;
        }
        out.body = CreateBodyAppointmentQueue(c.queueDate, emd, c.room->locationId, c.patient, c.patientId,
                                              c.practitioner ? c.practitioner->id : std::nullopt, c.room->id,
                                              c.service->id, specialtyId);
        return out;
    }
    if (!c.slot || !c.slot->startDateTime) {
        out.messageKey = "Please_select_time_slot";
        return out;
    }
    out.body = CreateBodyAppointment(c.slot->id, *c.slot->startDateTime, emd, c.slot->locationId, c.patient, c.patientId,
                                     c.service->id, c.service->baseType, specialtyId, std::string(), std::nullopt,
                                     c.online);
    return out;
}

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
    for (const Service& s : services) ids.push_back(s.id ? Json(*s.id) : Json());
    filter.setFilterAnd("id", "EQ", ids);
    return filter;
}

AppointmentBookingState::AppointmentBookingState(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    choices_.patient = std::make_shared<const Patient>(options_.patient);
    choices_.patientId = options_.patient.id.value_or(std::string());
    if (options_.booker == BookingBooker::loggedPractitioner) {
        options_.type = "OUTPATIENT";
        options_.allowSlot = true;
        if (options_.loggedPractitioner) choices_.practitioner = *options_.loggedPractitioner;
    }
}

void AppointmentBookingState::start() {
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

std::vector<DropdownItem> AppointmentBookingState::getServices() const {
    std::vector<DropdownItem> out;
    if (!choices_.specialty || !choices_.specialty->id) return out;
    for (const Service& s : services_)
        if (HIS_LOCAL::offersSpecialty(s, *choices_.specialty->id))
            out.emplace_back(QString::fromStdString(s.name.value_or("")), HIS_LOCAL::valueOf(s), QString());
    return out;
}

std::vector<DropdownItem> AppointmentBookingState::specialtyItems() const {
    std::vector<DropdownItem> out;
    if (!choices_.practitioner) return out;
    for (const Specialty& s : choices_.practitioner->specialities)
        out.emplace_back(QString::fromStdString(s.name.value_or("")), HIS_LOCAL::valueOf(s));
    return out;
}

std::optional<QString> AppointmentBookingState::specialtyValue() const {
    if (!choices_.specialty) return std::nullopt;
    return HIS_LOCAL::valueOf(*choices_.specialty);
}

std::optional<QString> AppointmentBookingState::serviceValue() const {
    if (!choices_.service || !choices_.service->id) return std::nullopt;
    // The list's own record, so the dropdown finds it among its items.
    for (const Service& s : services_)
        if (s.id == choices_.service->id) return HIS_LOCAL::valueOf(s);
    return std::nullopt;
}

void AppointmentBookingState::onChangeSpecialty(const std::optional<QString>& value) {
    const bool fixed = options_.booker == BookingBooker::loggedPractitioner;
    if (!value || value->isEmpty()) {
        if (fixed) return;
        choices_.specialty.reset();
        emit changed();
        return;
    }
    auto specialty = HIS_LOCAL::recordOf<Specialty>(*value);
    if (!specialty) return;
    choices_.specialty = std::move(specialty);
    if (fixed) choices_.service.reset();
    settleInsurance();
    emit changed();
}

void AppointmentBookingState::onChangeDoctor(const QString& value) {
    auto doctor = HIS_LOCAL::recordOf<Practitioner>(value);
    if (!doctor) return;
    choices_.practitioner = std::move(doctor);
    // Nobody is booked into the earlier doctor's slot or with his service.
    choices_.slot.reset();
    choices_.room.reset();
    choices_.queueDate.reset();
    choices_.service.reset();
    settleInsurance();
    services_.clear();
    (void)getFullServices();
    emit changed();
}

void AppointmentBookingState::onChangeService(const std::optional<QString>& value) {
    if (!value) {
        choices_.service.reset();
        settleInsurance();
        emit changed();
        return;
    }
    auto service = HIS_LOCAL::recordOf<Service>(*value);
    if (!service) return;
    choices_.emd = service->emd == std::optional<bool>(true);
    choices_.service = std::move(service);
    settleInsurance();
    emit changed();
}

void AppointmentBookingState::onSelectedSlot(const AppointmentSlot& slot) {
    choices_.slot = slot;
    choices_.room.reset();
    choices_.queueDate.reset();
    // A slot of its own service books that service; otherwise the dropdown's stays.
    if (slot.service) choices_.service = *slot.service;
    settleInsurance();
    emit changed();
}

void AppointmentBookingState::onSelectedQueue(const DateTime& date, const QueueRoom& room) {
    choices_.room = room;
    choices_.queueDate = date;
    choices_.slot.reset();
    emit changed();
}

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

bool AppointmentBookingState::showEmdCheckBox() const {
    const auto& nationalityId = options_.patient.nationalityId;
    return nationalityId && !nationalityId->empty() && choices_.service &&
           choices_.service->emd == std::optional<bool>(true) && choices_.insured;
}

bool AppointmentBookingState::insuranceCardShown() const {
    if (!choices_.service || choices_.service->emd != std::optional<bool>(true)) return false;
    if (options_.booker == BookingBooker::loggedPractitioner) return true;
    const auto& nationalityId = options_.patient.nationalityId;
    return nationalityId && !nationalityId->empty();
}

void AppointmentBookingState::settleInsurance() {
    if (!insuranceCardShown()) choices_.insured = false;
}

QCoro::Task<void> AppointmentBookingState::getFullServices() {
    if (!choices_.practitioner || options_.booker != BookingBooker::searchedDoctor) co_return;
    services_.clear();
    co_await loadServices(practitionerServicesFilter(choices_.practitioner->id.value_or("")), options_.type);
}

QCoro::Task<void> AppointmentBookingState::loadServices(BaseFilter filter, std::string type) {
    const LoadSlot::Ticket ticket = servicesLoad_.begin();
    servicesLoading_ = true;
    const auto reply = co_await ServiceRepoImpl::instance().searchService(filter);
    // A reply for an earlier doctor changes nothing.
    if (!ticket) co_return;
    servicesLoading_ = false;
    services_.clear();
    if (reply.isSuccess && reply.result)
        for (const Service& s : reply.result->data)
            if (s.baseType == type) services_.push_back(s);
    emit changed();
}

} // namespace his

#include "moc_appointment_booking_state.cpp"
