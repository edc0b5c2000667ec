#include "core/diet/diet_repo.h"

#include "core/base/base_bodies.h"
#include "core/diet/diet_bodies.h"
#include "core/diet/diet_endpoints.h"
#include "core/diet/diet_records.h"

namespace his {

DietRepoImpl& DietRepoImpl::instance() {
    static DietRepoImpl repo;
    return repo;
}

DietRepo::One<FoodCalendarItem> DietRepoImpl::updateFoodItems(const CreateFoodBody& body) {
    return send(RequestHelperFactory::updateFoodItems(body));
}
DietRepo::Page<FoodCategory> DietRepoImpl::searchFoodCategory(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchFoodCategory(filter));
}
DietRepo::Page<FoodItem> DietRepoImpl::searchFoodItems(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchFoodItems(filter));
}
DietRepo::Page<FoodCalendarItem> DietRepoImpl::searchFoodCalendar(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchFoodCalendar(filter));
}
DietRepo::Page<DietMealsTableModel> DietRepoImpl::searchNutritionPlanCategory(const Json& body) {
    return send(RequestHelperFactory::searchNutritionPlanCategory(body));
}
DietRepo::Page<DietMealsTableModel> DietRepoImpl::searchNutritionPlanCategoryWard(const Json& body) {
    return send(RequestHelperFactory::searchNutritionPlanCategoryWard(body));
}
DietRepo::Page<DietaryLogModel> DietRepoImpl::searchDietaryLog(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchDietaryLog(filter));
}
DietRepo::One<NutritionPlan> DietRepoImpl::getNutritionPlan(std::string id) {
    return send(RequestHelperFactory::getNutritionPlan(id));
}
DietRepo::One<NutritionPlan> DietRepoImpl::createNutritionPlan(const CreateBodyNutritionPlan& body) {
    return send(RequestHelperFactory::createNutritionPlan(body));
}
DietRepo::Page<AllergyModel> DietRepoImpl::searchFeedingType(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchFeedingType(filter));
}
DietRepo::Page<DietBed> DietRepoImpl::searchDietRoom(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchDietRoom(filter));
}
DietRepo::Page<DietBed> DietRepoImpl::searchDietWard(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchDietWard(filter));
}
DietRepo::One<NoResult> DietRepoImpl::deleteDietFeedingType(std::string id, const DeleteBody& body) {
    return send(RequestHelperFactory::deleteDietFeedingType(id, body));
}
DietRepo::One<AllergyModel> DietRepoImpl::changeDietFeedingType(std::string id, const CreateBodyDietFeedingType& body) {
    return send(RequestHelperFactory::changeDietFeedingType(id, body));
}
DietRepo::One<AllergyModel> DietRepoImpl::addDietFeedingType(const CreateBodyDietFeedingType& body) {
    return send(RequestHelperFactory::addDietFeedingType(body));
}
DietRepo::One<NoResult> DietRepoImpl::deleteDietFood(std::string id, const DeleteBody& body) {
    return send(RequestHelperFactory::deleteDietFood(id, body));
}
DietRepo::One<FoodItem> DietRepoImpl::changeDietFood(std::string id, const CreateBodyDietFood& body) {
    return send(RequestHelperFactory::changeDietFood(id, body));
}
DietRepo::One<FoodItem> DietRepoImpl::addDietFood(const CreateBodyDietFood& body) {
    return send(RequestHelperFactory::addDietFood(body));
}
DietRepo::One<NoResult> DietRepoImpl::deleteDietFoodType(std::string id, const DeleteBody& body) {
    return send(RequestHelperFactory::deleteDietFoodType(id, body));
}
DietRepo::One<FoodCategory> DietRepoImpl::changeDietFoodType(std::string id, const CreateBodyDietFoodType& body) {
    return send(RequestHelperFactory::changeDietFoodType(id, body));
}
DietRepo::One<FoodCategory> DietRepoImpl::addDietFoodType(const CreateBodyDietFoodType& body) {
    return send(RequestHelperFactory::addDietFoodType(body));
}
DietRepo::One<NutritionPlan> DietRepoImpl::updateNutritionPlan(std::string id, const CreateBodyNutritionPlan& body) {
    return send(RequestHelperFactory::updateNutritionPlan(id, body));
}
DietRepo::Page<NutritionPlan> DietRepoImpl::searchNutritionPlan(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchNutritionPlan(filter));
}
DietRepo::One<DietaryLogModel> DietRepoImpl::addDietaryLog(const CreateDietaryLogBody& body) {
    return send(RequestHelperFactory::addDietaryLog(body));
}

} // namespace his
