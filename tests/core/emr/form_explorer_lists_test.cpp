// The form explorer's lists against the loopback stub: the debounced search and its body, the
// keep-or-replace rule of each list, the read of the visit's filled templates, an overtaken
// reply, the opening of an entry and the save of a form's templates together.
#include <QTest>

#include "core/base/delay_timer.h"
#include "core/app/dialogs/emr_dialogs.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/json_parse.h"
#include "core/emr/form_explorer_lists.h"
#include "support/delayed_replies.h"
#include "support/filter_line.h"
#include "support/gate.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

constexpr const char* kArchTypeSearch = "/report/tm/archetype/search";
constexpr const char* kArchTemplateSearch = "/report/tm/template/search";
constexpr const char* kTemplateSearch = "/encounter/template/search";
constexpr const char* kFormSearch = "/encounter/form/search";
constexpr const char* kFilled = "/encounter/encounter/templates";

// Wraps rows in the reply shape of a paged search. The argument is the text of a whole JSON array,
// brackets included, and count stays 1 whatever it holds.
std::string page(const std::string& items) { return R"({"data":)" + items + R"(,"count":1,"page":0})"; }

// Gives the labels in row order, so one comparison checks both the content and the order of a
// list.
std::vector<std::string> labels(const FormExplorerList& list) {
    std::vector<std::string> out;
    for (const Json& row : list.rows()) out.push_back(FormExplorerList::rowLabel(list.kind(), row));
    return out;
}

class FormExplorerListsTest : public test::ServerFixture {
protected:
    std::size_t sent(const char* path) const { return stub->requestsTo("POST", path).size(); }
    // Gives the newest body sent to the path, so after several searches it shows the last. With no
    // request it is a null Json, which fails the comparison instead of reading an empty list.
    Json lastBody(const char* path) const {
        const auto seen = stub->requestsTo("POST", path);
        return seen.empty() ? Json() : parseJsonOrThrow(seen.back().body);
    }
    // Searches now and waits for the reply to be handled.
    void searchNow(FormExplorerList& list) {
        (void)list.search();
        // A failed ASSERT leaves only this helper and not the test, so the callers check the
        // requests or the rows again themselves.
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
};

} // namespace HIS_LOCAL

using HIS_LOCAL::FormExplorerListsTest;

TEST_F(FormExplorerListsTest, TypingFastSendsOneSearchHalfASecondAfterTheLastLetter) {
    stub->on("POST", HIS_LOCAL::kTemplateSearch, StubReply::json(HIS_LOCAL::page(R"([{"id":"t1","voided":false,"name":"Abc form"}])")));
    // Time for the debounce moves only through advance(), so the test can stop one millisecond
    // short of the search without really waiting.
    ManualTimers timers;
    FormExplorerList list(FormListKind::templates, "v1");
    list.setText("a");
    timers.advance(std::chrono::milliseconds(120));
    list.setText("ab");
    timers.advance(std::chrono::milliseconds(120));
    list.setText("abc");
    // The letters come at 0, 120 and 240 ms, and this step ends at 739 ms. A search timed from the
    // first letter would have gone out at 500 ms; one timed from the last is due at 740 ms, which
    // the single millisecond below reaches.
    timers.advance(std::chrono::milliseconds(499));
    // Gives a request sent too early the chance to arrive before the count is taken. Without the
    // wait, zero could just mean that it was still on its way.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(sent(HIS_LOCAL::kTemplateSearch), 0u);
    timers.advance(std::chrono::milliseconds(1));
    // The reply comes over the real loopback connection, which the manual timers do not drive, so
    // the test polls for the rows.
    ASSERT_TRUE(his::test::waitFor([&] { return !list.rows().empty(); }, 5000));
    ASSERT_EQ(sent(HIS_LOCAL::kTemplateSearch), 1u);
    const Json body = lastBody(HIS_LOCAL::kTemplateSearch);
    EXPECT_EQ(test::filterLine(body), "name LI %abc% #7 sort name desc");
    EXPECT_EQ(body["range"]["page"], 0);
    EXPECT_EQ(HIS_LOCAL::labels(list), std::vector<std::string>{"Abc form"});
}

