// The create-plan draft (plans and evaluations, the body, the save) and the choice of plans and
// evaluations the nursing note copies.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/directory/location.h"
#include "core/nursing/nursing_plan_dialog_states.h"
#include "core/nursing/nursing_records.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace nursing_plan_dialog_states_test {

constexpr const char* kCreate = "/nursing/nursing-problem/";
constexpr const char* kSearch = "/nursing/nursing-problem/search";

// The draft sends only the id of the ward, as locationId; the name does not appear in the body.
Location ward(const char* id) {
    Location location;
    location.id = id;
    location.name = "Ward A";
    return location;
}

// The two recorders separate the outcomes: a missing problem or a failed create goes to popups, a
// successful save to toasts. Both are declared before the draft and so outlive it.
class NursingPlanDraftTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    NursingPlanDraft draft;

    // Gives a null value when no create was sent, which then fails the comparison in the test.
    Json sentBody() const {
        const auto sent = stub->requestsTo("POST", kCreate);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

// A new draft already holds one plan with one empty evaluation, so saving without typing sends
// these blanks and not an empty list. The chosen ward's id is written into the plan.
TEST_F(NursingPlanDraftTest, SavingRightAfterChoosingAProblemSendsOneEmptyPlanWithTheWard) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"np9"})"));
    draft.onChangeSelectedProblem(std::string("#39. Pain"));
    draft.chooseWard(ward("w1"));
    EXPECT_TRUE(QCoro::waitFor(draft.save()));
    EXPECT_EQ(sentBody(), Json::parse(R"({"problemNumber":"#39. Pain","problemPlan":[
        {"plan":"","locationId":"w1","evaluationList":[{"evaluation":""}]}]})"));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, translate("Plan_created"));
    EXPECT_FALSE(draft.saving());
}

TEST_F(NursingPlanDraftTest, WithoutAWardEveryPlanCarriesANullWard) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"np9"})"));
    draft.onChangeSelectedProblem(std::string("#5. Fatigue"));
    draft.setPlanText(0, "Rest");
    // An added plan comes with one empty evaluation, which is why position (1, 0) can be filled at
    // once.
    draft.addPlan();
    draft.setPlanText(1, "Walk");
    draft.setEvaluationText(1, 0, "Ten minutes");
    EXPECT_TRUE(QCoro::waitFor(draft.save()));
    // Without a ward, locationId is sent as null and not left out, and the untouched evaluation of
    // the first plan goes out as empty text.
    EXPECT_EQ(sentBody(), Json::parse(R"({"problemNumber":"#5. Fatigue","problemPlan":[
        {"plan":"Rest","locationId":null,"evaluationList":[{"evaluation":""}]},
        {"plan":"Walk","locationId":null,"evaluationList":[{"evaluation":"Ten minutes"}]}]})"));
}

TEST_F(NursingPlanDraftTest, PlusAppendsAtTheEndAndDeletingEveryEvaluationSendsAnEmptyList) {
    int changes = 0;
    // Only changes to the structure signal. The draft starts with one evaluation, three additions
    // make four rows and three signals, and the three texts typed in between add none.
    QObject::connect(&draft, &NursingPlanDraft::changed, [&] { ++changes; });
    draft.setEvaluationText(0, 0, "a");
    draft.addEvaluations(0);
    draft.setEvaluationText(0, 1, "b");
    draft.addEvaluations(0);
    draft.setEvaluationText(0, 2, "c");
    draft.addEvaluations(0);  // "+" of the first row: the new one is the fourth
    EXPECT_EQ(draft.items()[0].evaluations, (std::vector<std::string>{"a", "b", "c", ""}));
    EXPECT_EQ(changes, 3) << "typing redraws nothing";
    draft.addPlan();
    ASSERT_EQ(draft.items().size(), 2u);
    // An added plan equals a default item, so the blank first evaluation comes from the item
    // itself.
    EXPECT_EQ(draft.items()[1], NursingPlanItem{});
    // Position 0 is deleted four times because the remaining rows move up after each deletion.
    for (int i = 0; i < 4; ++i) draft.deleteEvaluation(0, 0);
    EXPECT_TRUE(draft.items()[0].evaluations.empty());
    // Positions outside the draft change nothing.
    draft.deleteEvaluation(0, 0);
    draft.deleteEvaluation(5, 0);
    draft.addEvaluations(-1);
    draft.setPlanText(7, "x");
    draft.onChangeSelectedProblem(std::string("#1. Altered breathing pattern"));
    // The body can be built without saving, so nothing is sent here.
    const Json body = draft.body().toJson();
    // A plan without evaluations keeps its key with an empty list; the blank row of a new plan is
    // not put back.
    EXPECT_EQ(body["problemPlan"][0]["evaluationList"], Json::array());
    EXPECT_EQ(body["problemPlan"].size(), 2u);
}

