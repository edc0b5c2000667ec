#pragma once

// The dietitian's room: a sub-header ("today", the day stepper of the application-wide diet
// state, the restriction-period and energy-calculator pop-ups) over the information box (the
// day field, the four meal cards of the day, the snack tiles) and the day's meal counts per food
// category and per ward. Changing the day reloads the counts and the cards.

#include <array>
#include <string>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include "core/diet/diet_room_state.h"

class QLabel;
class QScrollArea;

namespace his {

class AppCheckbox;
class AppDatePicker;
class AppInputField;
class AppTable;
class DateChange;
class DietCard;
class DietProvider;
class TextController;

class DietInformationBox : public QFrame {
    Q_OBJECT
public:
    explicit DietInformationBox(DietProvider& diet, QWidget* parent = nullptr);

    AppDatePicker* datePicker() const { return date_; }
    AppCheckbox* snackSwitch() const { return snack_; }
    QWidget* snackTiles() const { return tiles_; }
    // Breakfast, Lunch, Dinner, Snacks/tea.
    const std::vector<DietCard*>& cards() const { return cards_; }
    // Shows the diet state's day and hands it to the cards.
    void render();

private:
    DietProvider& diet_;
    AppDatePicker* date_ = nullptr;
    AppCheckbox* snack_ = nullptr;
    QWidget* tiles_ = nullptr;
    std::vector<DietCard*> cards_;
};

// A box of meal counts of a day in a fixed-rows grid.
class DietCountsBox : public QFrame {
    Q_OBJECT
public:
    DietRoomCountsState& state() { return state_; }
    AppTable* table() const { return table_; }
    // Loads the counts of a day ("yyyy-MM-dd") unless they are that day's already.
    void getNutritionCategory(const std::string& date);

protected:
    DietCountsBox(DietRoomCountsState::Kind kind, QWidget* parent);

private:
    void render();

    DietRoomCountsState state_;
    AppTable* table_ = nullptr;
};

// Counts per food category.
class DietMealsBox : public DietCountsBox {
    Q_OBJECT
public:
    explicit DietMealsBox(QWidget* parent = nullptr);
};

// Counts per ward and food category.
class DietWardsBox : public DietCountsBox {
    Q_OBJECT
public:
    explicit DietWardsBox(QWidget* parent = nullptr);
};

// The energy calculator's content.
class EquationPopUp : public QWidget {
    Q_OBJECT
public:
    explicit EquationPopUp(QWidget* parent = nullptr);
    EquationState& state() { return state_; }
    AppInputField* field(EquationState::Measure m) const { return fields_[static_cast<std::size_t>(m)]; }
    QLabel* error(EquationState::Measure m) const { return errors_[static_cast<std::size_t>(m)]; }
    TextController* bmrText() const { return bmr_; }
    TextController* teeText() const { return tee_; }
    QLabel* details() const { return details_; }
    QLabel* bmrNote() const { return note_; }

private:
    void render();

    EquationState state_;
    std::array<TextController*, 3> texts_{};
    std::array<AppInputField*, 3> fields_{};
    std::array<QLabel*, 3> errors_{};
    TextController* bmr_ = nullptr;
    TextController* tee_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* details_ = nullptr;
};

// The restriction-period form's content.
class RestrictionPopUp : public QWidget {
    Q_OBJECT
public:
    explicit RestrictionPopUp(QWidget* parent = nullptr);
    RestrictionState& state() { return state_; }

private:
    RestrictionState state_;
};

class DietRoom : public QWidget {
    Q_OBJECT
public:
    explicit DietRoom(DietProvider& diet, QWidget* parent = nullptr);

    DateChange* dateChange() const { return dateChange_; }
    DietInformationBox* informationBox() const { return info_; }
    DietMealsBox* mealsBox() const { return meals_; }
    DietWardsBox* wardsBox() const { return wards_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // The energy calculator and the restriction-period pop-ups; their Save and Clear store nothing.
    QCoro::Task<void> onEquation();
    QCoro::Task<void> onChange();

private:
    QWidget* renderSubHeader(QWidget* parent);
    void render();

    DietProvider& diet_;
    DateChange* dateChange_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    DietInformationBox* info_ = nullptr;
    DietMealsBox* meals_ = nullptr;
    DietWardsBox* wards_ = nullptr;
};

} // namespace his
