// The insurance-process strip's steps: the log rules, the repeat rule, the order by creation time,
// and the process search against the loopback stub.
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/store/translator.h"
#include "core/emr/emd_process_state.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using Icon = EmdProcessStep::Icon;
using test::StubReply;

EmdLog logOf(const Json& json) { return EmdLog::fromJson(json); }

// A log with the step, status and reply (none: no "response"), created at the minute given.
EmdLog logEntry(const char* step, const char* status, const char* response, int minute = -1, bool withRequest = true) {
    Json json = Json::object();
    json["step"] = step;
    json["status"] = status;
    // The request's content plays no part in these tests. Its presence does: a START log without
    // one is still waiting to be sent and gives "Pending".
    if (withRequest) json["request"] = "{}";
    // The reply is stored as text holding JSON, not as a nested object. That is why a log can also
    // carry a reply such as "<html>" that does not parse.
    if (response) json["response"] = response;
    // Minutes below ten get a leading zero, so 5 becomes 09:05:00. Values must stay within 0 to
    // 59; the default of -1 leaves the date out.
    if (minute >= 0) json["dateCreated"] = "2026-03-04T09:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00";
    return logOf(json);
}

// A step carries its text either as a caption or as a title. The prefix makes the two
// distinguishable in one expected string, so "title:Error" and "Error" are different results.
QString captionOrTitle(const EmdProcessStep& step) { return step.caption.value_or(QStringLiteral("title:") + step.title); }

// Passed in as the current time. It lies after every 09:xx time used by the logs, so a log without
// a date is sorted last.
DateTime tenOClock() { return DateTime::local(2026, 3, 4, 10, 0); }

TEST(EmdProcessSteps, EachRuleGivesItsStep) {
    struct Case {
        const char* name;
        EmdLog log;
        std::optional<Icon> icon;  // none: no step
        QString shown;
        QString lineLabel;
    };
    // For SAVE and SEND the service number decides, not the code: the first save row has no code
    // and still counts as a created seal, while a SEND with code 200 but no number is an error. A
    // refused SAVE puts its description in the title, a refused SEND puts it in the caption. A
    // completed SEND needs no reply.
    const Case cases[] = {
        {"start without a request", logEntry("START", "PENDING", nullptr, -1, false), Icon::pending, "Pending", ""},
        {"start accepted", logEntry("START", "PENDING", R"({"code":200,"result":{"code":"X1"}})"), Icon::pendingActions,
         "Started", QStringLiteral("Create seal")},
        {"start accepted, code as text", logEntry("START", "PENDING", R"({"code":"200","result":{"code":"X1"}})"),
         Icon::pendingActions, "Started", QStringLiteral("Create seal")},
        {"start without a result code", logEntry("START", "PENDING", R"({"code":200,"result":{}})"), std::nullopt, "", ""},
        {"seal created on save", logEntry("SAVE", "PENDING", R"({"result":{"serviceNumber":"S1"}})"), Icon::checkMark,
         QStringLiteral("Seal created"), QStringLiteral("Close seal")},
        {"seal created on send", logEntry("SEND", "PENDING", R"({"code":200,"result":{"serviceNumber":"S1"}})"), Icon::checkMark,
         QStringLiteral("Seal created"), QStringLiteral("Close seal")},
        {"save refused", logEntry("SAVE", "PENDING", R"({"code":400,"description":"Буруу код"})"), Icon::error,
         QString::fromUtf8("title:Буруу код"), QStringLiteral("Close seal")},
        {"save refused without a description", logEntry("SAVE", "PENDING", R"({"code":400})"), Icon::error, "title:Error",
         QStringLiteral("Close seal")},
        {"send refused", logEntry("SEND", "PENDING", R"({"code":400,"description":"Хугацаа дууссан"})"), Icon::error,
         QString::fromUtf8("Хугацаа дууссан"), QStringLiteral("Close seal")},
        {"send answered 200 without a number or description", logEntry("SEND", "PENDING", R"({"code":200})"), Icon::error,
         "Error", QStringLiteral("Close seal")},
        {"send completed", logEntry("SEND", "COMPLETED", nullptr), Icon::checkCircle, "Finished", QStringLiteral("Close seal")},
        {"save completed", logEntry("SAVE", "COMPLETED", R"({"code":200})"), std::nullopt, "", ""},
        {"a reply that is not JSON", logEntry("SAVE", "PENDING", "<html>"), std::nullopt, "", ""},
        // Texts the tables do not know match no rule, however close to a known one.
        {"an unknown step", logEntry("CLOSE", "PENDING", R"({"result":{"serviceNumber":"S1"}})"), std::nullopt, "", ""},
        {"a step in lower case", logEntry("send", "COMPLETED", nullptr), std::nullopt, "", ""},
        {"an unknown status", logEntry("SEND", "DONE", nullptr), std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each log is run on its own, so neither the sorting nor the repeat rule can hide or move
        // the step under test.
        const auto steps = emdProcessSteps({c.log}, tenOClock());
        if (!c.icon) {
            EXPECT_TRUE(steps.empty());
            continue;
        }
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].icon, *c.icon);
        EXPECT_EQ(captionOrTitle(steps[0]), c.shown);
        EXPECT_EQ(steps[0].lineLabel, c.lineLabel);
    }
}

