// The diet room without widgets: the meal-count records and boxes, the energy figures and the
// calculator's state, and the restriction-period form.
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/diet/diet_room_state.h"
#include "core/diet/energy.h"
#include "core/diet/meal_card_model.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace diet_room_state_test {

// The two count paths share a beginning, so tests name the full path to tell the boxes' requests
// apart.
constexpr const char* kByCategory = "/diet/nutrition_plans/countByCategory";
constexpr const char* kByWard = "/diet/nutrition_plans/countByCategoryAndWard";

TEST(DietMealsTableModel, ReadsAndWritesItsKeys) {
    // The keys come in another order than the writer's, so the order found below is the writer's
    // own and not a copy of the input.
    const Json in = Json::parse(R"({"id":"m1","ward":"Ward 3","count":4,"category":"Diabetic"})");
    const DietMealsTableModel row = DietMealsTableModel::fromJson(in);
    EXPECT_EQ(row.category, "Diabetic");
    EXPECT_EQ(row.ward, "Ward 3");
    EXPECT_EQ(row.count, 4);
    const Json out = row.toJson();
    // Iterating gives the keys in the order they were written, which is what the checks below
    // depend on.
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
    // Without three keys, the end() - 3 below would point before the first one.
    ASSERT_GE(keys.size(), 3u);
    // Base keys first, then the own keys in writing order.
    EXPECT_EQ(keys[0], "id");
    EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()), (std::vector<std::string>{"category", "count", "ward"}));
    // A null count or ward reads as no value, not as zero or an empty text.
    const DietMealsTableModel empty = DietMealsTableModel::fromJson(Json::parse(R"({"count":null,"ward":null})"));
    EXPECT_FALSE(empty.count);
    EXPECT_FALSE(empty.ward);
    // The count stays an integer in the output, unlike the nutrients of a food, which are written
    // as reals.
    EXPECT_TRUE(out["count"].is_number_integer());
    // A count in quotes is refused, and the counts state relies on such an error to keep its old
    // rows.
    EXPECT_THROW(DietMealsTableModel::fromJson(Json::parse(R"({"count":"4"})")), RecordReadError);
}

TEST(Energy, FiguresOfTheCalculator) {
    struct Case {
        const char* gender;
        std::int64_t w, h, a;
        const char* stress;
        const char* bmr;
        const char* tee;
    };
    // The stress code picks a factor on the BMR. Code "1" gives 2042.4 from 1702.0, a factor of
    // 1.2; "6" doubles 1347.1 to 2694.2; "3" gives 1885.9, a factor of 1.4. With no stress chosen
    // the result is 0.0, not an absent value.
    const Case cases[] = {
        {"1", 70, 175, 30, "1", "1702.0", "2042.4"},
        {"2", 60, 165, 40, "6", "1347.1", "2694.2"},
        {"1", 70, 175, 30, "", "1702.0", "0.0"},
        {"2", 60, 165, 40, "3", "1347.1", "1885.9"},
    };
    for (const Case& c : cases) {
        const std::optional<double> rate = energy::bmr(c.gender, c.w, c.h, c.a);
        // A gender without a formula gives no value, so this must stop the test before the rate is
        // dereferenced.
        ASSERT_TRUE(rate) << c.gender;
        EXPECT_EQ(energy::oneDecimal(*rate), c.bmr);
        // The TEE is worked out from the unrounded rate; rounding to one decimal happens only when
        // the text is made.
        EXPECT_EQ(energy::oneDecimal(energy::tee(c.stress, *rate)), c.tee) << c.stress;
    }
    // Codes other than "1" and "2", here "3" and no code, have no formula and give no rate.
    EXPECT_FALSE(energy::bmr("3", 70, 175, 30));
    EXPECT_FALSE(energy::bmr("", 70, 175, 30));
    // In doubles this sum lies slightly above 0.15, so it rounds up to 0.2.
    EXPECT_EQ(energy::oneDecimal(0.05 + 0.1), "0.2");
    // A negative zero must lose its sign, or the user would see "-0.0".
    EXPECT_EQ(energy::oneDecimal(-0.0), "0.0");
    // A zero factor times -120.0 is negative zero, so this reaches the same case through the
    // calculation.
    EXPECT_EQ(energy::oneDecimal(energy::tee("", -120.0)), "0.0");
    EXPECT_EQ(energy::readWhole("175"), 175);
    // The largest 64-bit value is still read; one more, in the list below, is refused instead of
    // wrapping round.
    EXPECT_EQ(energy::readWhole("9223372036854775807"), INT64_MAX);
    // Refused are the empty text, two numbers beyond 64 bits, a decimal, a sign and a trailing
    // letter. The whole text must be digits, so "7a" is not read as 7.
    for (const char* bad : {"", "9223372036854775808", "99999999999999999999", "1.5", "-3", "7a"})
        EXPECT_FALSE(energy::readWhole(bad)) << bad;
}

