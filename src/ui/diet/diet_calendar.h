#pragma once

// The meal calendar: a sub-header ("today", the day stepper, "Patient" and "Employee") over the
// week grid of the application-wide meal-calendar holder, one column per day and one row per food
// category of the chosen view. An empty cell offers "Add_meal_plan" on a left or right press; a
// filled cell shows the four meal cards of its category and day.

#include <functional>
#include <string>
#include <vector>

#include <QFrame>
#include <QString>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include "core/diet/meal_card_model.h"

class QHBoxLayout;

namespace his {

class AppLoadingAnimation;
class CalendarLayout;
class DateChange;
class DietCard;
class DietProvider;

// "today" and the day stepper of the diet state, added to a sub-header's row between stretches.
DateChange* addDietDayStepper(QHBoxLayout* row, QWidget* bar, DietProvider& state, const QString& todayName);

class DietEmptyCalendarSlot : public QFrame {
    Q_OBJECT
public:
    // onSaved: the calendar's reload after an entry was saved here.
    DietEmptyCalendarSlot(std::function<void()> onSaved, QWidget* parent = nullptr);

    MealEntryForm& form() { return form_; }
    // The one-entry menu at the cell.
    void showPopupMenu();
    // The "Add_meal_plan" pop-up around the meal plan form with its meal-type field.
    QCoro::Task<void> showAddToPlanDialog();
    // Saves what the form reported; true when saved.
    QCoro::Task<bool> addFoodCalendar();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> onSaved_;
    MealEntryForm form_{true};
};

class DietCalendarSlot : public QWidget {
    Q_OBJECT
public:
    // The four meal cards, breakfast first, each of the cell's category and day.
    DietCalendarSlot(std::string categoryId, std::string date, std::function<void()> onSaved, QWidget* parent = nullptr);
    const std::vector<DietCard*>& cards() const { return cards_; }

private:
    std::vector<DietCard*> cards_;
};

class DietCalendar : public QWidget {
    Q_OBJECT
public:
    explicit DietCalendar(DietProvider& diet, QWidget* parent = nullptr);

    bool showPatients() const { return showPatients_; }
    void setShowPatients(bool patients);
    CalendarLayout* calendar() const { return calendar_; }
    DateChange* dateChange() const { return dateChange_; }
    AppLoadingAnimation* loader() const { return loader_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void renderSubHeader(QWidget* card);
    void render();
    void renderCalendar();

    DietProvider& diet_;
    bool showPatients_ = true;
    DateChange* dateChange_ = nullptr;
    AppLoadingAnimation* loader_ = nullptr;
    CalendarLayout* calendar_ = nullptr;
    int shownGeneration_ = -1;
    bool shownPatients_ = true;
};

} // namespace his
