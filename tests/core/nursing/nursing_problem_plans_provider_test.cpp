// The nursing problem plans: the search of the chosen tab's problem, the wards' names, the
// deletes after a yes, the create-plan dialog and an overtaken tab search.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/app/dialogs/nursing_dialogs.h"
#include "core/base/json.h"
#include "core/nursing/nursing_problem_plans_provider.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace nursing_problem_plans_provider_test {

// Every tab of the provider posts to this one path, so the tests tell the tabs apart by the filter
// value in the recorded body.
constexpr const char* kSearch = "/nursing/nursing-problem/search";
constexpr const char* kEntityMap = "/main/app/entity-map";
// Both entries carry the same problem number, so a holder that merged entries by problem would
// show one, not two. Their plans name w1, w2, w1 and then no ward, which makes w1, w2 the expected
// ward lookup. Only pl1 has evaluations, which is why the delete tests work on the first plan of
// the first entry.
constexpr const char* kEntries = R"({"data":[
    {"id":"np1","problemNumber":"#1. Altered breathing pattern","plans":[
        {"id":"pl1","locationId":"w1","plan":"Raise the head","nursingProblemEvaluation":[
            {"id":"ev1","evaluation":"Breathes easier"},{"id":"ev2","evaluation":"Sleeps"}]},
        {"id":"pl2","locationId":"w2","plan":"Oxygen"},
        {"id":"pl3","locationId":"w1","plan":"Watch"}]},
    {"id":"np2","problemNumber":"#1. Altered breathing pattern","plans":[{"id":"pl4","plan":"No ward"}]}],
    "totalCount":2})";
// Only w1 is named here although w2 is asked for too, so a ward the server leaves out is covered
// by the same reply.
constexpr const char* kWards = R"({"locations":{"w1":{"id":"w1","name":"Ward A"}}})";

// The replies are registered in SetUp, before a holder exists, because building the provider
// already sends the first search. A test that needs other replies registers them over these before
// it builds the holder or changes the tab. The holder is declared last, so it is destroyed before
// the ports that record its popups, toasts and dialogs.
class NursingProblemPlansProviderTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    test::ScriptedDialogPort dialogs;
    std::unique_ptr<NursingProblemPlansProvider> holder;

    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kEntries));
        stub->on("POST", kEntityMap, StubReply::json(kWards));
    }
    void open() {
        holder = std::make_unique<NursingProblemPlansProvider>();
        settle();
    }
    // Waits until the provider is idle. The ward lookup takes its ids from the entries, so it can
    // start only after the search's reply; the second wait covers such follow-up requests. A
    // timeout is not reported here, and it is the expectations after the call that fail.
    void settle() {
        waitForReplies();
        (void)test::waitFor([&] { return !holder->loading(); }, 2000);
        waitForReplies();
    }
    // Returns the parsed bodies in the order sent, so back() is the latest search and comparing
    // sizes shows whether an action searched again.
    std::vector<Json> searches() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kSearch)) out.push_back(Json::parse(r.body));
        return out;
    }
};

