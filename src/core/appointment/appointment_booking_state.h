#pragma once

// The state of the drawers that book one known patient with a practitioner: the specialty, the
// doctor, a slot or a queue place, and one of the doctor's services. Who books is a policy: a
// doctor searched in the drawer, or the practitioner who is logged in.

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
    };

    explicit AppointmentBookingState(Options options, QObject* parent = nullptr);

    // The logged-in practitioner's services are loaded once here.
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
    // The logged-in practitioner's specialities, each valued with its JSON text.
    std::vector<DropdownItem> specialtyItems() const;
    // What the dropdowns show: the chosen record as one of their items, or nothing.
    std::optional<QString> specialtyValue() const;
    std::optional<QString> serviceValue() const;

    // A specialty's JSON text (the suggestion's or the dropdown's value).
    void onChangeSpecialty(const std::optional<QString>& value);
    // A doctor suggestion's JSON text: the earlier doctor's slot, queue place and services go.
    void onChangeDoctor(const QString& value);
    void onChangeService(const std::optional<QString>& value);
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
    // Not while the booking goes under the state insurance.
    bool payNowShown() const { return !(choices_.insured && choices_.emd); }
    BookingBodyOutcome bookingBody(bool formValid) const { return buildBookingBody(choices_, formValid); }

    // The chosen doctor's services of the drawer's type.
    QCoro::Task<void> getFullServices();

signals:
    void changed();

private:
    QCoro::Task<void> loadServices(BaseFilter filter, std::string type);
    // Without the insurance card nobody answered that the patient is insured.
    void settleInsurance();

    Options options_;
    BookingChoices choices_;
    std::vector<Service> services_;
    bool busy_ = false;
    bool servicesLoading_ = false;
    LoadSlot servicesLoad_{this};
};

} // namespace his
