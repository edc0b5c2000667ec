// The appointment and queue repositories against the loopback stub, with the visit registration
// through which appointments and queue entries are created.
#include <algorithm>

#include <gtest/gtest.h>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_bodies.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_slot.h"
#include "core/appointment/queue_repo.h"
#include "core/appointment/visit_registration.h"
#include "core/base/base_filter.h"
#include "core/orders/order_bodies.h"
#include "core/store/shared_pref.h"
#include "support/request_table.h"

using namespace his;
using his::test::RequestRow;
using his::test::sentCall;
using his::test::StubReply;

namespace {

// The repositories are called one method at a time, and each call's recorded request and decoded
// answer are compared with what is expected. Plain endpoints are rows of a table run by
// checkRows(). Creating an appointment or a queue entry goes another way: the booking is wrapped
// as an order line and posted to the visit registration, which answers with a visit id. The later
// tests cover that answer, the authorization header, empty ids and replies of the wrong shape.
constexpr const char* kBookingRecord = R"({"id":"r1","voided":false})";
constexpr const char* kBookingPage = R"({"data":[{"id":"r1","voided":false}],"totalCount":1,"totalPage":1})";
// An audit row is a list of record, time entry and action. The id expected from it is m1, from the
// second element, not the record's r1.
constexpr const char* kAuditRows = R"({"data":[[{"id":"r1"},{"id":"m1","timestamp":1700000000000},"UPDATE"]]})";

// One slot booking shared by the endpoint, registration and other-hospital tests, so the bodies
// expected there must match these values.
CreateBodyAppointment slotBooking() {
    return CreateBodyAppointment("sl1", DateTime::local(2025, 3, 3, 14, 5), false, "loc1", nullptr, "p1", "s1",
                                 "CONSULT", "sp1");
}

// The queue counterpart differs where it matters to the tests: it has a practitioner, d1, and its
// emd flag is true.
CreateBodyAppointmentQueue queueBooking() {
    return CreateBodyAppointmentQueue(DateTime::local(2025, 3, 3, 9, 0), true, "room3", nullptr, "p1", "d1", "q1", "s1",
                                      "sp1");
}

// The slot booking's registration as it goes out: the booking's keys first, the line's own keys
// in place; the booking's location (and service type) survive the line's empty keys.
Json slotBookingRegistration() {
    // The unfilled keys are written out as null here. The public booking of the same values leaves
    // them out, so the two expected bodies can't be swapped.
    const Json line = Json::parse(R"({"patientId":"p1","appointmentSlotId":"sl1","dateTime":"2025-03-03T14:05:00.000",
        "practitionerId":null,"checkInTime":null,"duration":null,"purpose":null,"description":null,"comments":null,
        "orderId":null,"serviceId":"s1","equipmentId":null,"isOnline":null,"serviceType":"CONSULT","status":null,
        "specialityId":"sp1","emd":false,"parentVisitId":null,"basedOnId":null,"externalHospitalId":null,
        "locationId":"loc1","quantity":null,"organizationId":null,"comment":null,"primary":true,"episodeId":null,
        "fromBaseType":null})");
    Json body = Json::object();
    body["patientId"] = "p1";
    // The same line goes out twice, under orderDetails and under details.
    body["orderDetails"] = Json::array({line});
    body["details"] = Json::array({line});
    return body;
}

// The queue booking's registration: its practitioner and location survive as well.
Json queueBookingRegistration() {
    // priorityComment is an empty text, not null, though the booking doesn't pass one. The
    // check-in time of 09:00 goes out with milliseconds.
    const Json line = Json::parse(R"({"queueId":"q1","patientId":"p1","practitionerId":"d1","serviceId":"s1",
        "priorityComment":"","checkInAt":"2025-03-03T09:00:00.000","specialityId":"sp1","parentVisitId":null,
        "emd":true,"basedOnId":null,"locationId":"room3","serviceType":null,"quantity":null,"organizationId":null,
        "comment":null,"primary":true,"episodeId":null,"fromBaseType":null,"equipmentId":null})");
    Json body = Json::object();
    body["patientId"] = "p1";
    body["orderDetails"] = Json::array({line});
    body["details"] = Json::array({line});
    return body;
}

