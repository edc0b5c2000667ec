// The visit repository against the loopback stub.
#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/orders/order_bodies.h"
#include "core/reception/visit.h"
#include "core/reception/visit_repo.h"
#include "support/request_table.h"

using namespace his;
using his::test::sentCall;
using his::test::StubReply;

namespace {

class VisitRepoTest : public test::RequestTableTest {
protected:
    BaseFilter filter;
    VisitRepoImpl& visits = VisitRepoImpl::instance();

    // Builds the smallest registration the tests need: one line for service s1, ordered for
    // patient p1.
    static CreateBodyMultipleOrder oneLine() {
        OrderDetailComplete line;
        line.serviceId = "s1";
        std::vector<OrderDetailComplete> lines;
        lines.push_back(line);
        return CreateBodyMultipleOrder(std::move(lines), "p1");
    }
};

TEST_F(VisitRepoTest, VisitRepositoryEndpoints) {
    const auto registration = oneLine();
    // The expected body is put together by hand because the order lines go out twice, under
    // "orderDetails" and again under "details".
    Json registrationSent = Json::object();
    registrationSent["patientId"] = "p1";
    registrationSent["orderDetails"] = Json::array({registration.orderDetails.front().toJson()});
    registrationSent["details"] = registrationSent["orderDetails"];
    // A partial visit goes out with its set keys and "voided" only: the cleaning drops the rest.
    const Visit visit = Visit::partial("v1", {.status = "IN_PROGRESS", .notes = ""});
    // A row holds its name, method, path, expected request body, stub reply, expected id and the
    // call. checkAllBooked gives an optional bool instead of a response, so its row fills the
    // SentCall itself. The complete row expects no id although the reply carries v9, because that
    // call hands back no parsed record.
    checkRows({
        {"checkAllBooked", "GET", "/main/visit/v1/check-all-booked", std::nullopt, "true", std::nullopt,
         [&] {
             const auto booked = QCoro::waitFor(visits.checkAllBooked("v1"));
             return test::SentCall{booked.has_value(), false, std::nullopt};
         }},
        {"complete", "POST", "/main/visit/complete", registrationSent, R"({"id":"v9"})", std::nullopt,
         [&] { return sentCall(visits.complete(registration)); }},
        {"searchVisit", "POST", "/main/visit/search", filter.toJson(), R"({"data":[{"id":"v1"}],"totalCount":1})", "v1",
         [&] { return sentCall(visits.searchVisit(filter)); }},
        {"getVisit", "GET", "/main/visit/v1", std::nullopt, R"({"id":"v1"})", "v1",
         [&] { return sentCall(visits.getVisit("v1")); }},
        {"updateVisit", "PUT", "/main/visit/v1", Json::parse(R"({"id":"v1","voided":false,"status":"IN_PROGRESS"})"), R"({"id":"v1"})",
         "v1", [&] { return sentCall(visits.updateVisit("v1", visit)); }},
    });
}

// Only the exact texts "true" and "false" of a successful call answer; anything else is none.
TEST_F(VisitRepoTest, CheckAllBookedReadsTheExactReplyText) {
    // The optional keeps "not all booked" (false) apart from "no usable answer" (none).
    struct Case {
        const char* reply;
        int status;
        std::optional<bool> booked;
    };
    const Case cases[] = {
        {"true", 200, true},       {"false", 200, false},     {"TRUE", 200, std::nullopt},
        {"True", 200, std::nullopt}, {"\"true\"", 200, std::nullopt}, {"true\n", 200, std::nullopt},
        {"", 200, std::nullopt},   {"1", 200, std::nullopt},  {R"({"booked":true})", 200, std::nullopt},
        {"true", 500, std::nullopt}, {"false", 404, std::nullopt},
    };
    for (const auto& c : cases) {
        // The same path is registered again for each row, so the test counts on the newest reply
        // replacing the one before.
        stub->on("GET", "/main/visit/v1/check-all-booked", StubReply::json(c.reply, c.status));
        EXPECT_EQ(QCoro::waitFor(visits.checkAllBooked("v1")), c.booked) << c.reply << " " << c.status;
    }
}

TEST_F(VisitRepoTest, CheckAllBookedWithoutAServerOrAnIdIsNone) {
    // The stub would answer "true" to any request, so a none for the empty id can only mean that
    // nothing was sent; the request count confirms it.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json("true"); });
    EXPECT_EQ(QCoro::waitFor(visits.checkAllBooked("")), std::nullopt);
    EXPECT_EQ(stub->requestCount(), 0u);
    // With the server gone a valid id fails in transport, and that too must come back as none
    // instead of an exception.
    stopServer();
    EXPECT_EQ(QCoro::waitFor(visits.checkAllBooked("v1")), std::nullopt);
}

TEST_F(VisitRepoTest, RegistrationBodyIsNotLogged) {
    stub->on("POST", "/main/visit/complete", StubReply::json(R"({"id":"v9"})"));
    auto registration = oneLine();
    // A distinctive id makes the body easy to find, should any part of it reach the log.
    registration.patientId = "patient-secret-77";
    const auto r = QCoro::waitFor(visits.complete(registration));
    EXPECT_TRUE(r.isSuccess);
    EXPECT_EQ(r.body, R"({"id":"v9"})");
    // Success does not imply a record here: the reply stays available as raw text while the result
    // is empty.
    EXPECT_FALSE(r.result);
    // Both captured streams are searched, since a leak into either would count.
    for (const auto& line : out) EXPECT_EQ(line.find("patient-secret-77"), std::string::npos) << line;
    for (const auto& line : err) EXPECT_EQ(line.find("patient-secret-77"), std::string::npos) << line;
}

} // namespace
