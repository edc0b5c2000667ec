// The card-terminal repository against loopback stand-ins of the three terminal services: every
// call, every outcome, the headers that never leave the hospital server, the terminal's own time
// limit, and nothing kept or retried.
#include <algorithm>
#include <functional>
#include <memory>

#include <QByteArray>

#include <gtest/gtest.h>

#include "core/billing/terminal_records.h"
#include "core/billing/terminal_pos_repo.h"
#include "core/net/crud.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"
#include "support/terminal_services.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;
using his::test::TerminalBehaviour;

namespace {

// Brings the answers of differently typed calls into one shape, so that a single table can compare
// them.
struct TerminalOutcome {
    bool success = false;
    int status = 0;
    bool hasResult = false;
    std::string result;  // the record as read, "" when none
};

// The record's JSON form without its empty fields.
std::string shown(const Json& record) {
    // Empty fields are dropped at each object level, by dumping and parsing nested objects again.
    // Arrays are copied as they are, with any nulls inside them. Keys keep the order in which the
    // record wrote them.
    Json out = Json::object();
    for (const auto& [key, value] : record.items()) {
        if (value.is_null()) continue;
        out[key] = value.is_object() ? Json::parse(shown(value)) : value;
    }
    return out.dump();
}

// Takes the task over and blocks until it is done, so a task can be passed in once.
template <class T> TerminalOutcome terminalOutcome(QCoro::Task<ResponseHelper<T>> task) {
    const auto r = QCoro::waitFor(std::move(task));
    TerminalOutcome out{r.isSuccess, r.statusCode, r.result.has_value(), ""};
    if (r.result) {
        // The branch is chosen at compile time by whether the result type has a totalCount,
        // because a page has no single record to show. Only the first record of a page is
        // compared, and an empty page reads "[]", which keeps it apart from a call without a
        // result.
        if constexpr (requires { r.result->totalCount; }) {  // a page
            out.result = r.result->data.empty() ? "[]" : shown(r.result->data.front().toJson());
        } else {
            out.result = shown(r.result->toJson());
        }
    }
    return out;
}

class TerminalPosRepoTest : public test::ServerFixture {
protected:
    TerminalPosRepoImpl& terminals = TerminalPosRepoImpl::instance();
    test::TerminalServices services;
    // Read while the fixture is constructed, before a test can change the limits.
    CrudTimeLimits limits = Crud::timeLimits();

    void TearDown() override {
        // The limits are shared by the whole process, so shortened ones would carry over into
        // later tests.
        Crud::setTimeLimits(limits);
        ServerFixture::TearDown();
    }

    // Builds the request as a caller would: JSON, then Base64, placed as it is in the query.
    // Operation 26 is sent with an empty amount, any other with 150000.
    static std::string golomtRequest(const char* operationCode) {
        Json request = Json::object();
        request["requestID"] = "tenant-7/1714550000000";
        request["portNo"] = "9";
        request["timeout"] = "540000";
        request["terminalID"] = nullptr;
        request["amount"] = std::string(operationCode) == "26" ? "" : "150000";
        request["currencyCode"] = "496";
        request["operationCode"] = operationCode;
        // "+" and "/" of the Base64 alphabet and its padding must reach the service unchanged.
        request["additionalData"] = "ÿþ?>";
        return QByteArray::fromStdString(request.dump()).toBase64().toStdString();
    }
    std::string golomtAddress(const char* operationCode) const {
        return services.golomtAddress() + "/requestToPos/message?data=" + golomtRequest(operationCode);
    }
    // The id and amount are fixed, so that a second call of this function gives the same body and
    // can serve as the expected text.
    static CreateBodyTdbPosRequest tdbPurchase() {
        return CreateBodyTdbPosRequest("tenant-7/1714550000000", Money::whole(15000));
    }
    static CreateBodyDatabank databankSale() {
        return CreateBodyDatabank("1714550000000", Money::whole(15000));
    }

    // Every call of the repository, by name, with the service it reaches.
    std::vector<std::tuple<const char*, test::StubServer*, std::function<TerminalOutcome()>>> calls() {
        // Wraps sentCalls for tests that want one call at a time: each entry sends and waits in
        // one step.
        std::vector<std::tuple<const char*, test::StubServer*, std::function<TerminalOutcome()>>> out;
        for (const auto& [name, service, path, send] : sentCalls()) {
            // The function is copied into the lambda, since the list it comes from is gone after
            // the loop.
            out.emplace_back(name, service, [send = send] { return send()(); });
        }
        return out;
    }

