#pragma once

// The three dialogs that resolve a transfer request, each closing with true after its one call
// succeeded: naming the receiving doctor of a ward transfer, confirming it into a room with a
// free bed, and approving a change of doctor.

#include <QCoroTask>

#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/resolve_request_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppSolidButton;
class FormScope;
class PractitionerProfileCard;

// The doctor of a request: the receiving doctor of a ward transfer ("Approve_request") or the
// new doctor of a change of doctor ("Transfer_practitioner", with the current doctor's card).
// "Save" shows once a doctor is chosen.
class ResolvePractitionerDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    ResolvePractitionerDialog(QWidget* parent, TransferRequest request, ResolvePractitionerState::Kind kind);

    ResolvePractitionerState& state() { return state_; }
    AppAutoCompleteAsync* doctorField() const { return doctor_; }
    AppSolidButton* saveButton() const { return save_; }
    PractitionerProfileCard* currentCard() const { return card_; }

private:
    void render();
    QCoro::Task<void> save();

    ResolvePractitionerState state_;
    QVBoxLayout* cardSlot_ = nullptr;
    PractitionerProfileCard* card_ = nullptr;
    AppAutoCompleteAsync* doctor_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

class ResolveApproveWardDialog : public ResolvePractitionerDialog {
    Q_OBJECT
public:
    ResolveApproveWardDialog(QWidget* parent, TransferRequest request);
};

class ResolveChoosePractitionerDialog : public ResolvePractitionerDialog {
    Q_OBJECT
public:
    ResolveChoosePractitionerDialog(QWidget* parent, TransferRequest request);
};

// Confirms an approved ward transfer: the patient's card and the required room (rooms of the
// target ward with a free bed) and speciality.
class ResolveChooseLocationDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    ResolveChooseLocationDialog(QWidget* parent, TransferRequest request);

    ResolveLocationState& state() { return state_; }
    AppAutoCompleteAsync* roomField() const { return room_; }
    AppAutoCompleteAsync* specialityField() const { return speciality_; }
    AppSolidButton* saveButton() const { return save_; }

private:
    QCoro::Task<void> save();

    ResolveLocationState state_;
    FormScope* form_;
    AppAutoCompleteAsync* room_ = nullptr;
    AppAutoCompleteAsync* speciality_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

} // namespace his
