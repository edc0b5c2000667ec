// The reception's work list moves (page, header search, period, scan finds, barcode change) and
// the scan with and without the workstation's auto-receive, on the stub.
#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/workstation_keys.h"
#include "core/lab/sample_reception.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {

constexpr const char* kSearch = "/laboratory/specimen/search";
constexpr const char* kReceive = "/laboratory/specimen/collect-receive-multiple";
// The day's page has three specimens while the scans below find none or two, so a list of three
// tells that the day is still shown, or shown again.
constexpr const char* kDayPage = R"({"data":[{"id":"s1","barcode":"B1"},{"id":"s2","barcode":"B2"},{"id":"s3","barcode":"B3"}],"totalCount":3,"totalPage":1})";

// The state is declared last and so is destroyed first, while the clock and the two recorders it
// may report to still exist.
class SampleReceptionTest : public test::ServerFixture {
protected:
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    std::unique_ptr<SampleReception> state;

    // The answer is set before the state is made, because making it starts the day's search. A
    // failed ASSERT here leaves only this function and not the calling test.
    void open(const char* dayPage = kDayPage) {
        stub->on("POST", kSearch, StubReply::json(dayPage));
        state = std::make_unique<SampleReception>();
        ASSERT_TRUE(listed());
    }
    // First waits until the list has stopped loading, then for the replies still open on the stub.
    // A list that never finishes gives false without the second wait.
    bool listed() { return test::waitFor([this] { return !state->list().isLoading(); }, 5000) && waitForReplies(); }
    std::vector<Json> searches() const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", kSearch)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    // Answers the scan's search (a "barcode" term) with `found`, the day's page otherwise.
    void answerScanWith(const std::string& found) {
        // The quoted word is looked for in the request body. A scan's search filters by the key
        // "barcode", while the day's own search has only a date term, so one path can serve both.
        // The found page is copied because the handler outlives this call.
        stub->on("POST", kSearch, [found](const test::RecordedRequest& r) {
            return r.body.find("\"barcode\"") != std::string::npos ? StubReply::json(found) : StubReply::json(kDayPage);
        });
    }
};

// Four searches are expected: the opening one, the page, the header filter and the period. Each
// must carry over the terms set before it.
TEST_F(SampleReceptionTest, PagesSearchesAndPeriodsKeepTheirTermsAndPage) {
    open();
    LaboratoryProvider& list = state->list();
    list.onChangePage(3);
    ASSERT_TRUE(listed());
    BaseFilter grid;
    grid.setFilterAnd("barcode", "LI", "%B%");
    list.onChangeFilter(grid);
    ASSERT_TRUE(listed());
    // Both dates are given at midnight, and the request must stretch the last one to 23:59:59 so
    // that the whole of 8 March is included.
    list.onChangeDate(DateTime::local(2026, 3, 2), DateTime::local(2026, 3, 8));
    ASSERT_TRUE(listed());
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1]["range"], Json::parse(R"({"count":16,"page":3})"));
    EXPECT_EQ(sent[2]["range"]["page"], 3) << "a header search keeps the page";
    EXPECT_EQ(sent[2]["filter"][0][0]["key"], "barcode");
    // Two terms in the group: the barcode and the date. The new period takes the place of today's
    // term; if it were added beside it there would be three.
    ASSERT_EQ(sent[3]["filter"][0].size(), 2u);
    EXPECT_EQ(sent[3]["filter"][0][1]["value"], "2026-03-02 00:00:00 - 2026-03-08 23:59:59") << "one term for the week";
    EXPECT_EQ(sent[3]["sort"], Json::parse(R"([{"ascending":false,"name":"dateChanged"}])"));
}

