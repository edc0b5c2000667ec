// The planned-surgery list against the stub: the search with its two fixed terms and its paging,
// the tabs, the selection, and every lifecycle step with what it sends and mirrors.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "core/theatre/ot_surgery_list_provider.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ot_surgery_list_provider_test {

// Drives an OTSurgeryListProvider against a stubbed server and checks, after a step, what was
// sent, what the holder now lists and what reached the recording ports. A typical test registers
// replies, calls open() to build the holder and wait out its first load, then runs a step and
// reads the stub's record. Building the holder already sends the first search, so a test that
// needs another list registers it before open(). A reply registered later replaces the earlier one
// for the same route, which is how a test turns a failure into a success midway.
constexpr const char* kSearch = "/ot/surgery/search";
constexpr const char* kEnums = "/ot/enums/all";
// The rows differ on purpose: s1 has a theatre, a service and a team of three, s2 has neither
// theatre nor service, s3 has a service but no theatre. s4 is QUEUED although the search excludes
// that status, so the tests can see how the holder treats such a row if one arrives.
constexpr const char* kList = R"({"data":[
    {"id":"s1","status":"PLANNED","patientId":"p1","serviceId":"sv1","operationTheatre":{"id":"t1","name":"OR 1"},
     "surgeons":[{"practitionerId":"d1"},{"practitionerId":"d2"}],"anesthesiaNurses":[{"practitionerId":"n1"}]},
    {"id":"s2","status":"PLANNED","patientId":"p2"},
    {"id":"s3","status":"SCHEDULED","patientId":"p3","serviceId":"sv3"},
    {"id":"s4","status":"QUEUED"}],"totalCount":4,"totalPage":1})";

// The holder is built by the test and not in SetUp, so a test can still change the replies, the
// filter or the timers before the first search goes out.
class OTSurgeryListProviderTest : public test::ServerFixture {
protected:
    // The base goes first because the stub used on the next lines belongs to it. These two replies
    // are only defaults; a test may register its own over them.
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("GET", kEnums, StubReply::json(R"({"cancellationReason":["PATIENT_REFUSED","ABC_DEF"]})"));
        stub->on("POST", kSearch, StubReply::json(kList));
    }
    // Members are initialised in the order they are declared, so the zone has to stand before the
    // clock, whose local time depends on it.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // Fixes "today" to 4 March 2025, from which the first search's range of 00:00:00 to 23:59:59
    // follows.
    ScopedClock clock{DateTime::local(2025, 3, 4, 10, 15)};
    test::RecordingPopupPort popups;
    test::RecordingNotifier notes;
    // Declared last and therefore destroyed first, while the ports, the clock and the zone above
    // still exist.
    std::unique_ptr<OTSurgeryListProvider> holder;

    // ASSERT_TRUE leaves only this helper, not the calling test: a load that times out is recorded
    // as a failure, but the test's next lines still run.
    void open() {
        BaseFilter filter;
        filter.setRange(100, 0);
        holder = std::make_unique<OTSurgeryListProvider>(filter);
        ASSERT_TRUE(loaded());
    }
    // If the busy flag does not clear in time, the second wait is skipped and the result is false,
    // which is why callers wrap the call in ASSERT_TRUE.
    bool loaded() {
        return test::waitFor([this] { return !holder->isLoading(); }, 5000) && waitForReplies();
    }
    // Gives one entry for each matching request, in the stub's order, so back() is the latest one.
    // A request without a body becomes a null Json instead of being skipped, which keeps positions
    // and counts in step with the requests.
    std::vector<Json> bodiesTo(const char* method, const std::string& path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo(method, path)) bodies.push_back(r.body.empty() ? Json() : Json::parse(r.body));
        return bodies;
    }
    // Looks the surgery up in the current list at every call, so after a reload it returns the
    // reloaded row. An id that is not listed gives null, so dereference the result only for ids
    // the reply contains.
    OTSurgeryListProvider::SurgeryPtr listed(const std::string& id) const {
        for (const auto& s : holder->surgeries())
            if (s->id == id) return s;
        return nullptr;
    }
    // A surgery without an id shows up as an empty text, so it fails the comparison visibly
    // instead of throwing.
    std::vector<std::string> idsOf(const std::vector<OTSurgeryListProvider::SurgeryPtr>& surgeries) const {
        std::vector<std::string> ids;
        for (const auto& s : surgeries) ids.push_back(s->id.value_or(""));
        return ids;
    }
};

