#pragma once

// The drawers that book one known patient with a practitioner: CreateAppointmentDrawer (a
// specialty and doctor searched, then a slot or queue place and a service) and
// CreateAppointmentByPractitioner (the logged-in doctor's own specialities and services).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "core/appointment/appointment_booking_state.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppDropdown;
class AppFullScreenLoader;
class AppointmentBookPayLaterBtn;
class AppointmentBookPayNowBtn;
class AppointmentTime;
class BookAppointmentPatientListTile;
class DialogRegistry;
class DuplicatedAppointmentInfo;
class FormScope;
class InsuranceInfoCard;
class SelectedServiceInfo;
class TitleDrawer;

// The view both drawers share, laid out by its state's policy.
class AppointmentBookingView : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        bool showTitle = true;
        bool showPatient = true;
        bool showDuplicate = true;
        bool payNow = true;
        std::function<void(bool)> onSuccess;
        // The booking check's pace.
        std::chrono::milliseconds interval{1000};
    };

    AppointmentBookingState& state() { return state_; }
    // The drawer's booking for the buttons: shows the message of a choice not complete.
    std::optional<BookingBody> getCreateBodyAppointment();

    TitleDrawer* title() const { return title_; }
    AppAutoCompleteAsync* specialtySearch() const { return specialtySearch_; }
    AppDropdown* specialtyDropdown() const { return specialtyDropdown_; }
    // Null until a specialty is chosen.
    AppAutoCompleteAsync* doctorSearch() const { return doctorSearch_; }
    // Null until a practitioner is known.
    AppointmentTime* picker() const { return picker_; }
    QWidget* doctorCard() const { return doctorCard_; }
    AppDropdown* serviceDropdown() const { return serviceDropdown_; }
    // Null without a chosen service.
    SelectedServiceInfo* serviceInfo() const { return serviceInfo_; }
    InsuranceInfoCard* insuranceCard() const { return insurance_; }
    BookAppointmentPatientListTile* patientTile() const { return patientTile_; }
    DuplicatedAppointmentInfo* duplicateNotice() const { return duplicate_; }
    AppointmentBookPayLaterBtn* payLaterButton() const { return payLater_; }
    AppointmentBookPayNowBtn* payNowButton() const { return payNow_; }
    // Shown instead of the form when nobody can be booked.
    QLabel* notFoundLabel() const { return notFound_; }
    AppFullScreenLoader* busyOverlay() const { return overlay_; }

protected:
    AppointmentBookingView(AppointmentBookingState::Options options, Layout layout, QWidget* parent);

private:
    QWidget* buildBody(QWidget* parent);
    void buildSearchRow(QVBoxLayout* column, QWidget* body);
    void buildButtons(QVBoxLayout* column, QWidget* body);
    AppDropdown* makeServiceDropdown(QWidget* parent);
    void render();
    void renderDoctorSearch();
    void renderPractitioner();
    void renderServiceDropdown();
    void renderServiceCards();

    AppointmentBookingState state_;
    Layout layout_;
    FormScope* form_;
    TitleDrawer* title_ = nullptr;
    AppAutoCompleteAsync* specialtySearch_ = nullptr;
    AppDropdown* specialtyDropdown_ = nullptr;
    QWidget* doctorBox_ = nullptr;
    QPointer<AppAutoCompleteAsync> doctorSearch_;
    std::optional<std::string> doctorSearchFor_;
    QWidget* practitionerBox_ = nullptr;
    QPointer<QWidget> doctorCard_;
    QPointer<AppointmentTime> picker_;
    std::optional<std::string> pickerFor_;
    QWidget* serviceBox_ = nullptr;
    QPointer<AppDropdown> serviceDropdown_;
    QWidget* serviceCardBox_ = nullptr;
    QPointer<SelectedServiceInfo> serviceInfo_;
    std::string serviceCardKey_;
    QPointer<InsuranceInfoCard> insurance_;
    QPointer<QWidget> emdCard_;
    BookAppointmentPatientListTile* patientTile_ = nullptr;
    DuplicatedAppointmentInfo* duplicate_ = nullptr;
    AppointmentBookPayLaterBtn* payLater_ = nullptr;
    AppointmentBookPayNowBtn* payNow_ = nullptr;
    QLabel* notFound_ = nullptr;
    QPointer<AppFullScreenLoader> overlay_;
};

// Books a patient with a doctor chosen by specialty.
class CreateAppointmentDrawer : public AppointmentBookingView {
    Q_OBJECT
public:
    struct Options {
        Patient patient;
        bool allowSlot = true;
        std::string type = "OUTPATIENT";
        bool showTitle = true;
        bool showPatient = true;
        std::function<void(bool)> onSuccess;
        std::chrono::milliseconds interval{1000};
    };
    explicit CreateAppointmentDrawer(Options options, QWidget* parent = nullptr);
};

// Books a patient with the logged-in practitioner for one of his outpatient services.
class CreateAppointmentByPractitioner : public AppointmentBookingView {
    Q_OBJECT
public:
    CreateAppointmentByPractitioner(Patient patient, std::shared_ptr<const Practitioner> practitioner,
                                    QWidget* parent = nullptr,
                                    std::chrono::milliseconds interval = std::chrono::milliseconds(1000));
};

// Registers both drawers, each opened in a side drawer and answering true after a booking.
void registerAppointmentDialogs(DialogRegistry& dialogs);

} // namespace his
