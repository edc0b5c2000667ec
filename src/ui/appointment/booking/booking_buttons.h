#pragma once

// The buttons that end every booking drawer: book (pay later), and book then pay (pay now).
// Both run the booking road of BookingRunner.

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "core/appointment/booking_runner.h"

namespace his {

class AppOutlinedButton;
class AppSolidButton;

struct BookingButtonOptions {
    // The drawer's booking, nothing while its form is not complete.
    std::function<std::optional<BookingBody>()> getBody;
    bool disabled = false;
    std::function<void(bool)> onChangeLoading;
    std::function<void(bool)> onSuccess;
    // Closes the drawer; none: the modal surface the button stands in.
    std::function<void(std::optional<bool>)> closeDrawer;
    std::chrono::milliseconds interval{1000};
};

class AppointmentBookPayLaterBtn : public QWidget {
    Q_OBJECT
public:
    // type: the drawer's booking type ("EMERGENCY" labels it "Pay_later").
    AppointmentBookPayLaterBtn(BookingButtonOptions options, std::optional<std::string> type = std::nullopt,
                               QWidget* parent = nullptr);
    AppOutlinedButton* button() const { return button_; }
    BookingRunner& runner() { return *runner_; }
    void setBookingDisabled(bool disabled);

private:
    BookingButtonOptions options_;
    BookingRunner* runner_;
    AppOutlinedButton* button_;
};

class AppointmentBookPayNowBtn : public QWidget {
    Q_OBJECT
public:
    // patient: the patient being booked (the billing tab's title and address).
    AppointmentBookPayNowBtn(BookingButtonOptions options, std::optional<Patient> patient, QWidget* parent = nullptr);
    // Null when not shown (DIRECT_PAY "false", or a patient whose record is not verified).
    AppSolidButton* button() const { return button_; }
    BookingRunner& runner() { return *runner_; }
    void setBookingDisabled(bool disabled);

private:
    BookingButtonOptions options_;
    BookingRunner* runner_;
    AppSolidButton* button_ = nullptr;
};

} // namespace his
