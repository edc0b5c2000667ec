// The diet repository against the loopback stub: every endpoint, bodies sent whole.
#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/diet/diet_bodies.h"
#include "core/diet/diet_records.h"
#include "core/diet/diet_repo.h"
#include "support/request_table.h"

using namespace his;
using his::test::sentCall;

namespace {


// Runs the repository's calls through the request table of the base fixture. The filter is shared
// by the search rows, so one expected body serves them.
class DietRepoTest : public test::RequestTableTest {
protected:
    // The repository is reached through its shared instance, so a test must not count on a fresh
    // object.
    DietRepoImpl& diet = DietRepoImpl::instance();
    BaseFilter filter;

    void SetUp() override {
        // The override hides the base version and GoogleTest calls just the one, so the base setup
        // has to be run by hand.
        RequestTableTest::SetUp();
        filter.setFilterAnd("type", "EQ", "PATIENT");
    }
};

TEST_F(DietRepoTest, DietEndpoints) {
    // Taken after SetUp has added the type condition, so this is the body that the plain search
    // rows must send.
    const Json f = filter.toJson();
    const DeleteBody del("unused");
    // The three delete rows share this body: the text given to DeleteBody travels under the key
    // "reason".
    const Json reason = Json::parse(R"({"reason":"unused"})");
    const Json day = Json::parse(R"({"date":"2024-05-01","ward":""})");
    CreateFoodBody food;
    food.itemId = "i1";
    food.mealType = "BREAKFAST";
    CreateBodyNutritionPlan plan;
    plan.patientId = "p1";
    plan.status = "OPEN";
    CreateBodyDietFeedingType feeding;
    feeding.name = "Tube";
    // Mixes whole and decimal numbers; the add and change rows compare against item.toJson(), so
    // their exact text is left to the record tests.
    CreateBodyDietFood item("Rice", "c1", 130, 2.5, 28, 0.3);
    CreateBodyDietFoodType category;
    category.name = "Lunch";
    category.type = "EMPLOYEE";
    CreateDietaryLogBody log;
    log.patientId = "p1";
    log.satisfaction = "";
    // Columns are the row's name, method, path, expected body, stub reply, expected result of the
    // call and the call itself. Reads and writes expect "r1", deletes answered with {} expect no
    // value, and the GET row has no body to compare. The lambdas capture the locals by reference,
    // which holds because the rows are used up inside this call. A new endpoint needs a row of its
    // own here, as nothing else in the table would notice it.
    checkRows({
        {"updateFoodItems", "POST", "/diet/food_calendar_items/", food.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(diet.updateFoodItems(food)); }},
        {"searchFoodCategory", "POST", "/diet/food_category/search", f, test::kOnePageReply, "r1", [&] { return sentCall(diet.searchFoodCategory(filter)); }},
        {"searchFoodItems", "POST", "/diet/food_items/search", f, test::kOnePageReply, "r1", [&] { return sentCall(diet.searchFoodItems(filter)); }},
        {"searchFoodCalendar", "POST", "/diet/food_calendar_items/search", f, test::kOnePageReply, "r1", [&] { return sentCall(diet.searchFoodCalendar(filter)); }},
        // A search body loses its empty entries in the pipeline.
        {"searchNutritionPlanCategory", "POST", "/diet/nutrition_plans/countByCategory", Json::parse(R"({"date":"2024-05-01"})"), test::kOnePageReply, "r1",
         [&] { return sentCall(diet.searchNutritionPlanCategory(day)); }},
        {"searchNutritionPlanCategoryWard", "POST", "/diet/nutrition_plans/countByCategoryAndWard", Json::parse(R"({"date":"2024-05-01"})"), test::kOnePageReply,
         "r1", [&] { return sentCall(diet.searchNutritionPlanCategoryWard(day)); }},
        {"searchDietaryLog", "POST", "/diet/dietary_logs/search", f, test::kOnePageReply, "r1", [&] { return sentCall(diet.searchDietaryLog(filter)); }},
        {"getNutritionPlan", "GET", "/diet/nutrition_plans/n1", std::nullopt, test::kOneRecordReply, "r1", [&] { return sentCall(diet.getNutritionPlan("n1")); }},
        {"createNutritionPlan", "POST", "/diet/nutrition_plans/", plan.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(diet.createNutritionPlan(plan)); }},
        {"searchFeedingType", "POST", "/diet/feeding_type/search", f, test::kOnePageReply, "r1", [&] { return sentCall(diet.searchFeedingType(filter)); }},
        {"searchDietRoom", "POST", "/diet/room/search", f, test::kOnePageReply, "r1", [&] { return sentCall(diet.searchDietRoom(filter)); }},
        {"searchDietWard", "POST", "/diet/ward/search", f, test::kOnePageReply, "r1", [&] { return sentCall(diet.searchDietWard(filter)); }},
        {"deleteDietFeedingType", "DELETE", "/diet/feeding_type/t1", reason, "{}", std::nullopt, [&] { return sentCall(diet.deleteDietFeedingType("t1", del)); }},
        {"changeDietFeedingType", "PUT", "/diet/feeding_type/t1", Json::parse(R"({"name":"Tube"})"), test::kOneRecordReply, "r1",
         [&] { return sentCall(diet.changeDietFeedingType("t1", feeding)); }},
        {"addDietFeedingType", "POST", "/diet/feeding_type/", Json::parse(R"({"name":"Tube"})"), test::kOneRecordReply, "r1", [&] { return sentCall(diet.addDietFeedingType(feeding)); }},
        {"deleteDietFood", "DELETE", "/diet/food_items/i1", reason, "{}", std::nullopt, [&] { return sentCall(diet.deleteDietFood("i1", del)); }},
        {"changeDietFood", "PUT", "/diet/food_items/i1", item.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(diet.changeDietFood("i1", item)); }},
        {"addDietFood", "POST", "/diet/food_items/", item.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(diet.addDietFood(item)); }},
        {"deleteDietFoodType", "DELETE", "/diet/food_category/c1", reason, "{}", std::nullopt, [&] { return sentCall(diet.deleteDietFoodType("c1", del)); }},
        {"changeDietFoodType", "PUT", "/diet/food_category/c1", Json::parse(R"({"name":"Lunch","type":"EMPLOYEE"})"), test::kOneRecordReply, "r1",
         [&] { return sentCall(diet.changeDietFoodType("c1", category)); }},
        {"addDietFoodType", "POST", "/diet/food_category/", category.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(diet.addDietFoodType(category)); }},
        {"updateNutritionPlan", "PUT", "/diet/nutrition_plans/n1", plan.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(diet.updateNutritionPlan("n1", plan)); }},
        {"searchNutritionPlan", "POST", "/diet/nutrition_plans/search", f, test::kOnePageReply, "r1", [&] { return sentCall(diet.searchNutritionPlan(filter)); }},
        {"addDietaryLog", "POST", "/diet/dietary_logs/", log.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(diet.addDietaryLog(log)); }},
    });
}

