#pragma once

// The diet and nutrition server calls: food categories and items, feeding types, the meal
// calendar, nutrition plans and their meal counts, dietary logs and the rooms and wards of meal
// planning. Every request is the flat builder of the same name; bodies go out whole.

#include <string>

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/net/base_repo.h"
#include "core/net/response_helper.h"
#include "core/diet/diet_endpoints.h"

namespace his {

struct DeleteBody;
struct CreateFoodBody;
struct CreateBodyNutritionPlan;
struct CreateBodyDietFeedingType;
struct CreateBodyDietFood;
struct CreateBodyDietFoodType;
struct CreateDietaryLogBody;

class DietRepoImpl {
public:
    static DietRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // Adds a food item to the meal calendar.
    static constexpr Sends<Call<FoodCalendarItem>(const CreateFoodBody&)> updateFoodItems{
        RequestHelperFactory::updateFoodItems};
    static constexpr Sends<PageCall<FoodCategory>(const BaseFilter&)> searchFoodCategory{
        RequestHelperFactory::searchFoodCategory};
    static constexpr Sends<PageCall<FoodItem>(const BaseFilter&)> searchFoodItems{
        RequestHelperFactory::searchFoodItems};
    static constexpr Sends<PageCall<FoodCalendarItem>(const BaseFilter&)> searchFoodCalendar{
        RequestHelperFactory::searchFoodCalendar};
    // Meal counts per food category (the screens send {"date"}); the map goes out as given.
    static constexpr Sends<PageCall<DietMealsTableModel>(const Json&)> searchNutritionPlanCategory{
        RequestHelperFactory::searchNutritionPlanCategory};
    // Meal counts per food category and ward; the same map.
    static constexpr Sends<PageCall<DietMealsTableModel>(const Json&)> searchNutritionPlanCategoryWard{
        RequestHelperFactory::searchNutritionPlanCategoryWard};
    static constexpr Sends<PageCall<DietaryLogModel>(const BaseFilter&)> searchDietaryLog{
        RequestHelperFactory::searchDietaryLog};
    static constexpr Sends<Call<NutritionPlan>(std::string)> getNutritionPlan{RequestHelperFactory::getNutritionPlan};
    static constexpr Sends<Call<NutritionPlan>(const CreateBodyNutritionPlan&)> createNutritionPlan{
        RequestHelperFactory::createNutritionPlan};
    static constexpr Sends<PageCall<AllergyModel>(const BaseFilter&)> searchFeedingType{
        RequestHelperFactory::searchFeedingType};
    static constexpr Sends<PageCall<DietBed>(const BaseFilter&)> searchDietRoom{RequestHelperFactory::searchDietRoom};
    static constexpr Sends<PageCall<DietBed>(const BaseFilter&)> searchDietWard{RequestHelperFactory::searchDietWard};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteDietFeedingType{
        RequestHelperFactory::deleteDietFeedingType};
    static constexpr Sends<Call<AllergyModel>(std::string, const CreateBodyDietFeedingType&)> changeDietFeedingType{
        RequestHelperFactory::changeDietFeedingType};
    static constexpr Sends<Call<AllergyModel>(const CreateBodyDietFeedingType&)> addDietFeedingType{
        RequestHelperFactory::addDietFeedingType};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteDietFood{
        RequestHelperFactory::deleteDietFood};
    static constexpr Sends<Call<FoodItem>(std::string, const CreateBodyDietFood&)> changeDietFood{
        RequestHelperFactory::changeDietFood};
    static constexpr Sends<Call<FoodItem>(const CreateBodyDietFood&)> addDietFood{RequestHelperFactory::addDietFood};
    // Food categories.
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteDietFoodType{
        RequestHelperFactory::deleteDietFoodType};
    static constexpr Sends<Call<FoodCategory>(std::string, const CreateBodyDietFoodType&)> changeDietFoodType{
        RequestHelperFactory::changeDietFoodType};
    static constexpr Sends<Call<FoodCategory>(const CreateBodyDietFoodType&)> addDietFoodType{
        RequestHelperFactory::addDietFoodType};
    // Stops a plan (status "DISCONTINUED").
    static constexpr Sends<Call<NutritionPlan>(std::string, const CreateBodyNutritionPlan&)> updateNutritionPlan{
        RequestHelperFactory::updateNutritionPlan};
    static constexpr Sends<PageCall<NutritionPlan>(const BaseFilter&)> searchNutritionPlan{
        RequestHelperFactory::searchNutritionPlan};
    static constexpr Sends<Call<DietaryLogModel>(const CreateDietaryLogBody&)> addDietaryLog{
        RequestHelperFactory::addDietaryLog};
};

} // namespace his
