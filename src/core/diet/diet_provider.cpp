/*
 * Keeps the meal calendar in step with the server and the current day. Construction fixes the days
 * and headers and starts the calendar load, whose end starts the category load; that one splits
 * the categories and builds the cells of both views, so the week's items are in place before the
 * cells need them. Both loads share one loading flag, and changes are announced through
 * notifyListeners. When the day has moved on, followToday rebuilds everything from the data held
 * and then reloads.
 */
#include "core/diet/diet_provider.h"

#include <QPointer>

#include "core/app/app_providers.h"
#include "core/base/clock.h"
#include "core/diet/diet_repo.h"
#include "core/net/guarded_reply.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// 24 h × 3,600 s × 1,000,000 µs. The 64-bit type matters: six days are 518,400,000,000 µs, far
// beyond a 32-bit int.
constexpr std::int64_t kDayMicros = 86'400'000'000;

// The first page of 100 records, unfiltered and unsorted.
BaseFilter firstHundred() {
    BaseFilter filter;
    filter.setRange(100, 0);
    return filter;
}

} // namespace HIS_LOCAL
} // namespace

// The days come first, because the headers are copied from them and the load filters its items by
// them.
DietProvider::DietProvider(QObject* parent) : QObject(parent), selectedDate_(Clock::now()) {
    printNextFiveDays();
    setCalendarHeader();
    // Not awaited: the load guards itself against outliving the holder.
    (void)getFoodCalendar();
}

DietProvider& AppProviders::diet() { return holder<DietProvider>(); }

// Appends kDays texts, seven despite the name, so dates_ must be empty before a call.
void DietProvider::printNextFiveDays() {
    const DateTime midnight = Clock::now().startOfDay();
    for (int day = 0; day < kDays; ++day) dates_.push_back(midnight.addMicros(day * HIS_LOCAL::kDayMicros).toDateString());
}

void DietProvider::setCalendarHeader() { headers_ = dates_; }

QCoro::Task<void> DietProvider::getFoodCalendar() {
    const LoadSlot::Ticket ticket = calendarLoad_.begin();
    loading_ = true;
    // A local of the coroutine, so it stays alive while the search is awaited.
    const BaseFilter filter = HIS_LOCAL::firstHundred();
    ResponseHelper<ListResponse<FoodCalendarItem>> found =
        co_await guardedReply(DietRepoImpl::instance().searchFoodCalendar(filter));
    // Must come before any member is touched, as the holder may be gone after the wait. An
    // outdated load also leaves loading_ alone, since the newer load still needs it.
    if (!ticket) co_return;
    if (found.isSuccess && found.result && !found.result->data.empty()) {
        calendarItems_ = std::move(found.result->data);
        groupByDate(calendarItems_);
    }
    // Cleared before the category load starts, because that load sets the flag again as it begins;
    // clearing it afterwards would hide the load still running. The categories are loaded even
    // when the calendar search failed.
    loading_ = false;
    (void)getFoodCategory();
    notifyListeners();
}

std::vector<FoodCalendarItem> DietProvider::itemsOfDays(const std::vector<FoodCalendarItem>& items,
                                                        const std::vector<std::string>& days) {
    std::vector<FoodCalendarItem> week;
    // An item without a date equals no day and drops out.
    for (const auto& item : items)
        for (const auto& day : days)
            if (item.date == day) week.push_back(item);
    return week;
}

void DietProvider::groupByDate(const std::vector<FoodCalendarItem>& items) {
    weekItems_ = itemsOfDays(items, dates_);
    notifyListeners();
}

QCoro::Task<void> DietProvider::getFoodCategory() {
    const LoadSlot::Ticket ticket = categoryLoad_.begin();
    loading_ = true;
    const BaseFilter filter = HIS_LOCAL::firstHundred();
    ResponseHelper<ListResponse<FoodCategory>> found =
        co_await guardedReply(DietRepoImpl::instance().searchFoodCategory(filter));
    if (!ticket) co_return;
    if (found.isSuccess && found.result && !found.result->data.empty()) {
        categories_ = std::move(found.result->data);
        // The split goes first: both view builders read the lists it fills.
        splitCategories();
        getPatients();
        getEmployees();
    }
    // Cleared only after the views are built, since getPatients raises the flag again.
    loading_ = false;
    notifyListeners();
}

// Each name list runs parallel to its category list, so one index serves both. The type must match
// exactly: "patient" or a missing type lands in neither view.
void DietProvider::splitCategories() {
    patientCategories_.clear();
    employeeCategories_.clear();
    patientCategoryNames_.clear();
    employeeCategoryNames_.clear();
    for (const auto& category : categories_) {
        if (category.type == "PATIENT") {
            patientCategories_.push_back(category);
            patientCategoryNames_.push_back(category.name.value_or(""));
        } else if (category.type == "EMPLOYEE") {
            employeeCategories_.push_back(category);
            employeeCategoryNames_.push_back(category.name.value_or(""));
        }
    }
}