TEST_F(OTSurgeryListProviderTest, TheFirstSearchAsksForTodayWithoutTheQueueAndTheTabsLeaveItOut) {
    open();
    const auto searches = bodiesTo("POST", kSearch);
    ASSERT_EQ(searches.size(), 1u);
    // The whole body is compared, so an additional term or key fails too. Both fixed terms sit in
    // the same inner array, and the range is one text with its two ends joined by " - ".
    EXPECT_EQ(searches[0], Json::parse(R"({
        "filter":[[{"key":"plannedStartDateTime","operation":"BET","value":"2025-03-04 00:00:00 - 2025-03-04 23:59:59","obj":null},
                   {"key":"status","operation":"NEQ","value":"QUEUED","obj":null}]],
        "range":{"count":100,"page":0},"sort":[]})"));
    EXPECT_EQ(holder->dateRange(), "2025-03-04 00:00:00 - 2025-03-04 23:59:59");
    // The position in this list is the index onChangeTab takes: 0 is "All" and 2 is "PLANNED".
    // QUEUED has no tab.
    EXPECT_EQ(holder->statusTabs(), (std::vector<std::string>{"All", "SCHEDULED", "PLANNED", "CONFIRMED", "IN_PROGRESS",
                                                              "COMPLETED", "CANCELLED"}));
    EXPECT_EQ(holder->count(), 4);
    // The queued s4 is among the four: leaving the queue out is the work of the search term, and
    // the holder does not filter the reply again.
    EXPECT_EQ(holder->surgeries().size(), 4u);
    EXPECT_FALSE(holder->isListCut());

    // The reasons in the server's order, labelled by their title case, sent back as the code.
    ASSERT_EQ(holder->cancelReasons().size(), 2u);
    // Only the first letter stays a capital and the underscore is kept, so ABC_DEF is looked up as
    // "Abc_def" and not as "Abc Def".
    EXPECT_EQ(holder->cancelReasons()[1].label, translate("Abc_def"));
    EXPECT_EQ(holder->cancelReasons()[1].value, QStringLiteral("ABC_DEF"));
    EXPECT_EQ(holder->cancelReasons()[1].description, QString());

    // A new range, and the table's own terms, go along with the two fixed ones.
    BaseFilter grid;
    // This term comes from the caller's filter. In the body below it stands ahead of the two fixed
    // ones, which are added behind it.
    grid.setFilterAnd("fullName", "LI", Json("%Bat%"), "patient");
    grid.setRange(100, 0);
    holder->onChangeFilter(grid);
    ASSERT_TRUE(loaded());
    // The end is given as 18:00 but the range runs to 23:59:59 of that day, so only the dates
    // count. The term set through onChangeFilter survives the change of dates, and after several
    // searches each fixed term is still there just once.
    holder->onChangeDate(DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 7, 18));
    ASSERT_TRUE(loaded());
    const Json last = bodiesTo("POST", kSearch).back();
    EXPECT_EQ(last["filter"], Json::parse(R"([[
        {"key":"fullName","operation":"LI","value":"%Bat%","obj":"patient"},
        {"key":"plannedStartDateTime","operation":"BET","value":"2025-03-01 00:00:00 - 2025-03-07 23:59:59","obj":null},
        {"key":"status","operation":"NEQ","value":"QUEUED","obj":null}]])"));
}