// The base class supplies the stub and the table runner. The default filter is enough, since the
// search rows check that it is sent as it is.
class AppointmentReposTest : public test::RequestTableTest {
protected:
    BaseFilter filter;
    // Both repositories are reached through instance(), so the tests share them instead of
    // building new ones.
    AppointmentRepoImpl& appointments = AppointmentRepoImpl::instance();
    QueueRepoImpl& queues = QueueRepoImpl::instance();
};

// Covers one call for each endpoint, with bodies prepared first so that the rows can refer to
// them.
TEST_F(AppointmentReposTest, AppointmentRepositoryEndpoints) {
    const Json f = filter.toJson();
    // Booking and enabling a slot are expected to send an empty object. Rows with nullopt in this
    // place name no JSON body at all.
    const Json empty = Json::object();
    const CreateBodyAppointmentNote note("ap1", "Late", std::nullopt);
    UpdateBodyAppointment update;
    update.status = "CONFIRMED";
    // The empty comment isn't sent: the expected body holds the status alone.
    update.comments = "";
    const CreateBodyCancelAppointment cancel("ap1", "Sick");
    // The left-out third value, like the one in the note above, has no key in the body, not even a
    // null.
    const CreateBodyAppointmentTransfer transfer("ap1", "sl2", std::nullopt);
    const auto booking = slotBooking();
    // For another hospital the booking goes out directly, without order lines and with just its
    // filled keys.
    const Json bookingSent = Json::parse(R"({"patientId":"p1","appointmentSlotId":"sl1","dateTime":"2025-03-03T14:05:00.000",
        "serviceId":"s1","serviceType":"CONSULT","specialityId":"sp1","emd":false,"locationId":"loc1"})");
    // The other hospital is the same stub under a path prefix, so its requests are recorded
    // alongside the home ones.
    const std::string otherHospital = url("/other").toStdString();
    // Each row gives the name, method, path, expected body, canned reply, expected id and the call
    // itself. createInvoice expects no id because its reply is a bare text, covered by a test of
    // its own. getAppointment uses "ap 1" to check that an id with a space reaches the server
    // intact.
    checkRows({
        {"searchAppointment", "POST", "/appointment/appointment/search", f, kBookingPage, "r1",
         [&] { return sentCall(appointments.searchAppointment(filter)); }},
        {"searchAppointmentSlot", "POST", "/appointment/appointment-slot/search", f, kBookingPage, "r1",
         [&] { return sentCall(appointments.searchAppointmentSlot(filter)); }},
        {"searchAppointmentSlotWithAppointment", "POST", "/appointment/appointment-slot/get-appointment-slot-list", f,
         R"({"data":[{"appointmentSlot":{"id":"r1"}}],"totalCount":1})", "r1",
         [&] {
             // Its rows have no id of their own: the slot's is read.
             const auto r = QCoro::waitFor(appointments.searchAppointmentSlotWithAppointment(filter));
             // The checks run from left to right, so front() is reached only when there is a
             // result with at least one row.
             const bool slot = r.result && !r.result->data.empty() && r.result->data.front().appointmentSlot;
             // Without a slot the id stays empty, and the row fails on the comparison instead of
             // on a bad access.
             return test::SentCall{r.isSuccess, r.result.has_value(),
                                   slot ? r.result->data.front().appointmentSlot->id : std::nullopt};
         }},
        {"createInvoice", "POST", "/odoo/account/create-invoice/v1", std::nullopt, "1042", std::nullopt,
         [&] { return sentCall(appointments.createInvoice("v1")); }},
        {"searchAppointmentAudit", "GET", "/appointment/appointment-audit/entity/audit/ap1", std::nullopt, kAuditRows,
         "m1", [&] { return sentCall(appointments.searchAppointmentAudit("ap1")); }},
        {"getAppointmentSlotAudit", "GET", "/appointment/appointment-slot-audit/entity/audit/sl1", std::nullopt,
         kAuditRows, "m1", [&] { return sentCall(appointments.getAppointmentSlotAudit("sl1")); }},
        {"searchAppointmentNote", "POST", "/appointment/appointment-note/search", f, kBookingPage, "r1",
         [&] { return sentCall(appointments.searchAppointmentNote(filter)); }},
        {"createAppointmentNote", "POST", "/appointment/appointment-note/",
         Json::parse(R"({"appointmentId":"ap1","note":"Late"})"), kBookingRecord, "r1",
         [&] { return sentCall(appointments.createAppointmentNote(note)); }},
        {"createAppointment", "POST", "/main/visit/complete", slotBookingRegistration(), R"({"id":"v9"})", "v9",
         [&] { return sentCall(appointments.createAppointment(booking)); }},
        {"book", "PUT", "/appointment/appointment/ap1/book", empty, kBookingRecord, "r1",
         [&] { return sentCall(appointments.book("ap1")); }},
        {"updateAppointment", "PUT", "/appointment/appointment/ap1", Json::parse(R"({"status":"CONFIRMED"})"),
         kBookingRecord, "r1", [&] { return sentCall(appointments.updateAppointment("ap1", update)); }},
        {"createPublicAppointment", "POST", "/other/appointment/public/appointment/", bookingSent, kBookingRecord, "r1",
         [&] { return sentCall(appointments.createPublicAppointment(otherHospital, booking)); }},
        {"cancelAppointment", "POST", "/appointment/appointment/cancel-appointment",
         Json::parse(R"({"appointmentId":"ap1","cancellationReason":"Sick"})"), kBookingRecord, "r1",
         [&] { return sentCall(appointments.cancelAppointment(cancel)); }},
        {"enableAppointmentSlot", "PUT", "/appointment/appointment-slot/sl1/enable", empty, kBookingRecord, "r1",
         [&] { return sentCall(appointments.enableAppointmentSlot("sl1")); }},
        {"disableAppointmentSlot", "PUT", "/appointment/appointment-slot/sl1/disable",
         Json::parse(R"({"reason":"Broken chair"})"), kBookingRecord, "r1",
         [&] { return sentCall(appointments.disableAppointmentSlot("sl1", "Broken chair")); }},
        {"transferAppointment", "POST", "/appointment/appointment/transfer-appointment",
         Json::parse(R"({"appointmentId":"ap1","transferToSlotId":"sl2"})"), kBookingRecord, "r1",
         [&] { return sentCall(appointments.transferAppointment(transfer)); }},
        {"calling", "PUT", "/appointment/appointment/ap1/status/calling", std::nullopt, kBookingRecord, "r1",
         [&] { return sentCall(appointments.calling("ap1")); }},
        {"getAppointment", "GET", "/appointment/appointment/ap 1", std::nullopt, kBookingRecord, "r1",
         [&] { return sentCall(appointments.getAppointment("ap 1")); }},
    });
}

