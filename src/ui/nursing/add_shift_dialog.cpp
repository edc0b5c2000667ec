/*
 * Collects one duty shift in a popup and sends it to the server. The fields write each choice into
 * one shared draft, which also decides whether a chosen start or end is accepted; the form then
 * sets the picker to whatever the draft kept. The popup's Save and Clear buttons reach the form
 * through guarded pointers. Saving passes the scope's check of the search fields, then the draft's
 * own check, then the request, and only a successful answer closes the dialog.
 */
#include "ui/nursing/add_shift_dialog.h"

#include <QGridLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/appointment/choice_values.h"
#include "core/base/notifier.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/form_scope.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

CustomPopUp::Options popupOptions(AddShiftForm* form) {
    CustomPopUp::Options options;
    options.title = translate("Add_shift");
    options.content = form;
    options.extraText = translate("Send_for_approval");
    // The popup keeps these callbacks apart from the form, so they hold a guarded pointer and do
    // nothing once the form is gone.
    QPointer<AddShiftForm> shown(form);
    options.onSave = [shown](ModalSurface& dialog) -> QCoro::Task<void> {
        // A lambda's captures live in the lambda, not in the coroutine's frame. The pointer is
        // read only before the first suspension, so nothing here depends on the lambda afterwards.
        if (shown) co_await shown->save(dialog);
    };
    options.onClear = [shown](ModalSurface&) {
        if (shown) shown->clear();
    };
    return options;
}

// Builds one required search field. onSelected and onClear belong together: the first stores the
// record in the draft, the second removes it, so the draft does not keep a record that the field
// no longer shows.
AppAutoCompleteAsync* searchField(const char* labelKey, AutocompleteSearch search,
                                  std::function<void(const AutocompleteItem&)> onSelected, std::function<void()> onClear,
                                  FormScope* scope, QWidget* parent) {
    AppAutoCompleteAsync::Options o;
    o.label = translate(labelKey);
    o.required = true;
    o.search = std::move(search);
    o.onSelected = std::move(onSelected);
    o.onClear = std::move(onClear);
    return new AppAutoCompleteAsync(std::move(o), scope, parent);
}

} // namespace HIS_LOCAL
} // namespace

AddShiftForm::AddShiftForm(std::optional<DateTime> date, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("addShiftForm"));
    scope_ = new FormScope(this);
    // Set before buildFields(), which fills the start picker from the draft.
    draft_.start = date;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    buildFields();
}

void AddShiftForm::buildFields() {
    // On a rebuild the scope is reset while the old fields still exist, and only then are they
    // deleted. Deleting the container destroys every field in it, so pointers obtained earlier
    // from dutyTypeField() and its siblings are invalid after clear().
    if (fields_) {
        scope_->reset();
        delete fields_;
    }
    fields_ = new QWidget(this);
    fields_->setObjectName(QStringLiteral("addShiftFields"));
    const auto& t = theme::current();
    auto* grid = new QGridLayout(fields_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(t.space.lg);
    grid->setVerticalSpacing(t.space.md);

    dutyType_ = HIS_LOCAL::searchField(
        "Duty_type", [](QString text) { return AutoCompleteFunctions::searchDutyType(std::move(text)); },
        [this](const AutocompleteItem& item) { draft_.dutyType = recordOfChoice<DutyType>(item.value); },
        [this] { draft_.dutyType.reset(); }, scope_, fields_);
    dutyType_->setObjectName(QStringLiteral("addShiftDutyType"));
    grid->addWidget(dutyType_, 0, 0, 1, 2);

    department_ = HIS_LOCAL::searchField(
        "Department", [](QString text) { return AutoCompleteFunctions::searchOrganization(std::move(text)); },
        [this](const AutocompleteItem& item) { draft_.department = recordOfChoice<Organization>(item.value); },
        [this] { draft_.department.reset(); }, scope_, fields_);
    department_->setObjectName(QStringLiteral("addShiftDepartment"));
    grid->addWidget(department_, 1, 0);

    employee_ = HIS_LOCAL::searchField(
        "Employee_name", [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); },
        [this](const AutocompleteItem& item) { draft_.employee = recordOfChoice<Practitioner>(item.value); },
        [this] { draft_.employee.reset(); }, scope_, fields_);
    employee_->setObjectName(QStringLiteral("addShiftEmployee"));
    grid->addWidget(employee_, 1, 1);

    // Marked required; a missing start or end is caught by Save.
    AppFullDatePicker::Options start;
    start.label = translate("Start_time");
    start.required = true;
    start.selectedDate = draft_.start;
    start.onChange = [this](std::optional<DateTime> chosen) { chooseStart(chosen); };
    // The null scope keeps this picker out of scope_->validate(), and the end picker is built the
    // same way.
    start_ = new AppFullDatePicker(std::move(start), nullptr, fields_);
    start_->setObjectName(QStringLiteral("addShiftStart"));
    grid->addWidget(start_, 2, 0);

    AppFullDatePicker::Options end;
    // No selected date is given: the opener's date fills only the start.
    end.label = translate("End_time");
    end.required = true;
    end.onChange = [this](std::optional<DateTime> chosen) { chooseEnd(chosen); };
    end_ = new AppFullDatePicker(std::move(end), nullptr, fields_);
    end_->setObjectName(QStringLiteral("addShiftEnd"));
    grid->addWidget(end_, 2, 1);

    AppTimePicker::Options pause;
    pause.label = translate("Break_time");
    pause.onChange = [this](std::optional<DateTime> chosen) { chooseBreak(chosen); };
    break_ = new AppTimePicker(std::move(pause), nullptr, fields_);
    break_->setObjectName(QStringLiteral("addShiftBreak"));
    grid->addWidget(break_, 3, 0);

    overtime_ = new AppToggleButton(false, translate("Accept_overtime"),
                                    [this](bool on) { draft_.acceptOverTime = on; }, fields_);
    overtime_->setObjectName(QStringLiteral("addShiftOvertime"));
    grid->addWidget(overtime_, 3, 1, Qt::AlignBottom);

    // Goes into the column layout that the constructor installs before its call to buildFields().
    layout()->addWidget(fields_);
}