TEST_F(OTSurgeryListProviderTest, TabsFilterTheLoadedPageOnly) {
    open();
    // Taken after the load, so that any search caused by switching tabs would show as a higher
    // number at the end.
    const auto sent = stub->requestsTo("POST", kSearch).size();
    holder->onChangeTab(2);
    EXPECT_EQ(holder->selectedStatus(), "PLANNED");
    EXPECT_EQ(idsOf(holder->getSurgeriesList()), (std::vector<std::string>{"s1", "s2"}));
    holder->onChangeTab(0);
    // "All" is held as no status at all, not as the text "All", so code reading selectedStatus()
    // must expect it to be empty.
    EXPECT_FALSE(holder->selectedStatus());
    EXPECT_EQ(holder->getSurgeriesList().size(), 4u);
    EXPECT_EQ(stub->requestsTo("POST", kSearch).size(), sent) << "a tab asks the server nothing";

    // A surgery ticked before a reload is unticked by its reloaded row.
    holder->onChangeSelectedSurgeries(listed("s1"));
    // Searches again with the range unchanged; the tick on s1 stays in place meanwhile.
    holder->onChangeDateValue();
    ASSERT_TRUE(loaded());
    // The reload read its rows anew, so this tick can only cancel the earlier one if surgeries are
    // matched by id and not by pointer.
    holder->onChangeSelectedSurgeries(listed("s1"));
    EXPECT_TRUE(holder->selectedSurgeries().empty());

    EXPECT_TRUE(holder->isTableShown());
    holder->toggleCollapse();
    EXPECT_FALSE(holder->isTableShown());
}

TEST_F(OTSurgeryListProviderTest, ConfirmSendsTheTickedIdsInTickingOrderAndMirrorsTheStatus) {
    open();
    QCoro::waitFor(holder->confirmSurgery());
    EXPECT_TRUE(stub->requestsTo("POST", "/ot/surgery/confirm").empty()) << "nothing ticked, nothing sent";

    holder->onChangeSelectedSurgeries(listed("s3"));
    holder->onChangeSelectedSurgeries(listed("s2"));
    holder->onChangeSelectedSurgeries(listed("s1"));
    holder->onChangeSelectedSurgeries(listed("s3"));  // ticked twice: unticked
    // Ticked were s3, s2, s1, and the second tick on s3 took it out again. What remains is s2, s1:
    // the ticking order, where the list itself has s1 first.
    EXPECT_EQ(idsOf(holder->selectedSurgeries()), (std::vector<std::string>{"s2", "s1"}));

    // A failed confirmation changes nothing.
    stub->on("POST", "/ot/surgery/confirm", StubReply::json(R"({"message":"locked"})", 409));
    QCoro::waitFor(holder->confirmSurgery());
    EXPECT_EQ(listed("s2")->status, "PLANNED");
    // The ticks outlive the refusal, so the next confirmation can send the same two ids without
    // ticking them again.
    EXPECT_EQ(holder->selectedSurgeries().size(), 2u);

    stub->on("POST", "/ot/surgery/confirm", StubReply::json("{}"));
    // The PLANNED tab is chosen before confirming, so the last check shows that the tab's list
    // follows the changed statuses without another tab change or search.
    holder->onChangeTab(2);
    QCoro::waitFor(holder->confirmSurgery());
    EXPECT_EQ(bodiesTo("POST", "/ot/surgery/confirm").back(), Json::parse(R"({"surgeryIds":["s2","s1"]})"));
    EXPECT_EQ(listed("s1")->status, "CONFIRMED");
    EXPECT_EQ(listed("s2")->status, "CONFIRMED");
    EXPECT_TRUE(holder->selectedSurgeries().empty());
    EXPECT_TRUE(holder->getSurgeriesList().empty()) << "confirmed ones leave the PLANNED tab at once";
}