    // The same calls, each by the path it reaches and sent at once; the returned function waits
    // for the outcome, so several calls can be in flight together.
    using Pending = std::function<TerminalOutcome()>;
    // The order of this list is relied on: EveryCallSendsItsRequestToItsService pairs it with its
    // own table by index. The lambdas refer to the fixture and the service pointers are not
    // owning, so the entries are usable only while both are alive.
    std::vector<std::tuple<const char*, test::StubServer*, std::string, std::function<Pending()>>> sentCalls() {
        const std::string terminal = std::string("/terminal/") + test::TerminalServices::kSerial;
        return {
            {"getTdbPos", services.tdb.get(), terminal + "/info",
             [&] { return sent(terminals.getTdbPos(services.tdbAddress(), test::TerminalServices::kSerial)); }},
            {"requestTdbPos", services.tdb.get(), terminal + "/purchase",
             [&] { return sent(terminals.requestTdbPos(services.tdbAddress(), test::TerminalServices::kSerial, tdbPurchase())); }},
            {"getTdbPoses", services.tdb.get(), "/", [&] { return sent(terminals.getTdbPoses(services.tdbAddress())); }},
            {"requestGolomtPos", services.golomt.get(), "/requestToPos/message",
             [&] { return sent(terminals.requestGolomtPos(golomtAddress("1"))); }},
            {"requestDatabank", services.databank.get(), "/sale",
             [&] { return sent(terminals.requestDatabank(services.databankAddress(), databankSale())); }},
        };
    }
    // The task runs from the moment it is created, so the request is under way before anyone
    // waits. It can only be moved, while std::function needs something copyable, hence the shared
    // pointer. Waiting moves the task out, so a Pending may be called once.
    template <class T> static Pending sent(QCoro::Task<ResponseHelper<T>> task) {
        auto held = std::make_shared<QCoro::Task<ResponseHelper<T>>>(std::move(task));
        return [held] { return terminalOutcome(std::move(*held)); };
    }
};

TEST_F(TerminalPosRepoTest, EveryCallSendsItsRequestToItsService) {
    const auto all = calls();
    struct Sent {
        const char* verb;
        std::string path;
        std::string body;  // "" for none
        std::string reads;
    };
    // One row for each entry of sentCalls, in the same order; a call added there needs its row at
    // the same place here.
    const Sent expected[] = {
        {"GET", "/terminal/TDB-0042/info", "",
         R"({"terminalId":"T-7","deviceName":"PAX A35","appName":"TDB POS","version":"2.1"})"},
        {"POST", "/terminal/TDB-0042/purchase", tdbPurchase().toJson().dump(),
         R"({"success":true,"requestId":"tenant-7/1714550000000","amount1":15000.0,"approvalCode":"A1B2C3","responseCode":0})"},
        {"GET", "/", "",
         R"({"serialNumber":"TDB-0042","info":{"terminalId":"T-7","deviceName":"PAX A35","appName":"TDB POS","version":"2.1"},"portName":"COM3"})"},
        {"GET", "/requestToPos/message", "", R"({"data":"","responseCode":"0","responseDesc":"Approved"})"},
        {"POST", "/sale", databankSale().toJson().dump(),
         R"({"status":true,"response":{"dbRefNo":"1714550000000","responseCode":"000","responseMsg":"Approved"}})"},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& [name, service, call] = all[i];
        SCOPED_TRACE(name);
        // Three of the calls go to the same service, so it is emptied before each one to leave a
        // single request to look at.
        service->clearRequests();
        const TerminalOutcome got = call();
        EXPECT_TRUE(got.success);
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.result, expected[i].reads);
        const auto seen = service->requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, expected[i].verb);
        EXPECT_EQ(seen[0].path, expected[i].path);
        EXPECT_EQ(seen[0].body, expected[i].body);
    }
    // The Golomt address is used exactly as the caller built it.
    EXPECT_EQ(services.golomt->requests()[0].query, "data=" + golomtRequest("1"));
    // Guards the sample itself: without a "+" or "/" in the text, the comparison above would say
    // nothing about those characters.
    EXPECT_NE(golomtRequest("1").find_first_of("+/"), std::string::npos);
    EXPECT_EQ(stub->requestCount(), 0u);  // nothing reached the hospital server
}

