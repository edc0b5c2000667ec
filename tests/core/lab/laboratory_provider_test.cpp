// The laboratory work list's first load: today's specimen page, then who performed its steps.
#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/lab/laboratory_provider.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

constexpr const char* kSpecimenSearch = "/laboratory/specimen/search";
constexpr const char* kEntityMap = "/main/app/entity-map";

// The holder is made in open() and not with the fixture, because it asks for its page at once and
// each test must first tell the stub what to answer.
class LaboratoryProviderTest : public test::ServerFixture {
protected:
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    std::unique_ptr<LaboratoryProvider> holder;
    int notifications = 0;

    // The signal is connected only after the constructor has returned, so the counter starts with
    // what the holder reports from then on.
    void open() {
        holder = std::make_unique<LaboratoryProvider>();
        QObject::connect(holder.get(), &LaboratoryProvider::changed, [this] { ++notifications; });
    }
    // Gives false when the load has not ended in time, so callers must assert on it before looking
    // at the list.
    bool loaded() { return his::test::waitFor([this] { return !holder->isLoading(); }, 5000); }
    std::vector<Json> entityMapBodies() const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", kEntityMap)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
};

// The clock's 10:30 is kept as the start date but widened to the whole day in the request, from
// 00:00:00 to 23:59:59, with both ends in one string. The page size is 16, so the 18 specimens the
// server reports fill 2 pages.
TEST_F(LaboratoryProviderTest, AskForTodaysFirstPageAndShowsLoadingUntilTheReply) {
    stub->on("POST", kSpecimenSearch, StubReply::json(R"({"data":[{"id":"s1"},{"id":"s2"}],"totalCount":18,"totalPage":2})"));
    open();
    EXPECT_TRUE(holder->isLoading());
    EXPECT_EQ(holder->count(), 16);
    EXPECT_EQ(holder->startDate(), DateTime::local(2026, 3, 4, 10, 30));
    ASSERT_TRUE(loaded());
    const auto sent = stub->requestsTo("POST", kSpecimenSearch);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({
        "filter":[[{"key":"dateCreated","operation":"BET","value":"2026-03-04 00:00:00 - 2026-03-04 23:59:59","obj":null}]],
        "range":{"count":16,"page":0},
        "sort":[{"ascending":false,"name":"dateChanged"}]})"));
    ASSERT_EQ(holder->specimens().size(), 2u);
    EXPECT_EQ(holder->specimens()[1].id, "s2");
    EXPECT_EQ(holder->totalCount(), 18);
    EXPECT_EQ(holder->totalPage(), 2);
    EXPECT_EQ(holder->page(), 0);
    EXPECT_TRUE(entityMapBodies().empty()) << "no step names a user";
    EXPECT_TRUE(holder->processMap().empty());
    EXPECT_EQ(notifications, 1) << "the reply ends the load with one notification";
}

// Five steps name a user, but only three users are different, so one request carries u1, u2 and
// u3. The third specimen has no id and its step no type, which keeps it out of the map.
TEST_F(LaboratoryProviderTest, StepsOfOneUserAskForThemOnceAndMergeByType) {
    stub->on("POST", kSpecimenSearch, StubReply::json(R"({"data":[
        {"id":"s1","processes":[{"type":"$collected","userId":"u1"},{"type":"$received","userId":"u2"},{"type":"$ordered"}]},
        {"id":"s2","processes":[{"type":"$collected","userId":"u1"},{"type":"$collected","userId":"u3"}]},
        {"processes":[{"userId":"u2"}]}],"totalCount":3,"totalPage":1})"));
    stub->on("POST", kEntityMap, StubReply::json(R"({"practitioners":{
        "u1":{"id":"u1","fullName":"Bold","role":"nurse"},
        "u2":{"id":"u2","fullName":"Saraa"}}})"));
    open();
    ASSERT_TRUE(loaded());
    const auto bodies = entityMapBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["practitionerIds"], Json::parse(R"(["u1","u2","u3"])"));
    EXPECT_TRUE(bodies[0]["specialityIds"].is_null());
    const auto& map = holder->processMap();
    // The map goes from the specimen's id to the step's type to the user's record. at() throws on
    // a missing entry, so these lines also prove that the entries exist.
    EXPECT_EQ(map.at("s1").at("$collected")["fullName"], "Bold");
    EXPECT_EQ(map.at("s1").at("$received")["fullName"], "Saraa");
    // The "$ordered" step names no user, so it gets no entry, not even an empty one.
    EXPECT_FALSE(map.at("s1").count("$ordered"));
    // u3 is unknown to the server: the later step merges nothing over u1's record.
    EXPECT_EQ(map.at("s2").at("$collected"), Json::parse(R"({"id":"u1","fullName":"Bold","role":"nurse"})"));
    EXPECT_FALSE(map.count("")) << "a step without a type has no entry";
}

// Two failures in turn: first the specimen search itself, then only the request for the users. The
// first leaves an empty list and asks for no users; the second keeps the loaded specimen and
// leaves the map empty.
TEST_F(LaboratoryProviderTest, FailuresKeepTheListQuiet) {
    stub->on("POST", kSpecimenSearch, StubReply::json(R"({"message":"no"})", 500));
    open();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(holder->specimens().empty());
    EXPECT_EQ(holder->totalCount(), 0);
    EXPECT_TRUE(entityMapBodies().empty());
    EXPECT_EQ(notifications, 1);

    stub->on("POST", kSpecimenSearch,
             StubReply::json(R"({"data":[{"id":"s1","processes":[{"type":"$collected","userId":"u1"}]}],"totalCount":1})"));
    stub->on("POST", kEntityMap, StubReply::json(R"({"message":"down"})", 503));
    holder->fetch();
    // The failed first load left the counter at 1, so 3 means this fetch gave two notifications.
    // Waiting for the number also lets the failed user request finish before the checks.
    ASSERT_TRUE(his::test::waitFor([this] { return notifications == 3; }, 5000));
    EXPECT_FALSE(holder->isLoading());
    EXPECT_EQ(holder->specimens().size(), 1u);
    EXPECT_EQ(entityMapBodies().size(), 1u);
    EXPECT_TRUE(holder->processMap().empty());
}

// The reply is held back for 200 ms so that the holder can be destroyed while it is on its way.
TEST_F(LaboratoryProviderTest, AHolderClosedBeforeItsReplyIsLeftAlone) {
    StubReply slow = StubReply::json(R"({"data":[{"id":"s1"}]})");
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", kSpecimenSearch, slow);
    open();
    // The request must have reached the server before the holder goes, otherwise there would be no
    // pending reply to test.
    ASSERT_TRUE(his::test::waitFor([this] { return stub->requestCount() == 1; }, 5000));
    holder.reset();
    // Keeps the event loop running for 400 ms, twice the delay, so the late reply has time to
    // arrive after the holder is gone.
    QTest::qWait(400);
    EXPECT_EQ(notifications, 0);
}

} // namespace