std::vector<DietCalendarCell> DietProvider::cellsOf(const std::vector<std::string>& days,
                                                    const std::vector<FoodCategory>& categories,
                                                    const std::vector<FoodCalendarItem>& weekItems, int emptyMinutes,
                                                    const std::function<void()>& reload) {
    std::vector<DietCalendarCell> cells;
    // An upper bound: 7 days, 3 categories and 5 items reserve 7 × 3 + 5 = 26 cells, fewer being
    // used when an item is skipped.
    cells.reserve(days.size() * categories.size() + weekItems.size());
    for (std::size_t column = 0; column < days.size(); ++column)
        for (std::size_t row = 0; row < categories.size(); ++row) {
            DietCalendarCell& cell = cells.emplace_back();
            cell.position = {int(column), int(row), 0};
            cell.duration = emptyMinutes;
        }
    for (const FoodCalendarItem& item : weekItems) {
        // Guards the dereferences of both optionals below.
        if (!item.categoryId || !item.date) continue;
        // An index that reaches the size means "not found". With days from 2024-05-01 to
        // 2024-05-07, an item of 2024-05-03 stops at column 2.
        std::size_t column = 0;
        while (column < days.size() && days[column] != *item.date) ++column;
        std::size_t row = 0;
        while (row < categories.size() && categories[row].id != item.categoryId) ++row;
        if (column == days.size() || row == categories.size()) continue;
        DietCalendarCell cell;
        cell.position = {int(column), int(row), 0};
        // Independent of emptyMinutes: in the employee view an empty cell lasts 80 minutes and a
        // filled one 60.
        cell.duration = kFilledMinutes;
        cell.filled = true;
        cell.categoryId = *item.categoryId;
        cell.date = *item.date;
        cell.onSaved = reload;
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::vector<DietCalendarCell> DietProvider::viewCells(const std::vector<FoodCategory>& categories, int emptyMinutes) {
    // The callback is copied into cells that may outlive the provider; the QPointer then turns it
    // into a no-op.
    const QPointer<DietProvider> self(this);
    const std::function<void()> reload = [self] {
        if (self) (void)self->getFoodCalendar();
    };
    // The headers serve as the days to match, so they must be refreshed from dates_ before the
    // cells are built.
    return cellsOf(headers_, categories, weekItems_, emptyMinutes, reload);
}

void DietProvider::getPatients() {
    loading_ = true;
    setCalendarHeader();
    patientSlots_ = viewCells(patientCategories_, kPatientEmptyMinutes);
    ++cellsGeneration_;
    notifyListeners();
}

void DietProvider::getEmployees() {
    setCalendarHeader();
    employeeSlots_ = viewCells(employeeCategories_, kEmployeeEmptyMinutes);
    ++cellsGeneration_;
    notifyListeners();
}

bool DietProvider::followToday() {
    if (!dates_.empty() && dates_.front() == Clock::today().toDateString()) return false;
    // Needed because the day list is only ever appended to; without it the old days would stay in
    // front.
    dates_.clear();
    printNextFiveDays();
    setCalendarHeader();
    // Regroups the items already held, so the new week can show before the reload answers: an item
    // seven days ahead yesterday now falls inside it.
    groupByDate(calendarItems_);
    patientSlots_ = viewCells(patientCategories_, kPatientEmptyMinutes);
    employeeSlots_ = viewCells(employeeCategories_, kEmployeeEmptyMinutes);
    ++cellsGeneration_;
    notifyListeners();
    (void)getFoodCalendar();
    return true;
}

void DietProvider::subtractDateDashboard() {
    // Shifts by exactly 24 hours, keeping the time part instead of going to midnight.
    selectedDate_ = selectedDate_.addMicros(-HIS_LOCAL::kDayMicros);
    notifyListeners();
}

void DietProvider::addDateDashboard() {
    selectedDate_ = selectedDate_.addMicros(HIS_LOCAL::kDayMicros);
    notifyListeners();
}

void DietProvider::setSelectedDate(const DateTime& date) {
    selectedDate_ = date;
    notifyListeners();
}

void DietProvider::todayDate() {
    selectedDate_ = Clock::now();
    notifyListeners();
    // The calendar's days are checked as well, so going back to today also renews a week fixed on
    // an earlier day.
    followToday();
}

} // namespace his

#include "moc_diet_provider.cpp"
