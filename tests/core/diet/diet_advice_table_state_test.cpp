// The diet advice list and its two dialogs without widgets: what the grid asks and shows, the
// discontinue body and its replies, the plan read once, and the dietary logs with their add.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/diet/diet_advice_table_state.h"
#include "core/diet/nutrition_dialog_states.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace diet_advice_table_state_test {

// The stub server is given its replies and asked for its requests by method and path, so these
// strings must equal the paths the code under test builds. The search and the log search are POSTs
// too, which is why their tests compare the body and not just the path.
constexpr const char* kSearch = "/diet/nutrition_plans/search";
constexpr const char* kLogs = "/diet/dietary_logs/search";
constexpr const char* kAddLog = "/diet/dietary_logs/";

// An open plan with a ward record, a room id without a room record and no bed.
constexpr const char* kOpenPlan =
    R"({"id":"np-1","status":"OPEN","patientId":"p1","visitId":"v1","categoryId":"fc-1","startDate":"2026-12-01",)"
    R"("endDate":"2026-12-31","frequency":"3","feedingType":"Oral","assistanceNeed":false,"instructions":"Low salt",)"
    R"("restrictions":"No sugar","wardId":"w-1","ward":{"id":"w-1","name":"Ward 3"},"roomId":"r-1",)"
    R"("patient":{"id":"p1","code":"P-0001","firstName":"Saraa","lastName":"Bat","age":41,"gender":"FEMALE"}})";

// Fields left out of the JSON stay unset in the plan. The tests rely on that to make plans without
// an id, a patient or a bed.
NutritionPlan plan(const char* json) { return NutritionPlan::fromJson(parseJsonOrDiscarded(json)); }

// Members are built after the ServerFixture base and destroyed before it, so the stub is there for
// as long as the popup recorder and the time zone. The fixed zone keeps the dates made with
// DateTime::local the same on every machine.
class DietAdviceTableStateTest : public test::ServerFixture {
protected:
    // Stores the user whose practitionerId ends up in discontinuedBy. It has to run before the
    // discontinue is sent; a test that doesn't call it gets an empty practitioner id.
    void signIn(const char* practitionerId) {
        prefs().setLoggedInUser(Json{{"practitionerId", practitionerId}, {"exp", 4102444800}});
    }
    test::RecordingPopupPort popups;
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
};

// Runs the grid's meta through a real AppTableProvider, so both the request and the cell values
// come from the same column definitions the list uses.
TEST_F(DietAdviceTableStateTest, TheGridSendsItsFilterToThePlanSearchAndReadsThePlansKeys) {
    stub->on("POST", kSearch, StubReply::json(std::string(R"({"data":[)") + kOpenPlan + R"(],"totalCount":1})"));
    DietAdviceTableState state;
    const AppTableMeta& meta = *state.gridMeta();
    EXPECT_EQ(meta.type, EnumTableType::basic);
    EXPECT_EQ(meta.tableKey, std::optional<std::string>("diet_advice_table"));
    EXPECT_EQ(meta.itemCount, 10);
    EXPECT_TRUE(meta.showSearch);
    EXPECT_FALSE(meta.showSummary);
    std::vector<int> order;
    for (const NumberedColumn& c : meta.columns) order.push_back(c.number);
    // The vector gives the order on screen, not a sorted list: 11 and 12 come last, after 16, and
    // the numbers 4 and 9 don't occur. Cells are looked up by number with findColumn, so moving a
    // column changes this line but not the checks below.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 10, 13, 14, 15, 16, 11, 12}));

    // The provider starts its first search from its constructor and reports loading at once. The
    // wait depends on that: if loading began later, the lambda would be true straight away and no
    // request would be there to read.
    AppTableProvider table(state.gridMeta());
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading(); }, 5000));
    const auto sent = stub->requestsTo("POST", kSearch);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrDiscarded(sent[0].body);
    // The count of 10 is the meta's itemCount, and the first page is page 0. With nothing typed
    // in, the filter goes out as an empty array and not as a missing key.
    EXPECT_EQ(body["range"], parseJsonOrDiscarded(R"({"count":10,"page":0})"));
    EXPECT_EQ(body["filter"], Json::array());
    ASSERT_EQ(table.rows().size(), 1u);
    const TableRow& row = table.rows()[0];
    // The ward cell gives the id "w-1" although the plan carries a ward record named "Ward 3", and
    // the numeric age 41 comes out as the text "41". Column 15 holds an empty string here, which
    // is not the same as the null checked for column 7.
    const std::pair<int, Json> cells[] = {
        {1, "2026-12-01"}, {2, "P-0001"}, {5, "41"}, {6, "FEMALE"}, {8, "r-1"}, {10, "w-1"}, {13, "OPEN"}, {15, ""},
    };
    for (const auto& [number, value] : cells) {
        EXPECT_EQ(findColumn(meta.columns, number)->valueOf(row), value) << number;
    }
    EXPECT_TRUE(findColumn(meta.columns, 7)->valueOf(row).is_null());
    EXPECT_EQ(findColumn(meta.columns, 13)->type, EnumTableColumnType::status);
    EXPECT_EQ(findColumn(meta.columns, 14)->type, EnumTableColumnType::datetime);
}

