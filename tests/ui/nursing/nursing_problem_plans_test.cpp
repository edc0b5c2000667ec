// The nursing problem plans on the stub: the screen's fifty tabs and its entries with the ward
// chips, numbered evaluations and deletes; the create-plan dialog's "+" rows and its save; the
// choose-plan dialog's highlighted cards and the map it answers the nursing note.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/nursing_dialogs.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/json.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/screen_ports.h"
#include "ui/nursing/choose_plan_dialog.h"
#include "ui/nursing/nursing_notes_data_screen.h"
#include "ui/nursing/nursing_plan_dialog.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kSearch = "/nursing/nursing-problem/search";
// The three plans cover the ward cases: w1 is in the entity map below, w2 is not, and the last has
// no ward. Evaluations under the first and the third plan show where the numbering starts again.
constexpr const char* kEntries = R"({"data":[
    {"id":"np1","problemNumber":"#1. Altered breathing pattern","plans":[
        {"id":"pl1","locationId":"w1","plan":"Raise the head","nursingProblemEvaluation":[
            {"id":"ev1","evaluation":"Breathes easier"},{"id":"ev2","evaluation":"Sleeps"}]},
        {"id":"pl2","locationId":"w2","plan":"Oxygen"},
        {"id":"pl3","plan":"No ward","nursingProblemEvaluation":[{"id":"ev3","evaluation":"Calm"}]}]}]})";

// Collects the texts of the labels with this name in the order of the widget tree. Empty texts are
// kept, so a comparison covers the number of labels and their order as well as the wording.
std::vector<QString> texts(QWidget* root, const char* name) {
    std::vector<QString> out;
    for (auto* label : root->findChildren<QLabel*>(QString::fromLatin1(name))) out.push_back(label->text());
    return out;
}

// Types into the single-line input of a field or, failing that, its multi-line one. The ASSERT
// leaves this helper alone; the calling test goes on and fails at a later check.
void typeInto(QWidget* field, const QString& text) {
    QWidget* input = field->findChild<QLineEdit*>();
    if (!input) input = field->findChild<QPlainTextEdit*>();
    ASSERT_NE(input, nullptr);
    input->setFocus();
    QTest::keyClicks(input, text);
}

class NursingProblemPlansTest : public test::DialogWindowFixture {
protected:
    // Popups and toasts are recorded here instead of being shown, and the answer to a confirmation
    // is taken from popups.answers. As members they are in place before SetUp builds the window.
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;

    void SetUp() override {
        ServerFixture::SetUp();
        // With the translator emptied, texts come back as their keys, which is why the tests
        // compare with "Please_select_problem" and "Plan_created".
        Translator::instance().clear();
        stub->on("POST", kSearch, StubReply::json(kEntries));
        stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"locations":{"w1":{"id":"w1","name":"Ward A"}}})"));
        showWindow(QSize(1280, 800));
    }
    // The body of the latest problem search, or a null value when none was sent.
    Json lastSearch() const {
        const auto sent = stub->requestsTo("POST", kSearch);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    // Two rounds, because the reply to one request can set off the next: the entries name wards,
    // whose names are then fetched from the entity map. One round could stop between the two.
    void settleReplies() {
        waitForReplies();
        test::settle();
        waitForReplies();
        test::settle();
    }
};