TEST_F(NursingProblemPlansProviderTest, OpeningSearchesTheFirstProblemAndNamesTheWards) {
    open();
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches()[0], Json::parse(R"({"filter":[[{"key":"problemNumber","operation":"EQ",
        "value":"#1. Altered breathing pattern","obj":null}]],"range":{"count":100,"page":0},"sort":[]})"));
    EXPECT_EQ(holder->selectedIndex(), 0);
    ASSERT_EQ(holder->entries().size(), 2u) << "two entries of one problem are shown as they come";
    EXPECT_EQ(NursingProblemPlansProvider::tabCount(), 50);

    // The wards of every plan, each once, in the order met; the ward missing from the reply is "".
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("POST", kEntityMap).empty(); }, 2000));
    waitForReplies();
    const Json sent = Json::parse(stub->requestsTo("POST", kEntityMap)[0].body);
    EXPECT_EQ(sent["locationIds"], Json::parse(R"(["w1","w2"])"));
    for (const char* other : {"patientIds", "practitionerIds", "serviceIds"}) EXPECT_TRUE(sent[other].is_null()) << other;
    // The recorded request does not prove that its reply has been taken in, so the name of w1 is
    // awaited first. Only then does an empty name for w2 mean that the reply lacks it, and not
    // that it is still on its way.
    ASSERT_TRUE(test::waitFor([&] { return holder->wardName("w1") == "Ward A"; }, 2000));
    EXPECT_EQ(holder->wardName("w2"), "");
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(NursingProblemPlansProviderTest, ATabSearchesItsOwnKeyAndTheRepeatedWordingIsToldApartByIndex) {
    open();
    // Tabs count from zero while the problem numbers count from one, so index 38 must ask for
    // "#39. Pain".
    holder->selectTab(38);
    settle();
    EXPECT_EQ(holder->selectedIndex(), 38);
    EXPECT_EQ(searches().back()["filter"][0][0]["value"], "#39. Pain");
    // Rows 2 and 23 share their wording; each tab still asks its own key.
    const auto wording = [](const char* key) {
        // Cuts the label after its first space, so "#2. Impaired gas exchange" becomes "Impaired
        // gas exchange" and the two rows can be compared without their numbers.
        const QString label = nursingProblemMaps().label(key).value_or(QString());
        return label.mid(label.indexOf(QLatin1Char(' ')) + 1);
    };
    EXPECT_EQ(wording("#2. Impaired gas exchange"), wording("#23. Impaired gas exchange"));
    holder->selectTab(22);
    settle();
    EXPECT_EQ(searches().back()["filter"][0][0]["value"], "#23. Impaired gas exchange");
    holder->selectTab(1);
    settle();
    EXPECT_EQ(searches().back()["filter"][0][0]["value"], "#2. Impaired gas exchange");
    // Rows keyed by their Mongolian text are asked as the table has them.
    holder->selectTab(26);
    settle();
    EXPECT_EQ(searches().back()["filter"][0][0]["value"], "#27. Шээс ялгаруулалт саатсан");
    const std::size_t before = searches().size();
    // With 50 tabs the valid indexes are 0 to 49, so 50 and -1 lie just outside on either side.
    // Neither may send a search or move the selection, which stays at 26.
    holder->selectTab(50);
    holder->selectTab(-1);
    settle();
    EXPECT_EQ(searches().size(), before);
    EXPECT_EQ(holder->selectedIndex(), 26);
}

TEST_F(NursingProblemPlansProviderTest, TheLabelIsTheVocabularysTextInTheInterfacesLanguageOrTheRawNumber) {
    // Each case sets the interface language, asks for the label of one key and compares the text.
    // Number 99 is in no row, so its key must come back unchanged in both languages.
    struct Case {
        const char* language;
        const char* key;
        const char* shown;
    };
    // Row 27 keeps its texts the other way round.
    const Case cases[] = {{"mn", "#39. Pain", "#39. Өвдөлт"},
                          {"en", "#39. Pain", "#39. Pain"},
                          {"mn", "#27. Шээс ялгаруулалт саатсан", "#27. Шээс ялгаруулалт саатсан"},
                          {"en", "#27. Шээс ялгаруулалт саатсан", "#27. Impaired urinary elimination"},
                          {"mn", "#99. Unknown", "#99. Unknown"},
                          {"en", "#99. Unknown", "#99. Unknown"}};
    for (const Case& c : cases) {
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(nursingProblemLabel(std::string(c.key)), QString::fromUtf8(c.shown)) << c.language << " " << c.key;
    }
    EXPECT_EQ(nursingProblemLabel(std::nullopt), QString());
    // The translator is one shared instance, so the last language set would otherwise carry over
    // into later tests. The loop uses EXPECT, which goes on after a mismatch, so this line is
    // still reached.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST_F(NursingProblemPlansProviderTest, AFailedSearchKeepsTheEntriesAndShowsNothing) {
    open();
    // Takes the place of the reply set in SetUp. The first search has succeeded by now, so there
    // are two entries that the failing one could wrongly clear.
    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    holder->selectTab(4);
    settle();
    EXPECT_EQ(holder->entries().size(), 2u);
    EXPECT_FALSE(holder->loading());
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_TRUE(toasts.entries.empty());
}

