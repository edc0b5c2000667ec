// The admission queue's holder: the search with its fixed terms, the header search, paging, and
// the cancellation and admission that change a row in place.
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/inpatient/ipd_queue_list_provider.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ipd_queue_list_provider_test {

// Runs the queue holder against a stubbed HTTP server and checks both what it sends and what it
// keeps. A test registers the stub's replies, calls open() to build the holder and wait for its
// first search, then drives the holder's own methods. Requests are read back from the stub, while
// rows, counts and the refresh key are read from the holder. Popups and notices land in the
// fixture's recorders. Replies can be swapped in mid-test, since a later on() for the same method
// and path takes the place of the earlier one.
constexpr const char* kQueueSearch = "/ipd/admission-queue/search";
constexpr const char* kTwoRequests = R"({"data":[
    {"id":"q1","status":"REQUESTED","patientId":"p1"},
    {"id":"q2","status":"APPROVED","patientId":"p2"}],"totalCount":18,"totalPage":2})";

class IPDQueueListProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        // A queue search is followed by a diagnosis lookup in this index, so the route needs a
        // reply even in tests that don't look at diagnoses. The empty object names none.
        stub->on("GET", "/solr/ICDALL/select", StubReply::json("{}"));
    }
    std::unique_ptr<IPDQueueListProvider> holder;
    test::RecordingPopupPort popups;
    test::RecordingNotifier notes;

    // Building the holder starts the first search by itself, so the search reply must be
    // registered before this is called. It returns void because a fatal gtest assertion can't be
    // used in a function that returns a value.
    void open(std::string baseType = "IPD") {
        holder = std::make_unique<IPDQueueListProvider>(std::move(baseType));
        ASSERT_TRUE(loaded());
    }
    // Gives false if the holder is still loading at the time limit. Rows and counts are only worth
    // reading once this has given true.
    bool loaded() { return test::waitFor([this] { return !holder->isLoading(); }, 5000); }
    Json lastSearch() const {
        const auto sent = stub->requestsTo("POST", kQueueSearch);
        // With no search sent this gives a null value, which then fails the comparison in the test
        // instead of reading past an empty list.
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(IPDQueueListProviderTest, SearchesTheOpenRequestsOfItsTypeNewestFirstSixteenAPage) {
    stub->on("POST", kQueueSearch, StubReply::json(kTwoRequests));
    open("ICU");
    ASSERT_EQ(stub->requestsTo("POST", kQueueSearch).size(), 1u);
    EXPECT_EQ(lastSearch(), Json::parse(R"({
        "filter":[[{"key":"status","operation":"NEQ","value":"COMPLETED","obj":null},
                   {"key":"baseType","operation":"EQ","value":"ICU","obj":null}]],
        "range":{"count":16,"page":0},
        "sort":[{"ascending":false,"name":"dateCreated"}]})"));
    ASSERT_EQ(holder->admissionQueues().size(), 2u);
    EXPECT_EQ(holder->totalCount(), 18);
    EXPECT_EQ(holder->totalPage(), 2);

    // Pages count from 0: 18 requests at 16 a page make two pages, so 1 is the last.
    holder->onChangePage(1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(lastSearch()["range"], Json::parse(R"({"count":16,"page":1})"));

    // The header search's terms join the fixed ones, from page 0.
    BaseFilter typed;
    typed.setFilterAnd("fullName", "li", Json("%Bold%"), "patient");
    // This typed term uses the same key as a fixed one, and the fixed one wins: the search below
    // carries status NEQ COMPLETED once and nothing of REQUESTED.
    typed.setFilterAnd("status", "NEQ", Json("REQUESTED"));
    holder->setSearchBody(typed);
    ASSERT_TRUE(loaded());
    const Json sent = lastSearch();
    EXPECT_EQ(sent["range"], Json::parse(R"({"count":16,"page":0})"));
    EXPECT_EQ(sent["filter"], Json::parse(R"([[
        {"key":"fullName","operation":"li","value":"%Bold%","obj":"patient"},
        {"key":"status","operation":"NEQ","value":"COMPLETED","obj":null},
        {"key":"baseType","operation":"EQ","value":"ICU","obj":null}]])"));
    // The holder stood on page 1 before the typed search, so its own page has to go back along
    // with the range it sends.
    EXPECT_EQ(holder->page(), 0);
}

TEST_F(IPDQueueListProviderTest, AReplyWithoutCountsShowsNoneAndAFailedSearchKeepsTheRows) {
    stub->on("POST", kQueueSearch, StubReply::json(kTwoRequests));
    open();
    // From here on the same search fails, while the holder still has the two rows and the total of
    // 18 from open().
    stub->on("POST", kQueueSearch, StubReply::json(R"({"message":"down"})", 500));
    holder->onChangePage(1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(holder->admissionQueues().size(), 2u);
    EXPECT_EQ(holder->totalCount(), 18);
    EXPECT_TRUE(popups.shown.empty()) << "a failed search says nothing";

    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[{"id":"q3","status":"REQUESTED"}]})"));
    holder->onChangePage(0);
    ASSERT_TRUE(loaded());
    ASSERT_EQ(holder->admissionQueues().size(), 1u);
    // The missing counts become 0 and don't keep the earlier 18 and 2, although the one row that
    // came did replace the old rows.
    EXPECT_EQ(holder->totalCount(), 0);
    EXPECT_EQ(holder->totalPage(), 0);
}

