/*
 * Runs the quick registration as two steps in one dialog: first a search field and a form, then
 * the same patient's form beside an appointment drawer. The state object decides the step; the
 * buttons and the form only write into it, and its change signal brings everything back through
 * render. Render can run at any moment and any number of times, so it compares what is on screen
 * with the state and replaces only what differs. The booking's success closes the dialog and hands
 * the result to the coroutine that opened it.
 */
#include "ui/emergency/emergency_register_drawer.h"

#include <memory>
#include <string>
#include <algorithm>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/notifier.h"
#include "core/patient/quick_registration_controller.h"
#include "core/store/translator.h"
#include "ui/appointment/create_appointment_drawer.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_patient_field.h"
#include "ui/common/form/app_form.h"
#include "ui/common/text_controller.h"
#include "ui/theme/emergency_queue_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace palette = theme::emergency_queue;

using Kind = AppFormColumnType;

// The key names the field in the form's values, so it has to match what the registration state
// reads and writes. A larger flex asks for more of the row, as the national ID does with 2.
AppFormColumn textColumn(const char* label, const char* key, int flex = 1) {
    return {.flex = flex, .type = Kind::text, .label = translate(label), .key = key};
}
AppFormColumn foreignColumn() {
    return {.type = Kind::dropdown, .label = translate("Foreign"), .key = "isForeign",
            .options = QuickRegistrationController::foreignOptions()};
}
AppFormColumn genderColumn() {
    return {.type = Kind::dropdown, .label = translate("Gender"), .key = "gender",
            .options = QuickRegistrationController::genderOptions()};
}
// A text field whose formatter lets only digits through, so no sign or decimal point can be typed.
AppFormColumn ageColumn() {
    return {.type = Kind::text, .label = translate("Age"), .key = "age", .inputFormatters = {digitsOnlyFormatter()}};
}
AppFormColumn birthdateColumn() { return {.type = Kind::date, .label = translate("Birthdate"), .key = "birthdate"}; }
// The address is asked for but the registration has no place for it: the hint says so.
AppFormColumn emailColumn() {
    return {.type = Kind::text, .label = translate("Email"), .key = "firstEmail", .hintText = translate("Email_not_stored")};
}

} // namespace HIS_LOCAL
} // namespace

EmergencyRegisterDrawer::EmergencyRegisterDrawer(QWidget* parent) : DivavEduvAlertDialog(parent, translate("Quick_registration")) {
    setObjectName(QStringLiteral("emergencyRegisterDrawer"));
    // A stray click beside the dialog would otherwise discard a half-filled form.
    setBarrierDismissible(false);
    const auto& t = theme::current();
    content_ = new QWidget(body());
    split_ = new QHBoxLayout(content_);
    split_->setContentsMargins(0, 0, 0, 0);
    split_->setSpacing(t.space.md);
    auto* left = new QWidget(content_);
    formColumn_ = new QVBoxLayout(left);
    formColumn_->setContentsMargins(0, 0, 0, 0);
    formColumn_->setSpacing(t.space.sm);
    split_->addWidget(left, 1);
    addChild(content_);

    // The button only starts the save. The step to the booking follows from the state's change
    // signal, not from the end of this coroutine.
    register_ = new AppSolidButton(translate("Quick_registration"), [this]() -> QCoro::Task<void> { co_await state_.save(); },
                                   this);
    register_->setObjectName(QStringLiteral("emergencyRegisterSave"));
    register_->setColor(QColor::fromRgba(HIS_LOCAL::palette::action));
    setActions({register_});

    connect(&state_, &EmergencyRegisterState::changed, this, &EmergencyRegisterDrawer::render);
    render();
}

void EmergencyRegisterDrawer::render() {
    const bool registered = state_.isRegistered();
    // The search field goes once a temporary ID stands in the form.
    if (state_.isIdGenerated() && patientField_) {
        patientField_->deleteLater();
        // Cleared by hand because the QPointer turns null only when the deletion really happens;
        // until then a further render would take the old field for a live one.
        patientField_ = nullptr;
    } else if (!state_.isIdGenerated() && !patientField_) {
        AppPatientField::Options o;
        o.width = 400;
        o.onChanged = [this](const Patient& patient) { state_.selectPatient(patient); };
        patientField_ = new AppPatientField(std::move(o), formColumn_->parentWidget());
        // Index 0 keeps the search field above the form even when the form was there first, as
        // rebuildForm appends to the same column.
        formColumn_->insertWidget(0, patientField_);
    }
    const std::optional<std::string> patientId = state_.chosenPatient() ? state_.chosenPatient()->id : std::nullopt;
    // The form is rebuilt only when the patient, the step or the generated ID changes. Typing also
    // reaches the state, and a rebuild for each keystroke would take the focus from the field
    // being edited. The first run needs its own flag, since an untouched state equals the initial
    // values compared here.
    if (!built_ || patientId != builtFor_ || registered != builtRegistered_ || state_.isIdGenerated() != builtGenerated_) {
        builtFor_ = patientId;
        builtRegistered_ = registered;
        builtGenerated_ = state_.isIdGenerated();
        built_ = true;
        rebuildForm();
    }
    // Built once, when the patient is registered and known; later renders find it in place, so
    // entries already made in the booking are kept.
    if (registered && !booking_ && state_.chosenPatient()) {
        CreateAppointmentDrawer::Options o;
        o.patient = *state_.chosenPatient();
        o.type = "EMERGENCY";
        o.showTitle = false;
        o.showPatient = false;
        const QPointer<EmergencyRegisterDrawer> self(this);
        o.onSuccess = [self](bool result) {
            if (self) self->appointmentCreate(result);
        };
        booking_ = new CreateAppointmentDrawer(std::move(o), content_);
        // With a stretch of 2 against the form's 1, the booking takes about two thirds of the
        // width.
        split_->addWidget(booking_, 2);
    }
    if (registered) setBodyWidthFactor(kBookingWidthFactor);
    else setBodyWidth(kFirstStepWidth);
    if (booking_ && window()) {
        const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
        // A window 900 high gives the booking at least 776 (900 - 124); one only 300 high would
        // give 176, so the floor of 200 applies.
        if (host) booking_->setMinimumHeight(std::max(200, host->height() - kBookingHeightLess));
    }
    // Comes after a possible rebuild, so that a newly made generate button gets its enabled state
    // too.
    renderButtons();
    // The fitting waits for the next turn of the event loop, when the layouts have taken in the
    // widgets added above. The dialog may be closed by then, hence the check.
    QTimer::singleShot(0, this, [self = QPointer<EmergencyRegisterDrawer>(this)] {
        if (self) self->fitBodyToContent();
    });
}