TEST_F(NursingPlanDraftTest, WithoutAProblemTheInfoPopupAndNothingSent) {
    // The check runs before any request, so save() answers false without reaching the server.
    EXPECT_FALSE(QCoro::waitFor(draft.save()));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, "Please_select_problem");
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
}

TEST_F(NursingPlanDraftTest, AFailedCreateShowsTheServersMessageAndKeepsTheDraft) {
    draft.onChangeSelectedProblem(std::string("#5. Fatigue"));
    draft.setPlanText(0, "Rest");
    // The first failure carries a message and the second does not, which covers both sources of
    // the popup's text. The draft must survive both, so the user can save again without retyping.
    stub->on("POST", kCreate, StubReply::json(R"({"message":"Problem closed"})", 409));
    EXPECT_FALSE(QCoro::waitFor(draft.save()));
    stub->on("POST", kCreate, StubReply::json("{}", 500));
    EXPECT_FALSE(QCoro::waitFor(draft.save()));
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Problem closed");
    EXPECT_EQ(popups.shown[1].kind, "error");
    EXPECT_FALSE(popups.shown[1].text.isEmpty()) << "a reply without a message still says what failed";
    EXPECT_EQ(draft.items()[0].plan, "Rest");
    EXPECT_TRUE(toasts.entries.empty());
}

// Plans pl1 and pl2 share their text, so a choice kept by text would mix them up. Evaluation ev3
// and plan pl3 have no text, and pl3 has no evaluations either.
constexpr const char* kFound = R"({"data":[
    {"id":"np1","problemNumber":"#39. Pain","plans":[
        {"id":"pl1","plan":"Ease the pain","nursingProblemEvaluation":[
            {"id":"ev1","evaluation":"Calm"},{"id":"ev2","evaluation":"Sleeps"},{"id":"ev3"}]},
        {"id":"pl2","plan":"Ease the pain","nursingProblemEvaluation":[{"id":"ev4","evaluation":"Walks"}]},
        {"id":"pl3","nursingProblemEvaluation":[]}]}]})";

// The construction of the choice starts the search, so each test registers its reply before
// open(). plan() and evaluation() read the first problem found and need a filled list; their
// references point into the current choice and must not be kept across another open().
class PlanChoiceTest : public test::ServerFixture {
protected:
    std::unique_ptr<PlanChoice> choice;

    void open(std::optional<std::string> problem) {
        choice = std::make_unique<PlanChoice>(std::move(problem));
        waitForReplies();
        // Loading has to end in every case, even without a problem or after a failed search, or
        // this wait runs out.
        ASSERT_TRUE(test::waitFor([&] { return !choice->loading(); }, 3000));
    }
    const Plan& plan(int i) const { return choice->entries()[0].plans[static_cast<std::size_t>(i)]; }
    const NursingPlan& evaluation(int p, int e) const {
        return plan(p).nursingProblemEvaluation[static_cast<std::size_t>(e)];
    }
};