// The same table for the queue. createQueueEntry shares its path with createAppointment, so the
// expected body is what sets the two apart.
TEST_F(AppointmentReposTest, QueueRepositoryEndpoints) {
    const Json f = filter.toJson();
    // Only the two fields set below are expected in the body; the others are left out.
    UpdateBodyQueueEntry update;
    update.status = "CALLED";
    update.priority = 2;
    const auto booking = queueBooking();
    checkRows({
        {"searchQueueEntry", "POST", "/queue/queue-entry/search", f, kBookingPage, "r1",
         [&] { return sentCall(queues.searchQueueEntry(filter)); }},
        {"searchQueueRoom", "POST", "/queue/queue/search", f, kBookingPage, "r1",
         [&] { return sentCall(queues.searchQueueRoom(filter)); }},
        {"createQueueEntry", "POST", "/main/visit/complete", queueBookingRegistration(), R"({"id":"v9"})", "v9",
         [&] { return sentCall(queues.createQueueEntry(booking)); }},
        {"getQueueEntry", "GET", "/queue/queue-entry/e1", std::nullopt, kBookingRecord, "r1",
         [&] { return sentCall(queues.getQueueEntry("e1")); }},
        {"calling", "PUT", "/queue/queue-entry/e1/status/calling", std::nullopt, kBookingRecord, "r1",
         [&] { return sentCall(queues.calling("e1")); }},
        {"updateQueueEntry", "PUT", "/queue/queue-entry/e1", Json::parse(R"({"priority":2,"status":"CALLED"})"),
         kBookingRecord, "r1", [&] { return sentCall(queues.updateQueueEntry("e1", update)); }},
    });
}

