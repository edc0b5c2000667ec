// The first load of the enrolled-patient holder against the loopback stub.
#include <atomic>
#include <memory>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/day_service/enrolled_patient_detail_provider.h"
#include "core/net/crud_context.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {

// Creating a holder with an episode id starts its load: it gets the episode, searches the visits
// by the ids found there, and then signals changed once with both in place. The tests script the
// stub first, create the holder, and run the event loop until the signal or the replies arrive. A
// holder with an empty id sends nothing, which the tests of forms, pictures and static helpers use
// to stay off the network.
constexpr const char* kEpisode =
    R"({"id":"ep1","voided":false,"title":"Check-up","patient":{"id":"p1","firstName":"Bat"},)"
    R"("visits":[{"id":"v1"},{"id":"v2"}]})";

class EnrolledPatientDetailTest : public test::ServerFixture {
protected:
    // Waits until the holder's requests are answered.
    void settle(std::size_t requests) {
        // The count is a lower limit, because the first answer may already have started another
        // request. A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(his::test::waitFor([&] { return stub->requestCount() >= requests; }, 3000));
        ASSERT_TRUE(waitForReplies());  // and what their answers started
        // Delivers signals that are still queued, so that a count of zero afterwards means
        // something.
        QCoreApplication::processEvents();
    }
};

TEST_F(EnrolledPatientDetailTest, LoadsTheEpisodeWithItsVisitsAndPatient) {
    stub->on("GET", "/main/episode/ep1", StubReply::json(kEpisode));
    stub->on("POST", "/main/visit/search",
             StubReply::json(R"({"data":[{"id":"v1","status":"DONE"},{"id":"v2"}],"totalCount":2})"));
    EnrolledPatientDetailProvider holder(QStringLiteral("ep1"));
    // Attaching the spy after the load began loses nothing: the reply is handled in the event
    // loop, which first runs in wait().
    QSignalSpy changed(&holder, &EnrolledPatientDetailProvider::changed);
    ASSERT_TRUE(changed.wait(3000));
    ASSERT_TRUE(holder.episode());
    EXPECT_EQ(holder.episode()->id, "ep1");
    ASSERT_EQ(holder.episode()->visits.size(), 2u);
    // The episode's own visits carry only ids, so this status shows that the search results
    // replaced them.
    EXPECT_EQ(holder.episode()->visits[0].status, "DONE");
    ASSERT_TRUE(holder.patient());
    EXPECT_EQ(holder.patient()->id, "p1");

    const auto search = stub->requestsTo("POST", "/main/visit/search");
    ASSERT_EQ(search.size(), 1u);
    const Json sent = Json::parse(search.front().body);
    EXPECT_EQ(sent["range"], Json::parse(R"({"count":100,"page":0})"));
    // Both visit ids go into one condition, in the order the episode lists them.
    EXPECT_EQ(sent["filter"][0][0], Json::parse(R"({"key":"id","operation":"EQ","value":["v1","v2"],"obj":"visit"})"));
}

TEST_F(EnrolledPatientDetailTest, AnEpisodeWithoutVisitsStillSearchesThem) {
    stub->on("GET", "/main/episode/ep1", StubReply::json(R"({"id":"ep1","voided":false})"));
    // A failed search does not fail the load: the episode is still filled in and signalled.
    stub->on("POST", "/main/visit/search", StubReply::json(R"({"message":"down"})", 500));
    EnrolledPatientDetailProvider holder(QStringLiteral("ep1"));
    QSignalSpy changed(&holder, &EnrolledPatientDetailProvider::changed);
    ASSERT_TRUE(changed.wait(3000));
    ASSERT_TRUE(holder.episode());
    EXPECT_TRUE(holder.episode()->visits.empty());
    EXPECT_FALSE(holder.patient());
    const auto search = stub->requestsTo("POST", "/main/visit/search");
    ASSERT_EQ(search.size(), 1u);
    // With no ids the condition is sent with an empty array and is not left out.
    EXPECT_EQ(Json::parse(search.front().body)["filter"][0][0]["value"], Json::array());
}

