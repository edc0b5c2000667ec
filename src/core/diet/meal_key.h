#pragma once

// The four meals of the meal calendar, in the calendar's order: the key the server keeps and
// the translation key of the label shown. The colours of their cards are the theme's.

#include <array>
#include <string>

#include <QString>

namespace his {

struct MealKey {
    const char* key;       // sent as "mealType"
    const char* labelKey;  // translated on screen
};

inline constexpr std::array<MealKey, 4> kMealTextKeys{{
    {"Breakfast", "Breakfast"},
    {"Lunch", "Lunch"},
    {"Snacks/tea", "Snacks/tea"},
    {"Dinner", "Dinner"},
}};

// The key of a translated meal label, compared with the translations of "Breakfast", "Lunch" and
// "Snacks/tea" in turn; any other label (or none) is "Dinner".
std::string mealKeyOfLabel(const QString& label);

} // namespace his