void AddShiftForm::chooseStart(std::optional<DateTime> chosen) {
    // The draft decides. A null result means no objection; otherwise it is the translation key of
    // the message to show.
    const char* refusal = draft_.chooseStart(chosen);
    // The picker shows what it reported once this returns: set it to the kept value after that.
    QPointer<AddShiftForm> self(this);
    QTimer::singleShot(0, this, [self] {
        // start_ is read when the timer fires, not when it is set, so a clear() in between leads
        // to the new picker and not to the deleted one.
        if (self) self->start_->setSelectedDate(self->draft_.start);
    });
    // Not awaited: the picker's callback has to return before the zero timer can run and correct
    // the value shown.
    if (refusal) (void)PopupFactory::showError(this, translate(refusal));
}

void AddShiftForm::chooseEnd(std::optional<DateTime> chosen) {
    const char* refusal = draft_.chooseEnd(chosen);
    QPointer<AddShiftForm> self(this);
    // Deferred for the same reason as in chooseStart(): an immediate correction would be
    // overwritten when the picker's callback returns.
    QTimer::singleShot(0, this, [self] {
        if (self) self->end_->setSelectedDate(self->draft_.end);
    });
    if (refusal) (void)PopupFactory::showError(this, translate(refusal));
}

void AddShiftForm::clear() {
    // The draft is replaced first because buildFields() reads the start from it; the other way
    // round the old date would reappear.
    draft_ = ShiftDraft();
    buildFields();
}

QCoro::Task<void> AddShiftForm::save(ModalSurface& dialog) {
    // The dialog arrives as a reference, which cannot tell whether it still exists after a
    // suspension. Both guards are therefore taken before the first co_await.
    QPointer<ModalSurface> shown(&dialog);
    QPointer<AddShiftForm> self(this);
    const QStringList invalid = scope_->validate();
    if (!invalid.isEmpty()) {
        Notifier::error(translate("Required"), invalid);
        co_return;
    }
    // Asked only once the search fields are complete, so the user sees one kind of message at a
    // time.
    const QString refusal = draft_.saveRefusal();
    if (!refusal.isEmpty()) {
        co_await PopupFactory::showError(this, refusal);
        co_return;
    }
    // A copy in the coroutine's frame: edits made while the request runs do not change what is
    // being sent.
    const CreateBodyDutyRoster body = draft_.body();
    const ResponseHelper<DutyRoster> sent = co_await NursingRepoImpl::instance().createDutyRoster(body);
    // If the popup was closed during the request, the answer is dropped without a message, even
    // when the server has created the shift.
    if (!shown || !self) co_return;
    if (sent.isSuccess) {
        shown->leave(QVariant(true));
        co_return;
    }
    const QString message = PopupFactory::failureText(sent, "Error");
    co_await PopupFactory::showError(self, message);
}

AddShift::AddShift(QWidget* parent, std::optional<DateTime> date)
    : CustomPopUp(parent, HIS_LOCAL::popupOptions(new AddShiftForm(std::move(date), parent))) {
    setObjectName(QStringLiteral("addShift"));
    form_ = findChild<AddShiftForm*>();
    panel()->setFixedWidth(AddShiftForm::kWidth);
    // No request, status or effect is defined for it yet.
    if (auto* approval = findChild<AppSolidButton*>(QStringLiteral("popupExtra"))) {
        approval->setButtonEnabled(false);
        approval->setToolTip(translate("Not_available"));
    }
}

} // namespace his

#include "moc_add_shift_dialog.cpp"
