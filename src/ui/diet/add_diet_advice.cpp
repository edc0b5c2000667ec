/*
 * Builds the diet advice entry page as a scroll area holding one card, with the two sections above
 * the button row. The sections keep no link to each other: each edit goes through a callback into
 * the shared `form_`, and Save asks that form to create the plan. When the form reports itself
 * cleared, both sections are replaced by new ones. Separately, a hand-over of patients opens the
 * template form, which takes its visit from the same `form_`.
 */
#include "ui/diet/add_diet_advice.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/hand_over_watcher.h"
#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/diet/diet_advice_sections.h"
#include "ui/theme/theme.h"

namespace his {

DietPatientDetails* AddDietAdvice::patientSection() const { return patient_; }

DietAdviceDetails* AddDietAdvice::adviceSection() const { return advice_; }

AddDietAdvice::AddDietAdvice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("addDietAdvice"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("addDietAdviceScroll"));
    scroll->setProperty("role", QStringLiteral("clearScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding());
    card->setObjectName(QStringLiteral("addDietAdvicePage"));
    auto* content = new QWidget(card);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    // A layout of its own for the sections, so that rebuilt ones land above the buttons again
    // instead of at the end of the column.
    sections_ = new QVBoxLayout;
    sections_->setSpacing(24);
    column->addLayout(sections_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // "Cancel" does nothing.
    auto* cancel = new AppOutlinedButton(translate("Cancel"), {}, content);
    cancel->setObjectName(QStringLiteral("dietAdviceCancel"));
    buttons->addWidget(cancel);
    // The callbacks below can run after the page has been closed, so they hold a guarded pointer
    // rather than `this`.
    const QPointer<AddDietAdvice> self(this);
    // The result is dropped here: the page learns how the save went through the form's `cleared`
    // and `changed` signals.
    save_ = new AppSolidButton(translate("Save"), [self]() -> QCoro::Task<void> {
        if (self) (void)co_await self->form_.createNutritionPlan();
    }, content);
    save_->setObjectName(QStringLiteral("dietAdviceSave"));
    buttons->addWidget(save_);
    column->addLayout(buttons);
    column->addStretch(1);
    card->setChild(content);
    scroll->setWidget(card);

    // Runs after the layouts are attached to `content`, because the sections take their parent
    // from `sections_->parentWidget()`.
    buildSections();
    // A stored plan empties the form: both sections start afresh.
    connect(&form_, &DietAdviceForm::cleared, this, &AddDietAdvice::buildSections);
    // Save is disabled while a save is running, so a second click can't start another one.
    connect(&form_, &DietAdviceForm::changed, this, [this] { save_->setButtonEnabled(!form_.saving()); });

    // Without a current provider set there is no watcher, and `handOver_` stays null.
    if (AppProviders* providers = AppProviders::current()) {
        handOver_ = new HandOverWatcher(providers->app(), kPath,
                                        [self](std::vector<Patient> patients) {
                                            // One form is opened per hand-over: with three
                                            // patients, the first is shown and the other two are
                                            // ignored.
                                            if (self && !patients.empty())
                                                (void)self->showQueueDetails(std::move(patients.front()));
                                        },
                                        this);
    }
}

// Replaces both sections. The old ones are deleted later, from the event loop, since `cleared` may
// arrive while one of their callbacks is still on the stack. `patient_` and `advice_` point to the
// new sections at once; on the first call both are null and nothing is deleted.
void AddDietAdvice::buildSections() {
    if (patient_) patient_->deleteLater();
    if (advice_) advice_->deleteLater();
    // The form is a member of the page and stays in place across rebuilds, so new sections report
    // into the same object.
    DietAdviceForm* form = &form_;
    patient_ = new DietPatientDetails(
        {
            [form](const QString& t) { form->updatePatientData(t); },
            [form](const QString& t) { form->updateVisitId(t); },
            [form](const std::optional<Tube>& t) { form->updateBedId(t); },
            [form](const std::optional<Tube>& t) { form->updateRoomId(t); },
            [form](const std::optional<Tube>& t) { form->updateWardId(t); },
            [form](const QString& t) { form->updateInstId(t); },
        },
        sections_->parentWidget());
    advice_ = new DietAdviceDetails(
        {
            [form](const QString& t) { form->updateFeedingType(t); },
            [form](const QString& t) { form->updateMealCategory(t); },
            [form](const QString& t) { form->updateMealFrequency(t); },
            [form](const QString& t) { form->updateRestrictions(t); },
            [form](bool b) { form->updateAssistance(b); },
            [form](const QString& t) { form->updateStartDate(t); },
            [form](const QString& t) { form->updateEndDate(t); },
        },
        sections_->parentWidget());
    sections_->addWidget(patient_);
    sections_->addWidget(advice_);
}

// The patient is taken by value, so the coroutine owns it while the dialog is open. A patient
// without an id is passed on as an empty id.
QCoro::Task<void> AddDietAdvice::showQueueDetails(Patient patient) {
    const std::string visitId = form_.visitId();
    Json arguments = templates_dialogs::createFormArguments(patient.id.value_or(""), visitId, kTemplateId);
    // Nothing is saved under a visit that is not known.
    if (visitId.empty()) arguments["mode"] = "view";
    (void)co_await openDialogFrom(this, templates_dialogs::kFormTemplate, arguments);
}

} // namespace his

#include "moc_add_diet_advice.cpp"
