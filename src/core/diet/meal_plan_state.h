#pragma once

// The meal plan form of the meal calendar's add dialogs: it loads the food items and the food
// categories once when made, offers them (and the four meals) whatever is typed, and reports every
// choice to its host at once. The host keeps what was reported and builds the request.

#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/diet/diet_records.h"
#include "core/net/load_slot.h"

namespace his {

// The form's six reports, each given one text. Without a meal-type report the form has no
// meal-type field.
struct MealPlanReports {
    std::function<void(const QString& categoryId)> category;
    std::function<void(const QString& date)> startDate;  // "yyyy-MM-dd"
    std::function<void(const QString& date)> endDate;    // "yyyy-MM-dd"
    std::function<void(const QString& foodItemId)> foodItem;
    std::function<void(const QString& value)> repetition;  // "1", "2" or "3"
    std::function<void(const QString& mealLabel)> mealType;  // the translated meal name
};

class MealPlanState : public QObject {
    Q_OBJECT
public:
    // Starts the food item load (quietly), then the category load (with the loading flag).
    explicit MealPlanState(MealPlanReports reports, QObject* parent = nullptr);

    bool hasMealType() const { return static_cast<bool>(reports_.mealType); }
    bool loading() const { return loading_; }
    const std::vector<FoodItem>& foodItems() const { return foodItems_; }
    const std::vector<FoodCategory>& categories() const { return categories_; }

    // "Repeat_tomorrow" "1", "Repeat_weekly" "2", "Repeat_daily" "3", labels translated.
    static std::vector<DropdownItem> repetitionOptions();
    // The four meals: ids "0" to "3", labels the translations of "Breakfast", "Lunch",
    // "Snacks/tea" and "Dinner".
    static std::vector<AutocompleteItem> mealTypes();

    // The searches: each returns its whole list, whatever was typed.
    std::vector<AutocompleteItem> fetchMealType(const QString& typed) const;
    std::vector<AutocompleteItem> fetchCategories(const QString& typed) const;
    std::vector<AutocompleteItem> fetchMealItem(const QString& typed) const;

    // The choices, each reported to the host.
    void onMealType(const AutocompleteItem& item);
    void onCategory(const AutocompleteItem& item);
    // The food item of a row (0 the first); every row reports through the one food item report.
    void onItem(int row, const AutocompleteItem& item);
    void setStartDate(std::optional<DateTime> date);
    void setEndDate(std::optional<DateTime> date);
    void setRepetition(std::optional<QString> value);

    // The food item rows: the first and the added ones.
    int itemRows() const { return static_cast<int>(chosenItems_.size()); }
    void addItemRow();
    // The food items chosen in the rows, in row order (rows without a choice left out).
    std::vector<QString> chosenItemIds() const;

    const std::optional<DateTime>& startDate() const { return startDate_; }
    const std::optional<DateTime>& endDate() const { return endDate_; }
    const std::optional<QString>& repetition() const { return repetition_; }

    QCoro::Task<void> getFoodItems();
    QCoro::Task<void> getFoodCategory();

signals:
    void changed();

private:
    MealPlanReports reports_;
    bool loading_ = false;
    std::vector<FoodItem> foodItems_;
    std::vector<FoodCategory> categories_;
    std::vector<QString> chosenItems_{QString()};
    std::optional<DateTime> startDate_, endDate_;
    std::optional<QString> repetition_;
    LoadSlot itemLoad_{this};
    LoadSlot categoryLoad_{this};
};

} // namespace his
