// The profile's appointment holder against the stub: the search it sends, the reply taken, a
// new patient emptying the list and a failure that keeps it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoroTask>

#include "core/base/json_parse.h"
#include "core/lookup/patient_provider.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

// Checks how the appointment holder searches for one patient and what it keeps when a reply
// succeeds, fails or comes back empty. The page builder makes a reply whose count follows from the
// ids, while its totals are free to differ. Tests swap the stub's reply between calls to
// getAppointment() and await each call, so every step starts from the state the previous one left.
// The fixture counts change signals across the whole test, which makes the expected numbers
// cumulative.
std::string page(std::initializer_list<const char*> ids, int totalPage, int totalCount) {
    Json data = Json::array();
    for (const char* id : ids) data.push_back(Json{{"id", id}, {"status", "BOOKED"}});
    return Json{{"data", data}, {"count", int(ids.size())}, {"totalPage", totalPage}, {"totalCount", totalCount}}.dump();
}

class PatientProviderTest : public test::ServerFixture {
protected:
    PatientProvider provider;
    int changes = 0;
    // The lambda captures the fixture, which also owns the provider, so the connection ends
    // together with the object it writes to.
    void SetUp() override {
        ServerFixture::SetUp();
        QObject::connect(&provider, &PatientProvider::changed, [this] { ++changes; });
    }
};

TEST_F(PatientProviderTest, SearchesTheLatestHundredOfThePatientAndTakesTheReply) {
    stub->on("POST", "/appointment/appointment/search", StubReply::json(page({"a9", "a8"}, 3, 250)));
    QCoro::waitFor(provider.getAppointment("p1"));
    const auto sent = stub->requestsTo("POST", "/appointment/appointment/search");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrThrow(sent[0].body);
    EXPECT_EQ(body["range"]["count"], 100);
    EXPECT_EQ(body["range"]["page"], 0);
    ASSERT_EQ(body["filter"][0].size(), 1u);
    EXPECT_EQ(body["filter"][0][0]["key"], "patientId");
    EXPECT_EQ(body["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(body["filter"][0][0]["value"], "p1");
    ASSERT_EQ(body["sort"].size(), 1u);
    // "Latest" here means the highest id first; no date takes part in the sort.
    EXPECT_EQ(body["sort"][0]["name"], "id") << body["sort"].dump();
    EXPECT_EQ(body["sort"][0]["ascending"], false) << body["sort"].dump();

    EXPECT_EQ(provider.patientId(), "p1");
    ASSERT_EQ(provider.appointments().size(), 2u);
    EXPECT_EQ(provider.appointments()[0].id, std::string("a9"));
    EXPECT_EQ(provider.count(), 2);
    EXPECT_EQ(provider.totalPage(), 3);
    EXPECT_EQ(provider.totalCount(), 250);
    // The rows and all the counts arrive under a single change signal.
    EXPECT_EQ(changes, 1);
}

TEST_F(PatientProviderTest, ANewPatientEmptiesTheListAndAFailureOrEmptyReplyKeepsTheCounts) {
    stub->on("POST", "/appointment/appointment/search", StubReply::json(page({"a9"}, 2, 12)));
    QCoro::waitFor(provider.getAppointment("p1"));
    stub->on("POST", "/appointment/appointment/search", StubReply::json(R"({"message":"down"})", 500));
    // The task is held, not awaited: a QCoro coroutine runs at once up to its first suspension.
    // The checks that follow therefore see the list already emptied for p2, before any reply has
    // been handled.
    auto task = provider.getAppointment("p2");
    EXPECT_TRUE(provider.appointments().empty());
    EXPECT_EQ(provider.totalPage(), 0);
    EXPECT_EQ(provider.count(), 0);
    QCoro::waitFor(std::move(task));
    // One signal came from p1's load and one from the whole of p2's failed call.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(provider.patientId(), "p2");

    stub->on("POST", "/appointment/appointment/search", StubReply::json(page({"b1"}, 1, 1)));
    QCoro::waitFor(provider.getAppointment("p2"));
    // An empty reply removes the rows, but its totals are not taken: 5 pages and 50 entries are
    // sent, and the earlier 1 and 1 remain.
    stub->on("POST", "/appointment/appointment/search", StubReply::json(page({}, 5, 50)));
    QCoro::waitFor(provider.getAppointment("p2"));
    EXPECT_TRUE(provider.appointments().empty());
    EXPECT_EQ(provider.totalPage(), 1);
    EXPECT_EQ(provider.totalCount(), 1);
    EXPECT_EQ(changes, 4);

    // reset() clears the patient id without a signal, so the count stays at 4 and listeners are
    // not told.
    provider.reset();
    EXPECT_EQ(provider.patientId(), "");
    EXPECT_EQ(changes, 4);
}

} // namespace
} // namespace his