// Gives the calculator's state a small dictionary, because its errors and notes come back as
// translated texts and the tests compare those.
class EquationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Translator::instance().install("en", {{"Empty", "Fill it"}, {"No_formula_for_this_gender", "No formula"}});
        Translator::instance().setLanguage("en");
    }
    // The translator is shared by the whole process, so its words are removed before other tests
    // run.
    void TearDown() override { Translator::instance().clear(); }
    using M = EquationState::Measure;
    // Passes the measures as text, the way they are typed, so that reading and refusing them stays
    // the state's work.
    static void fill(EquationState& s, const char* w, const char* h, const char* a, const char* gender) {
        s.setText(M::weight, w);
        s.setText(M::height, h);
        s.setText(M::age, a);
        s.setGender(QString::fromLatin1(gender));
    }
};

TEST_F(EquationStateTest, BmrAndTeeFollowTheInputs) {
    EquationState s;
    fill(s, "70", "175", "30", "1");
    // The order matters: the TEE is built on a stored BMR, so asking for it first leaves the text
    // empty.
    s.calculateTEE();  // no BMR yet: nothing
    EXPECT_TRUE(s.teeText().isEmpty());
    s.calculateBMR();
    EXPECT_EQ(s.bmrText(), "1702.0");
    s.calculateTEE();  // no stress chosen
    // With a BMR but no stress the text is "0.0", which differs from the empty text shown when
    // there is no BMR.
    EXPECT_EQ(s.teeText(), "0.0");
    s.setStress(QStringLiteral("1"));
    EXPECT_TRUE(s.bmrText().isEmpty());  // the stress changed: both results go
    // Both have to be calculated again, BMR first, after the stress has cleared them.
    s.calculateBMR();
    s.calculateTEE();
    EXPECT_EQ(s.teeText(), "2042.4");

    // A new weight clears both, and the TEE waits for a new BMR.
    s.setText(M::weight, "80");
    EXPECT_TRUE(s.bmrText().isEmpty());
    EXPECT_TRUE(s.teeText().isEmpty());
    // The stored number is reset along with its text; otherwise the next TEE would be built on the
    // BMR of the old weight.
    EXPECT_EQ(s.bmr(), 0);
    s.calculateTEE();
    EXPECT_TRUE(s.teeText().isEmpty());

    // The same state is reused with new measures, and 1347.1 times 2 gives 2694.2, so nothing of
    // the first person remains.
    fill(s, "60", "165", "40", "2");
    s.setStress(QStringLiteral("6"));
    s.calculateBMR();
    s.calculateTEE();
    EXPECT_EQ(s.bmrText(), "1347.1");
    EXPECT_EQ(s.teeText(), "2694.2");

    // "Other" has no formula: the BMR goes and says so.
    s.setGender(QStringLiteral("3"));
    s.calculateBMR();
    EXPECT_TRUE(s.bmrText().isEmpty());
    EXPECT_EQ(s.bmr(), 0);
    EXPECT_EQ(s.bmrNote(), "No formula");
    // The failed BMR left zero behind, so the TEE stays empty instead of showing 0.0.
    s.calculateTEE();
    EXPECT_TRUE(s.teeText().isEmpty());
}