TEST_F(OTSurgeryListProviderTest, CancelSendsTheReasonAndIdAndMirrorsCancelled) {
    open();
    stub->on("PUT", "/ot/surgery/cancel", StubReply::json("{}"));
    QCoro::waitFor(holder->cancelSurgery(listed("s3"), "PATIENT_REFUSED"));
    EXPECT_EQ(bodiesTo("PUT", "/ot/surgery/cancel").back(), Json::parse(R"({"reason":"PATIENT_REFUSED","id":"s3"})"));
    EXPECT_EQ(listed("s3")->status, "CANCELLED");
    // Exactly one entry, so the load before it raised no toast. Success goes to the notifier,
    // while the refusals below go to the popup port.
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "success");
    EXPECT_EQ(notes.entries[0].description, translate("Successfully"));

    struct Case {
        const char* reply;
        QString shown;
    };
    for (const auto& c : {Case{R"({"message":"Already started"})", QStringLiteral("Already started")},
                          // Without a message of its own the holder's text shows, never the status text.
                          Case{"{}", QStringLiteral("Error")}}) {
        // Emptied for each case, so the count of one below refers to this refusal alone.
        popups.shown.clear();
        stub->on("PUT", "/ot/surgery/cancel", StubReply::json(c.reply, 400));
        // Uses s2 because s3 is already CANCELLED; a status that stays PLANNED shows that the
        // refusal changed nothing.
        QCoro::waitFor(holder->cancelSurgery(listed("s2"), "NO_ROOM"));
        EXPECT_EQ(listed("s2")->status, "PLANNED");
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown);
    }
}

TEST_F(OTSurgeryListProviderTest, StartAndCompleteSetTheRoomOnlyAfterTheStepSucceeded) {
    open();
    stub->on("PUT", "/ot/operation-theatre/t1/status", StubReply::json(R"({"id":"t1"})"));
    const DateTime at = DateTime::local(2025, 3, 4, 9, 30);

    stub->on("PUT", "/ot/surgery/start", StubReply::json(R"({"message":"not confirmed"})", 400));
    // Unlike cancelSurgery, this step hands its outcome back to the caller, with the server's
    // message when it fails.
    const auto failed = QCoro::waitFor(holder->startSurgery(listed("s1"), at));
    EXPECT_FALSE(failed.isSuccess);
    EXPECT_EQ(failed.message, "not confirmed");
    EXPECT_EQ(listed("s1")->status, "PLANNED");
    EXPECT_FALSE(listed("s1")->actualStartDateTime);
    // The room must not be touched when the start is refused, or it would be marked as occupied by
    // a surgery that never began.
    EXPECT_TRUE(stub->requestsTo("PUT", "/ot/operation-theatre/t1/status").empty());

    stub->on("PUT", "/ot/surgery/start", StubReply::json("{}"));
    EXPECT_TRUE(QCoro::waitFor(holder->startSurgery(listed("s1"), at)).isSuccess);
    // The time goes out as local time with milliseconds and without a zone: 09:30 becomes
    // "2025-03-04T09:30:00.000".
    EXPECT_EQ(bodiesTo("PUT", "/ot/surgery/start").back(),
              Json::parse(R"({"actualStartDateTime":"2025-03-04T09:30:00.000","id":"s1"})"));
    EXPECT_EQ(listed("s1")->status, "IN_PROGRESS");
    // The accepted times are mirrored, so the details show the next step without a reload.
    EXPECT_EQ(listed("s1")->actualStartDateTime, at);
    // The same room route is used twice, with OCCUPIED after the start and TURNOVER_CLEANING after
    // the completion.
    EXPECT_EQ(bodiesTo("PUT", "/ot/operation-theatre/t1/status").back(), Json::parse(R"({"status":"OCCUPIED"})"));

    stub->on("PUT", "/ot/surgery/complete", StubReply::json("{}"));
    // 3600 seconds after 09:30 is 10:30, the end expected in the body.
    EXPECT_TRUE(QCoro::waitFor(holder->completeSurgery(listed("s1"), at.addSeconds(3600))).isSuccess);
    EXPECT_EQ(bodiesTo("PUT", "/ot/surgery/complete").back(),
              Json::parse(R"({"actualEndDateTime":"2025-03-04T10:30:00.000","id":"s1"})"));
    EXPECT_EQ(listed("s1")->status, "COMPLETED");
    EXPECT_EQ(listed("s1")->actualEndDateTime, at.addSeconds(3600));
    EXPECT_EQ(bodiesTo("PUT", "/ot/operation-theatre/t1/status").back(),
              Json::parse(R"({"status":"TURNOVER_CLEANING"})"));

    // Without a theatre the status still changes; no room is asked.
    stub->clearRequests();
    // s2 has no operationTheatre. With the record just emptied, the count of one below is the
    // start request itself, so no room request followed it.
    EXPECT_TRUE(QCoro::waitFor(holder->startSurgery(listed("s2"), at)).isSuccess);
    EXPECT_EQ(listed("s2")->status, "IN_PROGRESS");
    EXPECT_EQ(stub->requestCount(), 1u);
}