TEST_F(FormExplorerListsTest, EachListSendsItsOwnSearch) {
    struct Case {
        FormListKind kind;
        const char* path;
        const char* reply;
        const char* body;  // the body sent for the text "ki", or its filter line
    };
    // The two archetype searches send plain fields and get a bare array back. The form search
    // sends a filter and finds its rows under "data".
    const Case cases[] = {
        {FormListKind::archTypes, HIS_LOCAL::kArchTypeSearch, R"([{"id":"a1","label":"Kidney"}])",
         R"({"page":0,"size":10,"label":"ki","deleted":false})"},
        {FormListKind::archTypeTemplates, HIS_LOCAL::kArchTemplateSearch, R"([{"id":"at1","name":"Kidney set"}])",
         R"({"name":"ki","page":0,"size":10})"},
        {FormListKind::openEhrForms, HIS_LOCAL::kFormSearch, R"({"data":[{"id":"f1","name":"Kidney form"}]})",
         "name LI %ki% #10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        stub->on("POST", c.path, StubReply::json(c.reply));
        FormExplorerList list(c.kind, "v1");
        list.setText("ki");
        searchNow(list);
        ASSERT_EQ(sent(c.path), 1u);
        const Json body = lastBody(c.path);
        // The first character tells the two kinds of expectation apart: a brace starts a whole
        // body to compare, anything else is a filter line.
        if (c.body[0] == '{') {
            EXPECT_EQ(body, parseJsonOrThrow(c.body));
        } else {
            EXPECT_EQ(test::filterLine(body), c.body);
            // A missing sort and an empty one both pass. The templates list differs here, as its
            // search sorts by name.
            EXPECT_FALSE(body.contains("sort") && !body["sort"].empty());
        }
        ASSERT_EQ(list.rows().size(), 1u);
        // Six is the length of "Kidney", with which all three labels begin. It shows that
        // archetypes take their label from "label" and the other two kinds from "name".
        EXPECT_EQ(FormExplorerList::rowLabel(c.kind, list.rows()[0]).substr(0, 6), "Kidney");
    }
}

TEST_F(FormExplorerListsTest, NothingFoundKeepsArchetypesButEmptiesTemplates) {
    struct Case {
        FormListKind kind;
        const char* path;
        const char* found;
        const char* none;
        std::size_t rowsAfterNone;
    };
    // An empty result leaves the one earlier row in the two archetype lists, and none in the
    // templates and forms lists.
    const Case cases[] = {
        {FormListKind::archTypes, HIS_LOCAL::kArchTypeSearch, R"([{"id":"a1","label":"Pulse"}])", "[]", 1},
        {FormListKind::archTypeTemplates, HIS_LOCAL::kArchTemplateSearch, R"([{"id":"t1","name":"Pulse"}])", "[]", 1},
        {FormListKind::templates, HIS_LOCAL::kTemplateSearch, R"({"data":[{"id":"t1","voided":false,"name":"Pulse"}]})",
         R"({"data":[]})", 0},
        {FormListKind::openEhrForms, HIS_LOCAL::kFormSearch, R"({"data":[{"id":"f1","name":"Pulse"}]})",
         R"({"data":[]})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FormExplorerList list(c.kind, "v1");
        stub->on("POST", c.path, StubReply::json(c.found));
        list.setText("pu");
        searchNow(list);
        ASSERT_EQ(list.rows().size(), 1u);
        // The stub's reply is changed between the searches, so the same list object first gets a
        // row and then an empty result.
        stub->on("POST", c.path, StubReply::json(c.none));
        list.setText("zzz");
        searchNow(list);
        EXPECT_EQ(list.rows().size(), c.rowsAfterNone);
    }
}

TEST_F(FormExplorerListsTest, AFailedReplyKeepsTheRowsOfEveryList) {
    const std::pair<FormListKind, const char*> cases[] = {
        {FormListKind::archTypes, HIS_LOCAL::kArchTypeSearch},
        {FormListKind::templates, HIS_LOCAL::kTemplateSearch},
        {FormListKind::openEhrForms, HIS_LOCAL::kFormSearch},
    };
    for (const auto& [kind, path] : cases) {
        SCOPED_TRACE(path);
        FormExplorerList list(kind, "v1");
        stub->on("POST", path, StubReply::json(kind == FormListKind::archTypes ? R"([{"id":"a","label":"x"}])"
                                                                               : R"({"data":[{"id":"a","voided":false,"name":"x"}]})"));
        searchNow(list);
        ASSERT_EQ(list.rows().size(), 1u);
        // A failure is not the same as an empty result: the templates and forms lists, which an
        // empty reply clears, must keep their row on a 500.
        stub->on("POST", path, StubReply::json(R"({"message":"down"})", 500));
        searchNow(list);
        EXPECT_EQ(list.rows().size(), 1u);
    }
}

TEST_F(FormExplorerListsTest, AnOlderReplyNeverReplacesTheRowsOfANewerSearch) {
    // The stub's reply handler and the test share this counter. The shared pointer keeps it alive
    // for both, and the atomic allows reading it while the handler counts.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", HIS_LOCAL::kTemplateSearch,
             test::slowFirstReply(HIS_LOCAL::page(R"([{"id":"old","voided":false,"name":"Old"}])"),
                                  HIS_LOCAL::page(R"([{"id":"new","voided":false,"name":"New"}])"), calls));
    FormExplorerList list(FormListKind::templates, "v1");
    list.setText("o");
    (void)list.search();
    // The second search must not start before the first has reached the stub. Otherwise it could
    // arrive first and be given the slow "Old" reply, and the test would no longer show one reply
    // overtaking another.
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }, 5000));
    list.setText("n");
    (void)list.search();
    // Waits for the slow reply too. Checking as soon as "New" appeared would pass even if "Old"
    // replaced it a moment later.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(HIS_LOCAL::labels(list), std::vector<std::string>{"New"});
}