// Page 1 is answered after 300 ms and page 2 at once, so the older reply comes last and must not
// replace the newer list.
TEST_F(SampleReceptionTest, AnOvertakenLoadChangesNothing) {
    open();
    StubReply slow = StubReply::json(R"({"data":[{"id":"old"}],"totalCount":1})");
    slow.delay = std::chrono::milliseconds(300);
    stub->on("POST", kSearch, slow);
    state->list().onChangePage(1);
    // The request for page 1 must be on the server before the answer is replaced. Otherwise it too
    // would get the quick "new" page and nothing would be overtaken.
    ASSERT_TRUE(test::waitFor([this] { return stub->requestCount() == 2; }, 5000));
    stub->on("POST", kSearch, StubReply::json(R"({"data":[{"id":"new"}],"totalCount":1})"));
    state->list().onChangePage(2);
    ASSERT_TRUE(waitForReplies());
    // Runs the event loop a little longer, so a late reply that still had an effect would show
    // before the checks.
    QTest::qWait(50);
    ASSERT_EQ(state->list().specimens().size(), 1u);
    EXPECT_EQ(state->list().specimens()[0].id, "new");
    EXPECT_FALSE(state->list().isLoading());
}

TEST_F(SampleReceptionTest, GivenSpecimensAndABarcodeChangeTouchOnlyTheList) {
    open();
    LaboratoryProvider& list = state->list();
    int notices = 0;
    QObject::connect(&list, &LaboratoryProvider::changed, [&] { ++notices; });
    list.onChangePage(2);
    ASSERT_TRUE(listed());
    // The page change gave its own notifications, so the counter starts again and the next check
    // sees setSpecimen alone.
    notices = 0;
    std::vector<Specimen> three(3);
    three[0].id = "a";
    three[1].id = "b";
    three[2].id = "a";
    // Takes the given specimens in place of the page. The total becomes their number, 3, and the
    // page goes from 2 back to 0.
    list.setSpecimen(three);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(list.totalCount(), 3);
    EXPECT_EQ(list.page(), 0);
    Specimen b;
    // The specimen is matched by its id alone, and two rows share the id "a": the rows at 0 and 2.
    // Only row 0 may get the new barcode.
    b.id = "a";
    const int version = list.listVersion();
    list.changeBarCode("NEW", b);
    EXPECT_EQ(list.listVersion(), version + 1);
    EXPECT_EQ(list.specimens()[0].barcode, "NEW");
    EXPECT_FALSE(list.specimens()[2].barcode) << "only the first of that id";
    // No row has this id, so the list version must stay as it was. The version moves only when a
    // row was really changed.
    b.id = "gone";
    list.changeBarCode("X", b);
    EXPECT_EQ(list.listVersion(), version + 1);
    EXPECT_EQ(searches().size(), 2u) << "nothing fetched";
}

// Without the auto-receive setting a scan only shows what it found: the list holds both finds, the
// first is selected and nothing is received.
TEST_F(SampleReceptionTest, AScanWithoutSettingsListsTheFindsAndOpensTheFirst) {
    open();
    answerScanWith(R"({"data":[{"id":"f1","barcode":"777"},{"id":"f2","barcode":"777"}],"totalCount":2})");
    // Runs the event loop until the scan's coroutine has finished, so the checks below need no
    // further waiting.
    QCoro::waitFor(state->scan(QStringLiteral("777")));
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 2u);
    // The scan asks for an exact barcode with no date term, so it is not limited to the day shown.
    // It takes up to 100 finds and leaves the list's own sort out.
    EXPECT_EQ(sent[1], Json::parse(R"({"filter":[[{"key":"barcode","operation":"EQ","value":"777","obj":null}]],
                                       "range":{"count":100,"page":0},"sort":[]})"));
    ASSERT_EQ(state->list().specimens().size(), 2u);
    EXPECT_EQ(state->list().totalCount(), 2);
    ASSERT_TRUE(state->selectedSpecimen());
    EXPECT_EQ(state->selectedSpecimen()->id, "f1");
    EXPECT_TRUE(stub->requestsTo("POST", kReceive).empty());
    EXPECT_TRUE(popups.shown.empty());
}

