#pragma once

// The meal plan form of the meal calendar's add dialogs: the meal type (only when the host takes
// its report), the category, one food item row and the rows added with "+ Add more", the start
// and end dates and the repetition. Every choice goes to the host at once; the loading animation
// stands in for the form while the categories load.

#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/base/value_label_items.h"
#include "core/diet/meal_plan_state.h"

class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;

// One food item field: its suggestions come from `search` and its choice goes to `onChosen`.
class MealItemRow : public QWidget {
    Q_OBJECT
public:
    MealItemRow(AutocompleteSearch search, std::function<void(const AutocompleteItem&)> onChosen,
                QWidget* parent = nullptr);
    AppAutoCompleteAsync* field() const { return field_; }

private:
    AppAutoCompleteAsync* field_ = nullptr;
};

class MealPlan : public QWidget {
    Q_OBJECT
public:
    // The form's width.
    static constexpr int kFormWidth = 520;

    explicit MealPlan(MealPlanReports reports, QWidget* parent = nullptr);

    MealPlanState& state() { return state_; }
    // The food item rows shown, the first one first.
    const std::vector<QPointer<MealItemRow>>& itemRows() const { return rows_; }

private:
    void render();
    void buildForm();
    void addRowWidget();

    MealPlanState state_;
    QWidget* loader_ = nullptr;
    QWidget* form_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    std::vector<QPointer<MealItemRow>> rows_;
};

} // namespace his