// The first search is answered late with "old" and the second with "new", so the replies arrive in
// the opposite order to the requests. The holder has to drop the late one, or the entries of the
// first tab would appear under tab 38.
TEST_F(NursingProblemPlansProviderTest, AnOvertakenTabSearchChangesNothing) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kSearch, test::slowFirstReply(R"({"data":[{"id":"old","problemNumber":"#1. Altered breathing pattern"}]})",
                                                    R"({"data":[{"id":"new","problemNumber":"#39. Pain"}]})", calls));
    // Built directly and not through open(), which would wait for the first reply and leave
    // nothing to overtake.
    holder = std::make_unique<NursingProblemPlansProvider>();
    // The tab may change only once the first search has reached the stub; otherwise the search of
    // the new tab could be the one that gets the slow reply.
    ASSERT_TRUE(test::waitFor([&] { return *calls >= 1; }, 2000));
    holder->selectTab(38);
    ASSERT_TRUE(test::waitFor([&] { return *calls >= 2; }, 2000));
    waitForReplies();
    (void)test::waitFor([] { return false; }, 400);  // the slow first reply arrives
    ASSERT_EQ(holder->entries().size(), 1u);
    EXPECT_EQ(holder->entries()[0].id, "new");
    EXPECT_FALSE(holder->loading());
}

// The flag picks deletePlan or deleteEvaluation, and the path is the one that call must reach,
// ending in the id of the record from the first entry.
struct DeleteCase {
    const char* name;
    bool plan;
    const char* path;
};

TEST_F(NursingProblemPlansProviderTest, ADeleteAfterYesSendsItsPathToastsAndSearchesAgain) {
    const DeleteCase cases[] = {{"plan", true, "/nursing/nursing-problem-plan/pl1"},
                                {"evaluation", false, "/nursing/nursing-problem-evaluation/ev1"}};
    open();
    for (const DeleteCase& c : cases) {
        stub->on("DELETE", c.path, StubReply::json("{}"));
        // Both cases share one holder and one set of recorders, so these are emptied for the
        // counts below to speak of the current case alone.
        toasts.entries.clear();
        popups.shown.clear();
        const std::size_t before = searches().size();
        // Taken afresh in each round, because the search after a delete loads the entries again.
        const Plan& plan = holder->entries()[0].plans[0];
        popups.answers = {true};
        // QCoro::waitFor runs the event loop until the coroutine ends, so the confirmation has
        // been answered and the DELETE replied to before the checks start.
        if (c.plan) QCoro::waitFor(holder->deletePlan(plan));
        else QCoro::waitFor(holder->deleteEvaluation(plan.nursingProblemEvaluation[0]));
        settle();
        ASSERT_EQ(stub->requestsTo("DELETE", c.path).size(), 1u) << c.name;
        EXPECT_EQ(stub->requestsTo("DELETE", c.path)[0].body, "") << c.name;
        ASSERT_FALSE(popups.shown.empty()) << c.name;
        EXPECT_EQ(popups.shown[0].kind, "confirmation") << c.name;
        EXPECT_EQ(popups.shown[0].text, "Are_you_sure_you_want_to_delete") << c.name;
        ASSERT_EQ(toasts.entries.size(), 1u) << c.name;
        EXPECT_EQ(toasts.entries[0].kind, "success") << c.name;
        EXPECT_EQ(toasts.entries[0].description, translate("Deleted")) << c.name;
        EXPECT_EQ(searches().size(), before + 1) << c.name;
    }
}