TEST_F(NursingProblemPlansTest, TheScreenShowsFiftyTabsAndTheEntriesOfTheChosenProblem) {
    auto* screen = new NursingNotesDataScreen(window_.get());
    window_->setCentralWidget(screen);
    settleReplies();
    QTabBar* tabs = screen->tabBar();
    ASSERT_EQ(tabs->count(), 50);
    EXPECT_EQ(tabs->tabText(0), "1");
    EXPECT_EQ(tabs->tabText(49), "50");
    EXPECT_TRUE(tabs->usesScrollButtons());
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Opening the screen already searches for the first problem, without a change of tab.
    EXPECT_EQ(lastSearch()["filter"][0][0]["value"], "#1. Altered breathing pattern");

    ASSERT_TRUE(test::waitFor([&] { return texts(screen->list(), "nursingPlansWard") == std::vector<QString>{"Ward A", ""}; }, 3000))
        << "a ward missing from the map shows an empty chip; a plan without a ward none";
    EXPECT_EQ(texts(screen->list(), "nursingPlansProblem"), std::vector<QString>{"#1. Altered breathing pattern"})
        << "the problem in the interface's language";
    EXPECT_EQ(texts(screen->list(), "nursingPlansPlanText"), (std::vector<QString>{"Raise the head", "Oxygen", "No ward"}));
    // The number belongs to the position within the plan, not within the list: "Calm" is the third
    // evaluation shown but the first of its plan, so it reads "1)".
    EXPECT_EQ(texts(screen->list(), "nursingPlansEvaluationText"),
              (std::vector<QString>{"1) Breathes easier", "2) Sleeps", "1) Calm"}));

    // Tab 39 searches the 39th problem.
    tabs->setCurrentIndex(38);
    settleReplies();
    // The index counts from zero and the problem numbers from one, so index 38 stands for "#39.".
    EXPECT_EQ(screen->provider().selectedIndex(), 38);
    EXPECT_EQ(lastSearch()["filter"][0][0]["value"], "#39. Pain");

    // The bin of an evaluation asks first; after "yes" it goes.
    stub->on("DELETE", "/nursing/nursing-problem-evaluation/ev2", StubReply::json("{}"));
    // The answer is set before the click, since the confirmation takes it at the moment it is
    // asked.
    popups.answers = {true};
    auto bins = screen->list()->findChildren<QAbstractButton*>("nursingPlansDeleteEvaluation");
    // The stub gives the same entries for each problem, so the three evaluations are there on this
    // tab as well, and the second bin belongs to ev2.
    ASSERT_EQ(bins.size(), 3);
    QTest::mouseClick(bins[1], Qt::LeftButton);
    settleReplies();
    EXPECT_EQ(stub->requestsTo("DELETE", "/nursing/nursing-problem-evaluation/ev2").size(), 1u);
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown[0].kind, "confirmation");
}

TEST_F(NursingProblemPlansTest, TheCreateDialogAddsRowsAtTheEndAndSavesThePlans) {
    stub->on("POST", "/nursing/nursing-problem/", StubReply::json(R"({"id":"np9"})"));
    // The registry opens the dialogs by name as the application does, so the test covers the
    // registration along with the dialog itself.
    DialogRegistry registry(window_.get());
    registerNursingPlanDialogs(registry);
    ASSERT_TRUE(registry.has(nursing_dialogs::kNursingPlan));
    ASSERT_TRUE(registry.has(templates_dialogs::kChoosePlan));
    // The opening task is kept while the test works in the dialog and awaited after the save, when
    // it yields the dialog's answer.
    auto answer = std::make_unique<QCoro::Task<std::optional<Json>>>(registry.open(nursing_dialogs::kNursingPlan.dialogName(), Json::object()));
    test::settle();
    auto* dialog = window_->findChild<NursingPlanDialog*>();
    ASSERT_NE(dialog, nullptr);

    // Without a problem: the info popup and nothing sent.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Please_select_problem");

    typeInto(dialog->plans()->findChild<AppFormField*>("nursingPlanText"), "Rest");
    // Finds the rows again on each call, because "+" and the bin change their number. The index is
    // not checked, so the row has to exist.
    const auto rowText = [&](int i) {
        return dialog->plans()->findChildren<AppFormField*>("nursingPlanEvaluation")[i];
    };
    typeInto(rowText(0), "a");
    dialog->plans()->findChild<QAbstractButton*>("nursingPlanAddEvaluation")->click();
    test::settle();
    typeInto(rowText(1), "b");
    // "+" of the first row: the new, empty row comes last.
    dialog->plans()->findChildren<QAbstractButton*>("nursingPlanAddEvaluation")[0]->click();
    test::settle();
    ASSERT_EQ(dialog->plans()->findChildren<QWidget*>("nursingPlanEvaluationRow").size(), 3);
    // "+" was pressed on the first row while there were two, and the new row stands after "b", not
    // between "a" and "b".
    EXPECT_EQ(dialog->draft().items()[0].evaluations, (std::vector<std::string>{"a", "b", ""}));
    // Removes the empty third row, so the first plan is saved with its two filled evaluations.
    dialog->plans()->findChildren<QAbstractButton*>("nursingPlanDeleteEvaluation")[2]->click();
    test::settle();
    dialog->plans()->findChild<QAbstractButton*>("nursingPlanAddPlan")->click();
    test::settle();
    ASSERT_EQ(dialog->plans()->findChildren<QWidget*>("nursingPlanBlock").size(), 2);

    // The problem is set on the draft directly; what this part tests is the save, not the
    // selection field.
    dialog->draft().onChangeSelectedProblem(std::string("#5. Fatigue"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    const std::optional<Json> result = QCoro::waitFor(*answer);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Json(true));
    const auto sent = stub->requestsTo("POST", "/nursing/nursing-problem/");
    ASSERT_EQ(sent.size(), 1u);
    // The second plan was added and left untouched, yet it is sent, with an empty text and its one
    // empty evaluation. No ward was chosen, so both locationId values are null.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"problemNumber":"#5. Fatigue","problemPlan":[
        {"plan":"Rest","locationId":null,"evaluationList":[{"evaluation":"a"},{"evaluation":"b"}]},
        {"plan":"","locationId":null,"evaluationList":[{"evaluation":""}]}]})"));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, "Plan_created");
}

