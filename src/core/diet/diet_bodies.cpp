/*
 * Lists the JSON keys of each diet request body and the member or computed value behind each key.
 * Most keys pair directly with a member; the derived ones are worked out by a lambda when the body
 * is written. A nutrition plan body can also be built by `stopping`, which takes its values from a
 * stored plan, and it then goes through the same key list as one filled by hand.
 */
#include "core/diet/diet_bodies.h"

#include "core/base/body_schema.h"
#include "core/diet/diet_records.h"

namespace his {

void CreateBodyNutritionPlan::describe(Schema<CreateBodyNutritionPlan>& s) {
    using B = CreateBodyNutritionPlan;
    s.field("categoryId", &B::categoryId)
        .field("patientId", &B::patientId)
        .field("visitId", &B::visitId)
        .field("room", &B::room)
        .field("ward", &B::ward)
        .field("bed", &B::bed)
        .field("frequency", &B::frequency)
        .field("startDate", &B::startDate)
        .field("endDate", &B::endDate)
        .field("feedingType", &B::feedingType)
        .field("assistanceNeed", &B::assistanceNeed)
        .field("instructions", &B::instructions)
        .field("restrictions", &B::restrictions)
        .field("status", &B::status)
        .field("discontinueDate", &B::discontinueDate)
        .field("discontinuedBy", &B::discontinuedBy);
}
HIS_BODY_DEFAULTS(CreateBodyNutritionPlan)

CreateBodyNutritionPlan CreateBodyNutritionPlan::stopping(const NutritionPlan& plan, const DateTime& day,
                                                          std::optional<std::string> by) {
    // Pairs an id with the name of its location. The id is kept even when the location is absent:
    // roomId "7" with no room gives the pair "7" and null. Since a pair is returned in every case,
    // room, ward and bed are set on the body even if the plan has neither id nor location.
    const auto place = [](const std::optional<std::string>& id, const std::optional<Location>& location) {
        return Tube(id, location ? location->name : std::nullopt);
    };
    CreateBodyNutritionPlan b;
    b.status = "DISCONTINUED";
    b.room = place(plan.roomId, plan.room);
    b.ward = place(plan.wardId, plan.ward);
    b.bed = place(plan.bedId, plan.bed);
    b.discontinueDate = day.toDateString();
    // An unknown practitioner becomes "" instead of null, so the key carries a text either way.
    // `by` is moved from here and must not be read afterwards.
    b.discontinuedBy = by ? std::move(by) : std::string();
    return b;
}

void CreateFoodBody::describe(Schema<CreateFoodBody>& s) {
    using B = CreateFoodBody;
    // seq and note ignore the body they are given: each food entry is written with 1 and "noted",
    // and a caller has no member to change them.
    s.derived("seq", [](const B&) { return Json(1); })
        .field("categoryId", &B::categoryId)
        .field("startDate", &B::startDate)
        .field("endDate", &B::endDate)
        .field("itemId", &B::itemId)
        .field("frequency", &B::frequency)
        .field("mealType", &B::mealType)
        .derived("note", [](const B&) { return Json("noted"); });
}
HIS_BODY_DEFAULTS(CreateFoodBody)

void CreateBodyDietFood::describe(Schema<CreateBodyDietFood>& s) {
    using B = CreateBodyDietFood;
    // The four nutrients are plain doubles, so unlike name and category they cannot express "not
    // given".
    s.field("name", &B::name)
        .field("category", &B::category)
        .field("calories", &B::calories)
        .field("protein", &B::protein)
        .field("carbs", &B::carbs)
        .field("fats", &B::fats);
}
HIS_BODY_DEFAULTS(CreateBodyDietFood)

void CreateBodyDietFoodType::describe(Schema<CreateBodyDietFoodType>& s) {
    s.field("name", &CreateBodyDietFoodType::name).field("type", &CreateBodyDietFoodType::type);
}
HIS_BODY_DEFAULTS(CreateBodyDietFoodType)

void CreateDietaryLogBody::describe(Schema<CreateDietaryLogBody>& s) {
    using B = CreateDietaryLogBody;
    // dateLogged is derived because the member is a DateTime, not a text: it is turned to local
    // time first and then to an ISO text. The test for an unset date has to come before the
    // dereference.
    s.field("patientId", &B::patientId)
        .derived("dateLogged",
                 [](const B& b) { return b.dateLogged ? Json(b.dateLogged->toLocal().toIsoString()) : Json(); })
        .field("comments", &B::comments)
        .field("satisfaction", &B::satisfaction)
        .field("mealType", &B::mealType);
}
HIS_BODY_DEFAULTS(CreateDietaryLogBody)

void CreateBodyDietFeedingType::describe(Schema<CreateBodyDietFeedingType>& s) {
    s.field("name", &CreateBodyDietFeedingType::name);
}
HIS_BODY_DEFAULTS(CreateBodyDietFeedingType)

} // namespace his
