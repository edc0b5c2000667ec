/*
 * Holds the state behind the meal plan form: the loaded food items and categories, the chosen
 * rows, dates and repetition. Construction starts both loads, and their results feed the fetch
 * methods that offer the options. A choice travels the other way, through a handler that passes it
 * to the host's callback and then emits changed. Each load has its own slot, so the two run
 * independently and may finish in either order.
 */
#include "core/diet/meal_plan_state.h"

#include <string>

#include "core/base/log.h"
#include "core/diet/diet_repo.h"
#include "core/net/guarded_reply.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

BaseFilter wholeList() {
    BaseFilter filter;
    filter.setRange(100, 0);
    return filter;
}

void printChoice(const AutocompleteItem& item) {
    diag::print(("value.label " + item.label + " " + item.value).toStdString());
}

// Calling an empty std::function throws, so a report the host did not supply is skipped here for
// all the handlers.
void report(const std::function<void(const QString&)>& to, const QString& text) {
    if (to) to(text);
}

} // namespace HIS_LOCAL
} // namespace

// The first changed signal, from the category load, is emitted before anyone can connect;
// loading() already tells the state by then.
MealPlanState::MealPlanState(MealPlanReports reports, QObject* parent) : QObject(parent), reports_(std::move(reports)) {
    // Neither is awaited: each guards itself against outliving the form.
    (void)getFoodItems();
    (void)getFoodCategory();
}

std::vector<DropdownItem> MealPlanState::repetitionOptions() {
    return {DropdownItem(translate("Repeat_tomorrow"), QStringLiteral("1")),
            DropdownItem(translate("Repeat_weekly"), QStringLiteral("2")),
            DropdownItem(translate("Repeat_daily"), QStringLiteral("3"))};
}

std::vector<AutocompleteItem> MealPlanState::mealTypes() {
    return {{translate("Breakfast"), QStringLiteral("0")},
            {translate("Lunch"), QStringLiteral("1")},
            {translate("Snacks/tea"), QStringLiteral("2")},
            {translate("Dinner"), QStringLiteral("3")}};
}

std::vector<AutocompleteItem> MealPlanState::fetchMealType(const QString&) const { return mealTypes(); }

// A category without a name or id is still listed, with empty text in its place.
std::vector<AutocompleteItem> MealPlanState::fetchCategories(const QString&) const {
    std::vector<AutocompleteItem> items;
    for (const FoodCategory& c : categories_)
        items.push_back({QString::fromStdString(c.name.value_or("")), QString::fromStdString(c.id.value_or(""))});
    return items;
}

std::vector<AutocompleteItem> MealPlanState::fetchMealItem(const QString&) const {
    std::vector<AutocompleteItem> items;
    for (const FoodItem& f : foodItems_)
        items.push_back({QString::fromStdString(f.name.value_or("")), QString::fromStdString(f.id.value_or(""))});
    return items;
}

void MealPlanState::onMealType(const AutocompleteItem& item) {
    HIS_LOCAL::printChoice(item);
    // The label is reported, not the value as for the other choices: MealEntryForm finds the meal
    // key by comparing translated labels, and the ids "0" to "3" mean nothing to it.
    HIS_LOCAL::report(reports_.mealType, item.label);
    emit changed();
}

void MealPlanState::onCategory(const AutocompleteItem& item) {
    HIS_LOCAL::printChoice(item);
    HIS_LOCAL::report(reports_.category, item.value);
    emit changed();
}

void MealPlanState::onItem(int row, const AutocompleteItem& item) {
    HIS_LOCAL::printChoice(item);
    // With two rows, 0 and 1 are accepted. Any other row changes no stored choice, though the item
    // is still reported below.
    if (row >= 0 && row < itemRows()) chosenItems_[static_cast<std::size_t>(row)] = item.value;
    HIS_LOCAL::report(reports_.foodItem, item.value);
    emit changed();
}

void MealPlanState::setStartDate(std::optional<DateTime> date) {
    startDate_ = date;
    if (date) HIS_LOCAL::report(reports_.startDate, QString::fromStdString(date->toDateString()));
    emit changed();
}

void MealPlanState::setEndDate(std::optional<DateTime> date) {
    endDate_ = date;
    if (date) HIS_LOCAL::report(reports_.endDate, QString::fromStdString(date->toDateString()));
    emit changed();
}

void MealPlanState::setRepetition(std::optional<QString> value) {
    repetition_ = std::move(value);
    if (repetition_) HIS_LOCAL::report(reports_.repetition, *repetition_);
    emit changed();
}

void MealPlanState::addItemRow() {
    // The new row starts with an empty id, which counts in itemRows() but not among the chosen
    // items.
    chosenItems_.emplace_back();
    emit changed();
}

// Rows holding "5", nothing and "8" give "5", "8". The same item chosen in two rows appears twice.
std::vector<QString> MealPlanState::chosenItemIds() const {
    std::vector<QString> ids;
    for (const QString& id : chosenItems_)
        if (!id.isEmpty()) ids.push_back(id);
    return ids;
}

QCoro::Task<void> MealPlanState::getFoodItems() {
    const LoadSlot::Ticket ticket = itemLoad_.begin();
    const BaseFilter filter = HIS_LOCAL::wholeList();
    const ResponseHelper<ListResponse<FoodItem>> found = co_await guardedReply(DietRepoImpl::searchFoodItems(filter));
    // Tested before any member is touched, because the form may be gone when the reply arrives.
    if (!ticket) co_return;
    // The form is not rebuilt for the items.
    if (found.isSuccess && found.result && !found.result->data.empty()) foodItems_ = found.result->data;
}

// Unlike the item load, this one drives the loading flag and emits changed at both ends, so the
// form can show its progress.
QCoro::Task<void> MealPlanState::getFoodCategory() {
    const LoadSlot::Ticket ticket = categoryLoad_.begin();
    loading_ = true;
    emit changed();
    const BaseFilter filter = HIS_LOCAL::wholeList();
    const ResponseHelper<ListResponse<FoodCategory>> found =
        co_await guardedReply(DietRepoImpl::searchFoodCategory(filter));
    if (!ticket) co_return;
    // A failed or empty reply keeps the categories from an earlier load.
    if (found.isSuccess && found.result && !found.result->data.empty()) categories_ = found.result->data;
    // Reached after a failure as well, so the form does not stay in its loading state.
    loading_ = false;
    emit changed();
}

} // namespace his

#include "moc_meal_plan_state.cpp"