TEST_F(NursingProblemPlansTest, TheChooseDialogHighlightsTheChosenCardsAndAnswersTheMap) {
    DialogRegistry registry(window_.get());
    registerNursingPlanDialogs(registry);
    auto answer = std::make_unique<QCoro::Task<std::optional<Json>>>(
        registry.open(templates_dialogs::kChoosePlan.dialogName(), Json{{"problem", "#1. Altered breathing pattern"}}));
    settleReplies();
    auto* dialog = window_->findChild<ChoosePlanDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(lastSearch()["filter"][0][0]["value"], "#1. Altered breathing pattern");
    // The cards come in the order of the entries: plan 0 has evaluations 0 and 1, plan 1 has none,
    // and evaluation 2 belongs to plan 2. The indexes below rest on this.
    auto plans = dialog->rows()->findChildren<PlanTextCard*>("choosePlanPlan");
    auto evaluations = dialog->rows()->findChildren<PlanTextCard*>("choosePlanEvaluation");
    ASSERT_EQ(plans.size(), 3);
    ASSERT_EQ(evaluations.size(), 3);

    // An evaluation of an unchosen plan highlights both; the plan again clears both.
    QTest::mouseClick(evaluations[1], Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(plans[0]->isChosen());
    EXPECT_TRUE(evaluations[1]->isChosen());
    // Unchoosing the plan has to take its evaluation along. Otherwise "Sleeps" would turn up in
    // the answer at the end, when this plan is chosen again through another evaluation.
    QTest::mouseClick(plans[0], Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(plans[0]->isChosen());
    EXPECT_FALSE(evaluations[1]->isChosen());

    QTest::mouseClick(evaluations[2], Qt::LeftButton);  // "Calm" of "No ward"
    QTest::mouseClick(plans[1], Qt::LeftButton);        // "Oxygen", no evaluations
    QTest::mouseClick(evaluations[0], Qt::LeftButton);  // "Breathes easier" of "Raise the head"
    test::settle();
    QTest::mouseClick(dialog->chooseButton(), Qt::LeftButton);
    const std::optional<Json> result = QCoro::waitFor(*answer);
    ASSERT_TRUE(result);
    // The answer maps each chosen plan's text to its chosen evaluations. "Oxygen" has none and
    // still appears, with an empty list, and "No ward" was never clicked itself but came in
    // through "Calm".
    EXPECT_EQ(result->dump(), R"({"No ward":["Calm"],"Oxygen":[],"Raise the head":["Breathes easier"]})");
}

} // namespace HIS_LOCAL
} // namespace
} // namespace his