// The registration's answer: status 200 whatever the server said, its success flag and message,
// and the visit id read from the reply text.
TEST_F(AppointmentReposTest, VisitRegistrationAnswers) {
    // An empty message or id means that none may be returned, which is checked as strictly as a
    // given one.
    struct Case {
        const char* name;
        int status;
        const char* reply;
        bool success;
        std::optional<std::string> message;
        std::optional<std::string> id;
    };
    // A success without a readable id is still a success. The text v9, a list holding the id and
    // the number 9 each give true with no id, because the id must be a text in an object. For the
    // 409 the server's message is kept.
    const Case cases[] = {
        {"registered", 200, R"({"id":"v9","status":"REGISTERED"})", true, std::nullopt, "v9"},
        {"registered with a message", 201, R"({"id":"v9","message":"Done"})", true, "Done", "v9"},
        {"empty reply", 200, "", true, std::nullopt, std::nullopt},
        {"not JSON", 200, "v9", true, std::nullopt, std::nullopt},
        {"a list", 200, R"([{"id":"v9"}])", true, std::nullopt, std::nullopt},
        {"an id that is not text", 200, R"({"id":9})", true, std::nullopt, std::nullopt},
        {"refused", 409, R"({"message":"Slot taken","validation":{"slot":"taken"}})", false, "Slot taken", std::nullopt},
        {"server error without a message", 500, "", false, std::nullopt, std::nullopt},
    };
    const auto appointmentBooking = slotBooking();
    const auto queueEntry = queueBooking();
    for (const auto& c : cases) {
        // Registering again replaces the previous case's answer. Both repositories post to this
        // path, so one reply serves the two calls.
        stub->on("POST", "/main/visit/complete", StubReply::json(c.reply, c.status));
        // Both ways of registering are held to the same expectations, so a change to one of them
        // alone would show here.
        const ResponseHelper<std::string> answers[] = {QCoro::waitFor(appointments.createAppointment(appointmentBooking)),
                                                       QCoro::waitFor(queues.createQueueEntry(queueEntry))};
        for (const auto& r : answers) {
            // Adds the case name to any failure below, which would otherwise look the same for
            // every case.
            SCOPED_TRACE(c.name);
            // Even the 409 and 500 cases read 200, so a caller has to go by isSuccess and not by
            // the status.
            EXPECT_EQ(r.statusCode, 200);
            EXPECT_EQ(r.isSuccess, c.success);
            // The server's own words only: no status text ("OK", "Internal server error") passes as one.
            EXPECT_EQ(r.message, c.message);
            EXPECT_EQ(r.result, c.id);
            EXPECT_FALSE(r.error);
            EXPECT_FALSE(r.body);
            // The refused case does send validation details, yet they aren't passed on.
            EXPECT_FALSE(r.validation);
        }
    }
}

// With no server there is no reply to read, and the outcome has the same form as a refusal: status
// 200, no success, no id.
TEST_F(AppointmentReposTest, RegistrationWithoutAServerIsAFailureWithStatus200) {
    stopServer();
    const auto r = QCoro::waitFor(appointments.createAppointment(slotBooking()));
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_FALSE(r.isSuccess);
    EXPECT_FALSE(r.result);
}

