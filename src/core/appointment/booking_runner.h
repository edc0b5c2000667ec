#pragma once

// The road of every booking button: register a visit whose primary order is the booking, ask
// once a second whether all its orders are booked, then finish once (close the drawer, or create
// the visit's invoice and open its billing tab).

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/appointment/appointment_bodies.h"
#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

// A booking into a slot or into a queue.
using BookingBody = std::variant<CreateBodyAppointment, CreateBodyAppointmentQueue>;

// The booking's patient id, "" when it has none.
std::string bookingPatientId(const BookingBody& body);

// Whether the pay-now button is shown: not when DIRECT_PAY is exactly "false" (absent counts as
// "true", any other text shows it), nor when the given patient's record is not verified.
bool payNowShown(const std::optional<Patient>& patient);

// The billing page of an invoice: "/billing/billing_details?id=…&patientId=…&visitId=…".
std::string billingDetailsPath(std::int64_t invoiceId, const std::string& patientId, const std::string& visitId);

class BookingRunner : public QObject {
    Q_OBJECT
public:
    enum class Mode { payLater, payNow };
    struct Options {
        Mode mode = Mode::payLater;
        // Called with true when a booking starts and with false when it ends without closing.
        std::function<void(bool)> onChangeLoading;
        // Called with true once the visit is booked.
        std::function<void(bool)> onSuccess;
        // Closes the drawer: with true after a pay-later booking, without a result before the
        // billing tab opens.
        std::function<void(std::optional<bool>)> closeDrawer;
        // The patient the billing tab is titled and addressed with (pay now).
        std::optional<Patient> patient;
        std::chrono::milliseconds interval{1000};
        int maxAnswers = 60;
    };

    explicit BookingRunner(Options options, QObject* parent = nullptr);

    // Runs the booking of the body; nothing without a body, with a body without a patient id, or
    // while a booking is running. After a time-out the same body asks again about the visit the
    // server already made instead of registering another.
    QCoro::Task<void> book(std::optional<BookingBody> body);

    bool isRunning() const { return running_; }
    int triesLeft() const { return triesLeft_; }
    const std::optional<std::string>& visitId() const { return visitId_; }

private:
    QCoro::Task<void> run(BookingBody body, LoadSlot::Ticket ticket);
    QCoro::Task<bool> check(const LoadSlot::Ticket& ticket);
    QCoro::Task<void> createInvoice(LoadSlot::Ticket ticket);
    QCoro::Task<void> fail(QString text);
    void setLoading(bool loading);

    Options options_;
    bool running_ = false;
    int triesLeft_;
    bool booked_ = false;
    std::optional<std::string> visitId_;
    // The body the kept visit was registered for.
    std::optional<Json> visitBody_;
    LoadSlot booking_{this};
    LoadSlot poll_{this};
};

} // namespace his