// Replaces the form with one laid out for the current step. The new form takes its values from the
// state, not from the old form, which lives on until the event loop deletes it.
void EmergencyRegisterDrawer::rebuildForm() {
    if (form_) form_->deleteLater();
    const bool registered = state_.isRegistered();
    using namespace HIS_LOCAL;
    AppFormModel model;
    if (!registered) {
        AppFormColumn generate{.type = Kind::widget, .key = "generate"};
        generate.builder = [this](const FormValues&) -> QWidget* {
            auto* button = new AppSolidButton(translate("Generate_temporary_register"),
                                              [this]() -> QCoro::Task<void> { co_await state_.generateNationalityId(); });
            button->setObjectName(QStringLiteral("emergencyRegisterGenerate"));
            button->setColor(QColor::fromRgba(palette::action));
            // Remembered so that renderButtons can disable it. The pointer is a QPointer, so it
            // turns null when the button is deleted along with its form.
            generate_ = button;
            return button;
        };
        model.rows = {
            AppFormRow{{foreignColumn(), textColumn("Last_name", "firstLastName"), textColumn("First_name", "firstFirstName")}},
            AppFormRow{{std::move(generate), textColumn("National_ID", "nationalityId", 2)}},
            AppFormRow{{genderColumn(), ageColumn(), birthdateColumn()}},
            AppFormRow{{textColumn("Phone_number", "firstContactNumber"), emailColumn()}},
        };
    } else {
        // The old button still exists until its form is deleted; without this, generateButton
        // would go on returning it in the booking step.
        generate_ = nullptr;
        // One field per row, because the booking beside it leaves the form only a narrow column.
        for (AppFormColumn column : {textColumn("Last_name", "firstLastName"), textColumn("First_name", "firstFirstName"),
                                     textColumn("National_ID", "nationalityId"), genderColumn(), ageColumn(),
                                     birthdateColumn(), textColumn("Phone_number", "firstContactNumber"), emailColumn()})
            model.rows.push_back(AppFormRow{{std::move(column)}});
    }
    AppForm::Options options;
    options.initialValues = state_.startValues();
    options.onChanged = [this](const FormValues& values) {
        state_.setValues(values);
    };
    form_ = new AppForm(std::move(model), std::move(options), formColumn_->parentWidget());
    form_->setObjectName(QStringLiteral("emergencyRegisterForm"));
    formColumn_->addWidget(form_);
}

void EmergencyRegisterDrawer::renderButtons() {
    // A temporary ID is offered only while the national ID is empty, so it cannot replace one that
    // is already there.
    if (generate_) generate_->setButtonEnabled(!state_.hasNationalityId());
    register_->setVisible(!state_.isRegistered());
    // Both a running save and a queued one block the button, which keeps a second press from
    // registering the patient twice.
    register_->setButtonEnabled(!state_.isSaving() && !state_.isQueued());
}

void EmergencyRegisterDrawer::appointmentCreate(bool result) {
    Notifier::success(translate("Patient_admitted_successfully"));
    // Closing with the result is what resumes showEmergencyRegister, whose caller then reloads its
    // queue.
    leave(QVariant(result));
}

QCoro::Task<std::optional<bool>> showEmergencyRegister(QWidget* parent) {
    co_return co_await showModalBool(new EmergencyRegisterDrawer(parent));
}

AppPatientField* EmergencyRegisterDrawer::patientField() const { return patientField_; }

AppForm* EmergencyRegisterDrawer::form() const { return form_; }

AppSolidButton* EmergencyRegisterDrawer::generateButton() const { return generate_; }

CreateAppointmentDrawer* EmergencyRegisterDrawer::booking() const { return booking_; }

} // namespace his

#include "moc_emergency_register_drawer.cpp"
