/*
 * Describes the diet requests as compile-time constants, each giving the HTTP method, the path
 * and, through its template argument, the record the reply is read into. Searches and counts are
 * page calls, while work on a single record uses plain calls that also name a body rule.
 * DietRepoImpl and other callers pick a constant instead of spelling out a path.
 */
#pragma once

// The diet endpoints, one line each. The meal counts send the map as given.

#include "core/net/pms_api.h"

namespace his {

// Declarations are enough here because the constants only name these types; code that reads a
// reply's fields needs the full records.
struct FoodCalendarItem;
struct FoodCategory;
struct FoodItem;
struct DietaryLogModel;
struct NutritionPlan;
struct AllergyModel;
struct DietBed;
struct DietMealsTableModel;

namespace RequestHelperFactory {

// Despite its name this is a POST to the collection path, with no id placeholder.
inline constexpr Call<FoodCalendarItem> updateFoodItems{"POST", "BASE_URL/diet/food_calendar_items/", {}, BodyRule::asGiven};
inline constexpr PageCall<FoodCategory> searchFoodCategory{"POST", "BASE_URL/diet/food_category/search"};
inline constexpr PageCall<FoodItem> searchFoodItems{"POST", "BASE_URL/diet/food_items/search"};
inline constexpr PageCall<FoodCalendarItem> searchFoodCalendar{"POST", "BASE_URL/diet/food_calendar_items/search"};
inline constexpr PageCall<DietaryLogModel> searchDietaryLog{"POST", "BASE_URL/diet/dietary_logs/search"};
// Reading and updating a plan use the same path and differ only in the method; `{}` marks the
// place of the plan's id.
inline constexpr Call<NutritionPlan> getNutritionPlan{"GET", "BASE_URL/diet/nutrition_plans/{}", {}, BodyRule::asGiven};
inline constexpr Call<NutritionPlan> createNutritionPlan{"POST", "BASE_URL/diet/nutrition_plans/", {}, BodyRule::asGiven};
// Feeding types have no record of their own: searching, adding and changing them all read an
// AllergyModel.
inline constexpr PageCall<AllergyModel> searchFeedingType{"POST", "BASE_URL/diet/feeding_type/search"};
// Rooms and wards share the DietBed record, so the type alone does not tell which of the two a
// reply holds.
inline constexpr PageCall<DietBed> searchDietRoom{"POST", "BASE_URL/diet/room/search"};
inline constexpr PageCall<DietBed> searchDietWard{"POST", "BASE_URL/diet/ward/search"};
// The deletes are typed NoResult, so a caller gets no deleted record back.
inline constexpr Call<NoResult> deleteDietFeedingType{"DELETE", "BASE_URL/diet/feeding_type/{}", {}, BodyRule::asGiven};
inline constexpr Call<AllergyModel> changeDietFeedingType{"PUT", "BASE_URL/diet/feeding_type/{}", {}, BodyRule::asGiven};
inline constexpr Call<AllergyModel> addDietFeedingType{"POST", "BASE_URL/diet/feeding_type/", {}, BodyRule::asGiven};
inline constexpr Call<NoResult> deleteDietFood{"DELETE", "BASE_URL/diet/food_items/{}", {}, BodyRule::asGiven};
inline constexpr Call<FoodItem> changeDietFood{"PUT", "BASE_URL/diet/food_items/{}", {}, BodyRule::asGiven};
inline constexpr Call<FoodItem> addDietFood{"POST", "BASE_URL/diet/food_items/", {}, BodyRule::asGiven};
inline constexpr Call<NoResult> deleteDietFoodType{"DELETE", "BASE_URL/diet/food_category/{}", {}, BodyRule::asGiven};
inline constexpr Call<FoodCategory> changeDietFoodType{"PUT", "BASE_URL/diet/food_category/{}", {}, BodyRule::asGiven};
inline constexpr Call<FoodCategory> addDietFoodType{"POST", "BASE_URL/diet/food_category/", {}, BodyRule::asGiven};
inline constexpr Call<NutritionPlan> updateNutritionPlan{"PUT", "BASE_URL/diet/nutrition_plans/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<NutritionPlan> searchNutritionPlan{"POST", "BASE_URL/diet/nutrition_plans/search"};
inline constexpr Call<DietaryLogModel> addDietaryLog{"POST", "BASE_URL/diet/dietary_logs/", {}, BodyRule::asGiven};
// Both counts read the same record, whose ward is optional.
inline constexpr PageCall<DietMealsTableModel> searchNutritionPlanCategory{"POST", "BASE_URL/diet/nutrition_plans/countByCategory"};
inline constexpr PageCall<DietMealsTableModel> searchNutritionPlanCategoryWard{"POST", "BASE_URL/diet/nutrition_plans/countByCategoryAndWard"};

} // namespace RequestHelperFactory

} // namespace his