TEST_F(FormExplorerListsTest, FilledTemplatesAreEveryTemplateOfEveryGroupInOrder) {
    // The v1 group comes before v0 in the reply, and the rows must keep that order rather than
    // sort by key.
    stub->on("POST", HIS_LOCAL::kFilled,
             StubReply::json(R"({"v1":[{"id":"t1","name":"Exam","extra":1},{"id":"t2"}],"v0":[{"id":"t3","name":"Plan"}]})"));
    FormExplorerList list(FormListKind::filledTemplates, "v1");
    EXPECT_FALSE(list.hasField());
    // This list has no search field, so start() alone sends its request, with the visit id in an
    // array.
    list.start();
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(lastBody(HIS_LOCAL::kFilled), parseJsonOrThrow(R"({"encounterId":["v1"]})"));
    ASSERT_EQ(list.rows().size(), 3u);
    // Only id and name are kept of a filled template; the "extra" key is dropped.
    EXPECT_EQ(list.rows()[0], parseJsonOrThrow(R"({"id":"t1","name":"Exam"})"));
    EXPECT_EQ(HIS_LOCAL::labels(list), (std::vector<std::string>{"Exam", "", "Plan"}));
    EXPECT_EQ(list.entryLabel(0), "1. Exam");
    // A template without a name keeps its place and its number, which is the index plus one, so
    // the entry after it is still 3.
    EXPECT_EQ(list.entryLabel(1), "2. ");
    EXPECT_EQ(list.entryLabel(2), "3. Plan");

    // A failed reload empties this list, the opposite of the search lists, which keep their rows
    // on a failure.
    stub->on("POST", HIS_LOCAL::kFilled, StubReply::json("{}", 500));
    list.start();
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(list.rows().empty());
}