// Compares the typed order line with the JSON written from it. The line's own practitioner and
// location are empty, while the written text has the booking's d1 and room3.
TEST_F(AppointmentReposTest, PrimaryOrderLineCarriesOnlyTheBookingAndItsFixedKeys) {
    const auto registration = primaryOrderRegistration(primaryOrderOf(queueBooking()));
    // Must hold before front() is taken below.
    ASSERT_EQ(registration.orderDetails.size(), 1u);
    const auto& line = registration.orderDetails.front();
    EXPECT_EQ(line.primary, true);
    EXPECT_EQ(line.serviceId, "s1");
    EXPECT_EQ(line.specialityId, "sp1");
    EXPECT_EQ(line.emd, true);
    // The booking does have a practitioner and a location, but they aren't copied into the line's
    // own fields. The written form further down shows where they come through.
    EXPECT_FALSE(line.practitionerId);
    EXPECT_FALSE(line.locationId);
    EXPECT_FALSE(line.quantity);
    EXPECT_EQ(registration.patientId, "p1");
    // The registration names the patient alone at its top level; the service stays on the order
    // line.
    EXPECT_FALSE(registration.visitId);
    EXPECT_FALSE(registration.serviceId);
    // The fixed keys are empty, so the booking's values reach the server.
    const Json written = line.toJson();
    // If the line's empty field were written over the booking's key, this would be null instead of
    // d1.
    EXPECT_EQ(written["practitionerId"], "d1");
    EXPECT_EQ(written["locationId"], "room3");
    EXPECT_EQ(written["queueId"], "q1");
    EXPECT_EQ(written["priorityComment"], "");
}

TEST_F(AppointmentReposTest, InvoiceIdIsTheReplyText) {
    stub->on("POST", "/odoo/account/create-invoice/v1", StubReply::json("1042"));
    // The reply 1042 is expected back as the text in body, not as a decoded result.
    const auto r = QCoro::waitFor(appointments.createInvoice("v1"));
    EXPECT_TRUE(r.isSuccess);
    EXPECT_EQ(r.body, "1042");
}

TEST_F(AppointmentReposTest, OtherHospitalBookingGoesWithoutAuthorization) {
    // The token is stored first, so a missing header on the other hospital's request can't be due
    // to there being no token.
    prefs().setToken("secret-token");
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json(kBookingRecord); });
    QCoro::waitFor(appointments.createPublicAppointment(url("/other").toStdString(), slotBooking()));
    // The home request is the counterpart: it is sent with the same token in place and must carry
    // it.
    QCoro::waitFor(appointments.getAppointment("ap1"));
    const auto other = stub->requestsTo("POST", "/other/appointment/public/appointment/");
    // Makes sure the request arrived before its headers are looked at.
    ASSERT_EQ(other.size(), 1u);
    EXPECT_FALSE(other.front().hasHeader("authorization"));
    const auto home = stub->requestsTo("GET", "/appointment/appointment/ap1");
    ASSERT_EQ(home.size(), 1u);
    EXPECT_EQ(home.front().header("authorization"), "Bearer secret-token");
}

