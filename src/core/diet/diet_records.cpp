/*
 * Ties the diet records to the JSON keys they are read from and written to, one key list per
 * record. Most records leave the conversion to the defaults macro after their list. NutritionPlan
 * has its own pair of functions instead, because its constructor presets an id that must not
 * survive a read.
 */
#include "core/diet/diet_records.h"

#include "core/base/schema.h"

namespace his {

void FoodItem::describe(Schema<FoodItem>& s) {
    // The nutrients are optional, so a value the server did not send stays distinct from 0.
    s.field("name", &FoodItem::name)
        .field("category", &FoodItem::category)
        .field("calories", &FoodItem::calories)
        .field("protein", &FoodItem::protein)
        .field("carbs", &FoodItem::carbs)
        .field("fats", &FoodItem::fats);
}
HIS_RECORD_DEFAULTS(FoodItem)

void FoodCategory::describe(Schema<FoodCategory>& s) {
    // The type is kept as sent, without a check; DietProvider sorts categories by its exact text.
    s.field("name", &FoodCategory::name).field("type", &FoodCategory::type);
}
HIS_RECORD_DEFAULTS(FoodCategory)

void NutritionPlan::describe(Schema<NutritionPlan>& s) {
    using N = NutritionPlan;
    // Ward, room and bed each appear twice, as an id and as a nested location, and one can be
    // present without the other. The visit is registered as read-only, so it is taken from a reply
    // but left out of toJson.
    s.field("endDate", &N::endDate)
        .field("patientId", &N::patientId)
        .field("patient", &N::patient)
        .field("foodCategory", &N::foodCategory)
        .field("categoryId", &N::categoryId)
        .field("startDate", &N::startDate)
        .field("frequency", &N::frequency)
        .field("feedingType", &N::feedingType)
        .field("assistanceNeed", &N::assistanceNeed)
        .field("wardId", &N::wardId)
        .field("ward", &N::ward)
        .field("roomId", &N::roomId)
        .field("room", &N::room)
        .field("bedId", &N::bedId)
        .field("bed", &N::bed)
        .field("instructions", &N::instructions)
        .field("restrictions", &N::restrictions)
        .field("status", &N::status)
        .field("discontinueDate", &N::discontinueDate)
        .field("discontinuedBy", &N::discontinuedBy)
        .readOnly("visitId", &N::visitId);
}

// If the constructor's "0" were kept, a reply without an id would pass for a plan that has one.
NutritionPlan NutritionPlan::fromJson(const Json& json) {
    NutritionPlan r;
    r.id.reset();  // a read plan has only the id it was sent
    readFields(json, r);
    return r;
}

// Not a full copy: reading the result back gives a plan without its visitId.
Json NutritionPlan::toJson() const { return writeRecord(*this); }

void FoodCalendarItem::describe(Schema<FoodCalendarItem>& s) {
    using F = FoodCalendarItem;
    // The date stays a text, and the calendar compares it whole: "2024-05-03" matches its day,
    // while "2024-05-03T00:00:00" would not.
    s.field("date", &F::date)
        .field("categoryId", &F::categoryId)
        .field("seq", &F::seq)
        .field("foodItems", &F::foodItems)
        .field("itemId", &F::itemId)
        .field("mealType", &F::mealType)
        .field("note", &F::note);
}
HIS_RECORD_DEFAULTS(FoodCalendarItem)

void DietaryLogModel::describe(Schema<DietaryLogModel>& s) {
    using D = DietaryLogModel;
    // dateLogged is a text here, whereas the body that creates a log holds a DateTime.
    s.field("patientId", &D::patientId)
        .field("patient", &D::patient)
        .field("dateLogged", &D::dateLogged)
        .field("mealType", &D::mealType)
        .field("comments", &D::comments)
        .field("satisfaction", &D::satisfaction);
}
HIS_RECORD_DEFAULTS(DietaryLogModel)

void DietBed::describe(Schema<DietBed>& s) { s.field("name", &DietBed::name); }
HIS_RECORD_DEFAULTS(DietBed)

// Written base, "category", "count", "ward"; read in the same table.
void DietMealsTableModel::describe(Schema<DietMealsTableModel>& s) {
    using D = DietMealsTableModel;
    s.field("category", &D::category).field("count", &D::count).field("ward", &D::ward);
}
HIS_RECORD_DEFAULTS(DietMealsTableModel)

} // namespace his