TEST_F(OTSurgeryListProviderTest, TimeUpdatesCarryTheCurrentTeamAndChangeOnlyTheirField) {
    open();
    stub->on("PUT", "/ot/surgery/s1", StubReply::json(R"({"id":"s1"})"));
    // Held across the whole test: the updates are mirrored on this very object, and nothing here
    // reloads the list.
    const auto s1 = listed("s1");
    const DateTime at = DateTime::local(2025, 3, 4, 9, 0);
    EXPECT_TRUE(QCoro::waitFor(holder->startAnesthesia(s1, at)).isSuccess);
    // All six team lists travel with a time update, and a role without members goes as an empty
    // list. The only other key is the time being set; status and notes, for instance, are not in
    // the body.
    EXPECT_EQ(bodiesTo("PUT", "/ot/surgery/s1").back(), Json::parse(R"({
        "surgeons":[{"practitionerId":"d1"},{"practitionerId":"d2"}],"assistantSurgeons":[],"anesthesiologists":[],
        "surgeryNurses":[],"anesthesiaNurses":[{"practitionerId":"n1"}],"otherPractitioners":[],
        "anesthesiaStartDateTime":"2025-03-04T09:00:00.000"})"));
    EXPECT_EQ(s1->anesthesiaStartDateTime, at);

    EXPECT_TRUE(QCoro::waitFor(holder->endAnesthesia(s1, at.addSeconds(600))).isSuccess);
    EXPECT_EQ(bodiesTo("PUT", "/ot/surgery/s1").back()["anesthesiaEndDateTime"], "2025-03-04T09:10:00.000");
    EXPECT_EQ(s1->anesthesiaEndDateTime, at.addSeconds(600));

    // "actualEnd" changes that field only; the status stays.
    const Json before = s1->toJson();
    EXPECT_TRUE(QCoro::waitFor(holder->updateSurgeryTime(s1, "actualEnd", at.addSeconds(7200))).isSuccess);
    Json after = s1->toJson();
    EXPECT_EQ(after["actualEndDateTime"], "2025-03-04T11:00:00.000");
    after["actualEndDateTime"] = before["actualEndDateTime"];
    EXPECT_EQ(after, before);
    const Json sent = bodiesTo("PUT", "/ot/surgery/s1").back();
    EXPECT_EQ(sent["actualEndDateTime"], "2025-03-04T11:00:00.000");
    // The anesthesia start is already recorded on s1, yet it is not sent again; an update carries
    // only its own time.
    EXPECT_FALSE(sent.contains("anesthesiaStartDateTime"));
    EXPECT_EQ(sent["surgeons"].size(), 2u);

    // A failed update, an unknown key and a surgery without an id change nothing.
    stub->on("PUT", "/ot/surgery/s1", StubReply::json(R"({"message":"no"})", 400));
    EXPECT_FALSE(QCoro::waitFor(holder->updateSurgeryTime(s1, "actualStart", at)).isSuccess);
    EXPECT_FALSE(s1->actualStartDateTime);
    // Counted after the refused update, because that one did reach the server. The calls from here
    // on must add nothing.
    const auto sentSoFar = stub->requestCount();
    // "surgeryStart" is not a key this method knows, so it fails before anything is sent, unlike
    // "actualStart" above.
    EXPECT_FALSE(QCoro::waitFor(holder->updateSurgeryTime(s1, "surgeryStart", at)).isSuccess);
    // A default surgery has no id. The steps below then end early: those with a result report
    // failure, and cancelling and planning simply finish.
    auto noId = std::make_shared<Surgery>();
    EXPECT_FALSE(QCoro::waitFor(holder->startAnesthesia(noId, at)).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(holder->startSurgery(noId, at)).isSuccess);
    QCoro::waitFor(holder->cancelSurgery(noId, "NO_ROOM"));
    QCoro::waitFor(holder->surgeryPlan(noId));
    EXPECT_EQ(stub->requestCount(), sentSoFar) << "nothing sent";
}

