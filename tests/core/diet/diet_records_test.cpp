/*
 * Checks that diet records read from JSON are written back as the same text, and that request
 * bodies write their keys in a fixed order. A record goes from text through Json::parse, fromJson,
 * toJson and dump, and the result is compared with the starting text, so key order and number form
 * count as much as values. The record fixtures share one block of base keys and one helper for
 * locations. Bodies go one way, from fields to text, and the stopping body is built from a plan
 * that was read first.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/diet/diet_bodies.h"
#include "core/diet/diet_records.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

// Holds the twelve base keys without the opening brace and with a trailing comma, so a fixture
// must put "{" before it and at least one key of its own after it.
const char* kDietBase =
    R"("id":"np-1","dateCreated":"2024-03-05T08:00:00.000","creatorUserId":"u-1","dateChanged":null,)"
    R"("modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,)"
    R"("voided":false,"creatorUser":null,"modifierUser":null,)";

// A location as its own writer gives it, so that the plan writes it back whole.
std::string dietLocation(const char* id, const char* name) {
    // Only id and name are given; passing them through the Location reader and writer fills in
    // whatever other keys that writer emits, so the plan fixture need not list them.
    Json in = Json::object();
    in["id"] = id;
    in["name"] = name;
    return Location::fromJson(in).toJson().dump();
}

TEST(DietRecords, FixturesReadAndWriteBackKeyForKey) {
    // Set before the first date is read, so that the result does not depend on the zone of the
    // machine.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The base block appears twice, for the plan itself and for the category nested in it, so both
    // levels have to write their base keys first and in the same order.
    const std::string plan = std::string("{") + kDietBase +
                             R"("endDate":"2024-03-20","patientId":"pat-1","patient":null,)"
                             R"("foodCategory":{)" + kDietBase + R"("name":"Diabetic","type":"PATIENT"},)"
                             R"("categoryId":"fc-1","startDate":"2024-03-05 08:00","frequency":"DAILY",)"
                             R"("feedingType":"ORAL","assistanceNeed":true,"wardId":"w-1","ward":)" +
                             dietLocation("w-1", "Ward 3") + R"(,"roomId":"r-1","room":null,"bedId":"b-1","bed":)" +
                             dietLocation("b-1", "Bed 12") +
                             R"(,"instructions":"low sugar","restrictions":"no sweets","status":"OPEN",)"
                             R"("discontinueDate":null,"discontinuedBy":null})";
    const auto read = NutritionPlan::fromJson(Json::parse(plan));
    EXPECT_EQ(read.toJson().dump(), plan);
    ASSERT_TRUE(read.bed);
    EXPECT_EQ(read.bed->name, "Bed 12");

    // Calories stand as 343.0 because nutrients are written as reals; a fixture with 343 would
    // come back as 343.0 and the texts would differ.
    const std::string calendar = std::string("{") + kDietBase +
                                 R"("date":"2024-03-06","categoryId":"fc-1","seq":2,"foodItems":{)" + kDietBase +
                                 R"("name":"Buckwheat","category":"Grain","calories":343.0,"protein":13.3,)"
                                 R"("carbs":71.5,"fats":3.4},"itemId":"fi-1","mealType":"Snacks/tea","note":null})";
    EXPECT_EQ(FoodCalendarItem::fromJson(Json::parse(calendar)).toJson().dump(), calendar);

    // The record gives dateLogged back with its Z, even in a zone eight hours ahead. The create
    // body tested further down writes local time without a suffix instead.
    const std::string log = std::string("{") + kDietBase +
                            R"("patientId":"pat-1","patient":null,"dateLogged":"2024-03-06T12:40:00Z",)"
                            R"("mealType":"mc-2","comments":"ate half","satisfaction":"GOOD"})";
    EXPECT_EQ(DietaryLogModel::fromJson(Json::parse(log)).toJson().dump(), log);
    const std::string bed = std::string("{") + kDietBase + R"("name":"Room 301"})";
    EXPECT_EQ(DietBed::fromJson(Json::parse(bed)).toJson().dump(), bed);
}

TEST(DietRecords, NestedFoodItemsAndWholeNumbers) {
    // A null and an absent foodItems both read as no value, whereas a value of the wrong shape,
    // such as the array below, throws.
    EXPECT_FALSE(FoodCalendarItem::fromJson(Json::parse(R"({"foodItems":null})")).foodItems);
    EXPECT_FALSE(FoodCalendarItem::fromJson(Json::object()).foodItems);
    // A whole number in the reply is widened to a double: 250 is read as 250.0 and is written back
    // with its decimal.
    EXPECT_EQ(FoodItem::fromJson(Json::parse(R"({"calories":250})")).calories, 250.0);
    EXPECT_EQ(FoodItem::fromJson(Json::parse(R"({"calories":250})")).toJson()["calories"].dump(), "250.0");
    EXPECT_THROW(FoodCalendarItem::fromJson(Json::parse(R"({"foodItems":[]})")), RecordReadError);
    // A number in quotes is refused rather than converted.
    EXPECT_THROW(FoodItem::fromJson(Json::parse(R"({"calories":"250"})")), RecordReadError);
}

TEST(NutritionPlan, EmptyPlanHasIdZero) {
    // A default plan still writes its other keys, as nulls. The id "0" shows up here, but a plan
    // read from an empty object keeps its id unset.
    const Json j = NutritionPlan().toJson();
    EXPECT_EQ(j["id"], "0");
    EXPECT_EQ(j["voided"], false);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "id" && it.key() != "voided") { EXPECT_TRUE(it->is_null()) << it.key(); }
    EXPECT_FALSE(NutritionPlan::fromJson(Json::object()).id);
}

TEST(DietBodies, WriteTheirKeysInOrder) {
    // The plan has a roomId but no room object, which is the case the room of the stopping body
    // must cope with.
    auto plan = NutritionPlan::fromJson(Json::parse(
        R"({"id":"np-1","wardId":"w-1","ward":{"id":"w-1","name":"Ward 3"},"roomId":"r-1","bedId":"b-1",)"
        R"("bed":{"id":"b-1","name":"Bed 12"},"categoryId":"fc-1","patientId":"pat-1"})"));
    // The room is made up from the id alone, giving {"id":"r-1","name":null}, and 17:45 on 8 March
    // is cut to the date 2024-03-08. The category and patient of the plan are not copied: both go
    // out as null.
    const Json stop = CreateBodyNutritionPlan::stopping(plan, DateTime::local(2024, 3, 8, 17, 45), std::nullopt).toJson();
    EXPECT_EQ(stop.dump(),
              R"({"categoryId":null,"patientId":null,"visitId":null,"room":{"id":"r-1","name":null},)"
              R"("ward":{"id":"w-1","name":"Ward 3"},"bed":{"id":"b-1","name":"Bed 12"},"frequency":null,)"
              R"("startDate":null,"endDate":null,"feedingType":null,"assistanceNeed":null,"instructions":null,)"
              R"("restrictions":null,"status":"DISCONTINUED","discontinueDate":"2024-03-08","discontinuedBy":""})");

    // The seq of 1 and the note "noted" in the expected text are defaults of the body, since
    // neither is set here.
    CreateFoodBody food;
    food.categoryId = "fc-1";
    food.itemId = "fi-1";
    food.mealType = "Lunch";
    // Whole arguments are written as reals: 343 becomes 343.0 and 3 becomes 3.0.
    CreateBodyDietFood item("Buckwheat", "Grain", 343, 12, 71.5, 3);
    CreateBodyDietFoodType type;
    type.name = "Staff";
    type.type = "EMPLOYEE";
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    CreateDietaryLogBody log;
    log.patientId = "pat-1";
    // 04:40 UTC is 12:40 in Ulaanbaatar, eight hours ahead, and that local time is what the body
    // writes.
    log.dateLogged = DateTime::utc(2024, 3, 6, 4, 40);
    log.mealType = "mc-2";
    CreateBodyDietFeedingType feeding;
    feeding.name = "Tube";
    // The bodies are written while this array is built, so the fields and the time zone must be
    // set before it.
    const std::pair<Json, const char*> cases[] = {
        {food.toJson(), R"({"seq":1,"categoryId":"fc-1","startDate":null,"endDate":null,"itemId":"fi-1",)"
                        R"("frequency":null,"mealType":"Lunch","note":"noted"})"},
        {item.toJson(), R"({"name":"Buckwheat","category":"Grain","calories":343.0,"protein":12.0,"carbs":71.5,"fats":3.0})"},
        {type.toJson(), R"({"name":"Staff","type":"EMPLOYEE"})"},
        {log.toJson(), R"({"patientId":"pat-1","dateLogged":"2024-03-06T12:40:00.000","comments":null,)"
                       R"("satisfaction":null,"mealType":"mc-2"})"},
        {feeding.toJson(), R"({"name":"Tube"})"},
    };
    for (const auto& [written, expected] : cases) EXPECT_EQ(written.dump(), expected);
}

} // namespace