// The state only emits signals when a dialog is wanted, so the test can record them as words in
// the order they come.
TEST_F(DietAdviceTableStateTest, OnlyAnOpenPlanOffersTheDiscontinueAndOnlyAPatientsPlanItsLogs) {
    DietAdviceTableState state;
    std::vector<std::string> asked;
    QObject::connect(&state, &DietAdviceTableState::discontinueRequested,
                     [&](const NutritionPlan& p) { asked.push_back("stop " + p.id.value_or("")); });
    QObject::connect(&state, &DietAdviceTableState::logsRequested,
                     [&](const QString& id) { asked.push_back("logs " + id.toStdString()); });
    const NutritionPlan open = plan(kOpenPlan);
    const NutritionPlan stopped = plan(R"({"id":"np-2","status":"DISCONTINUED","patientId":"p1"})");
    const NutritionPlan noPatient = plan(R"({"id":"np-3","status":"OPEN"})");
    EXPECT_TRUE(DietAdviceTableState::canDiscontinue(open));
    EXPECT_FALSE(DietAdviceTableState::canDiscontinue(stopped));
    // An open status is not enough: the PUT path ends in the plan's id, so a plan without one
    // can't be discontinued.
    EXPECT_FALSE(DietAdviceTableState::canDiscontinue(plan(R"({"status":"OPEN","patientId":"p1"})")));
    EXPECT_FALSE(DietAdviceTableState::canOpenLogs(noPatient));
    // Both dialogs are asked for on each plan, and the state drops the requests that don't apply.
    // The open plan gives "stop np-1" and "logs p1", the stopped one only "logs p1", and the one
    // without a patient only "stop np-3", which makes four entries out of six calls.
    for (const NutritionPlan* p : {&open, &stopped, &noPatient}) {
        state.pausePlanDialog(*p);
        state.showReportsDialog(*p);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"stop np-1", "logs p1", "logs p1", "stop np-3"}));
    // A discontinued plan is never sent again.
    EXPECT_FALSE(QCoro::waitFor(state.updateNutritionPlan(stopped)));
    // Covers the dialog requests as well as the refused update: asking for a dialog sends nothing
    // by itself.
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(DietAdviceTableStateTest, DiscontinuingSendsTheStoredPlanAsDiscontinuedTodayByTheSignedInPractitioner) {
    signIn("pr9");
    // Ten minutes before local midnight the date is still the 21st, both in Ulaanbaatar and in UTC
    // (15:50). Adding the zone's offset a second time would push discontinueDate to the 22nd and
    // break the body below.
    ScopedClock clock{DateTime::local(2026, 12, 21, 23, 50)};
    stub->on("PUT", "/diet/nutrition_plans/np-1", StubReply::json(R"({"id":"np-1","status":"DISCONTINUED"})"));
    DietAdviceTableState state;
    int restarts = 0, closes = 0;
    QObject::connect(&state, &DietAdviceTableState::restartRequested, [&] { ++restarts; });
    QObject::connect(&state, &DietAdviceTableState::discontinued, [&] { ++closes; });
    EXPECT_TRUE(QCoro::waitFor(state.updateNutritionPlan(plan(kOpenPlan))));
    const auto sent = stub->requestsTo("PUT", "/diet/nutrition_plans/np-1");
    ASSERT_EQ(sent.size(), 1u);
    // The body is compared as text, so the order of the keys counts too. The room has an id but no
    // record and goes out with a null name; the missing bed still goes out as an object with two
    // nulls. The plan's own id is only in the path, and the patient record is left out.
    EXPECT_EQ(sent[0].body,
              R"({"categoryId":"fc-1","patientId":"p1","visitId":"v1","room":{"id":"r-1","name":null},)"
              R"("ward":{"id":"w-1","name":"Ward 3"},"bed":{"id":null,"name":null},"frequency":"3",)"
              R"("startDate":"2026-12-01","endDate":"2026-12-31","feedingType":"Oral","assistanceNeed":false,)"
              R"("instructions":"Low salt","restrictions":"No sugar","status":"DISCONTINUED",)"
              R"("discontinueDate":"2026-12-21","discontinuedBy":"pr9"})");
    // One success has four effects, each exactly once: the reload count goes up, restartRequested
    // and discontinued are emitted, and one popup is shown. The popup text is fixed and not taken
    // from the reply.
    EXPECT_EQ(state.reloadCount(), 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, "Success");
    EXPECT_FALSE(state.discontinuing());
}

