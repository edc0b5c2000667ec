// The meal plan form's state on the stub: its two loads, the whole-list searches and what each
// choice reports to the host.
#include <QTest>

#include <gtest/gtest.h>

#include "core/diet/meal_plan_state.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace meal_plan_test {

// The third item has no name. It must still be offered, with an empty label, which labelsOf()
// shows as "=i3".
constexpr const char* kItems =
    R"({"data":[{"id":"i1","name":"Rice"},{"id":"i2","name":"Soup"},{"id":"i3"}],"totalCount":3})";
constexpr const char* kCategories =
    R"({"data":[{"id":"c1","name":"Ward A","type":"PATIENT"},{"id":"c2","name":"Staff","type":"EMPLOYEE"}],)"
    R"("totalCount":2})";

// Stands in for the host form: every report is appended to one list as field and text, so a test
// can check the values and the order across all fields together.
struct Reported {
    std::vector<std::pair<std::string, QString>> lines;
    // The callbacks hold a pointer to this object, so it has to outlive the form that receives
    // them. The fixture's member does, as the forms are local to the tests. The meal callback
    // stays unset unless asked for, and hasMealType() follows from that.
    MealPlanReports reports(bool withMealType) {
        MealPlanReports r;
        r.category = [this](const QString& t) { lines.emplace_back("category", t); };
        r.startDate = [this](const QString& t) { lines.emplace_back("start", t); };
        r.endDate = [this](const QString& t) { lines.emplace_back("end", t); };
        r.foodItem = [this](const QString& t) { lines.emplace_back("item", t); };
        r.repetition = [this](const QString& t) { lines.emplace_back("repetition", t); };
        if (withMealType) r.mealType = [this](const QString& t) { lines.emplace_back("meal", t); };
        return r;
    }
};

class MealPlanStateTest : public test::ServerFixture {
protected:
    // The replies are set up here, before a test creates its form, because the form starts both
    // loads on creation.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", "/diet/food_items/search", StubReply::json(kItems));
        stub->on("POST", "/diet/food_category/search", StubReply::json(kCategories));
    }
    Reported host;
};

// Puts label and value in one string, so a single comparison covers both and the order of the
// list.
std::vector<QString> labelsOf(const std::vector<AutocompleteItem>& items) {
    std::vector<QString> out;
    for (const auto& i : items) out.push_back(i.label + "=" + i.value);
    return out;
}

TEST_F(MealPlanStateTest, BothListsLoadAtCreationAndEverySearchOffersTheWholeList) {
    MealPlanState form(host.reports(false));
    EXPECT_TRUE(form.loading());
    EXPECT_FALSE(form.hasMealType());
    ASSERT_TRUE(test::waitFor([&] { return !form.loading(); }, 3000));
    // The items are awaited separately, so the test does not depend on loading() covering both
    // lists.
    ASSERT_TRUE(test::waitFor([&] { return form.foodItems().size() == 3; }, 3000));
    for (const char* path : {"/diet/food_items/search", "/diet/food_category/search"}) {
        const auto sent = stub->requestsTo("POST", path);
        ASSERT_EQ(sent.size(), 1u) << path;
        EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"filter":[],"range":{"count":100,"page":0},"sort":[]})"));
    }
    const std::vector<QString> categories{"Ward A=c1", "Staff=c2"};
    // "zzz" matches neither category, yet both come back: the typed text does not narrow the list.
    EXPECT_EQ(labelsOf(form.fetchCategories("zzz")), categories);
    EXPECT_EQ(labelsOf(form.fetchCategories("")), categories);
    const std::vector<QString> items{"Rice=i1", "Soup=i2", "=i3"};
    EXPECT_EQ(labelsOf(form.fetchMealItem("Ri")), items);
    EXPECT_EQ(form.fetchMealType("x").size(), 4u);
    // Loading and searching alone must not report anything; only a choice does.
    EXPECT_TRUE(host.lines.empty());
}

TEST_F(MealPlanStateTest, AFailedLoadLeavesItsListEmpty) {
    // Replaces the reply from SetUp, and has to do so before the form is created and sends its
    // search.
    stub->on("POST", "/diet/food_category/search", StubReply::json(R"({"message":"down"})", 500));
    MealPlanState form(host.reports(true));
    // loading() must end after a failure too, or the form would stay in its loading state for
    // good.
    ASSERT_TRUE(test::waitFor([&] { return !form.loading(); }, 3000));
    EXPECT_TRUE(form.fetchCategories("").empty());
    EXPECT_TRUE(form.hasMealType());
}

TEST_F(MealPlanStateTest, EachChoiceIsReportedToTheHost) {
    MealPlanState form(host.reports(true));
    ASSERT_TRUE(test::waitFor([&] { return !form.loading(); }, 3000));
    const std::vector<AutocompleteItem> meals = form.fetchMealType("");
    // The third meal offered is the one for "Snacks/tea". It is reported by its translated label,
    // whereas categories and items are reported by their value: {"Staff", "c2"} gives "c2".
    form.onMealType(meals[2]);
    form.onCategory({"Staff", "c2"});
    form.onItem(0, {"Rice", "i1"});
    // A new form starts with one item row, so this makes two. Row 1 can only be filled once it
    // exists.
    form.addItemRow();
    EXPECT_EQ(form.itemRows(), 2);
    form.onItem(1, {"Soup", "i2"});
    // The time of day is dropped from the report: 13:30 on 5 May arrives as "2024-05-05".
    form.setStartDate(DateTime::local(2024, 5, 5, 13, 30));
    form.setEndDate(DateTime::local(2024, 5, 12));
    // Finds the weekly option by its label, so that the value "2" expected below is really checked
    // and not just passed through.
    std::optional<QString> weekly;
    for (const DropdownItem& option : MealPlanState::repetitionOptions())
        if (option.label == translate("Repeat_weekly")) weekly = option.value;
    form.setRepetition(weekly);
    const std::vector<std::pair<std::string, QString>> expected{
        {"meal", translate("Snacks/tea")}, {"category", "c2"},    {"item", "i1"},        {"item", "i2"},
        {"start", "2024-05-05"},           {"end", "2024-05-12"}, {"repetition", "2"}};
    EXPECT_EQ(host.lines, expected);
    // Every row's item is kept, in row order.
    EXPECT_EQ(form.chosenItemIds(), (std::vector<QString>{"i1", "i2"}));
    EXPECT_TRUE(printed("value.label Soup i2"));
}

} // namespace meal_plan_test