TEST_F(EquationStateTest, EmptyFieldsAndUnreadableNumbers) {
    EquationState s;
    fill(s, "70", "", "30", "1");
    // The check goes field by field: the empty height alone gets an error, and no result is made.
    s.calculateBMR();
    EXPECT_FALSE(s.error(M::weight));
    EXPECT_EQ(s.error(M::height), "Fill it");
    EXPECT_FALSE(s.error(M::age));
    EXPECT_TRUE(s.bmrText().isEmpty());
    s.setText(M::height, "175");
    EXPECT_FALSE(s.error(M::height));  // editing the field takes its error away

    // All filled but no gender: nothing.
    EquationState noGender;
    noGender.setText(M::weight, "70");
    noGender.setText(M::height, "175");
    noGender.setText(M::age, "30");
    noGender.calculateBMR();
    EXPECT_TRUE(noGender.bmrText().isEmpty());
    // A missing gender is not reported on the measure fields.
    EXPECT_FALSE(noGender.error(M::weight));

    // A text too long to read stops the calculation.
    s.setText(M::weight, "99999999999999999999");
    // The height was filled in above, so the weight's twenty digits, too many for 64 bits, are
    // what stops this one.
    s.calculateBMR();
    EXPECT_TRUE(s.bmrText().isEmpty());
    EXPECT_EQ(s.bmr(), 0);

    // The explanation follows the chosen status, and before a choice it asks for one.
    EXPECT_STREQ(s.explanationKey(), "Please_choose_status_first");
    s.setStatus(QStringLiteral("1"));
    EXPECT_STREQ(s.explanationKey(), "Physical_activity_details");
    s.setStatus(QStringLiteral("2"));
    EXPECT_STREQ(s.explanationKey(), "Cofficent_details");
    EXPECT_FALSE(s.showDetails());
    s.toggleDetails();
    EXPECT_TRUE(s.showDetails());
}

