#pragma once

// The booking drawers: CreateAppointmentDrawer (a specialty and doctor searched, then a slot or
// queue place and a service), CreateAppointmentByPractitioner (the logged-in doctor's own
// specialities and services), CreateAppointmentPatientDrawer (a slot picked beforehand, the patient
// chosen here) and CreateEquipmentAppointmentDrawer (a device's slot).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/appointment/appointment_booking_state.h"
// The accessors hand out guarded pointers, so these types are needed whole.
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/booking/booking_patient_tile.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/drawer_surface.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppointmentBookPayLaterBtn;
class AppointmentBookPayNowBtn;
class AppInputField;
class AppPatientField;
class EmdInfoCard;
class BookAppointmentPatientListTile;
class DialogRegistry;
class DuplicatedAppointmentInfo;
class FormScope;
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
    // Slot picked beforehand and device drawers; null where the layout has none.
    AppPatientField* patientField() const { return patientField_; }
    AppInputField* notesField() const { return notes_; }
    // The read-only specialty of a slot that names one.
    AppInputField* specialtyNameField() const { return specialtyName_; }
    AppAutoCompleteAsync* deviceSearch() const { return deviceSearch_; }
    QWidget* ownerCard() const { return ownerCard_; }
    EmdInfoCard* emdCard() const;

protected:
    AppointmentBookingView(AppointmentBookingState::Options options, Layout layout, QWidget* parent);

private:
    QWidget* buildBody(QWidget* parent);
    void buildSearchRow(QVBoxLayout* column, QWidget* body);
    void buildButtons(QVBoxLayout* column, QWidget* body);
    void buildGivenSlotBody(QVBoxLayout* column, QWidget* body);
    void buildDeviceBody(QVBoxLayout* column, QWidget* body);
    void buildPatientRow(QVBoxLayout* column, QWidget* body, bool fieldShown, bool fieldLabel);
    void buildNotes(QVBoxLayout* column, QWidget* body);
    QWidget* slotTimeRow(QWidget* body);
    AppDropdown* makeServiceDropdown(QWidget* parent);
    void renderSpecialtyDropdown();
    void renderDevice();
    void renderPatient();
    void renderPayNow();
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
    QWidget* specialtyBox_ = nullptr;
    AppInputField* specialtyName_ = nullptr;
    QWidget* insuranceBox_ = nullptr;
    QWidget* tileBox_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    std::string payNowFor_;
    AppPatientField* patientField_ = nullptr;
    AppInputField* notes_ = nullptr;
    AppAutoCompleteAsync* deviceSearch_ = nullptr;
    QWidget* deviceCardBox_ = nullptr;
    QWidget* pickerBox_ = nullptr;
    QPointer<QWidget> ownerCard_;
    std::optional<std::string> deviceCardFor_;
    bool deviceCardShown_ = false;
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

// Books a patient into a practitioner's or a room's slot picked on the calendar or in the list.
class CreateAppointmentPatientDrawer : public AppointmentBookingView {
    Q_OBJECT
public:
    struct Options {
        std::optional<Practitioner> practitioner;  // none for a room's slot
        AppointmentSlot slot;
        std::optional<Patient> patient;
        std::optional<Location> location;
        std::chrono::milliseconds interval{1000};
    };
    explicit CreateAppointmentPatientDrawer(Options options, QWidget* parent = nullptr);
};

// Books a patient on a device: into the device's given slot, or a device searched and a slot picked.
class CreateEquipmentAppointmentDrawer : public AppointmentBookingView {
    Q_OBJECT
public:
    CreateEquipmentAppointmentDrawer(std::optional<Patient> patient, std::optional<AppointmentSlot> slot,
                                     QWidget* parent = nullptr,
                                     std::chrono::milliseconds interval = std::chrono::milliseconds(1000));
};

// Shows the view in a side drawer: true after a booking, nothing when it closed otherwise.
QCoro::Task<std::optional<bool>> showBookingDrawer(QWidget* parent, AppointmentBookingView* view,
                                                   DrawerSurface::WidthRule width = DrawerSurface::wideOnLargeWindows(),
                                                   bool dismissible = true);

// Registers the drawers, each opened in a side drawer and answering true after a booking.
void registerBookingDrawers(DialogRegistry& dialogs);

} // namespace his