TEST_F(OTSurgeryListProviderTest, AnIdReachesThePathAsOneEncodedSegment) {
    // Registered before open(), since the first search already needs it. The id holds a slash and
    // a question mark, either of which would change the address if it were put into the path
    // unencoded.
    stub->on("POST", kSearch, StubReply::json(R"({"data":[{"id":"a/b?c","status":"PLANNED"}],"totalCount":1})"));
    // Answers requests that have no route of their own, so the update succeeds whatever path the
    // id turns into and the path can be checked afterwards.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"id":"a/b?c"})"); });
    open();
    stub->clearRequests();
    EXPECT_TRUE(QCoro::waitFor(holder->startAnesthesia(listed("a/b?c"), DateTime::local(2025, 3, 4, 9))).isSuccess);
    const auto seen = stub->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    // The stub records the decoded path: the "?" stayed in it, so no query was made of the id.
    EXPECT_EQ(seen[0].path, "/ot/surgery/a/b?c");
    EXPECT_TRUE(seen[0].params.empty());
}

TEST_F(OTSurgeryListProviderTest, TheTeamAfterAJoinIsSentByItsPractitionersIds) {
    // Knows all three members of s1's team, so none is dropped by the join.
    stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"practitioners":{
        "d1":{"id":"d1","firstName":"Bat"},"d2":{"id":"d2","firstName":"Saran"},"n1":{"id":"n1","firstName":"Anu"}}})"));
    stub->on("PUT", "/ot/surgery/s1", StubReply::json(R"({"id":"s1"})"));
    open();
    const auto s1 = listed("s1");
    (void)QCoro::waitFor(Surgery::getPractitioners(s1));
    // Guards the premise: after the join the id sits in the practitioner and practitionerId is
    // empty. If it were still filled, the checks below would not exercise the other source of the
    // id.
    ASSERT_FALSE(s1->surgeons[0].practitionerId);
    EXPECT_TRUE(QCoro::waitFor(holder->updateSurgeryTime(s1, "anesthesiaStart", DateTime::local(2025, 3, 4, 9))).isSuccess);
    const Json sent = bodiesTo("PUT", "/ot/surgery/s1").back();
    EXPECT_EQ(sent["surgeons"], Json::parse(R"([{"practitionerId":"d1"},{"practitionerId":"d2"}])"));
    EXPECT_EQ(sent["anesthesiaNurses"], Json::parse(R"([{"practitionerId":"n1"}])"));
}