TEST_F(PlanChoiceTest, OpeningSearchesTheProblemAndWithoutOneStaysEmpty) {
    stub->on("POST", kSearch, StubReply::json(kFound));
    open(std::nullopt);
    EXPECT_TRUE(stub->requestsTo("POST", kSearch).empty());
    EXPECT_TRUE(choice->entries().empty());
    EXPECT_TRUE(choice->result().empty());
    EXPECT_EQ(choosePlanAnswer(choice->result()), Json::object()) << "an empty map is still an answer";

    open(std::string("#39. Pain"));
    const auto sent = stub->requestsTo("POST", kSearch);
    // One request in total, so the first opening, which had no problem, sent none.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"filter":[[{"key":"problemNumber","operation":"EQ",
        "value":"#39. Pain","obj":null}]],"range":{"count":100,"page":0},"sort":[]})"));
    ASSERT_EQ(choice->entries().size(), 1u);

    stub->on("POST", kSearch, StubReply::json("{}", 500));
    open(std::string("#39. Pain"));
    // The second choice had found a problem, but open() builds a new one, so a failed search
    // leaves it empty.
    EXPECT_TRUE(choice->entries().empty());
    EXPECT_FALSE(choice->loading());
}

TEST_F(PlanChoiceTest, AnEvaluationChoosesItsPlanAndUnchoosingThePlanClearsBoth) {
    stub->on("POST", kSearch, StubReply::json(kFound));
    open(std::string("#39. Pain"));
    // Choosing an evaluation of a plan not yet chosen also chooses the plan, so no evaluation
    // stands without its plan.
    choice->chooseEvaluation(plan(0), evaluation(0, 1));
    EXPECT_TRUE(choice->isChosen(plan(0)));
    EXPECT_TRUE(choice->isChosen(plan(0), evaluation(0, 1)));
    EXPECT_FALSE(choice->isChosen(plan(0), evaluation(0, 0)));
    // The same call works as a switch: the second time it takes the evaluation away again.
    choice->chooseEvaluation(plan(0), evaluation(0, 1));
    EXPECT_FALSE(choice->isChosen(plan(0), evaluation(0, 1)));
    EXPECT_TRUE(choice->isChosen(plan(0))) << "unchoosing an evaluation keeps its plan";
    choice->chooseEvaluation(plan(0), evaluation(0, 0));
    // The plan is already chosen at this point, so this call unchooses it and drops its evaluation
    // with it.
    choice->selectPlan(plan(0));
    EXPECT_FALSE(choice->isChosen(plan(0)));
    EXPECT_FALSE(choice->isChosen(plan(0), evaluation(0, 0)));
    choice->selectPlan(plan(0));
    EXPECT_FALSE(choice->isChosen(plan(0), evaluation(0, 0))) << "a plan chosen again starts without evaluations";
}

TEST_F(PlanChoiceTest, TheResultKeepsTheOrderOfChoosingAndARepeatedPlanText) {
    stub->on("POST", kSearch, StubReply::json(kFound));
    open(std::string("#39. Pain"));
    choice->selectPlan(plan(2));                           // no text, no evaluations
    choice->chooseEvaluation(plan(0), evaluation(0, 2));  // no text
    choice->chooseEvaluation(plan(1), evaluation(1, 0));
    // Plan pl1 was chosen two steps earlier through ev3, so "Calm" joins that entry in second
    // place and does not open a new one behind pl2.
    choice->chooseEvaluation(plan(0), evaluation(0, 0));
    // Three plans in the order they were first chosen, pl3, pl1 and pl2. Missing texts become
    // empty ones, and the two plans with equal text stay apart at this stage.
    EXPECT_EQ(choice->result(), (std::vector<ChosenPlan>{{"", {}}, {"Ease the pain", {"", "Calm"}},
                                                         {"Ease the pain", {"Walks"}}}));
    // The note's map: the repeated text at the place of the first, with the evaluations of both.
    EXPECT_EQ(choosePlanAnswer(choice->result()).dump(), R"({"":[],"Ease the pain":["","Calm","Walks"]})");
}

} // namespace nursing_plan_dialog_states_test