TEST_F(IPDQueueListProviderTest, ACancellationSendsOnlyTheStatusAndReasonAndChangesTheRowInPlace) {
    stub->on("POST", kQueueSearch, StubReply::json(kTwoRequests));
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"id":"q1","status":"CANCELLED"})"));
    open();
    // Taken before the cancellation, because the check below is on the step of exactly one and not
    // on a fixed value.
    const int key = holder->refreshKey();
    EXPECT_TRUE(QCoro::waitFor(holder->cancelQueueItem(holder->admissionQueues()[0], QStringLiteral("No bed"))));
    const auto sent = stub->requestsTo("PUT", "/ipd/admission-queue/q1");
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so a further field of the row, such as its patientId, would fail
    // here.
    EXPECT_EQ(Json::parse(sent[0].body),
              Json::parse(R"({"requestType":"admissionQueueCreate","status":"CANCELLED","cancelledReason":"No bed"})"));
    EXPECT_EQ(stub->requestsTo("POST", kQueueSearch).size(), 1u) << "no new search";
    EXPECT_EQ(holder->admissionQueues()[0].status, "CANCELLED");
    // The PUT reply has no reason in it, so the row's reason must come from what was sent.
    EXPECT_EQ(holder->admissionQueues()[0].cancelledReason, "No bed");
    EXPECT_EQ(holder->refreshKey(), key + 1);
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "success");
}

TEST_F(IPDQueueListProviderTest, AFailedCancellationShowsTheServersMessageAndChangesNothing) {
    stub->on("POST", kQueueSearch, StubReply::json(kTwoRequests));
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"message":"Already admitted"})", 409));
    open();
    EXPECT_FALSE(QCoro::waitFor(holder->cancelQueueItem(holder->admissionQueues()[0], QStringLiteral("No bed"))));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Already admitted"));
    // The row may change only after the server has accepted the cancellation; the refusal leaves
    // both status and reason as they were.
    EXPECT_EQ(holder->admissionQueues()[0].status, "REQUESTED");
    EXPECT_FALSE(holder->admissionQueues()[0].cancelledReason);

    // An empty reason sends nothing.
    stub->clearRequests();
    // Two blanks count as an empty reason. The requests were cleared just before, so the refused
    // PUT from above can't be mistaken for a new one.
    EXPECT_FALSE(QCoro::waitFor(holder->cancelQueueItem(holder->admissionQueues()[0], QStringLiteral("  "))));
    EXPECT_TRUE(stub->requestsTo("PUT", "/ipd/admission-queue/q1").empty());
}

// Offline, the cancellation waits in the queue as its own PUT, and the popup says so.
TEST_F(IPDQueueListProviderTest, ACancellationKeptOfflineSaysItWillBeSentAgain) {
    stub->on("POST", kQueueSearch, StubReply::json(kTwoRequests));
    open();
    setNetwork(false);
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json("{}", 503));
    EXPECT_FALSE(QCoro::waitFor(holder->cancelQueueItem(holder->admissionQueues()[0], QStringLiteral("No bed"))));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, translate("Kept_for_resend"));
    const auto queued = HiveQorImpl::getListData("failedRequests");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]["method"], "PUT");
    // A cancellation that is only queued has not happened yet, so the row keeps its status.
    EXPECT_EQ(holder->admissionQueues()[0].status, "REQUESTED");
}

TEST_F(IPDQueueListProviderTest, AnIdGoesIntoThePathAsOneEncodedSegment) {
    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[{"id":"a/b?c","status":"REQUESTED"}]})"));
    open();
    (void)QCoro::waitFor(holder->cancelQueueItem(holder->admissionQueues()[0], QStringLiteral("x")));
    // The stub records the decoded path: the "?" stayed in it, so no query was made of the id.
    std::vector<test::RecordedRequest> puts;
    // The PUT is picked by method and not by path, since the path is what is being tested.
    for (const auto& r : stub->requests())
        if (r.method == "PUT") puts.push_back(r);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].path, "/ipd/admission-queue/a/b?c");
    // A raw "?" would have split the id, leaving "c" here as the query.
    EXPECT_TRUE(puts[0].query.empty());
}

TEST_F(IPDQueueListProviderTest, AnAdmittedRequestTurnsApprovedWithoutASearch) {
    stub->on("POST", kQueueSearch, StubReply::json(kTwoRequests));
    open();
    holder->admitted("q1");
    EXPECT_EQ(holder->admissionQueues()[0].status, "APPROVED");
    // An id that matches no row is accepted and starts no search either; the single search counted
    // below is the one from open().
    holder->admitted("gone");
    EXPECT_EQ(stub->requestsTo("POST", kQueueSearch).size(), 1u);
}

} // namespace ipd_queue_list_provider_test