// Builds the body directly, without a server call, from a store in which this test has put no
// user.
TEST_F(DietAdviceTableStateTest, WithoutASignedInUserTheDiscontinueNamesNoPractitioner) {
    const Json body = DietAdviceTableState::discontinueBody(plan(kOpenPlan), DateTime::local(2026, 3, 8, 9, 0),
                                                            storedPractitionerId())
                          .toJson();
    EXPECT_EQ(body["discontinuedBy"], "");
    EXPECT_EQ(body["discontinueDate"], "2026-03-08");
    // The 16 keys are the same ones the signed-in request carries: an unknown practitioner is sent
    // as an empty string, and the key is not dropped.
    EXPECT_EQ(body.size(), 16u);
}

// A refused discontinue keeps the confirmation open: no close, no restart.
TEST_F(DietAdviceTableStateTest, ARefusedDiscontinueShowsTheServersMessageElseFailed) {
    struct Case {
        const char* reply;
        const char* shown;
    };
    // Each pass registers a new reply for the same path, which takes the place of the one before.
    // The popups are cleared and the state is made anew, so the counts of one case don't leak into
    // the next. The reply "{}" has no message and leads to the "Failed" text.
    for (const Case& c : {Case{R"({"message":"Plan is locked"})", "Plan is locked"}, Case{"{}", "Failed"}}) {
        stub->on("PUT", "/diet/nutrition_plans/np-1", StubReply::json(c.reply, 400));
        popups.shown.clear();
        DietAdviceTableState state;
        // One counter serves both signals, so a single zero below proves that neither was emitted.
        int emitted = 0;
        QObject::connect(&state, &DietAdviceTableState::restartRequested, [&] { ++emitted; });
        QObject::connect(&state, &DietAdviceTableState::discontinued, [&] { ++emitted; });
        EXPECT_FALSE(QCoro::waitFor(state.updateNutritionPlan(plan(kOpenPlan))));
        ASSERT_EQ(popups.shown.size(), 1u) << c.shown;
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown);
        EXPECT_EQ(emitted, 0);
        EXPECT_EQ(state.reloadCount(), 0);
        // The running flag has to end after a refusal as well as after a success.
        EXPECT_FALSE(state.discontinuing());
    }
}

TEST_F(DietAdviceTableStateTest, ASecondPressWhileTheDiscontinueRunsSendsNothing) {
    StubReply slow = StubReply::json(R"({"id":"np-1"})");
    // The delay keeps the first PUT unanswered long enough for the second press to fall into it.
    slow.delay = std::chrono::milliseconds(300);
    stub->on("PUT", "/diet/nutrition_plans/np-1", slow);
    DietAdviceTableState state;
    // A QCoro task starts running when it is called, up to its first suspension, so
    // discontinuing() is already true on the next line although nothing has been awaited yet.
    auto first = state.updateNutritionPlan(plan(kOpenPlan));
    EXPECT_TRUE(state.discontinuing());
    // The second call gives false without a request of its own, while the first is still waiting
    // for its reply. The first task is awaited only afterwards, and it still succeeds.
    EXPECT_FALSE(QCoro::waitFor(state.updateNutritionPlan(plan(kOpenPlan))));
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_EQ(stub->requestsTo("PUT", "/diet/nutrition_plans/np-1").size(), 1u);
}