TEST_F(OTSurgeryListProviderTest, PlanningSendsOneOrderLineOfTheProcedure) {
    open();
    stub->on("POST", "/main/visit/complete", StubReply::json("{}"));
    QCoro::waitFor(holder->surgeryPlan(listed("s3")));
    const auto sent = bodiesTo("POST", "/main/visit/complete");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["patientId"], "p3");
    EXPECT_EQ(sent[0]["serviceId"], "sv3");
    ASSERT_EQ(sent[0]["orderDetails"].size(), 1u);
    const Json line = sent[0]["orderDetails"][0];
    // The order of the keys counts here. In a map sorted by name "primary" would come first, so
    // this also shows that the line keeps the order in which it was filled.
    EXPECT_EQ(line.begin().key(), "surgeryId");
    EXPECT_EQ(line["surgeryId"], "s3");
    EXPECT_EQ(line["serviceId"], "sv3");
    EXPECT_EQ(line["primary"], false);
    // The same line is sent under both names, so a change to one must be made to the other.
    EXPECT_EQ(sent[0]["details"], sent[0]["orderDetails"]);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Амжилттай."));
    EXPECT_EQ(listed("s3")->status, "SCHEDULED") << "no reload, no local change";

    popups.shown.clear();
    // On a refusal the popup shows the server's own message.
    stub->on("POST", "/main/visit/complete", StubReply::json(R"({"message":"No visit"})", 400));
    QCoro::waitFor(holder->surgeryPlan(listed("s3")));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("No visit"));
}

TEST_F(OTSurgeryListProviderTest, SelectingClosesTheDetailsThenOpensThemTenMillisecondsLater) {
    // Made before the holder starts any delay, so the delays run on these timers and pass only
    // when the test advances them.
    ManualTimers timers;
    open();
    holder->selectSurgery(listed("s4"));
    // 20 ms is longer than the 10 ms delay, so an empty selection here means that s4 was ignored
    // and not merely still waiting.
    timers.advance(std::chrono::milliseconds(20));
    EXPECT_FALSE(holder->selectedSurgery()) << "a queued surgery is ignored";

    holder->selectSurgery(listed("s1"));
    EXPECT_FALSE(holder->selectedSurgery());
    // At 9 ms the details are still closed, and the one millisecond below completes the 10: the
    // two steps enclose the exact delay.
    timers.advance(std::chrono::milliseconds(9));
    EXPECT_FALSE(holder->selectedSurgery());
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(holder->selectedSurgery(), listed("s1")) << "the listed object itself";

    // Counting starts after the first selection. Choosing s1 again must give two signals, one for
    // the closing and one for the reopening.
    int changes = 0;
    QObject::connect(holder.get(), &OTSurgeryListProvider::changed, [&] { ++changes; });
    holder->selectSurgery(listed("s1"));
    EXPECT_FALSE(holder->selectedSurgery()) << "the same surgery again: built anew";
    timers.advance(std::chrono::milliseconds(10));
    EXPECT_EQ(holder->selectedSurgery(), listed("s1"));
    EXPECT_EQ(changes, 2);

    holder->clearSelectedSurgery();
    EXPECT_FALSE(holder->selectedSurgery());
}

