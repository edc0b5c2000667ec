#pragma once

// The application-wide meal-calendar state: the seven days the calendar shows, the food-calendar
// items of those days and the food categories split into the patient and employee views.
// Created, it loads the calendar, then the categories. The calendar cells come with the diet
// screens.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/diet/diet_records.h"
#include "core/net/load_slot.h"

namespace his {

class DietProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kDays = 7;

    explicit DietProvider(QObject* parent = nullptr);

    // The seven days from today as "yyyy-MM-dd", fixed when the holder was made.
    const std::vector<std::string>& dates() const { return dates_; }
    // The items of the last search that found any.
    const std::vector<FoodCalendarItem>& calendarItems() const { return calendarItems_; }
    // Those of them dated exactly one of the seven days, in server order.
    const std::vector<FoodCalendarItem>& weekItems() const { return weekItems_; }
    // The categories of the last search that found any, and those of type exactly "PATIENT" or
    // "EMPLOYEE" with their names ("" when a category has none), in server order.
    const std::vector<FoodCategory>& categories() const { return categories_; }
    const std::vector<FoodCategory>& patientCategories() const { return patientCategories_; }
    const std::vector<FoodCategory>& employeeCategories() const { return employeeCategories_; }
    const std::vector<std::string>& patientCategoryNames() const { return patientCategoryNames_; }
    const std::vector<std::string>& employeeCategoryNames() const { return employeeCategoryNames_; }
    bool loading() const { return loading_; }

    // Reloads the first 100 calendar items, then starts the category load. A failed search or
    // one that finds nothing keeps the items. Only the newest load applies its reply.
    QCoro::Task<void> getFoodCalendar();
    // Reloads the first 100 categories and both views; a failed or empty search keeps them.
    QCoro::Task<void> getFoodCategory();
    // Rebuilds weekItems from the items.
    void groupByDate(const std::vector<FoodCalendarItem>& items);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    void printNextFiveDays();
    void splitCategories();

    std::vector<std::string> dates_;
    std::vector<FoodCalendarItem> calendarItems_;
    std::vector<FoodCalendarItem> weekItems_;
    std::vector<FoodCategory> categories_;
    std::vector<FoodCategory> patientCategories_;
    std::vector<FoodCategory> employeeCategories_;
    std::vector<std::string> patientCategoryNames_;
    std::vector<std::string> employeeCategoryNames_;
    bool loading_ = false;
    LoadSlot calendarLoad_{this};
    LoadSlot categoryLoad_{this};
};

} // namespace his