TEST_F(TerminalPosRepoTest, TheProbesAnswerAsTheServicesDo) {
    // Operation 26 is answered with code "00", where the sale in the test above got "0"; both must
    // reach the caller as sent.
    const auto golomt = terminalOutcome(terminals.requestGolomtPos(golomtAddress("26")));
    EXPECT_TRUE(golomt.success);
    EXPECT_EQ(golomt.result, R"({"data":"","responseCode":"00","responseDesc":"Approved"})");
    const auto list = Json::parse(
        R"({"data":[{"serialNumber":"S-1","info":{"terminalId":"T","deviceName":"D","appName":"A","version":"1"},"portName":"COM1"}]})");
    services.tdb->on("GET", "/", StubReply::json(list.dump()));
    // This record has no empty fields, so its plain dump equals the shortened form.
    EXPECT_EQ(terminalOutcome(terminals.getTdbPoses(services.tdbAddress())).result, list["data"][0].dump());
}

// A decline is the service's answer and reaches the caller as it came; every other outcome is an
// unsuccessful answer without a result. Nothing is retried.
TEST_F(TerminalPosRepoTest, EveryOutcomeOfEveryService) {
    // Shortened: a silent terminal is given up after 0.5 s, other calls after 0.1 s; the five
    // calls of a case are in flight together.
    Crud::setTimeLimits({std::chrono::milliseconds(100), std::chrono::milliseconds(100), std::chrono::milliseconds(500)});
    struct Case {
        TerminalBehaviour behaviour;
        bool success;
        int status;
        bool hasResult;
    };
    // A decline counts as success with a result, so callers must look into the record to learn
    // that the card was refused. A malformed answer is the reverse: status 200, but neither
    // success nor a result. A silent service gives 999, the status used when no answer came.
    const Case cases[] = {
        {TerminalBehaviour::approve, true, 200, true},
        {TerminalBehaviour::decline, true, 200, true},
        {TerminalBehaviour::refuse, false, 503, false},
        {TerminalBehaviour::silent, false, 999, false},
        {TerminalBehaviour::slow, true, 200, true},  // longer than the other calls' limit
        {TerminalBehaviour::malformed, false, 200, false},
    };
    for (const auto& c : cases) {
        // 250 ms lies between the 100 ms of the other calls and the 500 ms of a terminal, so the
        // slow case passes only under the terminal's limit.
        services.script(c.behaviour, std::chrono::milliseconds(250));
        for (auto* service : {services.tdb.get(), services.golomt.get(), services.databank.get()}) service->clearRequests();
        const auto all = sentCalls();
        std::vector<Pending> inFlight;
        // All five are sent before the first is waited for, so a case lasts about as long as its
        // slowest call and not the sum.
        for (const auto& [name, service, path, send] : all) inFlight.push_back(send());
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto& [name, service, path, send] = all[i];
            SCOPED_TRACE(std::string(name) + " " + std::to_string(int(c.behaviour)));
            const TerminalOutcome got = inFlight[i]();
            EXPECT_EQ(got.success, c.success);
            EXPECT_EQ(got.status, c.status);
            EXPECT_EQ(got.hasResult, c.hasResult);
            const auto seen = service->requests();
            // Counted by path, since three calls share one service and its list holds requests of
            // the others too.
            EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [&path = path](const RecordedRequest& r) { return r.path == path; }), 1);
        }
        // Nothing else reached the services: one request per call, none retried.
        EXPECT_EQ(services.tdb->requestCount(), 3u);
        EXPECT_EQ(services.golomt->requestCount(), 1u);
        EXPECT_EQ(services.databank->requestCount(), 1u);
    }
    services.script(TerminalBehaviour::decline);
    const auto databank = QCoro::waitFor(terminals.requestDatabank(services.databankAddress(), databankSale()));
    ASSERT_TRUE(databank.result);
    // The decline sits inside the record: the call has a result, and its status field is false.
    EXPECT_EQ(databank.result->status, false);
    EXPECT_EQ(databank.result->errorMessage, "Card declined");
    EXPECT_EQ(terminalOutcome(terminals.requestTdbPos(services.tdbAddress(), test::TerminalServices::kSerial, tdbPurchase())).result,
              R"({"success":false,"responseCode":51,"error":"Card declined"})");
}

