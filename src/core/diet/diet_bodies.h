#pragma once

// Request bodies of the diet area.

#include <optional>
#include <string>

#include "core/base/record.h"
#include "core/lab/tube.h"
#include "core/base/date_time.h"

namespace his {

struct NutritionPlan;

// Creates a nutrition plan ("OPEN") or stops one ("DISCONTINUED").
struct CreateBodyNutritionPlan : BaseBody {
    HIS_BODY(CreateBodyNutritionPlan, BaseBody)
    // The stop of a plan on `day` by the practitioner `by` ("" when not known): the status, the
    // plan's ward, room and bed as id–name pairs, the day and the practitioner; all else null.
    static CreateBodyNutritionPlan stopping(const NutritionPlan& plan, const DateTime& day,
                                            std::optional<std::string> by);
    std::optional<std::string> categoryId;
    std::optional<std::string> patientId;
    std::optional<std::string> visitId;
    std::optional<Tube> room;
    std::optional<Tube> ward;
    std::optional<Tube> bed;
    std::optional<std::string> frequency;
    std::optional<std::string> startDate;
    std::optional<std::string> endDate;
    std::optional<std::string> feedingType;
    std::optional<bool> assistanceNeed;
    std::optional<std::string> instructions;
    std::optional<std::string> restrictions;
    std::optional<std::string> status;
    std::optional<std::string> discontinueDate;  // "yyyy-MM-dd"
    std::optional<std::string> discontinuedBy;
};

// Adds one food item to the meal calendar.
struct CreateFoodBody : BaseBody {
    HIS_BODY(CreateFoodBody, BaseBody)
    std::optional<std::string> categoryId;
    std::optional<std::string> startDate;
    std::optional<std::string> endDate;
    std::optional<std::string> itemId;
    std::optional<std::string> frequency;
    std::optional<std::string> mealType;
};

struct CreateBodyDietFood : BaseBody {
    HIS_BODY(CreateBodyDietFood, BaseBody)
    CreateBodyDietFood(std::optional<std::string> name, std::optional<std::string> category, double calories,
                       double protein, double carbs, double fats)
        : name(std::move(name)), category(std::move(category)), calories(calories), protein(protein), carbs(carbs),
          fats(fats) {}
    std::optional<std::string> name;
    std::optional<std::string> category;
    double calories;
    double protein;
    double carbs;
    double fats;
};

struct CreateBodyDietFoodType : BaseBody {
    HIS_BODY(CreateBodyDietFoodType, BaseBody)
    std::optional<std::string> name;
    std::optional<std::string> type;  // "PATIENT" or "EMPLOYEE"
};

struct CreateDietaryLogBody : BaseBody {
    HIS_BODY(CreateDietaryLogBody, BaseBody)
    std::optional<std::string> patientId;
    std::optional<DateTime> dateLogged;  // written in local time
    std::optional<std::string> comments;
    std::optional<std::string> satisfaction;
    std::optional<std::string> mealType;
};

struct CreateBodyDietFeedingType : BaseBody {
    HIS_BODY(CreateBodyDietFeedingType, BaseBody)
    std::optional<std::string> name;
};

} // namespace his
