// The result confirmation holder on the stub: the visit page and the period's lines on the wire,
// the debounced matrix search (which stands for every reload), the matrix maps, the marks, the
// sort and overtaken replies.
#include <atomic>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/lab/laboratory_confirmation_provider.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace laboratory_confirmation_provider_test {

constexpr const char* kVisits = "/laboratory/visits/search";
constexpr const char* kLines = "/laboratory/visits/analyses_types";
// The third visit has no patient, which the searches below hinge on: such a visit drops out of the
// matrix as soon as a search has run, even one with empty text.
constexpr const char* kVisitPage = R"({"data":[
  {"id":"v1","patient":{"id":"p1","fullName":"Saraa Dorj","nationalityId":"УБ99010112","code":"PX-17"}},
  {"id":"v2","patient":{"id":"p2","fullName":"Bold Bat","nationalityId":"ТА85020233","code":"QY-09"}},
  {"id":"v3"}],"totalCount":40,"totalPage":3})";
// v1: two glucose lines (the first shows), a confirmed and a retest-named line; v2: confirmed
// and another status; v3: a retest-named line; a block without a visit id.
constexpr const char* kLineAnswer = R"([
  {"visitId":"v1","data":[
    {"id":"a1","nameMn":"Глюкоз","result":"10","status":{"nameMn":"баталгаажсан"}},
    {"id":"a2","nameMn":"Глюкоз","result":"99","status":{"nameMn":"хийсэн"}},
    {"id":"a3","nameMn":"Натри","result":"140","status":{"nameMn":"давтан шинжилгээ"}}]},
  {"visitId":"v2","data":[
    {"id":"b1","nameMn":"Глюкоз","result":"9","status":{"nameMn":"баталгаажсан"}},
    {"id":"b2","nameMn":"Кали","result":"4.1","status":{"nameMn":"хийсэн"}}]},
  {"visitId":"v3","data":[{"id":"c1","nameMn":"Натри","result":"abc","status":{"nameMn":"давтан шинжилгээ"}}]},
  {"data":[{"id":"z1"}]}])";

class LaboratoryConfirmationProviderTest : public test::ServerFixture {
protected:
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    ManualTimers timers;
    test::RecordingNotifier toasts;
    std::unique_ptr<LaboratoryConfirmationProvider> state;