TEST_F(OTSurgeryListProviderTest, AnOvertakenSearchChangesNothingAndAFailedOneClearsTheBusyFlag) {
    // Today's range answers late, after the next range's.
    stub->on("POST", kSearch, [](const test::RecordedRequest& r) {
        // The filter below has no terms of its own, so the date term is the first in the inner
        // array and tells the two searches apart.
        const bool today = Json::parse(r.body)["filter"][0][0]["value"] == "2025-03-04 00:00:00 - 2025-03-04 23:59:59";
        StubReply reply = StubReply::json(today ? R"({"data":[{"id":"old","status":"PLANNED"}],"totalCount":1})"
                                                : R"({"data":[{"id":"new","status":"PLANNED"}],"totalCount":1})");
        // 300 ms puts this reply behind the one to the second search, although its request went
        // out first.
        if (today) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    BaseFilter filter;
    // Built here and not through open(), which would wait for the first search to finish and leave
    // nothing to overtake.
    holder = std::make_unique<OTSurgeryListProvider>(filter);
    holder->onChangeDate(DateTime::local(2025, 3, 5), DateTime::local(2025, 3, 5));
    ASSERT_TRUE(loaded());
    // Both searches did go out, so the list below holds "new" because the late reply was dropped,
    // not because it was never asked for.
    ASSERT_EQ(stub->requestsTo("POST", kSearch).size(), 2u);
    EXPECT_EQ(idsOf(holder->surgeries()), std::vector<std::string>{"new"});

    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    holder->onChangeDateValue();
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(holder->isLoading());
    // A failed first page empties the list and the count; the rows of the previous search are not
    // left standing.
    EXPECT_TRUE(holder->surgeries().empty());
    EXPECT_EQ(holder->count(), 0);
}

TEST_F(OTSurgeryListProviderTest, MoreThanOnePageIsReadWholeAndALaterFailureMarksTheListCut) {
    // Builds a reply of n rows numbered upwards from the first argument: page(100, 50, 150) holds
    // s100 to s149 and reports a total of 150.
    const auto page = [](int from, int n, int total) {
        Json rows = Json::array();
        for (int i = 0; i < n; ++i) rows.push_back(Json{{"id", "s" + std::to_string(from + i)}, {"status", "PLANNED"}});
        return Json{{"data", rows}, {"totalCount", total}}.dump();
    };
    const std::string first = page(0, 100, 150), second = page(100, 50, 150);
    // Captured by value because the stub keeps the handler and calls it for later requests.
    stub->on("POST", kSearch, [=](const test::RecordedRequest& r) {
        return StubReply::json(Json::parse(r.body)["range"]["page"] == 0 ? first : second);
    });
    open();
    const auto searches = bodiesTo("POST", kSearch);
    // With 100 rows a page and a total of 150, the first page leaves 50 to read, so one more
    // search follows and then reading stops.
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[1]["range"], Json::parse(R"({"count":100,"page":1})"));
    EXPECT_EQ(searches[1]["filter"], searches[0]["filter"]);
    EXPECT_EQ(holder->surgeries().size(), 150u);
    EXPECT_EQ(holder->count(), 150);
    EXPECT_FALSE(holder->isListCut());
    EXPECT_EQ(holder->filter().range.page, 0) << "the holder's filter keeps its page";

    stub->on("POST", kSearch, [=](const test::RecordedRequest& r) {
        if (Json::parse(r.body)["range"]["page"] == 0) return StubReply::json(first);
        return StubReply::json(R"({"message":"down"})", 500);
    });
    holder->onChangeDateValue();
    ASSERT_TRUE(loaded());
    // The rows of the first page are kept when the second one fails; only a failure of the first
    // page empties the list.
    EXPECT_EQ(holder->surgeries().size(), 100u);
    EXPECT_TRUE(holder->isListCut());
}

TEST_F(OTSurgeryListProviderTest, ASurgeryWithoutAnIdIsLeftOutWithTheWarningToast) {
    stub->on("POST", kSearch, StubReply::json(R"({"data":[{"status":"PLANNED"},{"id":"s9","status":"PLANNED"}],
        "totalCount":2})"));
    open();
    // The row without an id does not fail the whole reply; its neighbour s9 is still listed.
    EXPECT_EQ(idsOf(holder->surgeries()), std::vector<std::string>{"s9"});
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "warning");
    EXPECT_FALSE(holder->isListCut()) << "the left-out row counts as read";
}

TEST_F(OTSurgeryListProviderTest, AStepAnsweredAfterTheScreenClosedChangesNothing) {
    open();
    // This pointer keeps the surgery alive once the holder is gone, so its status can still be
    // checked.
    auto s3 = listed("s3");
    stub->on("PUT", "/ot/surgery/cancel", [](const test::RecordedRequest&) {
        StubReply reply = StubReply::json("{}");
        // The delay makes sure the reply is still on its way when the holder is destroyed.
        reply.delay = std::chrono::milliseconds(100);
        return reply;
    });
    auto cancelling = holder->cancelSurgery(s3, "NO_ROOM");
    holder.reset();
    // The step is waited for to its end, so the checks run after the reply was handled and not
    // just before it.
    QCoro::waitFor(std::move(cancelling));
    EXPECT_EQ(s3->status, "SCHEDULED");
    EXPECT_TRUE(notes.entries.empty());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace ot_surgery_list_provider_test
