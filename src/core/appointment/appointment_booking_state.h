#pragma once

// The state of the booking drawers: the patient, the specialty, the doctor or device, a slot or a
// queue place, and one of the owner's services. Who books is a policy: a doctor searched in the
// drawer, the practitioner who is logged in, the owner of a slot picked beforehand, or a device.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/appointment/appointment_slot.h"
#include "core/appointment/appointment_time_state.h"
#include "core/appointment/booking_runner.h"
#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

// Who the patient is booked with.
enum class BookingBooker {
    searchedDoctor,      // chosen through the specialty and doctor searches
    loggedPractitioner,  // the session's practitioner, with his own specialities and services
    givenSlot,           // a practitioner's or a room's slot picked on the calendar or the list
    device,              // a device's slot, or a device searched in the drawer and a slot picked
};

// Everything a booking body is made of.
struct BookingChoices {
    std::shared_ptr<const Patient> patient;
    std::string patientId;
    std::optional<Specialty> specialty;
    std::optional<Practitioner> practitioner;
    std::optional<Service> service;
    std::optional<AppointmentSlot> slot;
    std::optional<QueueRoom> room;
    std::optional<DateTime> queueDate;
    bool online = false;
    bool emd = false;
    bool insured = false;
    std::string notes;
};

// A body, or why there is none: the key of the message to show, or a form that did not validate
// (its inputs show their own messages).
struct BookingBodyOutcome {
    std::optional<BookingBody> body;
    std::optional<std::string> messageKey;
    bool formFailed = false;
};

// The booking of the choices: a queue place when a room is chosen, else a slot. formValid: the
// drawer's form validated; a missing service fails the form too.
BookingBodyOutcome buildBookingBody(const BookingChoices& choices, bool formValid);

// The booking of a slot picked beforehand: the given room's id, the notes as description; nothing
// without a patient (with the key of the message).
BookingBodyOutcome buildGivenSlotBody(const BookingChoices& choices, const std::optional<Location>& location,
                                      bool formValid);
// The booking of a device's slot: the slot's own service wins over the chosen one; a missing
// specialty fails the form.
BookingBodyOutcome buildDeviceBody(const BookingChoices& choices);

// The services that name the practitioner.
BaseFilter practitionerServicesFilter(const std::string& practitionerId);
// The catalogue records of the given services.
BaseFilter ownServicesFilter(const std::vector<Service>& services);

class AppointmentBookingState : public QObject {
    Q_OBJECT
public:
    struct Options {
        Patient patient;
        // "OUTPATIENT" or "EMERGENCY": the doctor's services and the queue rooms of this type.
        std::string type = "OUTPATIENT";
        bool allowSlot = true;
        BookingBooker booker = BookingBooker::searchedDoctor;
        // The logged-in practitioner (loggedPractitioner policy); none: nobody can be booked.
        std::shared_ptr<const Practitioner> loggedPractitioner;
        // givenSlot: the slot's owner; none for a room's slot.
        std::optional<Practitioner> slotPractitioner;
        // givenSlot (required) and device (optional): the slot to book.
        std::optional<AppointmentSlot> slot;
        // givenSlot: the room of the slot as the opener knows it.
        std::optional<Location> location;
    };

    explicit AppointmentBookingState(Options options, QObject* parent = nullptr);

    // The first loads: the logged-in practitioner's services, a given slot's specialities and
    // services, a device slot's device.
    void start();

    const Options& options() const { return options_; }
    const BookingChoices& choices() const { return choices_; }
    const std::vector<Service>& services() const { return services_; }
    bool busy() const { return busy_; }
    bool servicesLoading() const { return servicesLoading_; }
    // The practitioner policy without a logged-in practitioner books nobody.
    bool canBook() const;
    // "Enroll_to_emergency" for an emergency drawer of searched doctors, else "Create_appointment".
    const char* titleKey() const;

    // The chosen specialty's services, each valued with its JSON text.
    std::vector<DropdownItem> getServices() const;
    // The logged-in practitioner's specialities, each valued with its JSON text; the loaded
    // specialities of a given slot or a device, valued with their ids.
    std::vector<DropdownItem> specialtyItems() const;
    const std::vector<Specialty>& specialities() const { return specialities_; }
    // The name of the slot's specialty (givenSlot).
    const QString& specialityName() const { return specialityName_; }
    const std::optional<Equipment>& device() const { return device_; }
    // A practitioner's slot (givenSlot): a room's slot has no practitioner.
    bool practitionerSlot() const { return options_.slotPractitioner.has_value(); }
    // The slot names its own specialty / service (givenSlot and device).
    bool slotSpecialty() const;
    bool slotService() const;
    // device: the slot names its device, so neither device search nor picker is offered.
    bool slotDevice() const;
    // device: both buttons want a patient and a slot.
    bool buttonsEnabled() const;
    // What the dropdowns show: the chosen record as one of their items, or nothing.
    std::optional<QString> specialtyValue() const;
    std::optional<QString> serviceValue() const;

    // A specialty's JSON text (the suggestion's or the dropdown's value).
    void onChangeSpecialty(const std::optional<QString>& value);
    // A doctor suggestion's JSON text: the earlier doctor's slot, queue place and services go.
    void onChangeDoctor(const QString& value);
    void onChangeService(const std::optional<QString>& value);
    void onChangePatient(const Patient& patient);
    // A device suggestion's JSON text: its services and specialities load, the first of each chosen.
    void onChangeDevice(const QString& value);
    void setNotes(const QString& notes);
    // The picker's reports; the latest one wins.
    void onSelectedSlot(const AppointmentSlot& slot);
    void onSelectedQueue(const DateTime& date, const QueueRoom& room);
    void onPickerCleared(AppointmentTimeState::Choice choice);
    void onChangeLoading(bool busy);
    void setOnline(bool online);
    void setEmd(bool emd);
    void setInsured(bool insured);

    bool showEmdCheckBox() const;
    // The insurance card asks about the patient: the chosen service goes under the state
    // insurance (and, with searched doctors, the patient has a national id).
    bool insuranceCardShown() const;
    // Not while the booking goes under the state insurance (a device booking always offers it).
    bool payNowShown() const;
    BookingBodyOutcome bookingBody(bool formValid) const;

    // The chosen doctor's services of the drawer's type.
    QCoro::Task<void> getFullServices();
    // givenSlot: the owner's specialities and outpatient services on the shared filter.
    QCoro::Task<void> getSpecialities();
    QCoro::Task<void> getSlotServices();
    // device: the device of the slot, then its services and specialities.
    QCoro::Task<void> getEquipment();

signals:
    void changed();

private:
    QCoro::Task<void> loadServices(BaseFilter filter, std::string type);
    // Without the insurance card nobody answered that the patient is insured.
    void settleInsurance();
    const Patient& patient() const { return *choices_.patient; }
    bool fixedOwner() const;
    void updateSpecialityName();
    void adoptDevice(Equipment device);
    QCoro::Task<void> getDeviceServices(BaseFilter filter);
    QCoro::Task<void> getDeviceSpecialties(BaseFilter filter);

    Options options_;
    BookingChoices choices_;
    std::vector<Service> services_;
    bool busy_ = false;
    bool servicesLoading_ = false;
    LoadSlot servicesLoad_{this};
    std::vector<Specialty> specialities_;
    QString specialityName_;
    // givenSlot: the owner's term, shared by the specialty and service searches.
    BaseFilter filter_;
    std::optional<Equipment> device_;
    LoadSlot specialitiesLoad_{this};
    LoadSlot deviceLoad_{this};
};

} // namespace his