TEST(RestrictionState, StartsEmptyAndTakesAnyTimes) {
    RestrictionState s;
    // A fresh form has no times and no meal switched off, for each index below kMeals.
    for (std::size_t i = 0; i < RestrictionState::kMeals; ++i) {
        EXPECT_FALSE(s.start(i));
        EXPECT_FALSE(s.end(i));
        EXPECT_FALSE(s.off(i));
    }
    EXPECT_FALSE(s.prohibit());
    s.setStart(0, DateTime::local(2024, 5, 1, 10, 0));
    s.setEnd(0, DateTime::local(2024, 5, 1, 8, 0));  // before its start: kept
    // Index 6 is used here, so the form must hold at least seven meals.
    s.setOff(6, true);
    s.setProhibit(true);
    // Checked before the time is dereferenced on the next line.
    ASSERT_TRUE(s.end(0));
    EXPECT_EQ(s.end(0)->hour(), 8);
    EXPECT_EQ(s.start(0)->hour(), 10);
    EXPECT_TRUE(s.off(6));
    EXPECT_TRUE(s.prohibit());
    // Positions carry the meaning: the start, end and off values of a meal are reached by index,
    // so reordering the keys would move them to another meal.
    EXPECT_EQ(RestrictionState::mealKeys()[4], std::string("Morning_snack"));
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class DietRoomCountsTest : public test::ServerFixture {};

// Each box posts {"date"} to its own path; only a reply with records replaces the rows.
TEST_F(DietRoomCountsTest, CountsOfADayAndRepliesThatKeepTheRows) {
    stub->on("POST", kByCategory, StubReply::json(R"({"data":[{"category":"Diabetic","count":3}]})"));
    stub->on("POST", kByWard, StubReply::json(R"({"data":[{"category":"Diabetic","ward":"Ward 3","count":2},)"
                                              R"({"category":"Soft","ward":"Ward 1","count":1}]})"));
    // The kind chosen here decides the path. Both boxes are then asked through the same method,
    // whatever its name says.
    DietRoomCountsState byCategory(DietRoomCountsState::Kind::category);
    DietRoomCountsState byWard(DietRoomCountsState::Kind::categoryAndWard);
    QCoro::waitFor(byCategory.getNutritionCategory("2024-05-01"));
    QCoro::waitFor(byWard.getNutritionCategory("2024-05-01"));
    // Guards the [0] below and shows that one call makes one request to this path.
    ASSERT_EQ(stub->requestsTo("POST", kByCategory).size(), 1u);
    EXPECT_EQ(stub->requestsTo("POST", kByCategory)[0].body, R"({"date":"2024-05-01"})");
    EXPECT_EQ(stub->requestsTo("POST", kByWard)[0].body, R"({"date":"2024-05-01"})");
    ASSERT_EQ(byCategory.rows().size(), 1u);
    EXPECT_EQ(byCategory.rows()[0].count, 3);
    ASSERT_EQ(byWard.rows().size(), 2u);
    EXPECT_EQ(byWard.rows()[1].ward, "Ward 1");

    // Three ways to get no usable rows: an empty page, a server error and a count that cannot be
    // read. After each one the single Diabetic row of the first day must still be there.
    for (StubReply reply : {StubReply::json(R"({"data":[]})"), StubReply::json(R"({"message":"down"})", 500),
                            StubReply::json(R"({"data":[{"count":"many"}]})")}) {
        stub->on("POST", kByCategory, reply);
        QCoro::waitFor(byCategory.getNutritionCategory("2024-05-02"));
        ASSERT_EQ(byCategory.rows().size(), 1u);
        EXPECT_EQ(byCategory.rows()[0].category, "Diabetic");
    }
    // The date moves on even though the rows stayed, so after a failed reply the two can belong to
    // different days.
    EXPECT_EQ(byCategory.date(), "2024-05-02");
}

// A slow reply for an earlier day does not overwrite the rows of the day asked last.
TEST_F(DietRoomCountsTest, TheLatestDayWins) {
    // The handler looks at the date in the body, so the answer depends on which day was asked and
    // not on the order of arrival.
    stub->on("POST", kByCategory, [](const RecordedRequest& r) {
        const bool first = Json::parse(r.body)["date"] == "2024-05-01";
        StubReply reply = StubReply::json(first ? R"({"data":[{"category":"Old","count":1}]})"
                                                : R"({"data":[{"category":"New","count":2}]})");
        // The delay holds back the first day's answer, so that it arrives after the second day's.
        if (first) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    DietRoomCountsState box(DietRoomCountsState::Kind::category);
    // The task is kept and not awaited, which leaves the first request open while the second is
    // made.
    auto first = box.getNutritionCategory("2024-05-01");
    // Waits until the stub has seen the first request, so the two are sure to be sent in this
    // order.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kByCategory).size() == 1; }, 5000));
    QCoro::waitFor(box.getNutritionCategory("2024-05-02"));
    // The late reply must be fully handled before the rows are checked, or the test would pass
    // without having met it. A QCoro task can be moved but not copied, hence the move.
    QCoro::waitFor(std::move(first));
    ASSERT_EQ(box.rows().size(), 1u);
    EXPECT_EQ(box.rows()[0].category, "New");
}

class DietRoomCardTest : public test::ServerFixture {};

// A card of the room searches its meal of the day without a category term, and a new day
// drops the old day's entries before searching again.
TEST_F(DietRoomCardTest, ARoomCardSearchesEveryCategoryAndFollowsTheDay) {
    // The date is read as the first condition of the first group, so this handler relies on the
    // order in which the card builds its filter.
    stub->on("POST", "/diet/food_calendar_items/search", [](const RecordedRequest& r) {
        return StubReply::json(Json::parse(r.body)["filter"][0][0]["value"] == "2024-05-01"
                                   ? R"({"data":[{"id":"e1"}]})"
                                   : R"({"data":[]})");
    });
    // The constructor starts the search by itself, so the test has nothing to call and just waits
    // for loading to end.
    MealCardModel card(QStringLiteral("Lunch"), "", "2024-05-01", nullptr);
    ASSERT_TRUE(test::waitFor([&] { return !card.loading(); }, 5000));
    EXPECT_EQ(card.entries().size(), 1u);
    // The date and the meal sit in one inner group, and the page asked for is the first, with up
    // to 100 entries.
    EXPECT_EQ(stub->requestsTo("POST", "/diet/food_calendar_items/search")[0].body,
              R"({"filter":[[{"key":"date","operation":"EQ","value":"2024-05-01","obj":null},)"
              R"({"key":"mealType","operation":"EQ","value":"Lunch","obj":null}]],"range":{"count":100,"page":0},"sort":[]})");
    // Loading must be true again by the time this returns, or the wait below would end at once on
    // the old state.
    card.setDate("2024-05-02");
    ASSERT_TRUE(test::waitFor([&] { return !card.loading(); }, 5000));
    EXPECT_TRUE(card.entries().empty());
    EXPECT_EQ(stub->requestsTo("POST", "/diet/food_calendar_items/search").size(), 2u);
    // The card compares the new date with its own, so setting it twice costs no request.
    card.setDate("2024-05-02");  // the same day: no new search
    EXPECT_EQ(stub->requestsTo("POST", "/diet/food_calendar_items/search").size(), 2u);
}

} // namespace diet_room_state_test
