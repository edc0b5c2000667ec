// The diet advice entry form and its advice section without their widgets: the plan body and its
// key order, what a save needs, the replies a save meets, one request per press, and what the
// advice section hands up.
#include <atomic>
#include <memory>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/diet/diet_advice_details_state.h"
#include "core/diet/diet_advice_form.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace diet_advice_form_test {

// Used both to register the stub's reply and to look up the requests it received, so the two
// cannot drift apart.
constexpr const char* kCreate = "/diet/nutrition_plans/";
constexpr const char* kStored = R"({"id":"np-1","status":"OPEN","patientId":"p1"})";

// The server stub comes from the base fixture, and the popup port records what a save shows.
// Nothing here needs a widget.
class DietAdviceFormTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;

    // Static, so that the lambdas without captures in the incomplete-form test can call it. It
    // sets every value a save needs, and each test then spoils or clears what it is about.
    static void fill(DietAdviceForm& form) {
        form.updatePatientData("p1");
        form.updateVisitId("v1");
        form.updateInstId("Low salt");
        form.updateFeedingType("Oral");
        form.updateAssistance(true);
        form.updateMealCategory("fcat-1");
        form.updateMealFrequency("3");
        form.updateRestrictions("No sugar");
        form.updateStartDate("2026-12-21");
        // A week after the start. An end date before the start would make the form incomplete.
        form.updateEndDate("2026-12-28");
        form.updateRoomId(Tube("room-1", "Room 301"));
        form.updateWardId(Tube("ward-1", "Ward 3"));
        form.updateBedId(Tube("bed-1", "Standard"));
    }
};

TEST_F(DietAdviceFormTest, AFullFormSendsTheSixteenKeysInOrderAndIsEmptiedOnceStored) {
    stub->on("POST", kCreate, StubReply::json(kStored, 201));
    DietAdviceForm form;
    fill(form);
    int cleared = 0;
    QObject::connect(&form, &DietAdviceForm::cleared, [&] { ++cleared; });
    // Waits until the coroutine has finished, so the request, the popup and the signal can all be
    // checked straight afterwards.
    EXPECT_TRUE(QCoro::waitFor(form.createNutritionPlan()));
    const auto sent = stub->requestsTo("POST", kCreate);
    ASSERT_EQ(sent.size(), 1u);
    // Compared as raw text, not as parsed JSON, because the order of the keys is part of what is
    // tested. It also fixes that the frequency is text, the assistance a boolean, and the two
    // discontinue keys null.
    EXPECT_EQ(sent[0].body,
              R"({"categoryId":"fcat-1","patientId":"p1","visitId":"v1","room":{"id":"room-1","name":"Room 301"},)"
              R"("ward":{"id":"ward-1","name":"Ward 3"},"bed":{"id":"bed-1","name":"Standard"},"frequency":"3",)"
              R"("startDate":"2026-12-21","endDate":"2026-12-28","feedingType":"Oral","assistanceNeed":true,)"
              R"("instructions":"Low salt","restrictions":"No sugar","status":"OPEN","discontinueDate":null,)"
              R"("discontinuedBy":null})");
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, "Nutrition_plan_added");
    // The signal comes once per stored plan, and the getters below show the form already emptied.
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(form.patientId().empty());
    EXPECT_FALSE(form.room().has_value());
    EXPECT_FALSE(form.assistanceNeed());
}

TEST_F(DietAdviceFormTest, NullReferencesAreWrittenAsNull) {
    DietAdviceForm form;
    fill(form);
    form.updateRoomId(std::nullopt);
    form.updateWardId(std::nullopt);
    form.updateBedId(std::nullopt);
    // Reads the body without sending it, so this test needs no reply from the stub.
    const Json body = form.body().toJson();
    EXPECT_TRUE(body.at("room").is_null());
    EXPECT_TRUE(body.at("ward").is_null());
    EXPECT_TRUE(body.at("bed").is_null());
    // Still sixteen: a missing room, ward or bed keeps its key with a null value and is not left
    // out.
    EXPECT_EQ(body.size(), 16u);
}

// What a refused save shows; the form keeps every value, so "Save" can be pressed again.
TEST_F(DietAdviceFormTest, ARefusedSaveShowsTheServersMessageElseFailedAndKeepsTheValues) {
    struct Case {
        const char* reply;
        const char* shown;
    };
    // The first reply carries a message, which is shown as it stands. The second is an empty
    // object, so the text falls back to "Failed".
    for (const Case& c : {Case{R"({"message":"Plan already open"})", "Plan already open"}, Case{"{}", "Failed"}}) {
        stub->on("POST", kCreate, StubReply::json(c.reply, 400));
        // The popup port lives as long as the test, so it is emptied each round to keep the count
        // at one.
        popups.shown.clear();
        DietAdviceForm form;
        fill(form);
        EXPECT_FALSE(QCoro::waitFor(form.createNutritionPlan()));
        ASSERT_EQ(popups.shown.size(), 1u) << c.shown;
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown);
        EXPECT_EQ(form.patientId(), "p1");
        EXPECT_EQ(form.categoryId(), "fcat-1");
        EXPECT_TRUE(form.bed().has_value());
        // The saving flag must fall after a failure too, or the next press would be turned away as
        // a second one.
        EXPECT_FALSE(form.saving());
    }
}

