#pragma once

// The states of the dialogs that change a booking: cancel (a reason), update (patient, service,
// notes) and transfer (another slot). Each sends one request; a reply that arrives after its
// dialog has gone answers nothing.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_bodies.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"

namespace his {

// The update and transfer dialogs count only the status 200 as done.
inline bool answeredOk(const ResponseMeta& reply) { return reply.statusCode == 200; }

// The cancel reason (of appointmentCancelReasons) that takes a typed text.
inline constexpr const char* kOtherCancelReason = "Бусад";

class BookingCancelState : public QObject {
    Q_OBJECT
public:
    BookingCancelState(Appointment appointment, DateTime startTime, QObject* parent = nullptr);

    const Appointment& appointment() const { return appointment_; }
    const DateTime& startTime() const { return startTime_; }
    bool paid() const;
    const std::optional<QString>& reason() const { return reason_; }
    // The chosen reason is "Бусад": the typed text is the reason.
    bool otherChosen() const;
    void chooseReason(std::optional<QString> reason);
    void setOtherText(QString text) { otherText_ = std::move(text); }

    // What a press sends: none without a reason, or with "Бусад" and nothing typed.
    std::optional<CreateBodyCancelAppointment> body() const;
    // Sends the body: the reply, or nothing when there was no body or the state has gone.
    QCoro::Task<std::optional<ResponseMeta>> cancel();

signals:
    void changed();

private:
    Appointment appointment_;
    DateTime startTime_;
    std::optional<QString> reason_;
    QString otherText_;
    LoadSlot request_{this};
};

// The form ids of the update dialog's new side.
namespace BookingUpdateField {
inline constexpr int department = 1;
inline constexpr int dateTime = 3;
inline constexpr int service = 4;
inline constexpr int price = 5;
} // namespace BookingUpdateField

class BookingUpdateState : public QObject {
    Q_OBJECT
public:
    explicit BookingUpdateState(Appointment appointment, QObject* parent = nullptr);

    // Loads the services; a failure leaves the choices empty.
    QCoro::Task<void> loadServices();

    const Appointment& appointment() const { return appointment_; }
    const std::vector<Service>& services() const { return services_; }
    // One choice per loaded service: its name, its id as value.
    std::vector<DropdownItem> serviceOptions() const;
    const std::optional<Patient>& newPatient() const { return newPatient_; }
    const std::optional<Service>& chosenService() const { return chosenService_; }
    const std::map<int, QString>& values() const { return values_; }

    void setNewPatient(const Patient& patient);
    void setNotes(QString notes) { notes_ = std::move(notes); }
    // The form's values by field id; the service (id 4, a service id) also fills the price (id 5).
    void onValues(const std::map<int, QString>& values);

    // The current booking as the left side shows it.
    QString currentPatient() const;
    QString currentDoctor() const;
    QString currentDateTime() const;
    QString currentSpecialty() const;
    QString currentService() const;
    QString currentPrice() const;

    UpdateBodyAppointment body() const;
    // Sends the body: the reply, or nothing when the state has gone.
    QCoro::Task<std::optional<ResponseMeta>> apply();

signals:
    void changed();

private:
    Appointment appointment_;
    std::vector<Service> services_;
    std::optional<Patient> newPatient_;
    std::optional<Service> chosenService_;
    QString notes_;
    std::map<int, QString> values_;
    LoadSlot servicesLoad_{this};
    LoadSlot request_{this};
};

class TransferAppointmentState : public QObject {
    Q_OBJECT
public:
    TransferAppointmentState(Appointment appointment, AppointmentSlot currentSlot, QObject* parent = nullptr);

    const Appointment& appointment() const { return appointment_; }
    const AppointmentSlot& currentSlot() const { return currentSlot_; }
    // The current slot's service price; 0 without one.
    Money currentPrice() const;
    const std::optional<AppointmentSlot>& newSlot() const { return newSlot_; }
    void chooseSlot(const AppointmentSlot& slot);

    // None until a new slot is chosen.
    std::optional<CreateBodyAppointmentTransfer> body(const QString& reason) const;
    // Sends the body: the reply, or nothing without a new slot or when the state has gone.
    QCoro::Task<std::optional<ResponseMeta>> save(QString reason);

signals:
    void changed();

private:
    Appointment appointment_;
    AppointmentSlot currentSlot_;
    std::optional<AppointmentSlot> newSlot_;
    LoadSlot request_{this};
};

} // namespace his
