#pragma once

// The application-wide meal-calendar state: the seven days the calendar shows, the food-calendar
// items of those days, the food categories split into the patient and employee views, and the
// cells of both views. Created, it loads the calendar, then the categories. It also holds the
// day the date steppers of the calendar and the diet room show.

#include <functional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/app/calendar/calendar_layout_model.h"
#include "core/base/date_time.h"
#include "core/diet/diet_records.h"
#include "core/net/load_slot.h"

namespace his {

// One cell of a calendar view: column = the day's index (0 today), row = the category's index
// in the view, minute 0. A filled cell lists the meal cards of its category and day, and its
// `onSaved` reloads the calendar after an entry was saved from one of them.
struct DietCalendarCell {
    CalendarDateTimeModel position;
    int duration = 60;  // minutes; 60 is one row
    bool filled = false;
    std::string categoryId;
    std::string date;  // "yyyy-MM-dd"
    std::function<void()> onSaved;
};

class DietProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kPatientEmptyMinutes = 60;
    static constexpr int kEmployeeEmptyMinutes = 80;
    static constexpr int kFilledMinutes = 60;

    explicit DietProvider(QObject* parent = nullptr);

    // The seven days from today as "yyyy-MM-dd".
    const std::vector<std::string>& dates() const { return dates_; }
    // One column header text per day, the same texts.
    const std::vector<std::string>& headers() const { return headers_; }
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
    // The cells of each view: every empty cell first (day by day, category by category), then one
    // filled cell per week item of a category of the view.
    const std::vector<DietCalendarCell>& patientSlots() const { return patientSlots_; }
    const std::vector<DietCalendarCell>& employeeSlots() const { return employeeSlots_; }
    bool loading() const { return loading_; }
    // Grows whenever the cells of a view are built again.
    int cellsGeneration() const { return cellsGeneration_; }

    // Reloads the first 100 calendar items, then starts the category load. A failed search or
    // one that finds nothing keeps the items. Only the newest load applies its reply.
    QCoro::Task<void> getFoodCalendar();
    // Reloads the first 100 categories and both views; a failed or empty search keeps them.
    QCoro::Task<void> getFoodCategory();
    // Rebuild the cells of one view from the categories and the week's items.
    void getPatients();
    void getEmployees();
    // Rebuilds weekItems from the items.
    void groupByDate(const std::vector<FoodCalendarItem>& items);
    void setCalendarHeader();

    // The items dated exactly one of the days, in their order.
    static std::vector<FoodCalendarItem> itemsOfDays(const std::vector<FoodCalendarItem>& items,
                                                     const std::vector<std::string>& days);
    // The cells of a view over its categories: the empty cells of `emptyMinutes`, then the week's
    // items of those categories, each filled cell with `reload`.
    static std::vector<DietCalendarCell> cellsOf(const std::vector<std::string>& days,
                                                 const std::vector<FoodCategory>& categories,
                                                 const std::vector<FoodCalendarItem>& weekItems, int emptyMinutes,
                                                 const std::function<void()>& reload);

    // A calendar screen was shown: when the day has changed since the seven days were fixed, they
    // start again from today, with their headers and cells, and the calendar reloads. True then.
    bool followToday();

    // The date steppers' day: starts now, moves a day (86,400 s) back or on, or back to now.
    // Nothing else follows it.
    const DateTime& selectedDate() const { return selectedDate_; }
    void subtractDateDashboard();
    void addDateDashboard();
    void todayDate();
    // The diet room's "Search_date": the steppers' day becomes the picked one.
    void setSelectedDate(const DateTime& date);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    void printNextFiveDays();
    void splitCategories();
    std::vector<DietCalendarCell> viewCells(const std::vector<FoodCategory>& categories, int emptyMinutes);

    DateTime selectedDate_;
    std::vector<std::string> dates_;
    std::vector<std::string> headers_;
    std::vector<FoodCalendarItem> calendarItems_;
    std::vector<FoodCalendarItem> weekItems_;
    std::vector<FoodCategory> categories_;
    std::vector<FoodCategory> patientCategories_;
    std::vector<FoodCategory> employeeCategories_;
    std::vector<std::string> patientCategoryNames_;
    std::vector<std::string> employeeCategoryNames_;
    std::vector<DietCalendarCell> patientSlots_;
    std::vector<DietCalendarCell> employeeSlots_;
    bool loading_ = false;
    int cellsGeneration_ = 0;
    LoadSlot calendarLoad_{this};
    LoadSlot categoryLoad_{this};
};

} // namespace his