// Each missing piece keeps the plan from being sent and warns.
TEST_F(DietAdviceFormTest, AnIncompleteFormWarnsAndSendsNothing) {
    // The first entry leaves the form blank. The others fill it and spoil one thing each, so a
    // failure points to a single rule; the last sets the end, 20 December, one day before the
    // start.
    const std::vector<std::function<void(DietAdviceForm&)>> spoil = {
        [](DietAdviceForm&) {},  // untouched
        [](DietAdviceForm& f) { fill(f); f.updatePatientData(""); },
        [](DietAdviceForm& f) { fill(f); f.updateVisitId(""); },
        [](DietAdviceForm& f) { fill(f); f.updateMealCategory(""); },
        [](DietAdviceForm& f) { fill(f); f.updateStartDate(""); },
        [](DietAdviceForm& f) { fill(f); f.updateEndDate("2026-12-20"); },
    };
    for (std::size_t i = 0; i < spoil.size(); ++i) {
        popups.shown.clear();
        DietAdviceForm form;
        spoil[i](form);
        EXPECT_FALSE(QCoro::waitFor(form.createNutritionPlan())) << i;
        ASSERT_EQ(popups.shown.size(), 1u) << i;
        EXPECT_EQ(popups.shown[0].kind, "warning");
        EXPECT_EQ(popups.shown[0].text, "Please_fill_all_the_required_fields.");
    }
    // Checked once after the loop, so it covers all the rounds together.
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    DietAdviceForm open;
    fill(open);
    // An empty end date is allowed: the plan is then open-ended and still complete. Only an end
    // before the start is refused.
    open.updateEndDate("");
    EXPECT_TRUE(open.complete());
}

TEST_F(DietAdviceFormTest, ASecondPressWhileTheSaveRunsSendsNothing) {
    StubReply slow = StubReply::json(kStored, 201);
    // The delay keeps the first request unanswered long enough for the second press to fall within
    // it.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", kCreate, slow);
    DietAdviceForm form;
    fill(form);
    // Not awaited yet: the task runs up to its first suspension when called, so the saving flag is
    // already set on the next line.
    QCoro::Task<bool> first = form.createNutritionPlan();
    EXPECT_TRUE(form.saving());
    // The second press returns false while the first is still running. The first then ends
    // normally, which leaves one request in all.
    EXPECT_FALSE(QCoro::waitFor(form.createNutritionPlan()));
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_EQ(stub->requestsTo("POST", kCreate).size(), 1u);
}

// The advice section: names and ids handed up as chosen, "Yes" true and anything else false, and
// a picker closed without a choice hands nothing up.
TEST_F(DietAdviceFormTest, TheAdviceSectionHandsUpItsValues) {
    DietAdviceForm form;
    // The form keeps just the latest value, so each call is recorded here to show how many there
    // were and in what order.
    std::vector<bool> assistance;
    // The callbacks are matched by position. All but the assistance one take the same text type,
    // so two in the wrong order would still compile and fill the wrong fields.
    DietAdviceDetailsState section({
        [&](const QString& t) { form.updateFeedingType(t); },
        [&](const QString& t) { form.updateMealCategory(t); },
        [&](const QString& t) { form.updateMealFrequency(t); },
        [&](const QString& t) { form.updateRestrictions(t); },
        [&](bool b) {
            assistance.push_back(b);
            form.updateAssistance(b);
        },
        [&](const QString& t) { form.updateStartDate(t); },
        [&](const QString& t) { form.updateEndDate(t); },
    });
    // A choice holds a name and an id. The feeding type hands up the name, "Oral", while the
    // category below hands up the id, "fcat-1".
    section.onFeedingType({"Oral", "feed-1"});
    section.onCategory({"Internal ward", "fcat-1"});
    section.setFrequency("3 a day");
    section.setRestrictions("No salt");
    EXPECT_EQ(form.feedingType(), "Oral");
    EXPECT_EQ(form.categoryId(), "fcat-1");
    EXPECT_EQ(form.frequency(), "3 a day");
    EXPECT_EQ(form.restrictions(), "No salt");
    EXPECT_TRUE(assistance.empty());
    // "1" gives true; "2" and no choice at all both give false. Each call is handed up, so three
    // values are recorded.
    section.setAssistance(QStringLiteral("1"));
    section.setAssistance(QStringLiteral("2"));
    section.setAssistance(std::nullopt);
    EXPECT_EQ(assistance, (std::vector<bool>{true, false, false}));

    // The time of day is dropped: 13:45 on 21 December becomes "2026-12-21".
    section.setStartDate(DateTime::local(2026, 12, 21, 13, 45));
    section.setEndDate(DateTime::local(2026, 12, 30));
    EXPECT_EQ(form.startDate(), "2026-12-21");
    EXPECT_EQ(form.endDate(), "2026-12-30");
    // Clearing the date empties the section's own value but calls nothing, so the form keeps 30
    // December.
    section.setEndDate(std::nullopt);
    EXPECT_FALSE(section.endDate().has_value());
    EXPECT_EQ(form.endDate(), "2026-12-30");

    // An empty choice, unlike an empty date, is handed up, and it overwrites "Oral" with an empty
    // text.
    section.onFeedingType({});
    EXPECT_EQ(form.feedingType(), "");
}

// These values are the ones setAssistance() takes, where "1" alone means true, so the two have to
// change together.
TEST_F(DietAdviceFormTest, AssistanceChoicesAreYesOneAndNoTwo) {
    const auto choices = DietAdviceDetailsState::assistanceChoices();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].value, QStringLiteral("1"));
    EXPECT_EQ(choices[1].value, QStringLiteral("2"));
}

} // namespace diet_advice_form_test