TEST_F(DietAdviceTableStateTest, DiscontinuedByIsThePractitionerNamedByThePlanNotItsCreator) {
    // The name is looked up in the stored practitioners list, so the list must be there before the
    // call. The entry for u1 is there to catch a lookup by creatorUserId, which would give
    // "Creator X".
    ASSERT_TRUE(HiveQorImpl::setData("practitioners", parseJsonOrDiscarded(
        R"({"data":[{"id":"pr9","firstName":"Oyun","lastName":"Dorj"},{"id":"u1","firstName":"Creator","lastName":"X"}]})")));
    const NutritionPlan stopped =
        plan(R"({"id":"np-2","status":"DISCONTINUED","discontinuedBy":"pr9","creatorUserId":"u1"})");
    EXPECT_EQ(DietAdviceTableState::discontinuedByName(stopped), "Oyun Dorj");
    EXPECT_EQ(DietAdviceTableState::discontinuedByName(plan(R"({"id":"np-3","status":"OPEN"})")), "");
    // An id that is not in the list gives an empty name, not the raw id, the same result as a plan
    // that has no discontinuedBy at all.
    EXPECT_EQ(DietAdviceTableState::discontinuedByName(plan(R"({"id":"np-4","discontinuedBy":"nobody"})")), "");
}

// --- the plan dialog

TEST_F(DietAdviceTableStateTest, ThePlanIsReadOnceAndAFailedReadShowsTheEmptyPlan) {
    stub->on("GET", "/diet/nutrition_plans/np-1", StubReply::json(kOpenPlan));
    NutritionPlanDialogState state("np-1");
    // Records loading() at each change signal. Two calls to getPlan leave just true and false, so
    // the second call neither asks the server nor signals a change.
    std::vector<bool> loading;
    QObject::connect(&state, &NutritionPlanDialogState::changed, [&] { loading.push_back(state.loading()); });
    QCoro::waitFor(state.getPlan());
    QCoro::waitFor(state.getPlan());
    EXPECT_EQ(stub->requestsTo("GET", "/diet/nutrition_plans/np-1").size(), 1u);
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    EXPECT_EQ(state.plan().id, std::optional<std::string>("np-1"));
    EXPECT_EQ(state.plan().instructions, std::optional<std::string>("Low salt"));

    stub->on("GET", "/diet/nutrition_plans/np-9", StubReply::json(R"({"message":"gone"})", 404));
    NutritionPlanDialogState failed("np-9");
    QCoro::waitFor(failed.getPlan());
    EXPECT_FALSE(failed.loading());
    // The plan shown after a failed read has the id "0", not the "np-9" that was asked for. A
    // dialog made without an id ends up with the same plan.
    EXPECT_EQ(failed.plan().id, std::optional<std::string>("0"));
    // Without an id nothing is asked.
    NutritionPlanDialogState none("");
    QCoro::waitFor(none.getPlan());
    int planReads = 0;
    for (const auto& r : stub->requests()) planReads += r.method == "GET" ? 1 : 0;
    // Counts each GET the stub has seen in this test: one for np-1, one for np-9 and none for the
    // empty id.
    EXPECT_EQ(planReads, 2);
    EXPECT_EQ(none.plan().id, std::optional<std::string>("0"));
}

// --- the dietary logs