TEST_F(EnrolledPatientDetailTest, AFailedOrUnreadableEpisodeChangesNothing) {
    // The second reply arrives with status 200, but its visit has no id. One unreadable visit
    // rejects the whole episode.
    for (const auto& [reply, status] : std::vector<std::pair<std::string, int>>{
             {R"({"message":"gone"})", 404}, {R"({"id":"ep1","voided":false,"visits":[{"status":"X"}]})", 200}}) {
        // Each round starts from zero, so settle(1) waits for this holder's request and not the
        // previous one's.
        stub->clearRequests();
        stub->on("GET", "/main/episode/ep1", StubReply::json(reply, status));
        EnrolledPatientDetailProvider holder(QStringLiteral("ep1"));
        QSignalSpy changed(&holder, &EnrolledPatientDetailProvider::changed);
        settle(1);
        EXPECT_EQ(changed.count(), 0) << reply;
        EXPECT_FALSE(holder.episode()) << reply;
        EXPECT_FALSE(holder.patient()) << reply;
        // The search depends on a readable episode, so it is not started after either failure.
        EXPECT_TRUE(stub->requestsTo("POST", "/main/visit/search").empty()) << reply;
    }
}

TEST_F(EnrolledPatientDetailTest, TheApplicationWideHolderHasNoEpisodeAndSendsNothing) {
    // Every request would get a valid answer, so an empty holder can only mean that none was sent.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json(kEpisode); });
    EnrolledPatientDetailProvider holder{QString()};
    QSignalSpy changed(&holder, &EnrolledPatientDetailProvider::changed);
    // Nothing signals that a request was not made, so the test waits a fixed time.
    QTest::qWait(200);
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(holder.episode());
}

TEST_F(EnrolledPatientDetailTest, IdsThatAreNoOneSegmentSendNothing) {
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json(kEpisode); });
    // Placed in the path, these would lead elsewhere: "/main/episode/../visit" resolves to
    // "/main/visit". They are refused before sending, and the count stays 0 through the whole
    // loop.
    for (const char* id : {"a/b", "..", "../visit", "/"}) {
        EnrolledPatientDetailProvider holder{QString::fromLatin1(id)};
        QTest::qWait(50);
        EXPECT_EQ(stub->requestCount(), 0u) << id;
        EXPECT_FALSE(holder.episode()) << id;
    }
    // Without its own reply the visit search would be answered with an episode by the catch-all
    // above.
    stub->on("POST", "/main/visit/search", StubReply::json(R"({"data":[]})"));
    EnrolledPatientDetailProvider spaced{QStringLiteral("ep 1?x")};
    settle(1);
    // One segment: nothing of the id became a query or another path step.
    const auto sent = stub->requests().front();
    // The path may be recorded decoded or encoded, with %20 for the space and %3F for the question
    // mark; both mean a single segment.
    EXPECT_TRUE(sent.path == "/main/episode/ep 1?x" || sent.path == "/main/episode/ep%201%3Fx") << sent.path;
    EXPECT_TRUE(sent.query.empty()) << sent.query;
}