    // The matrix view loads the period's lines and the list view does not, so tests of the maps,
    // marks and sort open with the matrix on. toggleViewByMatrix() is a coroutine and has to be
    // waited for before its result can be read.
    void open(bool matrix = true) {
        stub->on("POST", kVisits, StubReply::json(kVisitPage));
        stub->on("POST", kLines, StubReply::json(kLineAnswer));
        state = std::make_unique<LaboratoryConfirmationProvider>();
        // The request must be seen first; with nothing sent yet, waiting for replies alone could
        // return at once.
        ASSERT_TRUE(test::waitFor([this] { return !stub->requestsTo("POST", kVisits).empty(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        if (matrix) {
            QCoro::waitFor(state->toggleViewByMatrix(true));
            ASSERT_TRUE(waitForReplies());
        }
    }
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> sent;
        for (const auto& r : stub->requestsTo("POST", path)) sent.push_back(Json::parse(r.body));
        return sent;
    }
    std::vector<std::string> shownIds() const {
        std::vector<std::string> ids;
        for (const LabVisit& v : *state->shownVisits()) ids.push_back(v.id.value_or(""));
        return ids;
    }
    std::vector<std::string> tileIds() const {
        std::vector<std::string> ids;
        for (const LabVisit& v : *state->visits()) ids.push_back(v.id.value_or(""));
        return ids;
    }
    // Acts like a tap on a cell: the line is looked up first, and it is null when the visit has no
    // line of that name.
    void tap(const std::string& visit, const std::string& name) {
        state->onTapDetail(visit, state->getSpecimenDetail(visit, name));
    }
    using Keys = std::set<std::string>;
};

TEST_F(LaboratoryConfirmationProviderTest, TheVisitPageAndThePeriodsLinesCrossTheWire) {
    open(false);
    Json visit = bodies(kVisits).at(0);
    EXPECT_EQ(visit["filter"][0][0]["key"], "dateCreated");
    EXPECT_EQ(visit["filter"][0][0]["operation"], "BET");
    EXPECT_EQ(visit["filter"][0][0]["value"], "2026-03-04 00:00:00 - 2026-03-04 23:59:59");
    EXPECT_EQ(visit["range"], Json::parse(R"({"count":16,"page":0})"));
    EXPECT_EQ(visit["sort"], Json::parse(R"([{"ascending":false,"name":"dateChanged"}])"));
    EXPECT_EQ(state->pageCount(), 3);
    EXPECT_TRUE(bodies(kLines).empty()) << "the list view loads no lines";

    state->onChangePage(2);
    ASSERT_TRUE(test::waitFor([this] { return bodies(kVisits).size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(bodies(kVisits)[1]["range"], Json::parse(R"({"count":16,"page":2})")) << "the pager's page";

    state->onChangeDate(DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 3));
    ASSERT_TRUE(test::waitFor([this] { return bodies(kVisits).size() == 3; }, 5000));
    ASSERT_TRUE(waitForReplies());
    visit = bodies(kVisits).at(2);
    EXPECT_EQ(visit["filter"][0].size(), 1u) << "the period's term replaces the last one";
    EXPECT_EQ(visit["filter"][0][0]["value"], "2026-03-01 00:00:00 - 2026-03-03 23:59:59");
    EXPECT_EQ(visit["range"], Json::parse(R"({"count":16,"page":0})")) << "a new period starts at its first page";

    // Switching to the matrix sends the first lines request, and it carries the period chosen
    // above and not the opening day. With no types chosen, "allType" is true and "typeIds" empty;
    // choosing some turns that round.
    QCoro::waitFor(state->toggleViewByMatrix(true));
    ASSERT_EQ(bodies(kLines).size(), 1u);
    EXPECT_EQ(bodies(kLines)[0],
              Json::parse(R"({"startDate":"2026-03-01T00:00:00.000","endDate":"2026-03-03T23:59:59.000","typeIds":[],"allType":true})"));

    const auto tiles = state->visits();
    const std::size_t visitRequests = bodies(kVisits).size();
    LabTestType blood, urine;
    blood.id = "t2";
    urine.id = "t1";
    // The types are given as t2, t1 and sent as t1, t2, so the order of choosing does not show in
    // the request.
    state->onChooseType({blood, urine});
    ASSERT_TRUE(test::waitFor([this] { return bodies(kLines).size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(bodies(kLines)[1]["typeIds"], Json::parse(R"(["t1","t2"])"));
    EXPECT_EQ(bodies(kLines)[1]["allType"], false);
    EXPECT_EQ(bodies(kVisits).size(), visitRequests) << "the types narrow only the matrix";
    EXPECT_EQ(state->visits(), tiles);
    EXPECT_EQ(state->visits()->size(), 3u);
}

TEST_F(LaboratoryConfirmationProviderTest, TheSearchWaitsForTheLastKeystrokeAndMatchesInAnyCase) {
    open();
    int notices = 0;
    QObject::connect(state.get(), &LaboratoryConfirmationProvider::changed, [&] { ++notices; });
    state->search(QStringLiteral("zzz"));
    timers.advance(std::chrono::milliseconds(300));
    state->search(QStringLiteral("уб99"));
    // The second text comes at 300 ms and starts a new wait of 500. At 799 ms the first text's
    // wait would be long over, yet nothing has happened; the search runs at 800.
    timers.advance(std::chrono::milliseconds(499));
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(state->shownVisits(), state->visits());
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(notices, 1) << "one search, for the later text";
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"v1"}));
    EXPECT_NE(state->shownVisits(), state->visits()) << "the search gives the matrix its own list";
    EXPECT_EQ(tileIds(), (std::vector<std::string>{"v1", "v2", "v3"}));

    // Matching covers full name, register number and code, anywhere in the text: "0" is found in
    // both register numbers. An empty text matches each visit that has a patient, so v3 stays out.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"qy-0", {"v2"}},      // a code in other case
        {"та85", {"v2"}},      // a register number's Cyrillic capitals typed small
        {"sARAA", {"v1"}},     // the full name in any case
        {"0", {"v1", "v2"}},   // digits of both
        {"", {"v1", "v2"}},    // every visit with a patient
        {"nobody", {}},
    };
    for (const auto& [text, ids] : cases) {
        // Each search starts from the whole page, not from the last result; otherwise "sARAA"
        // could not find v1 after "та85" had left only v2.
        state->search(QString::fromUtf8(text));
        timers.advance(std::chrono::milliseconds(500));
        EXPECT_EQ(shownIds(), ids) << text;
    }
}

// A reload (another page, another period) answers the whole page again: the matrix still shows
// only what the standing search text matches, while the tiles show every visit.
TEST_F(LaboratoryConfirmationProviderTest, TheStandingSearchNarrowsEveryReload) {
    open();
    state->onChangePage(1);
    ASSERT_TRUE(test::waitFor([this] { return bodies(kVisits).size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(state->shownVisits(), state->visits()) << "no search yet: one list";

    state->search(QStringLiteral("saraa"));
    timers.advance(std::chrono::milliseconds(500));
    ASSERT_EQ(shownIds(), (std::vector<std::string>{"v1"}));
    // Paging and changing the period replace the visits through different calls, so both have to
    // apply the standing text again.
    const std::function<void()> reloads[] = {
        [this] { state->onChangePage(2); },
        [this] { state->onChangeDate(DateTime::local(2026, 3, 5), DateTime::local(2026, 3, 6)); },
    };
    for (const auto& reload : reloads) {
        const std::size_t before = bodies(kVisits).size();
        reload();
        ASSERT_TRUE(test::waitFor([&] { return bodies(kVisits).size() == before + 1; }, 5000));
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(tileIds(), (std::vector<std::string>{"v1", "v2", "v3"}));
        EXPECT_EQ(shownIds(), (std::vector<std::string>{"v1"})) << "the search text still stands";
    }
    // An emptied text stands too: every visit with a patient.
    state->search(QString());
    timers.advance(std::chrono::milliseconds(500));
    state->onChangePage(0);
    // The fifth request: the opening, page 1, page 2, the new period and page 0. The searches in
    // between send none, as they work on the loaded page.
    ASSERT_TRUE(test::waitFor([this] { return bodies(kVisits).size() == 5; }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"v1", "v2"}));
}

TEST_F(LaboratoryConfirmationProviderTest, TheMapsKeepNamesInFirstSeenOrderAndCellsShowTheFirstLine) {
    open();
    // Names stand in order of first appearance across the visits; the fourth, "", comes from z1,
    // which has neither a name nor a visit.
    ASSERT_EQ(state->detailByName().size(), 4u);
    EXPECT_EQ(state->detailByName()[0].first, "Глюкоз");
    // Two rules differ here: this map keeps the last line of a name, b1 after a1 and a2, while a
    // cell shows the visit's first, a1.
    EXPECT_EQ(state->detailByName()[0].second.id, "b1") << "the last line of the name";
    EXPECT_EQ(state->detailByName()[1].first, "Натри");
    EXPECT_EQ(state->detailByName()[2].first, "Кали");
    EXPECT_EQ(state->detailByName()[3].first, "");
    EXPECT_EQ(state->countOf("Глюкоз"), 3);
    EXPECT_EQ(state->countOf("Натри"), 2);
    EXPECT_EQ(state->countOf(""), 1) << "a line without a name";
    EXPECT_EQ(state->countOf("Нет"), 0);
    ASSERT_NE(state->getSpecimenDetail("v1", "Глюкоз"), nullptr);
    EXPECT_EQ(state->getSpecimenDetail("v1", "Глюкоз")->id, "a1") << "two lines of one name show the first";
    EXPECT_EQ(state->getSpecimenDetail("v2", "Натри"), nullptr);
    EXPECT_EQ(state->getSpecimenDetail("v9", "Глюкоз"), nullptr);
    EXPECT_EQ(state->detailsByVisit().count(""), 1u) << "lines without a visit id";

    stub->on("POST", kLines, StubReply::json(R"({"message":"down"})", 500));
    // The maps are emptied, not kept from the last good reply, and no toast appears, unlike a
    // failed visit load, which reports an error.
    QCoro::waitFor(state->getVisitDetails());
    EXPECT_TRUE(state->detailByName().empty()) << "a failed request counts as no lines";
    EXPECT_TRUE(state->detailsByVisit().empty());
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(LaboratoryConfirmationProviderTest, MarksFollowTheStatusNameAndLastAcrossReloadsAndSearches) {
    open();
    // A mark's key is the visit id, a dash and the line id. The two sets hold opposite requests: a
    // confirmed line goes to the retest set, and a line named for a retest goes to the confirm
    // set.
    tap("v1", "Глюкоз");
    EXPECT_EQ(state->retestKeys(), Keys{"v1-a1"}) << "a confirmed cell is marked for a retest";
    tap("v1", "Натри");
    EXPECT_EQ(state->confirmKeys(), Keys{"v1-a3"}) << "a retest-named cell is marked for confirmation";
    tap("v2", "Кали");
    tap("v2", "Натри");  // no line
    EXPECT_EQ(state->retestKeys().size() + state->confirmKeys().size(), 2u) << "any other status marks nothing";
    tap("v1", "Глюкоз");
    EXPECT_TRUE(state->retestKeys().empty()) << "a second tap takes the mark away";

    // Before the call only a3 is marked. The row flip turns a1 on and a3 off and skips a2, whose
    // status allows no mark, so a second call brings back the state before.
    state->toggleAllByVisitId("v1");
    EXPECT_EQ(state->retestKeys(), Keys{"v1-a1"});
    EXPECT_TRUE(state->confirmKeys().empty()) << "each markable line of the row flips";
    state->toggleAllByVisitId("v1");
    EXPECT_TRUE(state->retestKeys().empty());
    EXPECT_EQ(state->confirmKeys(), Keys{"v1-a3"}) << "twice restores the row's marks";

    // Clears when there is any mark at all and marks everything markable when there is none, so
    // the same call does opposite things here and after the search below.
    state->toggleAll();
    EXPECT_TRUE(state->confirmKeys().empty() && state->retestKeys().empty()) << "any mark: all are cleared";
    state->search(QStringLiteral("saraa"));
    timers.advance(std::chrono::milliseconds(500));
    ASSERT_EQ(shownIds(), (std::vector<std::string>{"v1"}));
    state->toggleAll();
    // The four markable lines are a1, a3, b1 and c1; v2 and v3 are marked although the search
    // shows only v1. Marking all in a narrowed matrix therefore also marks rows out of sight.
    EXPECT_EQ(state->retestKeys(), (Keys{"v1-a1", "v2-b1"})) << "also rows the search hides";
    EXPECT_EQ(state->confirmKeys(), (Keys{"v1-a3", "v3-c1"}));

    // The keys hold ids and not pointers to lines, so they still fit after the lines are loaded
    // again.
    QCoro::waitFor(state->getVisitDetails());
    state->search(QString());
    timers.advance(std::chrono::milliseconds(500));
    QCoro::waitFor(state->toggleViewByMatrix(false));
    QCoro::waitFor(state->toggleViewByMatrix(true));
    state->onChangeDate(DateTime::local(2026, 3, 5), DateTime::local(2026, 3, 5));
    ASSERT_TRUE(test::waitFor([this] { return bodies(kVisits).size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(state->retestKeys().size(), 2u) << "reloads, searches, switching and a new period keep the marks";
    EXPECT_EQ(state->confirmKeys().size(), 2u);
}

TEST_F(LaboratoryConfirmationProviderTest, SortingReversesOnASecondTapAndComparesNumbersAsNumbers) {
    open();
    // v1 sorts by its first glucose line, 10, and not by the 99 of the second. Compared as text,
    // "10" would come before "9".
    state->sortByDetail("Глюкоз");  // v1 10, v2 9, v3 none
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"v2", "v1", "v3"})) << "9 before 10, missing last";
    EXPECT_EQ(tileIds(), shownIds()) << "before a search the tiles are the same list";
    state->sortByDetail("Глюкоз");
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"v3", "v1", "v2"})) << "descending, missing first";
    EXPECT_FALSE(state->sortAscending());
    // v3's "abc" is not a number, so it is compared with 140 as text and "1" comes before "a". v2
    // has no such line and goes last.
    state->sortByDetail("Натри");  // v1 140, v2 none, v3 "abc"
    EXPECT_TRUE(state->sortAscending()) << "another column sorts ascending";
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"v1", "v3", "v2"})) << "a text against a number compares as text";

    // An empty optional stands for a missing line and "" for a line without a result. The two sort
    // to different ends.
    struct Case {
        std::optional<std::string> a, b;
        bool ascending;
        int sign;
    };
    // In ascending order a missing line comes after "1" and a line without a result before it;
    // descending turns the sign round for the missing line too. "10" against "9x" is a text
    // comparison, hence "10" first, while 2.5 against 10 is numeric.
    const Case cases[] = {
        {"9", "10", true, -1},   {"9", "10", false, 1}, {"2.5", "10", true, -1}, {"b", "a", true, 1},
        {"10", "9x", true, -1},  {std::nullopt, "1", true, 1}, {std::nullopt, "1", false, -1},
        {std::nullopt, std::nullopt, true, 0}, {"", "1", true, -1},
    };
    for (const Case& c : cases) {
        SpecimenDetail a, b;
        if (c.a) a.result = *c.a == "" ? std::nullopt : c.a;
        if (c.b) b.result = c.b;
        const int sign = LaboratoryConfirmationProvider::compareResults(c.a ? &a : nullptr, c.b ? &b : nullptr, c.ascending);
        EXPECT_EQ((sign > 0) - (sign < 0), c.sign) << c.a.value_or("none") << " " << c.b.value_or("none") << c.ascending;
    }
}

TEST_F(LaboratoryConfirmationProviderTest, ASlowFirstLoadAnsweredAfterAPeriodChangeLeavesTheNewerTiles) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kVisits,
             test::slowFirstReply(R"({"data":[{"id":"old"}],"totalCount":1,"totalPage":1})",
                                  R"({"data":[{"id":"new1"},{"id":"new2"}],"totalCount":2,"totalPage":1})", calls));
    // The provider is built here and not by open(), so that the slow reply is in place for its
    // very first load.
    state = std::make_unique<LaboratoryConfirmationProvider>();
    // The first request has to be on its way before the period changes, or there would be no older
    // reply to arrive late.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 5000));
    state->onChangeDate(DateTime::local(2026, 3, 2), DateTime::local(2026, 3, 2));
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 2; }, 5000));
    // Waits until the old reply has come in as well; checking sooner would prove nothing about
    // dropping it.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(tileIds(), (std::vector<std::string>{"new1", "new2"}));
    EXPECT_EQ(state->shownVisits(), state->visits());

    stub->on("POST", kVisits, StubReply::json(R"({"message":"down"})", 500));
    state->onChangePage(1);
    ASSERT_TRUE(test::waitFor([&] { return !toasts.entries.empty(); }, 5000));
    EXPECT_EQ(toasts.entries.back().kind, "error") << "a failed visit load says so";
    // The tiles are emptied on failure, not left at the last page.
    EXPECT_TRUE(state->visits()->empty());
}

TEST_F(LaboratoryConfirmationProviderTest, RepliesToAClosedScreenAreDropped) {
    open();
    stub->on("POST", kVisits, [](const test::RecordedRequest&) {
        StubReply reply = StubReply::json(kVisitPage);
        reply.delay = std::chrono::milliseconds(100);
        return reply;
    });
    stub->on("POST", kLines, [](const test::RecordedRequest&) {
        StubReply reply = StubReply::json(kLineAnswer);
        reply.delay = std::chrono::milliseconds(100);
        return reply;
    });
    // The tasks are kept in locals so that they can still be waited for after the provider is
    // gone. No result is checked: the point is that both finish although their replies arrive
    // after the object is destroyed.
    auto visits = state->fetchVisit();
    auto lines = state->getVisitDetails();
    state.reset();
    QCoro::waitFor(visits);
    QCoro::waitFor(lines);
    EXPECT_TRUE(waitForReplies());
}

} // namespace laboratory_confirmation_provider_test
