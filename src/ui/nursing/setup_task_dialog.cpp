/*
 * Builds the form for a nursing task and wraps it in a popup. Each field writes its edits straight
 * into one shared state object, and saving reads only that state, not the widgets. The popup's
 * save handler calls the form, which first asks the state for a refusal, then sends the task
 * through the repository and hands the outcome to the shared finishing step.
 */
#include "ui/nursing/setup_task_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/appointment/choice_values.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/nursing/nurse_list_parts.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kDescriptionLines = 4;

CustomPopUp::Options popupOptions(SetupTaskForm* form) {
    CustomPopUp::Options options;
    options.title = translate("Setup_task");
    options.content = form;
    // The handler holds the form weakly: if the form is destroyed first, the pointer turns null
    // and Save does nothing.
    QPointer<SetupTaskForm> shown(form);
    options.onSave = [shown](ModalSurface& dialog) -> QCoro::Task<void> {
        if (shown) co_await shown->save(dialog);
    };
    options.onClear = [](ModalSurface& dialog) { dialog.leave(); };
    return options;
}

// The user sees the translated label, while the code is the item's value and is what the change
// handler passes to the state.
std::vector<DropdownItem> priorityItems() {
    std::vector<DropdownItem> items;
    for (const TaskPriorityChoice& choice : taskPriorityChoices())
        items.emplace_back(translate(choice.labelKey), QString::fromLatin1(choice.code));
    return items;
}

} // namespace HIS_LOCAL
} // namespace

SetupTaskForm::SetupTaskForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("setupTaskForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);

    AppAutoCompleteAsync::Options who;
    who.label = translate("Practitioner");
    who.hintText = translate("Practitioner");
    who.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
    who.onSelected = [this](const AutocompleteItem& item) { state_.choosePractitioner(recordOfChoice<Practitioner>(item.value)); };
    // Clearing passes an empty choice on, so that a practitioner picked earlier does not stay in
    // the state and get sent.
    who.onClear = [this] { state_.choosePractitioner(std::nullopt); };
    practitioner_ = new AppAutoCompleteAsync(std::move(who), nullptr, this);
    practitioner_->setObjectName(QStringLiteral("setupTaskPractitioner"));
    column->addWidget(practitioner_);

    AppDatePicker::Options day;
    day.label = translate("Date");
    day.hintText = translate("Date");
    // The picker starts from the state's own date, so what is shown and what would be sent agree
    // before any edit.
    day.selectedDate = state_.date();
    day.onChange = [this](std::optional<DateTime> chosen) { state_.chooseDate(chosen); };
    date_ = new AppDatePicker(std::move(day), nullptr, this);
    date_->setObjectName(QStringLiteral("setupTaskDate"));
    column->addWidget(date_);

    AppDropdown::Options urgency;
    urgency.label = translate("Priority");
    urgency.selectedValue = QString::fromStdString(state_.priority());
    urgency.canClear = false;
    urgency.width = kWidth;
    priority_ = new AppDropdown(
        HIS_LOCAL::priorityItems(),
        [this](const std::optional<QString>& code) {
            // With clearing switched off and an empty code ignored here, this field cannot remove
            // the priority the state began with.
            if (code) state_.choosePriority(code->toStdString());
        },
        urgency, nullptr, this);
    priority_->setObjectName(QStringLiteral("setupTaskPriority"));
    column->addWidget(priority_);

    AppFormField::Options what;
    what.label = translate("Description");
    what.hintText = translate("Description");
    what.maxLines = HIS_LOCAL::kDescriptionLines;
    what.onChanged = [this](const QString& text) { state_.setDescription(text.toStdString()); };
    description_ = new AppFormField(std::move(what), nullptr, this);
    description_->setObjectName(QStringLiteral("setupTaskDescription"));
    column->addWidget(description_);
}

// Both guards are taken before the first suspension, because the dialog or the form may be
// destroyed while the popup or the request is pending. A refusal is a translation key; null means
// the task can be sent.
QCoro::Task<void> SetupTaskForm::save(ModalSurface& dialog) {
    QPointer<ModalSurface> shown(&dialog);
    QPointer<SetupTaskForm> self(this);
    if (const char* refusal = state_.refusal()) {
        const QString message = translate(refusal);
        co_await PopupFactory::showError(this, message);
        co_return;
    }
    // A local task is held across the request, so edits made while it is pending do not change
    // what is sent.
    const NursingTask task = state_.task();
    const ResponseHelper<NursingTask> sent = co_await NursingRepoImpl::instance().createNursingTask(task);
    // From here no member is touched, only the guards, either of which may be null by now.
    co_await finishNursingFormSave(shown, self.data(), sent.isSuccess, replyMessageOr(sent, translate("Error")));
}

// The form is created before the base class because it travels in the options as the content. The
// lookup below searches only this popup's descendants, so it relies on the base having placed the
// form among them.
SetupTask::SetupTask(QWidget* parent) : CustomPopUp(parent, HIS_LOCAL::popupOptions(new SetupTaskForm(parent))) {
    setObjectName(QStringLiteral("setupTask"));
    form_ = findChild<SetupTaskForm*>();
    panel()->setFixedWidth(SetupTaskForm::kWidth);
}

} // namespace his

#include "moc_setup_task_dialog.cpp"
