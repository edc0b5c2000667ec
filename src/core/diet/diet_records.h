#pragma once

// Records of the diet and nutrition area. Their dates stay the server's texts.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/patient/patient.h"

namespace his {

// A food with its nutrients per serving.
struct FoodItem : BaseTableVoid {
    HIS_RECORD(FoodItem, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> category;
    std::optional<double> calories;
    std::optional<double> protein;
    std::optional<double> carbs;
    std::optional<double> fats;
};

// "PATIENT" or "EMPLOYEE" meals.
struct FoodCategory : BaseTableVoid {
    HIS_RECORD(FoodCategory, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> type;
};

// The diet advice for one patient. A new plan is blank with id "0".
struct NutritionPlan : BaseTableVoid {
    HIS_RECORD(NutritionPlan, BaseTableVoid)
    NutritionPlan() { id = "0"; }

    std::optional<std::string> endDate;
    std::optional<std::string> patientId;
    std::optional<Patient> patient;
    std::optional<FoodCategory> foodCategory;
    std::optional<std::string> categoryId;
    std::optional<std::string> startDate;
    std::optional<std::string> frequency;
    std::optional<std::string> feedingType;
    std::optional<bool> assistanceNeed;
    std::optional<std::string> wardId;
    std::optional<Location> ward;
    std::optional<std::string> roomId;
    std::optional<Location> room;
    std::optional<std::string> bedId;
    std::optional<Location> bed;
    std::optional<std::string> instructions;
    std::optional<std::string> restrictions;
    std::optional<std::string> status;  // "OPEN" or "DISCONTINUED"
    std::optional<std::string> discontinueDate;
    std::optional<std::string> discontinuedBy;
    std::optional<std::string> visitId;  // read, never written: the discontinue sends it back
};

// One food item planned for one meal of one day.
struct FoodCalendarItem : BaseTableVoid {
    HIS_RECORD(FoodCalendarItem, BaseTableVoid)
    std::optional<std::string> date;
    std::optional<std::string> categoryId;
    std::optional<std::int64_t> seq;
    std::optional<FoodItem> foodItems;  // one item, despite the key
    std::optional<std::string> itemId;
    std::optional<std::string> mealType;
    std::optional<std::string> note;
};

struct DietaryLogModel : BaseTableVoid {
    HIS_RECORD(DietaryLogModel, BaseTableVoid)
    std::optional<std::string> patientId;
    std::optional<Patient> patient;
    std::optional<std::string> dateLogged;
    std::optional<std::string> mealType;
    std::optional<std::string> comments;
    std::optional<std::string> satisfaction;
};

// A diet room or ward entry of the meal planning screens.
struct DietBed : BaseTableVoid {
    HIS_RECORD(DietBed, BaseTableVoid)
    std::optional<std::string> name;
};

// One meal count of the diet room: the nutrition plans of a food category (and ward) on a day.
struct DietMealsTableModel : BaseTableVoid {
    HIS_RECORD(DietMealsTableModel, BaseTableVoid)
    std::optional<std::int64_t> count;
    std::optional<std::string> category;
    std::optional<std::string> ward;
};

} // namespace his