// An answer without a key the record requires does not read: the call fails without a result; a
// list of such records leaves them out.
TEST_F(TerminalPosRepoTest, AnAnswerLackingARequiredKeyFailsTheCall) {
    struct Case {
        test::StubServer* service;
        const char* verb;
        const char* path;
        const char* answer;
        std::function<TerminalOutcome()> call;
    };
    // These read the fixture when they are called, so each uses the reply set for its row in the
    // loop below.
    const auto golomt = [&] { return terminalOutcome(terminals.requestGolomtPos(golomtAddress("1"))); };
    const auto info = [&] { return terminalOutcome(terminals.getTdbPos(services.tdbAddress(), test::TerminalServices::kSerial)); };
    const auto purchase = [&] {
        return terminalOutcome(terminals.requestTdbPos(services.tdbAddress(), test::TerminalServices::kSerial, tdbPurchase()));
    };
    // The Golomt rows lack data, or wrap the answer in a PosResult that is a number or broken
    // JSON. The info row lacks appName and version. In the purchase row the date is a number;
    // absent keys alone would not stop it, as the decline above reads without a date.
    const Case cases[] = {
        {services.golomt.get(), "GET", "/requestToPos/message", R"({"responseCode":"0"})", golomt},
        {services.golomt.get(), "GET", "/requestToPos/message", R"({"PosResult":5})", golomt},
        {services.golomt.get(), "GET", "/requestToPos/message", R"({"PosResult":"{responseCode"})", golomt},
        {services.tdb.get(), "GET", "/terminal/TDB-0042/info", R"({"terminalId":"T-7","deviceName":"PAX"})", info},
        {services.tdb.get(), "POST", "/terminal/TDB-0042/purchase", R"({"success":true,"date":20240501})", purchase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Replaces the scripted reply of this one route, leaving the service's other routes as
        // they were.
        c.service->on(c.verb, c.path, StubReply::json(c.answer));
        const TerminalOutcome got = c.call();
        EXPECT_FALSE(got.success);
        EXPECT_FALSE(got.hasResult);
    }
    // In the list of terminals such a terminal is left out, as any page leaves out what does not read.
    for (const char* answer :
         {R"([{"serialNumber":"S-1","portName":"COM1"}])",
          R"({"data":[{"serialNumber":"S-1","info":{"terminalId":"T","deviceName":"D","appName":"A"},"portName":"COM1"}]})"}) {
        SCOPED_TRACE(answer);
        services.tdb->on("GET", "/", StubReply::json(answer));
        const auto got = QCoro::waitFor(terminals.getTdbPoses(services.tdbAddress()));
        // Unlike a single record, a list does not fail over an unreadable entry: the call
        // succeeds, the entry is dropped, and leftOut counts it.
        EXPECT_TRUE(got.isSuccess);
        ASSERT_TRUE(got.result);
        EXPECT_TRUE(got.result->data.empty());
        EXPECT_EQ(got.result->leftOut.count, 1);
    }
}

TEST_F(TerminalPosRepoTest, AServiceThatIsNotRunningGives999AndNoResult) {
    // Taken before the reset, because the address comes from the service that is about to be
    // destroyed.
    const std::string address = services.tdbAddress();
    services.tdb.reset();  // closes its port
    const auto got = terminalOutcome(terminals.getTdbPos(address, test::TerminalServices::kSerial));
    EXPECT_FALSE(got.success);
    // A refused connection gives the same 999 as a terminal that stays silent.
    EXPECT_EQ(got.status, 999);
    EXPECT_FALSE(got.hasResult);
}

TEST_F(TerminalPosRepoTest, TerminalRequestsCarryNeitherTheTokenNorTheTenant) {
    // Both values are set, so that their absence from the requests is not merely for want of
    // something to send.
    prefs().setToken("tok-1");
    prefs().setTenantId("tenant-7");
    for (const auto& [name, service, call] : calls()) {
        SCOPED_TRACE(name);
        service->clearRequests();
        call();
        const auto seen = service->requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FALSE(seen[0].hasHeader("Authorization"));
        EXPECT_FALSE(seen[0].hasHeader("X-Tenant-Id"));
        EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    }
}

TEST_F(TerminalPosRepoTest, TerminalRequestsAreNeverCachedNorKeptForAResend) {
    // The requests are only built here, not sent, so the address need not lead anywhere. Without a
    // box name there is no place to cache the answer under.
    EXPECT_FALSE(TerminalPosRepoImpl::tdbInfoRequest("http://127.0.0.1:1", "S").hiveBoxName);
    EXPECT_FALSE(TerminalPosRepoImpl::tdbTerminalsRequest("http://127.0.0.1:1").hiveBoxName);
    // Offline and refused with 503 at once, and both calls are POSTs that charge a card: sending
    // them again later could charge the customer twice, so the list of failed requests must stay
    // empty.
    setNetwork(false);
    services.tdb->on("POST", "/terminal/TDB-0042/purchase", StubReply::json(R"({"message":"down"})", 503));
    services.databank->on("POST", "/sale", StubReply::json(R"({"message":"down"})", 503));
    EXPECT_FALSE(terminalOutcome(terminals.requestTdbPos(services.tdbAddress(), test::TerminalServices::kSerial, tdbPurchase())).success);
    EXPECT_FALSE(terminalOutcome(terminals.requestDatabank(services.databankAddress(), databankSale())).success);
    EXPECT_TRUE(HiveQorImpl::getListData("failedRequests").empty());
}

// A terminal may take as long as the customer at it; the other calls keep the pipeline's limit.
TEST_F(TerminalPosRepoTest, ATerminalRequestWaitsLongerThanTheOtherCalls) {
    // At least ten minutes, in the unscaled limits.
    EXPECT_GE(Crud::timeLimits().terminal, std::chrono::milliseconds(600000));
    // The limit is set in each request builder separately, so all five are checked one by one.
    EXPECT_EQ(TerminalPosRepoImpl::golomtRequest("http://127.0.0.1:1/x").timeLimit, Crud::timeLimits().terminal);
    EXPECT_EQ(TerminalPosRepoImpl::tdbInfoRequest("http://127.0.0.1:1", "S").timeLimit, Crud::timeLimits().terminal);
    EXPECT_EQ(TerminalPosRepoImpl::tdbPurchaseRequest("http://127.0.0.1:1", "S", tdbPurchase()).timeLimit,
              Crud::timeLimits().terminal);
    EXPECT_EQ(TerminalPosRepoImpl::databankRequest("http://127.0.0.1:1", databankSale()).timeLimit,
              Crud::timeLimits().terminal);
    EXPECT_EQ(TerminalPosRepoImpl::tdbTerminalsRequest("http://127.0.0.1:1").timeLimit, Crud::timeLimits().terminal);

    EXPECT_GT(Crud::timeLimits().terminal, Crud::timeLimits().request);

    // Scaled down: both replies come 0.3 s late, between the two limits; both are in flight together.
    Crud::setTimeLimits({std::chrono::milliseconds(100), std::chrono::milliseconds(100), std::chrono::milliseconds(3000)});
    // 300 ms is above the 100 ms of the hospital call and far below the 3000 ms of the terminal,
    // so the same delay must end the one and not the other.
    services.script(TerminalBehaviour::slow, std::chrono::milliseconds(300));
    StubReply slow = StubReply::json("{}");
    slow.delay = std::chrono::milliseconds(300);
    stub->on("GET", "/main/ping", slow);
    // Both calls start here, before either is waited for, so their delays overlap.
    auto terminal = terminals.requestDatabank(services.databankAddress(), databankSale());
    auto ping = Crud::baseRequest("GET", url("/main/ping"), std::monostate{}, std::nullopt);
    EXPECT_TRUE(terminalOutcome(std::move(terminal)).success);
    const auto hospital = QCoro::waitFor(std::move(ping));
    EXPECT_FALSE(hospital.isSuccess);
    // Given up at its own limit with 999, although a terminal call was allowed to wait longer at
    // the same time.
    EXPECT_EQ(hospital.statusCode, 999);
}

} // namespace