TEST_F(EnrolledPatientDetailTest, TheFormsAndConclusionChoices) {
    // Must be set before the holder is made, as the default dates of the form come from the clock.
    ScopedClock clock{DateTime::local(2026, 3, 9, 14, 25)};
    EnrolledPatientDetailProvider holder{QString()};
    ASSERT_EQ(holder.form().size(), 2u);
    EXPECT_EQ(holder.form()[0].dump(),
              R"({"type":"date","label":"Enrolled date","value":"2026-03-09 14:25:00.000","id":4})");
    // The second date is one day after the first at the same time, 9 March becoming 10 March.
    // Comparing the dump also fixes the order of the keys.
    EXPECT_EQ(holder.form()[1].dump(),
              R"({"type":"date","label":"Administered date","value":"2026-03-10 14:25:00.000","id":1})");
    ASSERT_EQ(holder.form2().size(), 2u);
    EXPECT_EQ(holder.form2()[0]["label"], "Doctor");
    EXPECT_EQ(holder.form2()[0]["id"], 2);
    EXPECT_EQ(holder.form2()[0]["options"].size(), 3u);
    EXPECT_EQ(holder.form2()[1].dump(),
              R"({"type":"dropdown","label":"Type","options":["Type 1","Type 2","Type 3"],"selected":null,"id":1})");

    const auto& options = EnrolledPatientDetailProvider::typeOfConclusionOptions();
    ASSERT_EQ(options.size(), 3u);
    // The space at the end is part of the label.
    EXPECT_EQ(options[0].label, QStringLiteral("Дотоод эрхтнүүдийн тогтолцоог илрүүлэх "));
    EXPECT_EQ(options[2].value, QStringLiteral("2"));
    QSignalSpy changed(&holder, &EnrolledPatientDetailProvider::changed);
    holder.onChangeSelectedTypeOfConclusion(QStringLiteral("1"));
    EXPECT_EQ(holder.selectedTypeOfConclusion(), QStringLiteral("1"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(EnrolledPatientDetailTest, AClosedHolderIsLeftAlone) {
    StubReply slow = StubReply::json(kEpisode);
    // Keeps the reply outstanding while the holder is destroyed below.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("GET", "/main/episode/ep1", slow);
    stub->on("POST", "/main/visit/search", StubReply::json(R"({"data":[]})"));
    auto holder = std::make_unique<EnrolledPatientDetailProvider>(QStringLiteral("ep1"));
    holder.reset();
    ASSERT_TRUE(waitForReplies());  // the episode's request and anything its answer could start
    QCoreApplication::processEvents();
    // The answer to a destroyed holder must neither touch it nor go on to the visit search.
    EXPECT_TRUE(stub->requestsTo("POST", "/main/visit/search").empty());
}

TEST_F(EnrolledPatientDetailTest, OnlyTheNewestLoadFillsTheHolder) {
    StubReply slow = StubReply::json(R"({"id":"ep1","voided":false,"title":"old"})");
    slow.delay = std::chrono::milliseconds(300);
    // Atomic because the handler may run on another thread than the test, and shared because the
    // stub keeps the handler after this function's locals are gone.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("GET", "/main/episode/ep1", [calls, slow](const test::RecordedRequest&) {
        // Only the first request is delayed, so the old title arrives after the new one.
        return ++*calls == 1 ? slow : StubReply::json(R"({"id":"ep1","voided":false,"title":"new"})");
    });
    stub->on("POST", "/main/visit/search", StubReply::json(R"({"data":[]})"));
    EnrolledPatientDetailProvider holder(QStringLiteral("ep1"));
    QSignalSpy changed(&holder, &EnrolledPatientDetailProvider::changed);
    // The second load starts while the server still holds the first.
    ASSERT_TRUE(his::test::waitFor([&] { return calls->load() == 1; }, 3000));
    (void)holder.getEpisode();
    ASSERT_TRUE(waitForReplies());  // both loads and their visit searches
    QCoreApplication::processEvents();
    // Two loads were answered but only one signal came, so the outdated one was dropped without
    // notice. Had it been applied, the title would have ended as "old".
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(holder.episode());
    EXPECT_EQ(holder.episode()->title, "new");
}

// Each episode's holder keeps its own picture; the forms' values are not kept but told.
TEST_F(EnrolledPatientDetailTest, APictureBelongsToTheEpisodeItWasPickedFor) {
    EnrolledPatientDetailProvider first{QString()};
    EnrolledPatientDetailProvider second{QString()};
    QSignalSpy changed(&first, &EnrolledPatientDetailProvider::changed);
    first.setImage(QByteArray("png-bytes"));
    ASSERT_TRUE(first.image());
    EXPECT_EQ(*first.image(), QByteArray("png-bytes"));
    EXPECT_FALSE(second.image());
    first.onChangeValues(Json::parse(R"({"2":"Bat"})"));
    // One signal for the picture and one for the form values.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(EnrolledPatientDetailTest, TheTypeKeyAndTheStatusPractitioner) {
    // Words are split at spaces only, and each gets a capital first letter with the rest in lower
    // case. The underscore therefore does not start a new word, while "DAY care" becomes "Day
    // Care".
    EXPECT_EQ(EnrolledPatientDetailProvider::typeKey(std::string("CHRONIC_MANAGEMENT")), "Chronic_management");
    EXPECT_EQ(EnrolledPatientDetailProvider::typeKey(std::string("PREVENTIVE")), "Preventive");
    EXPECT_EQ(EnrolledPatientDetailProvider::typeKey(std::string("DAY care")), "Day Care");
    EXPECT_EQ(EnrolledPatientDetailProvider::typeKey(std::nullopt), "");

    // Stored first because the name is looked up by id in this box. An id that is not there, or no
    // id at all, gives an empty name.
    crud_context::storeInBox("practitioners", Json::parse(R"({"id":"pr-9","voided":false,"fullName":"Дорж Бат"})"));
    EpisodeStatus kept;
    kept.practitionerId = "pr-9";
    EXPECT_EQ(EnrolledPatientDetailProvider::practitionerNameOf(kept), "Дорж Бат");
    EpisodeStatus unknown;
    unknown.practitionerId = "pr-none";
    EXPECT_EQ(EnrolledPatientDetailProvider::practitionerNameOf(unknown), "");
    EXPECT_EQ(EnrolledPatientDetailProvider::practitionerNameOf(EpisodeStatus()), "");
}

} // namespace