TEST(FormOpeningTest, AnArchetypeGoesByIdFromARecordAndWholeElsewhere) {
    const Json archetype = parseJsonOrThrow(R"({"id":"a1","label":"Pulse"})");
    // The last member is recordType. While it is empty, the archetype goes whole under "archType"
    // and emrType is taken from the member before it, here OUTPATIENT.
    FormOpenPlace place{"p1", "v1", EMRType::outpatient, std::nullopt};
    const FormOpening whole = formOpening(FormListKind::archTypes, archetype, place);
    EXPECT_EQ(whole.dialog, templates_dialogs::kArchTypeForm);
    EXPECT_EQ(whole.arguments, parseJsonOrThrow(R"({"mode":"create","barrierDismissible":false,"patientId":"p1",
        "visitId":"v1","archType":{"id":"a1","label":"Pulse"},"emrType":"OUTPATIENT"})"));

    // With a record type set, the archetype is replaced by its id, and emrType becomes the
    // record's IPD although the place still holds outpatient.
    place.recordType = EMRType::ipd;
    const FormOpening byId = formOpening(FormListKind::archTypes, archetype, place);
    EXPECT_EQ(byId.arguments, parseJsonOrThrow(R"({"mode":"create","barrierDismissible":false,"patientId":"p1",
        "visitId":"v1","id":"a1","emrType":"IPD"})"));

    const Json tmpl = parseJsonOrThrow(R"({"id":"t1","name":"Set"})");
    // Cleared again so that the template and form openings below start from a place without a
    // record.
    place.recordType.reset();
    const FormOpening wholeTemplate = formOpening(FormListKind::archTypeTemplates, tmpl, place);
    EXPECT_EQ(wholeTemplate.dialog, templates_dialogs::kArchTypeTemplateForm);
    EXPECT_EQ(wholeTemplate.arguments["template"], tmpl);
    EXPECT_FALSE(wholeTemplate.arguments.contains("emrType"));

    const FormOpening form = formOpening(FormListKind::openEhrForms, tmpl, place);
    EXPECT_EQ(form.dialog, emr_dialogs::kOpenEhrForm);
    EXPECT_EQ(form.arguments["form"], tmpl);
    EXPECT_EQ(form.arguments["mode"], "create");
    EXPECT_EQ(form.arguments["barrierDismissible"], false);
}

TEST(FormOpeningTest, ATemplateOpensToFillAndAFilledOneToView) {
    const Json tmpl = parseJsonOrThrow(R"({"id":"t1","name":"Exam"})");
    // The record type is set here too, yet a template still goes whole, with its id beside it. The
    // switch to an id alone belongs to archetypes.
    const FormOpenPlace place{"p1", "v1", EMRType::outpatient, EMRType::outpatient};
    const FormOpening fill = formOpening(FormListKind::templates, tmpl, place);
    EXPECT_EQ(fill.dialog, templates_dialogs::kTemplateForm);
    EXPECT_EQ(fill.arguments, parseJsonOrThrow(R"({"mode":"create","barrierDismissible":false,"patientId":"p1",
        "visitId":"v1","template":{"id":"t1","name":"Exam"},"templateId":"t1","isDialog":true,"showLibrary":true,
        "showButtons":true})"));
    const FormOpening view = formOpening(FormListKind::filledTemplates, tmpl, place);
    EXPECT_EQ(view.dialog, templates_dialogs::kTemplateForm);
    // The expectation is a copy of the fill arguments with another mode, so an argument added to
    // one opening must be added to the other.
    Json expected = fill.arguments;
    expected["mode"] = "view";
    EXPECT_EQ(view.arguments, expected);
}

TEST(SaveTogetherTest, AllSavesRunAtOnceAndTheFailuresAreNamed) {
    test::Gate slow;
    int started = 0;
    std::vector<std::function<QCoro::Task<bool>()>> saves;
    saves.push_back([&]() -> QCoro::Task<bool> { ++started; co_return true; });
    saves.push_back([&]() -> QCoro::Task<bool> { ++started; co_await slow.wait(); co_return false; });
    // The co_return is never reached, but it makes the lambda a coroutine. Without it the
    // exception would come straight out of the call instead of being carried by the task.
    saves.push_back([&]() -> QCoro::Task<bool> { ++started; throw std::runtime_error("broken"); co_return true; });
    bool done = false;
    std::vector<std::size_t> failed;
    // The lambda has a name because a coroutine reads its captures from the lambda object. A
    // temporary would be gone while the coroutine still waits at the gate.
    auto run = [&]() -> QCoro::Task<void> {
        failed = co_await saveTogether(std::move(saves));
        done = true;
    };
    auto task = run();
    // All three have started while the second still waits at the gate, so the saves are not
    // awaited one after another.
    EXPECT_EQ(started, 3);
    EXPECT_FALSE(done);
    slow.start();
    ASSERT_TRUE(his::test::waitFor([&] { return done; }, 5000));
    // The result holds positions in the list, counted from zero: 1 returned false and 2 threw.
    // Both count as failures, and neither hides the other.
    EXPECT_EQ(failed, (std::vector<std::size_t>{1, 2}));
}

} // namespace
