#pragma once

// The meal calendar's add dialogs and meal cards without their widgets. `MealEntryForm` keeps
// what a meal plan form reported and saves it: one food-calendar entry per chosen food item,
// refused (with the form-fill warning) unless the meal type, the category, a food item and a start
// date not after the end date were chosen. `MealCardModel` is one meal card: the entries of its
// category, day and meal, loaded when it is made, and its own form.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/diet/diet_bodies.h"
#include "core/diet/diet_records.h"
#include "core/diet/meal_plan_state.h"
#include "core/net/load_slot.h"

namespace his {

class MealEntryForm : public QObject {
    Q_OBJECT
public:
    // withMealType: the form asks for the meal (the empty cell's dialog); otherwise the host gives
    // it at saving (a card's own meal).
    explicit MealEntryForm(bool withMealType, QObject* parent = nullptr);

    // The reports to hand the meal plan form; each stores its value here.
    MealPlanReports reports();

    void setCategoryId(const QString& id);
    void setStartDate(const QString& date);
    void setEndDate(const QString& date);
    void setFrequency(const QString& value);
    void setMealLabel(const QString& label);
    // The food items chosen in the form's rows, in row order.
    void setItemIds(std::vector<QString> ids);
    // Forgets every choice (a new form was opened).
    void clear();

    const std::optional<std::string>& categoryId() const { return categoryId_; }
    const std::optional<std::string>& startDate() const { return startDate_; }
    const std::optional<std::string>& endDate() const { return endDate_; }
    const std::optional<std::string>& frequency() const { return frequency_; }
    const std::optional<QString>& mealLabel() const { return mealLabel_; }
    const std::vector<std::string>& itemIds() const { return itemIds_; }

    // The meal key of the chosen meal type ("Dinner" when none matches).
    std::string chosenMealKey() const;
    // Every required choice is there and the end, when given, is not before the start.
    bool complete() const;
    // One body per chosen food item, with the given meal key.
    std::vector<CreateFoodBody> bodies(const std::string& mealKey) const;

    bool saving() const { return saving_; }
    // Sends the entries (an incomplete form warns and sends nothing). The first failure shows the
    // server's message, else "Failed", and stops; items already stored are not sent again while
    // the choices stay the same. Success shows "Succeed" and answers true. The values are kept.
    QCoro::Task<bool> save(std::string mealKey);

signals:
    void changed();

private:
    void choiceChanged();

    bool withMealType_;
    std::optional<std::string> categoryId_, startDate_, endDate_, frequency_;
    std::optional<QString> mealLabel_;
    std::vector<std::string> itemIds_;
    std::set<std::string> stored_;
    bool saving_ = false;
};

class MealCardModel : public QObject {
    Q_OBJECT
public:
    // title: the translated meal label. onSaved (may be empty) runs after a successful save.
    // An empty categoryId searches the meal of every category (the diet room). Starts the entry
    // search.
    MealCardModel(QString title, std::string categoryId, std::string date, std::function<void()> onSaved,
                  QObject* parent = nullptr);

    const QString& title() const { return title_; }
    const std::string& categoryId() const { return categoryId_; }
    const std::string& date() const { return date_; }
    std::string mealKey() const;
    const std::vector<FoodCalendarItem>& entries() const { return entries_; }
    bool loading() const { return loading_; }
    MealEntryForm& form() { return form_; }

    // {categoryId EQ, date EQ, mealType EQ} and the first 100; without the category term when the
    // card has no category.
    BaseFilter searchFilter() const;
    // Another day: the entries of the old one go and the card searches again.
    void setDate(std::string date);
    // Loads the card's entries; a failed or empty search keeps them. Cards asking the same while
    // a search is in flight share its request.
    void getFoodCalendar();
    // Saves the form with the card's meal; after success runs onSaved. True when saved.
    QCoro::Task<bool> addFoodCalendar();

signals:
    void changed();

private:
    QString title_;
    std::string categoryId_;
    std::string date_;
    std::function<void()> onSaved_;
    std::vector<FoodCalendarItem> entries_;
    bool loading_ = false;
    MealEntryForm form_{false};
    LoadSlot search_{this};
};

} // namespace his