// A plan is stopped with every key of its body, the null ones included.
TEST_F(DietRepoTest, StoppingAPlanSendsEveryKey) {
    // The reply is registered before the call, for this exact method and path, so the request
    // finds an answer waiting.
    stub->on("PUT", "/diet/nutrition_plans/n1", test::StubReply::json(test::kOneRecordReply));
    // Just two fields are filled, so the other keys can reach the server only if the body writes
    // its unset fields too.
    CreateBodyNutritionPlan stop;
    stop.status = "DISCONTINUED";
    stop.discontinueDate = "2024-05-02";
    // The wait runs the coroutine to its end, so the request has been recorded by the time it is
    // looked up below.
    ASSERT_TRUE(QCoro::waitFor(diet.updateNutritionPlan("n1", stop)).isSuccess);
    const auto sent = stub->requestsTo("PUT", "/diet/nutrition_plans/n1");
    // Stops the test here when nothing was sent, since sent[0] would then read past the end. It
    // also shows that the change went out once.
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // Sixteen is the full key count of this body: categoryId, patientId, visitId, room, ward, bed,
    // frequency, startDate, endDate, feedingType, assistanceNeed, instructions, restrictions,
    // status, discontinueDate and discontinuedBy. Adding a field to the body means changing this
    // number.
    EXPECT_EQ(body.size(), 16u);
    // Reading a const Json by key requires that the key exists, so these lines lean on the body
    // being complete and tell a null value, not an absent one.
    EXPECT_TRUE(body["categoryId"].is_null());
    EXPECT_TRUE(body["room"].is_null());
    EXPECT_EQ(body["status"], "DISCONTINUED");
}

// The meal counts read every item of the page as a count row.
TEST_F(DietRepoTest, MealCountsReadEveryRow) {
    // Two rows that differ in category, count and ward, so a reader that stopped early or repeated
    // the first row would show.
    stub->on("POST", "/diet/nutrition_plans/countByCategoryAndWard", test::StubReply::json(R"({"data":[
        {"category":"Breakfast","count":12,"ward":"W1"},{"category":"Lunch","count":9,"ward":"W2"}],"totalCount":2,"totalPage":1})"));
    // Passes raw JSON instead of a filter, because the count endpoints take a date and not a list
    // of conditions.
    const auto counts = QCoro::waitFor(diet.searchNutritionPlanCategoryWard(Json::parse(R"({"date":"2024-05-01"})")));
    ASSERT_TRUE(counts.isSuccess);
    // The page is optional even when the call succeeded, so it is tested before being
    // dereferenced.
    ASSERT_TRUE(counts.result);
    // Must hold before data[1] is read below.
    ASSERT_EQ(counts.result->data.size(), 2u);
    // The second row is the one examined, as it proves that reading went past the first.
    EXPECT_EQ(counts.result->data[1].count, 9);
    EXPECT_EQ(counts.result->data[1].ward, "W2");
}

} // namespace
