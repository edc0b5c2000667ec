// The offline queue's holder against the stub: grouping, resends of the stored request and
// deletions, with unreadable entries listed apart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QTest>

#include "core/app/failed_request_provider.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"

namespace his {
namespace {

// Stands in for the dialog side of the holder: each deletion question is recorded and answered
// from a field, so a test can steer removeRequest() and also prove that it asked.
class ScriptedDeleteQuestion : public FailedRequestView {
public:
    QCoro::Task<std::optional<bool>> confirmDelete(QString messageKey) override {
        asked.push_back(messageKey);
        co_return answer;
    }
    // Three states matter: true confirms, false declines, and an empty optional means the question
    // got no answer. It starts as true, so a test that never sets it confirms the deletion.
    std::optional<bool> answer = true;
    QStringList asked;
};

// queue() writes straight to the store, so the tests call it before they build a holder, which
// then finds the entries there.
class FailedRequestProviderTest : public test::ServerFixture {
protected:
    // Stores a request as the pipeline does and answers its id.
    std::string queue(const std::string& method, const std::string& path, Json body) {
        // The kind is read before the body is moved into create(). The result is dereferenced
        // unchecked, so a body passed to queue() must carry a requestType that
        // requestTypeFromString() knows.
        const auto type = requestTypeFromString(body.value("requestType", ""));
        const FailedRequest r = FailedRequest::create(method, QUrl(url(path)), std::move(body), *type);
        // This adds to the list under the key instead of replacing it: four stored entries less
        // one deletion leave 3 in the grouping test.
        HiveQorImpl::setData(HiveQorImpl::kFailedRequests, r.toJson());
        return r.id;
    }
    static Json registration() {
        // The list fields are here although empty or short, because the draft test at the end
        // checks that they are dropped.
        return Json::parse(R"({"lastName":"Бат","firstName":"Сараа","requestType":"patientCreate",
                               "name":[{"given":"Сараа"}],"contact":[],"address":[],"emergencyContact":[],"isForeign":false})");
    }
    // Reads the store afresh, so a test can tell what is persisted from what a holder shows.
    std::size_t queued() { return HiveQorImpl::getListData(HiveQorImpl::kFailedRequests).size(); }

    ScriptedDeleteQuestion view;
    test::RecordingNotifier toasts;
};

TEST_F(FailedRequestProviderTest, GroupsByKindInTheOrderOfTheirOldestRequestAndListsUnreadableEntriesApart) {
    // Queued first, so its group leads even though the registrations outnumber it.
    const std::string bed = queue("PUT", "/main/bed/b1", Json::parse(R"({"requestType":"bedUpdate","status":"FREE"})"));
    const std::string first = queue("POST", "/main/patient", registration());
    const std::string second = queue("POST", "/main/patient", registration());
    // Stored directly because queue() needs a requestType in the body. This entry has none, so it
    // has no group to join.
    HiveQorImpl::setData(HiveQorImpl::kFailedRequests, Json::parse(R"({"id":"5","method":"POST","body":{"x":1}})"));

    FailedRequestProvider holder(&view);
    // Four stored entries make two groups, one with a single bed update and one with two
    // registrations; the unreadable entry does not form a third.
    ASSERT_EQ(holder.groups().size(), 2u);
    EXPECT_EQ(holder.groups()[0].type, RequestType::bedUpdate);
    ASSERT_EQ(holder.groups()[1].requests.size(), 2u);
    EXPECT_EQ(holder.groups()[1].requests[0].id, first);
    EXPECT_EQ(holder.groups()[1].requests[1].id, second);
    EXPECT_EQ(holder.groups()[1].requests[0].title(), "Бат Сараа");
    EXPECT_EQ(holder.groups()[0].requests[0].id, bed);
    ASSERT_EQ(holder.unreadable().size(), 1u);
    EXPECT_EQ(holder.unreadable()[0].id, "5");

    // The unreadable entry is deleted like any other; the rest stay.
    EXPECT_TRUE(QCoro::waitFor(holder.removeRequest("5")));
    EXPECT_TRUE(holder.unreadable().empty());
    EXPECT_EQ(queued(), 3u);
    EXPECT_EQ(view.asked, QStringList{"Are_you_sure_you_want_to_delete_this_request?"});
}

TEST_F(FailedRequestProviderTest, ResendRepeatsTheStoredMethodPathQueryAndBodyAndLeavesTheQueueOnlyWhenAccepted) {
    // The expected path and query are apart because the stub is matched by path alone and records
    // the query separately.
    struct Case {
        const char* name;
        const char* method;
        const char* path;  // below the stub's address, query included
        Json body;
        const char* expectedPath;
        const char* expectedQuery;
    };
    // The escaped space has to come back as the same text, "w%201", and the trailing slash of the
    // first path has to survive too. A resend that normalised either would fail here.
    const std::vector<Case> cases{
        {"registration", "POST", "/main/patient/", registration(), "/main/patient/", ""},
        {"with query", "POST", "/main/admission-queue?ward=w%201", Json::parse(R"({"requestType":"admissionQueueCreate"})"),
         "/main/admission-queue", "ward=w%201"},
        {"bed update", "PUT", "/main/bed/b1", Json::parse(R"({"requestType":"bedUpdate","status":"FREE"})"), "/main/bed/b1", ""},
        // A request's cancellation kept offline goes out again as its own PUT, not as a new request.
        {"queue cancellation", "PUT", "/ipd/admission-queue/q1",
         Json::parse(R"({"requestType":"admissionQueueCreate","status":"CANCELLED","cancelledReason":"No bed"})"),
         "/ipd/admission-queue/q1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stub and the toasts are shared by the cases, and the checks below count entries from
        // zero. The queue needs no clearing, as a case ends with it empty.
        stub->clearRequests();
        toasts.entries.clear();
        const std::string id = queue(c.method, c.path, c.body);
        // A refusal with both parts: "message" becomes the toast's description, and the values
        // under "validation" become its messages.
        stub->on(c.method, c.expectedPath, test::StubReply::json(R"({"message":"down","validation":{"a":"A is wrong"}})", 500));
        FailedRequestProvider holder(&view);
        EXPECT_FALSE(QCoro::waitFor(holder.retryRequest(id)));
        // A refused resend must leave the request in the store and also in the holder's group, so
        // that it can be tried again.
        EXPECT_EQ(queued(), 1u);
        ASSERT_EQ(holder.groups().size(), 1u);
        EXPECT_EQ(holder.groups()[0].requests.size(), 1u);
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].kind, "error");
        EXPECT_EQ(toasts.entries[0].description, "down");
        EXPECT_EQ(toasts.entries[0].messages, QStringList{"A is wrong"});

        // Replaces the refusal set above for the same method and path, so the second attempt on
        // the same holder is accepted.
        stub->on(c.method, c.expectedPath, test::StubReply::json("{}"));
        EXPECT_TRUE(QCoro::waitFor(holder.retryRequest(id)));
        const auto sent = stub->requestsTo(c.method, c.expectedPath);
        // One refused and one accepted attempt, so index 1 below is the accepted one.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].query, c.expectedQuery);
        // Compared as parsed JSON, so key order and spacing do not matter. The requestType goes
        // out with the rest of the body.
        EXPECT_EQ(Json::parse(sent[1].body), c.body);
        EXPECT_EQ(sent[1].header("Content-Type"), "application/json");
        EXPECT_TRUE(holder.groups()[0].requests.empty());  // the heading stays
        EXPECT_EQ(queued(), 0u);
        // The last entry is read because the error toast of the first attempt is still in the
        // list.
        EXPECT_EQ(toasts.entries.back().kind, "success");
        EXPECT_EQ(toasts.entries.back().description, translate("Request_successfully_sent"));
    }
}

