#include "core/diet/diet_provider.h"

#include "core/app/app_providers.h"
#include "core/base/clock.h"
#include "core/diet/diet_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kDayMicros = 86'400'000'000;

// The first page of 100 records, unfiltered and unsorted.
BaseFilter firstHundred() {
    BaseFilter filter;
    filter.setRange(100, 0);
    return filter;
}

} // namespace HIS_LOCAL
} // namespace

DietProvider::DietProvider(QObject* parent) : QObject(parent) {
    printNextFiveDays();
    // Not awaited: the load guards itself against outliving the holder.
    (void)getFoodCalendar();
}

DietProvider& AppProviders::diet() { return holder<DietProvider>(); }

void DietProvider::printNextFiveDays() {
    const DateTime midnight = Clock::now().startOfDay();
    for (int day = 0; day < kDays; ++day) dates_.push_back(midnight.addMicros(day * HIS_LOCAL::kDayMicros).toDateString());
}

QCoro::Task<void> DietProvider::getFoodCalendar() {
    const LoadSlot::Ticket ticket = calendarLoad_.begin();
    loading_ = true;
    ResponseHelper<ListResponse<FoodCalendarItem>> found;
    try {
        found = co_await DietRepoImpl::instance().searchFoodCalendar(HIS_LOCAL::firstHundred());
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    if (found.isSuccess && found.result && !found.result->data.empty()) {
        calendarItems_ = std::move(found.result->data);
        groupByDate(calendarItems_);
    }
    loading_ = false;
    (void)getFoodCategory();
    notifyListeners();
}

void DietProvider::groupByDate(const std::vector<FoodCalendarItem>& items) {
    std::vector<FoodCalendarItem> week;
    for (const auto& item : items)
        for (const auto& day : dates_)
            if (item.date == day) week.push_back(item);
    weekItems_ = std::move(week);
    notifyListeners();
}

QCoro::Task<void> DietProvider::getFoodCategory() {
    const LoadSlot::Ticket ticket = categoryLoad_.begin();
    loading_ = true;
    ResponseHelper<ListResponse<FoodCategory>> found;
    try {
        found = co_await DietRepoImpl::instance().searchFoodCategory(HIS_LOCAL::firstHundred());
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    if (found.isSuccess && found.result && !found.result->data.empty()) {
        categories_ = std::move(found.result->data);
        splitCategories();
    }
    loading_ = false;
    notifyListeners();
}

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

} // namespace his

#include "moc_diet_provider.cpp"
