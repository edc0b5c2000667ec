/*
 * Declares the widget for one request: it owns the confirmation state and implements the view
 * interface whose two calls ask about a list of change lines and report that the request is
 * confirmed. Child widgets that can be replaced sit in QPointer members next to a plain box that
 * holds their place, and the key members beside them record what the current child was built for.
 */
#pragma once

// The drawer in which a doctor reviews an appointment request, changes its doctor, specialty,
// service, time and notes, and confirms it.

#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "core/appointment/request_confirmation_state.h"

class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppDropdown;
class AppInputField;
class AppSolidButton;
class AppointmentTime;
class BookAppointmentPatientListTile;
class DuplicatedAppointmentInfo;
class FormScope;
class InsuranceInfoCard;
class SelectedServiceInfo;
class TextController;

// The view interface is inherited privately, so outside code cannot treat the drawer as a
// RequestConfirmationView.
class ConfirmAppointmentRequestDrawer : public QWidget, private RequestConfirmationView {
    Q_OBJECT
public:
    explicit ConfirmAppointmentRequestDrawer(Appointment appointment, QWidget* parent = nullptr);

    // The reference is valid only as long as the drawer lives.
    RequestConfirmationState& state() { return state_; }
    AppAutoCompleteAsync* specialtySearch() const { return specialtySearch_; }
    // Null without a specialty, a practitioner or a service.
    AppAutoCompleteAsync* doctorSearch() const { return doctorSearch_; }
    AppDropdown* serviceDropdown() const { return serviceDropdown_; }
    AppointmentTime* picker() const { return picker_; }
    SelectedServiceInfo* serviceInfo() const { return serviceInfo_; }
    InsuranceInfoCard* insuranceCard() const { return insurance_; }
    AppInputField* notesField() const { return notes_; }
    // Null for a request that is not "PENDING".
    AppSolidButton* confirmButton() const { return confirm_; }

private:
    QWidget* buildBody(QWidget* parent);
    void render();
    void renderDoctorSearch();
    void renderPractitioner();
    void renderCards();
    void renderService();
    // RequestConfirmationView
    QCoro::Task<bool> confirmChanges(QStringList lines) override;
    void confirmed() override;

    RequestConfirmationState state_;
    FormScope* form_;
    TextController* notesText_;
    AppAutoCompleteAsync* specialtySearch_ = nullptr;
    QWidget* doctorBox_ = nullptr;
    // A QPointer turns null by itself when its widget is deleted, so the accessor above cannot
    // return a dangling pointer.
    QPointer<AppAutoCompleteAsync> doctorSearch_;
    // Two levels tell three cases apart: no key stored yet, a key without an id, and an id.
    std::optional<std::optional<std::string>> doctorFor_;
    QWidget* serviceBox_ = nullptr;
    QPointer<AppDropdown> serviceDropdown_;
    QWidget* pickerBox_ = nullptr;
    QPointer<AppointmentTime> picker_;
    std::optional<std::optional<std::string>> pickerFor_;
    QWidget* cardsBox_ = nullptr;
    std::string cardsKey_;
    QWidget* serviceCardBox_ = nullptr;
    QPointer<SelectedServiceInfo> serviceInfo_;
    std::string serviceKey_;
    QWidget* insuranceBox_ = nullptr;
    QPointer<InsuranceInfoCard> insurance_;
    DuplicatedAppointmentInfo* duplicate_ = nullptr;
    AppInputField* notes_ = nullptr;
    AppSolidButton* confirm_ = nullptr;
};

} // namespace his