TEST_F(FailedRequestProviderTest, AResendThatFailsOfflineAgainIsNotQueuedASecondTime) {
    const std::string id = queue("POST", "/main/patient", registration());
    setNetwork(false);
    stub->on("POST", "/main/patient", test::StubReply::json("{}", 503));
    FailedRequestProvider holder(&view);
    EXPECT_FALSE(QCoro::waitFor(holder.retryRequest(id)));
    const auto stored = HiveQorImpl::getListData(HiveQorImpl::kFailedRequests);
    // A second copy would make the size 2, and a replaced entry would show a different id.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], id);
}

TEST_F(FailedRequestProviderTest, ASecondPressWhileSendingDoesNothingAndAcceptanceEmptiesTheBoxAfterTheScreenClosed) {
    const std::string id = queue("POST", "/main/patient", registration());
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", "/main/patient", test::slowFirstReply("{}", "{}", calls));
    auto holder = std::make_unique<FailedRequestProvider>(&view);
    // The task is kept and not awaited. A QCoro task runs up to its first suspension when called,
    // so the request is already marked as resending on the next line.
    auto first = holder->retryRequest(id);
    EXPECT_TRUE(holder->isResending(id));
    EXPECT_FALSE(QCoro::waitFor(holder->retryRequest(id)));
    // The holder goes while the reply is outstanding. The task must still finish with true and
    // empty the store, so that last step cannot rely on the holder.
    holder.reset();
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    // One call in total shows that the second press sent nothing.
    EXPECT_EQ(calls->load(), 1);
    EXPECT_EQ(queued(), 0u);
}

TEST_F(FailedRequestProviderTest, DeletionAsksAndANoOrNoAnswerChangesNothing) {
    const std::string id = queue("POST", "/main/patient", registration());
    // The empty optional is tested beside false because neither may count as consent. Each round
    // builds a new holder, which still finds the one request.
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        view.answer = answer;
        FailedRequestProvider holder(&view);
        EXPECT_FALSE(QCoro::waitFor(holder.removeRequest(id)));
        EXPECT_EQ(holder.groups()[0].requests.size(), 1u);
        EXPECT_EQ(queued(), 1u);
    }
    view.answer = true;
    FailedRequestProvider holder(&view);
    EXPECT_TRUE(QCoro::waitFor(holder.removeRequest(id)));
    // The group remains after its only request is deleted, so index 0 is still valid.
    EXPECT_TRUE(holder.groups()[0].requests.empty());
    EXPECT_EQ(queued(), 0u);
    // Gone already: no error.
    EXPECT_FALSE(QCoro::waitFor(holder.removeRequest(id)));
    // Covers the whole test: asking, deleting and the repeated deletion raise no toast and send
    // nothing to the server.
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(FailedRequestProviderTest, TheRegistrationDraftDropsTheKeysTheFormBuildsItself) {
    const FailedRequest r = FailedRequest::create("POST", QUrl(url("/main/patient")), registration(), RequestType::patientCreate);
    const Json draft = FailedRequestProvider::registrationDraft(r);
    // Dropped are name, contact, address and emergencyContact; the plain fields stay, requestType
    // included. Whole-object equality also catches a key that was added.
    EXPECT_EQ(draft, Json::parse(R"({"lastName":"Бат","firstName":"Сараа","requestType":"patientCreate","isForeign":false})"));
}

} // namespace
} // namespace his
