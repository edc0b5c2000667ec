#pragma once

// The diet and nutrition server calls: food categories and items, feeding types, the meal
// calendar, nutrition plans and their meal counts, dietary logs and the rooms and wards of meal
// planning. Every request is the flat builder of the same name; bodies go out whole.

#include <string>

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/net/response_helper.h"

namespace his {

struct FoodCalendarItem;
struct FoodCategory;
struct FoodItem;
struct DietaryLogModel;
struct NutritionPlan;
struct AllergyModel;
struct DietBed;
struct DietMealsTableModel;
struct DeleteBody;
struct CreateFoodBody;
struct CreateBodyNutritionPlan;
struct CreateBodyDietFeedingType;
struct CreateBodyDietFood;
struct CreateBodyDietFoodType;
struct CreateDietaryLogBody;

class DietRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual ~DietRepo() = default;

    // Adds a food item to the meal calendar.
    virtual One<FoodCalendarItem> updateFoodItems(const CreateFoodBody& body) = 0;
    virtual Page<FoodCategory> searchFoodCategory(const BaseFilter& filter) = 0;
    virtual Page<FoodItem> searchFoodItems(const BaseFilter& filter) = 0;
    virtual Page<FoodCalendarItem> searchFoodCalendar(const BaseFilter& filter) = 0;
    // Meal counts per food category (the screens send {"date"}); the map goes out as given.
    virtual Page<DietMealsTableModel> searchNutritionPlanCategory(const Json& body) = 0;
    // Meal counts per food category and ward; the same map.
    virtual Page<DietMealsTableModel> searchNutritionPlanCategoryWard(const Json& body) = 0;
    virtual Page<DietaryLogModel> searchDietaryLog(const BaseFilter& filter) = 0;
    virtual One<NutritionPlan> getNutritionPlan(std::string id) = 0;
    virtual One<NutritionPlan> createNutritionPlan(const CreateBodyNutritionPlan& body) = 0;
    virtual Page<AllergyModel> searchFeedingType(const BaseFilter& filter) = 0;
    virtual Page<DietBed> searchDietRoom(const BaseFilter& filter) = 0;
    virtual Page<DietBed> searchDietWard(const BaseFilter& filter) = 0;
    virtual One<NoResult> deleteDietFeedingType(std::string id, const DeleteBody& body) = 0;
    virtual One<AllergyModel> changeDietFeedingType(std::string id, const CreateBodyDietFeedingType& body) = 0;
    virtual One<AllergyModel> addDietFeedingType(const CreateBodyDietFeedingType& body) = 0;
    virtual One<NoResult> deleteDietFood(std::string id, const DeleteBody& body) = 0;
    virtual One<FoodItem> changeDietFood(std::string id, const CreateBodyDietFood& body) = 0;
    virtual One<FoodItem> addDietFood(const CreateBodyDietFood& body) = 0;
    // Food categories.
    virtual One<NoResult> deleteDietFoodType(std::string id, const DeleteBody& body) = 0;
    virtual One<FoodCategory> changeDietFoodType(std::string id, const CreateBodyDietFoodType& body) = 0;
    virtual One<FoodCategory> addDietFoodType(const CreateBodyDietFoodType& body) = 0;
    // Stops a plan (status "DISCONTINUED").
    virtual One<NutritionPlan> updateNutritionPlan(std::string id, const CreateBodyNutritionPlan& body) = 0;
    virtual Page<NutritionPlan> searchNutritionPlan(const BaseFilter& filter) = 0;
    virtual One<DietaryLogModel> addDietaryLog(const CreateDietaryLogBody& body) = 0;
};

class DietRepoImpl : public DietRepo {
public:
    static DietRepoImpl& instance();

    One<FoodCalendarItem> updateFoodItems(const CreateFoodBody& body) override;
    Page<FoodCategory> searchFoodCategory(const BaseFilter& filter) override;
    Page<FoodItem> searchFoodItems(const BaseFilter& filter) override;
    Page<FoodCalendarItem> searchFoodCalendar(const BaseFilter& filter) override;
    Page<DietMealsTableModel> searchNutritionPlanCategory(const Json& body) override;
    Page<DietMealsTableModel> searchNutritionPlanCategoryWard(const Json& body) override;
    Page<DietaryLogModel> searchDietaryLog(const BaseFilter& filter) override;
    One<NutritionPlan> getNutritionPlan(std::string id) override;
    One<NutritionPlan> createNutritionPlan(const CreateBodyNutritionPlan& body) override;
    Page<AllergyModel> searchFeedingType(const BaseFilter& filter) override;
    Page<DietBed> searchDietRoom(const BaseFilter& filter) override;
    Page<DietBed> searchDietWard(const BaseFilter& filter) override;
    One<NoResult> deleteDietFeedingType(std::string id, const DeleteBody& body) override;
    One<AllergyModel> changeDietFeedingType(std::string id, const CreateBodyDietFeedingType& body) override;
    One<AllergyModel> addDietFeedingType(const CreateBodyDietFeedingType& body) override;
    One<NoResult> deleteDietFood(std::string id, const DeleteBody& body) override;
    One<FoodItem> changeDietFood(std::string id, const CreateBodyDietFood& body) override;
    One<FoodItem> addDietFood(const CreateBodyDietFood& body) override;
    One<NoResult> deleteDietFoodType(std::string id, const DeleteBody& body) override;
    One<FoodCategory> changeDietFoodType(std::string id, const CreateBodyDietFoodType& body) override;
    One<FoodCategory> addDietFoodType(const CreateBodyDietFoodType& body) override;
    One<NutritionPlan> updateNutritionPlan(std::string id, const CreateBodyNutritionPlan& body) override;
    Page<NutritionPlan> searchNutritionPlan(const BaseFilter& filter) override;
    One<DietaryLogModel> addDietaryLog(const CreateDietaryLogBody& body) override;
};

} // namespace his