TEST(EmdProcessSteps, TheThreeStepLogInTheOrderOfCreation) {
    // Given as 09:30, 09:10, 09:20, so the expected order can only come from sorting by creation
    // time.
    const std::vector<EmdLog> logs{
        logEntry("SEND", "COMPLETED", nullptr, 30),
        logEntry("START", "PENDING", R"({"code":200,"result":{"code":"X1"}})", 10),
        logEntry("SAVE", "PENDING", R"({"result":{"serviceNumber":"S1"}})", 20),
    };
    const auto steps = emdProcessSteps(logs, tenOClock());
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].caption, "Started");
    EXPECT_EQ(steps[1].caption, QStringLiteral("Seal created"));
    EXPECT_EQ(steps[2].caption, "Finished");
    // A log without a date counts as now: after the dated ones.
    const auto undated = emdProcessSteps({logEntry("SEND", "COMPLETED", nullptr), logEntry("START", "PENDING", nullptr, 10, false)}, tenOClock());
    ASSERT_EQ(undated.size(), 2u);
    EXPECT_EQ(undated[0].caption, "Pending");
    EXPECT_EQ(undated[1].caption, "Finished");
}

TEST(EmdProcessSteps, RepeatsShowOnceAndAPlainTitleEndsTheStrip) {
    // The two logs differ only in their minute. The time is not part of what makes a step a
    // repeat, so the second one adds nothing.
    const auto twice = emdProcessSteps({logEntry("SEND", "PENDING", R"({"code":400,"description":"Дахин"})", 1),
                                        logEntry("SEND", "PENDING", R"({"code":400,"description":"Дахин"})", 2)},
                                       tenOClock());
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].caption, QString::fromUtf8("Дахин"));

    // The refused SAVE yields a step with a title and no caption, and nothing is added after such
    // a step. The completed SEND one minute later would otherwise give "Finished".
    const auto afterTitle = emdProcessSteps({logEntry("SAVE", "PENDING", R"({"code":400,"description":"Алдаа"})", 1),
                                             logEntry("SEND", "COMPLETED", nullptr, 2)},
                                            tenOClock());
    ASSERT_EQ(afterTitle.size(), 1u);
    EXPECT_FALSE(afterTitle[0].caption);

    // The same rule tried directly on the list, without logs. Adding A, A, B leaves A, B, which
    // covers a repeat that comes right after its twin.
    std::vector<EmdProcessStep> steps;
    EmdProcessStep a;
    a.caption = QStringLiteral("A");
    addEmdProcessStep(steps, a);
    addEmdProcessStep(steps, a);
    EmdProcessStep b;
    b.caption = QStringLiteral("B");
    addEmdProcessStep(steps, b);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].caption, "B");
}

// Only the search needs the stub server, so the rule tests above stay plain tests without a
// fixture.
class EmdProcessStateTest : public test::ServerFixture {};

TEST_F(EmdProcessStateTest, TheProcessSearchGivesTheSteps) {
    // The inner quotes are escaped because response is a string that itself contains JSON, the
    // same form that logEntry builds.
    stub->on("POST", "/emd/insurance/search", StubReply::json(R"({"data":[{"id":"ip9","logs":[
        {"step":"START","status":"PENDING","request":"{}","response":"{\"code\":200,\"result\":{\"code\":\"X\"}}","dateCreated":"2026-03-04T09:10:00"},
        {"step":"SEND","status":"COMPLETED","dateCreated":"2026-03-04T09:30:00"}]}],"totalCount":1})"));
    EmdProcessState state;
    EXPECT_FALSE(state.hasSteps());
    state.setInsuranceProcessId("ip9");
    // The setter starts the search and returns at once with nothing to await, so the test waits
    // for the steps to appear.
    ASSERT_TRUE(his::test::waitFor([&] { return state.hasSteps(); }, 5000));
    const auto search = stub->requestsTo("POST", "/emd/insurance/search");
    ASSERT_EQ(search.size(), 1u);
    // rfind with position 0 is a starts-with check: the filter must come first, while the rest of
    // the line is left open.
    EXPECT_EQ(test::filterLine(Json::parse(search[0].body)).rfind("id EQ ip9", 0), 0u);
    ASSERT_EQ(state.steps().size(), 2u);
    EXPECT_EQ(state.process()->id, "ip9");

    // The same id loads nothing again; a failed search for another shows nothing.
    state.setInsuranceProcessId("ip9");
    stub->on("POST", "/emd/insurance/search", StubReply::json("{}", 500));
    state.setInsuranceProcessId("ip10");
    ASSERT_TRUE(waitForReplies());
    // Two requests for three calls of the setter: one for ip9, none for its repeat, one for ip10.
    EXPECT_EQ(stub->requestsTo("POST", "/emd/insurance/search").size(), 2u);
    // The steps of ip9 must be gone as well, or the strip would show another process's progress
    // under the new id.
    EXPECT_FALSE(state.hasSteps());
}

} // namespace
} // namespace his
