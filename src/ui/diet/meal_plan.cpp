/*
 * Builds the meal plan form around a MealPlanState held inside the widget. Input goes from the
 * fields straight into the state through small callbacks, and the state's changed signal comes
 * back to render(), which swaps the loader for the form and adds missing item rows. The form is
 * built on the first render that finds the state no longer loading, so buildForm() runs at most
 * once, and before addRowWidget(), which needs the column it makes.
 */
#include "ui/diet/meal_plan.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"

namespace his {

namespace meal_plan_detail {

// The suggestions a search already holds, as the field's asynchronous search.
QCoro::Task<std::vector<AutocompleteItem>> readySuggestions(std::vector<AutocompleteItem> items) { co_return items; }

} // namespace meal_plan_detail

namespace {
namespace HIS_LOCAL {

// Binds one of the state's const fetch methods to a field's search. The list is computed at once
// and moved into readySuggestions(), whose by-value parameter keeps it alive in the coroutine
// frame. The lambda itself is no coroutine, so a running search does not depend on its captures.
// With the state gone the search gives an empty list.
AutocompleteSearch searchOf(QPointer<MealPlanState> state,
                            std::vector<AutocompleteItem> (MealPlanState::*fetch)(const QString&) const) {
    return [state, fetch](QString text) {
        std::vector<AutocompleteItem> items;
        if (state) items = ((*state).*fetch)(text);
        return meal_plan_detail::readySuggestions(std::move(items));
    };
}

AppAutoCompleteAsync* autocomplete(const char* key, AutocompleteSearch search,
                                   std::function<void(const AutocompleteItem&)> onChosen, QWidget* parent) {
    AppAutoCompleteAsync::Options o;
    o.label = translate(key);
    o.hintText = o.label;
    o.search = std::move(search);
    o.onSelected = std::move(onChosen);
    return new AppAutoCompleteAsync(o, nullptr, parent);
}

} // namespace HIS_LOCAL
} // namespace

MealItemRow::MealItemRow(AutocompleteSearch search, std::function<void(const AutocompleteItem&)> onChosen,
                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("mealItemRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    field_ = HIS_LOCAL::autocomplete("Meal_item", std::move(search), std::move(onChosen), this);
    field_->setObjectName(QStringLiteral("mealItemField"));
    row->addWidget(field_);
}

MealPlan::MealPlan(MealPlanReports reports, QWidget* parent) : QWidget(parent), state_(std::move(reports)) {
    setObjectName(QStringLiteral("mealPlan"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    loader_ = new AppLoadingAnimation(120, 120, this);
    loader_->setObjectName(QStringLiteral("mealPlanLoading"));
    column->addWidget(loader_, 0, Qt::AlignCenter);
    // Connected after state_ is constructed, so a change signalled during its construction has no
    // listener here; the direct render() call below picks up whatever the state is by then.
    connect(&state_, &MealPlanState::changed, this, [this] { render(); });
    render();
}

void MealPlan::render() {
    loader_->setVisible(state_.loading());
    if (state_.loading()) {
        // A form that already exists is hidden rather than deleted, so its fields keep their input
        // through a later load.
        if (form_) form_->setVisible(false);
        return;
    }
    // Must come before the row loop, since addRowWidget() uses rowsColumn_. The loop only adds:
    // with one widget and itemRows() at 3 it makes the rows with index 1 and 2, and existing rows
    // keep their input.
    if (!form_) buildForm();
    form_->setVisible(true);
    while (static_cast<int>(rows_.size()) < state_.itemRows()) addRowWidget();
}

void MealPlan::buildForm() {
    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("mealPlanForm"));
    form_->setFixedWidth(MealPlan::kFormWidth);
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The callbacks hold a guarded pointer because state_ is a member and is destroyed before
    // QWidget deletes the child fields; a callback that fires in between finds null and does
    // nothing.
    const QPointer<MealPlanState> state(&state_);
    if (state_.hasMealType()) {
        auto* meal = HIS_LOCAL::autocomplete("Meal_type", HIS_LOCAL::searchOf(state, &MealPlanState::fetchMealType),
                                             [state](const AutocompleteItem& item) {
                                                 if (state) state->onMealType(item);
                                             },
                                             form_);
        meal->setObjectName(QStringLiteral("mealPlanMealType"));
        column->addWidget(meal);
    }
    auto* category = HIS_LOCAL::autocomplete("Category", HIS_LOCAL::searchOf(state, &MealPlanState::fetchCategories),
                                             [state](const AutocompleteItem& item) {
                                                 if (state) state->onCategory(item);
                                             },
                                             form_);
    category->setObjectName(QStringLiteral("mealPlanCategory"));
    column->addWidget(category);

    // The rows get a container of their own, so that rows added later still land between the
    // category and the "Add more" button.
    auto* rows = new QWidget(form_);
    rowsColumn_ = new QVBoxLayout(rows);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rows);

    auto* more = new AppTextButton(QStringLiteral("+ ") + translate("Add_more"), [state] {
        if (state) state->addItemRow();
    }, form_);
    more->setObjectName(QStringLiteral("mealPlanAddMore"));
    column->addWidget(more, 0, Qt::AlignRight);

    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    // Capturing by reference is fine for this helper, which is called only within buildForm(). The
    // onChange it stores outlives the call and therefore copies the state pointer and the setter.
    const auto datePicker = [&](const char* key, const char* name, void (MealPlanState::*set)(std::optional<DateTime>)) {
        AppDatePicker::Options o;
        o.label = translate(key);
        o.hintText = QStringLiteral("YYYY-MM-DD");
        o.onChange = [state, set](std::optional<DateTime> date) {
            if (state) ((*state).*set)(date);
        };
        auto* picker = new AppDatePicker(o, nullptr, form_);
        picker->setObjectName(QString::fromLatin1(name));
        dates->addWidget(picker, 1);
    };
    datePicker("Start_date", "mealPlanStartDate", &MealPlanState::setStartDate);
    datePicker("End_date", "mealPlanEndDate", &MealPlanState::setEndDate);
    column->addLayout(dates);

    AppDropdown::Options o;
    o.label = translate("Frequency");
    o.width = MealPlan::kFormWidth;
    auto* frequency = new AppDropdown(MealPlanState::repetitionOptions(),
                                      [state](const std::optional<QString>& value) {
                                          if (state) state->setRepetition(value);
                                      },
                                      o, nullptr, form_);
    frequency->setObjectName(QStringLiteral("mealPlanFrequency"));
    column->addWidget(frequency);
    // The layout is the column made in the constructor, so the form goes below the loader;
    // render() shows one of the two at a time.
    layout()->addWidget(form_);
}

void MealPlan::addRowWidget() {
    const QPointer<MealPlanState> state(&state_);
    // Taken before the row is appended, so the first row reports as 0, the second as 1. The
    // callback keeps this number for good, which holds because rows are never taken out of rows_
    // or reordered.
    const int index = static_cast<int>(rows_.size());
    auto* row = new MealItemRow(HIS_LOCAL::searchOf(state, &MealPlanState::fetchMealItem),
                                [state, index](const AutocompleteItem& item) {
                                    if (state) state->onItem(index, item);
                                },
                                rowsColumn_->parentWidget());
    rowsColumn_->addWidget(row);
    rows_.emplace_back(row);
}

} // namespace his

#include "moc_meal_plan.cpp"
