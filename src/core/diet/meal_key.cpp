/*
 * Finds the server key behind a label on screen by translating the table's own labels, the last
 * row being the fallback.
 */
#include "core/diet/meal_key.h"

#include "core/store/translator.h"

namespace his {

std::string mealKeyOfLabel(const QString& label) {
    for (std::size_t i = 0; i + 1 < kMealTextKeys.size(); ++i)
        if (label == translate(kMealTextKeys[i].labelKey)) return kMealTextKeys[i].key;
    return kMealTextKeys.back().key;
}

} // namespace his