TEST_F(AppointmentReposTest, EmptyIdsSendNothing) {
    // The stub would answer any request with a good record, so a failure below can't come from the
    // server.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json(kBookingRecord); });
    EXPECT_FALSE(QCoro::waitFor(appointments.getAppointment("")).isSuccess);
    // The reason is filled in, so it is the empty id alone that makes the call fail.
    EXPECT_FALSE(QCoro::waitFor(appointments.disableAppointmentSlot("", "Broken")).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(appointments.createInvoice("")).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(appointments.searchAppointmentAudit("")).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(queues.calling("")).isSuccess);
    // Confirms that the calls stopped before sending, across both repositories.
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(AppointmentReposTest, RepliesOfTheWrongShapeAreFailuresOrEmpty) {
    // A search needs a list under data. A single object there makes the whole call fail, unlike a
    // bad row inside a list.
    stub->on("POST", "/appointment/appointment/search", StubReply::json(R"({"data":{"id":"r1"}})"));
    EXPECT_FALSE(QCoro::waitFor(appointments.searchAppointment(filter)).isSuccess);
    stub->on("GET", "/appointment/appointment-audit/entity/audit/ap1", StubReply::json(R"({"data":{"id":"r1"}})"));
    EXPECT_FALSE(QCoro::waitFor(appointments.searchAppointmentAudit("ap1")).isSuccess);
    // A list where one record is expected. For this and the unreadable text below, the checks ask
    // just that no record comes back.
    stub->on("GET", "/appointment/appointment/ap1", StubReply::json(R"(["r1"])"));
    const auto listed = QCoro::waitFor(appointments.getAppointment("ap1"));
    EXPECT_FALSE(listed.result);
    stub->on("GET", "/queue/queue-entry/e1", StubReply::json("not json"));
    EXPECT_FALSE(QCoro::waitFor(queues.getQueueEntry("e1")).result);
}

// An audit row that is not [record, time, action] of the right kinds is left out with a log
// line; the other rows stay, in order.
TEST_F(AppointmentReposTest, AuditPagesLeaveOutTheRowsThatDoNotRead) {
    // Of the five rows the first and last are good. The second lacks its action, the third is an
    // object and not a list, and the fourth has a start time that doesn't read.
    stub->on("GET", "/appointment/appointment-slot-audit/entity/audit/sl1", StubReply::json(R"({"data":[
        [{"id":"s1","status":"ACTIVE"},{"id":"m1","timestamp":1700000000000},"ADD"],
        [{"id":"s1"},{"id":"m2","timestamp":1700000000000}],
        {"id":"s1"},
        [{"id":"s1","startDateTime":"soon"},{"id":"m3","timestamp":1},"MOD"],
        [{"id":"s1","status":"DISABLED"},{"id":"m4","timestamp":1700000060000},"MOD"]]})"));
    // The bad row comes first here, to show that the good one after it is still read.
    stub->on("GET", "/appointment/appointment-audit/entity/audit/ap1",
             StubReply::json(R"({"data":[[1,2],[{"id":"a1"},{"id":"m5","timestamp":1},"DEL"]]})"));

    const auto slotRows = QCoro::waitFor(appointments.getAppointmentSlotAudit("sl1"));
    // The page counts as a success in spite of three unreadable rows.
    ASSERT_TRUE(slotRows.isSuccess);
    ASSERT_TRUE(slotRows.result);
    ASSERT_EQ(slotRows.result->data.size(), 2u);
    // The ids m1 and m4 show both which rows stayed and that their order was kept.
    EXPECT_EQ(slotRows.result->data[0].id, "m1");
    EXPECT_EQ(slotRows.result->data[0].record.status, "ACTIVE");
    EXPECT_EQ(slotRows.result->data[1].id, "m4");
    EXPECT_EQ(slotRows.result->data[1].action, "MOD");
    // Items count from zero, so item 1 is the second row. Only the start of each log line is
    // compared, which leaves the rest of the wording free.
    for (const char* line : {"Page item 1 left out: AppointmentSlotAudit", "Page item 2 left out: ListResponse",
                             "Page item 3 left out: AppointmentSlot: \"startDateTime\""})
        EXPECT_TRUE(std::any_of(err.begin(), err.end(), [&](const std::string& l) { return l.starts_with(line); }))
            << line;

    const auto bookings = QCoro::waitFor(appointments.searchAppointmentAudit("ap1"));
    ASSERT_TRUE(bookings.result);
    ASSERT_EQ(bookings.result->data.size(), 1u);
    EXPECT_EQ(bookings.result->data[0].action, "DEL");
    // Leaving out a row doesn't lead to a second request for the page.
    EXPECT_EQ(stub->requestsTo("GET", "/appointment/appointment-audit/entity/audit/ap1").size(), 1u);
}

} // namespace