TEST_F(NursingProblemPlansProviderTest, NoOrNoAnswerSendsNothingAndAFailureShowsTheServersMessage) {
    open();
    // A copy, unlike the reference in the test above, so it stays valid whatever happens to the
    // holder's entries.
    const Plan plan = holder->entries()[0].plans[0];
    const std::size_t before = searches().size();
    // A popup can be answered with no or be closed without an answer. Both must stop the delete
    // before anything is sent, so an empty optional may not count as a yes.
    for (std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        popups.answers = {answer};
        QCoro::waitFor(holder->deletePlan(plan));
        QCoro::waitFor(holder->deleteEvaluation(plan.nursingProblemEvaluation[0]));
    }
    waitForReplies();
    EXPECT_TRUE(stub->requestsTo("DELETE", "/nursing/nursing-problem-plan/pl1").empty());
    EXPECT_TRUE(stub->requestsTo("DELETE", "/nursing/nursing-problem-evaluation/ev1").empty());

    struct Failure {
        StubReply reply;
        const char* shown;
    };
    const Failure failures[] = {{StubReply::json(R"({"message":"Plan is in use"})", 409), "Plan is in use"},
                                {StubReply::json(R"({"message":"Evaluation locked"})", 500), "Evaluation locked"}};
    for (const Failure& f : failures) {
        stub->on("DELETE", "/nursing/nursing-problem-plan/pl1", f.reply);
        popups.shown.clear();
        popups.answers = {true};
        QCoro::waitFor(holder->deletePlan(plan));
        // The first popup is the confirmation and the second the error, so the message is looked
        // for at index 1.
        ASSERT_EQ(popups.shown.size(), 2u) << f.shown;
        EXPECT_EQ(popups.shown[1].kind, "error");
        EXPECT_EQ(popups.shown[1].text, f.shown);
    }
    EXPECT_EQ(searches().size(), before) << "a failed delete keeps the entries shown";
    EXPECT_EQ(holder->entries().size(), 2u);
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(NursingProblemPlansProviderTest, IdsGoIntoTheDeletePathsAsOneEncodedSegment) {
    // Left bare, the slash would add a path segment and the question mark would start a query.
    // FullyEncoded is asked for because QUrl's default form shows %20 as a plain space.
    EXPECT_TRUE(NursingRepoImpl::deletePlan.describe("a/b c?").url.toString(QUrl::FullyEncoded)
                    .endsWith(QStringLiteral("/nursing/nursing-problem-plan/a%2Fb%20c%3F")));
    // Dots need no encoding and stay as they are; it is the encoded slash that keeps "../x" from
    // climbing out of the path.
    EXPECT_TRUE(NursingRepoImpl::deleteEvaluation.describe("../x").url.toString(QUrl::FullyEncoded)
                    .endsWith(QStringLiteral("/nursing/nursing-problem-evaluation/..%2Fx")));
    open();
    Plan withoutId;
    // The question is given a yes, so a missing answer cannot be the reason that no DELETE goes
    // out for a plan without an id.
    popups.answers = {true};
    QCoro::waitFor(holder->deletePlan(withoutId));
    waitForReplies();
    for (const auto& r : stub->requests()) EXPECT_NE(r.method, "DELETE") << r.path;
}

TEST_F(NursingProblemPlansProviderTest, ClosingTheCreateDialogSearchesAgainWhateverItAnswered) {
    open();
    const std::size_t before = searches().size();
    // No result is scripted for this first opening, while the second one answers true. Each
    // closing has to search once, which gives the two extra searches counted at the end.
    QCoro::waitFor(holder->showNursingPlanDialog());
    dialogs.results[nursing_dialogs::kNursingPlan.name] = Json(true);
    QCoro::waitFor(holder->showNursingPlanDialog());
    settle();
    ASSERT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(dialogs.opened[0].name, "NursingPlanDialog");
    EXPECT_EQ(dialogs.opened[0].arguments, Json::object());
    EXPECT_EQ(searches().size(), before + 2);
}

} // namespace nursing_problem_plans_provider_test