TEST_F(DietAdviceTableStateTest, TheLogsOfAPatientAreAskedNewestFirstAHundredAPage) {
    // The reply has the newer log first, and the list keeps that order: the server sorts, and
    // logs()[0] is the first entry received.
    stub->on("POST", kLogs,
             StubReply::json(R"({"data":[{"id":"l2","patientId":"p1","mealType":"Soup"},{"id":"l1","patientId":"p1"}]})"));
    NutritionLogState state("p1");
    QCoro::waitFor(state.getLogs());
    const auto sent = stub->requestsTo("POST", kLogs);
    ASSERT_EQ(sent.size(), 1u);
    // Compared as text, so key order and the doubly nested filter matter. The sort is descending
    // on dateCreated, and the patient id is the only condition.
    EXPECT_EQ(sent[0].body,
              R"({"filter":[[{"key":"patientId","operation":"EQ","value":"p1","obj":null}]],)"
              R"("range":{"count":100,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})");
    ASSERT_EQ(state.logs().size(), 2u);
    EXPECT_EQ(state.logs()[0].mealType, std::optional<std::string>("Soup"));

    stub->on("POST", kLogs, StubReply::json("{}", 500));
    QCoro::waitFor(state.getLogs());
    EXPECT_EQ(state.logs().size(), 2u) << "a failed search keeps the list";
}

TEST_F(DietAdviceTableStateTest, AnAddedLogCarriesTheTimeOfOkayAndLetsTheDialogClose) {
    // The dialog is built at 09:00 and the clock then moves to 10:15:30 before addLog. Because
    // dateLogged must show the later time, the clock has to be read when the log is sent and not
    // when the state is made.
    ScopedClock clock{DateTime::local(2026, 12, 21, 9, 0)};
    stub->on("POST", kAddLog, StubReply::json(R"({"id":"l3"})", 201));
    NutritionLogState state("p1");
    int saved = 0;
    QObject::connect(&state, &NutritionLogState::saved, [&] { ++saved; });
    // The category arrives as a name and an id. Only the name is sent, as mealType; "fc-7" is
    // nowhere in the body.
    state.onCategory({QStringLiteral("Soup"), QStringLiteral("fc-7")});
    state.setComment(QStringLiteral("Ate half"));
    state.setSatisfaction(QStringLiteral("Good"));
    Clock::set([] { return DateTime::local(2026, 12, 21, 10, 15, 30); });
    EXPECT_TRUE(QCoro::waitFor(state.addLog()));
    const auto sent = stub->requestsTo("POST", kAddLog);
    ASSERT_EQ(sent.size(), 1u);
    // The time is written as local time with milliseconds and without a zone offset.
    EXPECT_EQ(sent[0].body, R"({"patientId":"p1","dateLogged":"2026-12-21T10:15:30.000","comments":"Ate half",)"
                            R"("satisfaction":"Good","mealType":"Soup"})");
    EXPECT_EQ(saved, 1);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, "Log_add_successfully");
}

TEST_F(DietAdviceTableStateTest, ARefusedLogKeepsItsTextsAndAnEmptyCategoryIsSentEmpty) {
    struct Case {
        const char* reply;
        const char* shown;
    };
    for (const Case& c : {Case{R"({"message":"Patient not admitted"})", "Patient not admitted"}, Case{"{}", "Failed"}}) {
        stub->on("POST", kAddLog, StubReply::json(c.reply, 400));
        popups.shown.clear();
        NutritionLogState state("p1");
        int saved = 0;
        QObject::connect(&state, &NutritionLogState::saved, [&] { ++saved; });
        state.setComment(QStringLiteral("Ate half"));
        EXPECT_FALSE(QCoro::waitFor(state.addLog()));
        ASSERT_EQ(popups.shown.size(), 1u) << c.shown;
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown);
        EXPECT_EQ(saved, 0);
        // The comment stays in the state after the refusal, so the user doesn't have to type it
        // again.
        EXPECT_EQ(state.comment(), QStringLiteral("Ate half"));
        EXPECT_FALSE(state.saving());
        // Requests pile up over the two passes, so back() picks the one this pass sent. No
        // category was chosen, and mealType is sent as an empty string and not left out.
        const Json body = parseJsonOrDiscarded(stub->requestsTo("POST", kAddLog).back().body);
        EXPECT_EQ(body["mealType"], "");
    }
    // A dialog without a patient adds nothing.
    NutritionLogState none("");
    EXPECT_FALSE(QCoro::waitFor(none.addLog()));
    // The two requests are the refused ones from the loop, so the dialog without a patient sent
    // none.
    EXPECT_EQ(stub->requestsTo("POST", kAddLog).size(), 2u);
}

} // namespace diet_advice_table_state_test