// An empty result gives an info toast and a failed search gives an error popup. In both cases the
// day's three specimens stay and nothing is selected.
TEST_F(SampleReceptionTest, AScanThatFindsNothingOrFailsOnlyTellsSo) {
    open();
    answerScanWith(R"({"data":[],"totalCount":0})");
    QCoro::waitFor(state->scan(QStringLiteral("none")));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "info");
    EXPECT_EQ(toasts.entries[0].description, translate("No_specimen_found"));
    EXPECT_EQ(state->list().specimens().size(), 3u);
    EXPECT_FALSE(state->selectedSpecimen());

    // The server's message is shown when it has one. An empty message falls back to "Failed", so
    // the popup never comes up blank.
    for (const auto& [reply, shown] : {std::pair{R"({"message":"Busy"})", "Busy"}, std::pair{R"({"message":""})", "Failed"}}) {
        popups.shown.clear();
        stub->on("POST", kSearch, StubReply::json(reply, 500));
        QCoro::waitFor(state->scan(QStringLiteral("x")));
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, QString::fromLatin1(shown));
        EXPECT_EQ(state->list().specimens().size(), 3u);
    }
}

// With the setting on, the finds are not listed or opened. They are received in one request and
// the day's list is loaded again.
TEST_F(SampleReceptionTest, AutoReceiveReceivesEveryFindThenReloadsTheDay) {
    prefs().setUserLocalConfig(Json{{workstation::processAutoReceive.key, true}});
    open();
    // The two finds have different statuses, and both ids must still be sent: the status does not
    // decide what is received.
    answerScanWith(R"({"data":[{"id":"f1","statusId":"$confirmed"},{"id":"f2","statusId":"$ordered"}],"totalCount":2})");
    stub->on("POST", kReceive, StubReply::json(R"({"message":"ok"})"));
    QCoro::waitFor(state->scan(QStringLiteral("777")));
    // Waits again after the scan, since the reload of the day may still be running when the scan
    // itself has ended.
    ASSERT_TRUE(listed());
    const auto received = stub->requestsTo("POST", kReceive);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Json::parse(received[0].body), Json::parse(R"({"type":"$received","specimenIds":["f1","f2"]})"));
    const auto sent = searches();
    // The opening search, the scan and the reload make 3. The reload is told from the scan by its
    // first term, the date.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2]["filter"][0][0]["key"], "dateCreated") << "the day's list again";
    EXPECT_EQ(state->list().specimens().size(), 3u);
    EXPECT_FALSE(state->selectedSpecimen());
    EXPECT_FALSE(state->isLoading());
    EXPECT_TRUE(stub->requestsTo("GET", "/laboratory/specimen/detail/f1").empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, "Successfully_received");

    popups.shown.clear();
    // A refused receive shows the server's message and skips the reload, so only the scan's own
    // search is added: 3 + 1 = 4. The loading state must end on this path too.
    stub->on("POST", kReceive, StubReply::json(R"({"message":"Refused"})", 400));
    QCoro::waitFor(state->scan(QStringLiteral("777")));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Refused");
    EXPECT_EQ(searches().size(), 4u) << "the scan only, no reload";
    EXPECT_FALSE(state->isLoading());
}

TEST_F(SampleReceptionTest, TheHeaderShowsWholeYearsAndTheOrderingStep) {
    Specimen s;
    EXPECT_EQ(specimenPatientAge(s, Clock::now()), "");
    s.patient = Patient();
    EXPECT_EQ(specimenPatientAge(s, Clock::now()), "") << "no birth date";
    const DateTime now = Clock::now();
    // The offsets lie within the year. For example 105 * 365 + 30 is 38355 days, and the 105
    // calendar years before 4 March 2026 have 26 leap days, so 38351 days: that birthday passed
    // only four days ago. 7.5 * 365 is cut to 2737 days, between 7 years (2557) and 8 (2922).
    for (const auto& [days, shown] : {std::pair{int(7.5 * 365), "7"}, std::pair{105 * 365 + 30, "105"}, std::pair{34 * 365 + 200, "34"}}) {
        s.patient->birthdate = now.addDays(-days);
        EXPECT_EQ(specimenPatientAge(s, now), QString::fromLatin1(shown));
    }
    LabSpecimenProcess ordered;
    ordered.type = "$ordered";
    ordered.note = "fasting";
    // An empty step stands before the ordering step, so the header has to find the step by its
    // type and cannot simply take the first. Its note ends up in the last of the five lines.
    s.processes = {LabSpecimenProcess(), ordered};
    const auto lines = specimenHeaderLines(s, now);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].size(), 4u);
    EXPECT_EQ(lines[0][0].label, "№:");
    EXPECT_EQ(lines[4][0].value, "fasting");
}

} // namespace
