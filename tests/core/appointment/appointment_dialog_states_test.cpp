// The calendar cells' menus and the holders of the details, history and notes dialogs against the
// stub: what each asks, in which order, and what it keeps.
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/appointment/appointment_dialog_states.h"
#include "core/base/clock.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his::appointment_dialog_states_test {
namespace {

using test::StubReply;

constexpr const char* kSearch = "/appointment/appointment/search";
// The id sl1 is part of the path, so the history tests must open the state for that slot.
constexpr const char* kSlotAudit = "/appointment/appointment-slot-audit/entity/audit/sl1";
constexpr const char* kEntityMap = "/main/app/entity-map";
constexpr const char* kNotes = "/appointment/appointment-note/search";

Appointment appointment(const char* json) { return Appointment::fromJson(Json::parse(json)); }

// An item without a value gives an empty string instead of being skipped, so it still shows up as
// a difference in the comparison.
QStringList values(const std::vector<DropdownItem>& items) {
    QStringList out;
    for (const DropdownItem& item : items) out << item.value.value_or(QString());
    return out;
}

class AppointmentDialogStatesTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The fallback for every path a test does not register itself: an empty page. A test then
        // names only the answers it cares about, and the other calls of a load still succeed.
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[]})"); });
    }
    // Keeps the order in which the requests arrived, which the test of the bookings' audits
    // depends on.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& request : stub->requests()) out.push_back(request.path);
        return out;
    }
    ScopedClock clock_{DateTime::local(2024, 5, 1, 10, 0)};
};

TEST_F(AppointmentDialogStatesTest, TheBookedMenuFollowsTheStatusAndThePaymentStatus) {
    struct Case {
        const char* json;
        QStringList expected;
    };
    // Cancelling is offered only while BOOKED, and notes are missing once CANCELLED. Paying needs
    // both a PENDING payment and a visit, whatever the status: the third row is cancelled and
    // still offers it, the last one is pending without a visit and does not.
    const std::vector<Case> cases = {
        {R"({"id":"ap1","status":"BOOKED","paymentStatus":"PAID","visitId":"v1"})",
         {"Cancel_appointment", "Notes", "View", "Status_history"}},
        {R"({"id":"ap1","status":"BOOKED","paymentStatus":"PENDING","visitId":"v1"})",
         {"Cancel_appointment", "Notes", "View", "To_pay", "Status_history"}},
        {R"({"id":"ap1","status":"CANCELLED","paymentStatus":"PENDING","visitId":"v1"})", {"View", "To_pay", "Status_history"}},
        // No visit to pay for.
        {R"({"id":"ap1","status":"FULFILLED","paymentStatus":"PENDING"})", {"Notes", "View", "Status_history"}},
    };
    for (const Case& c : cases) EXPECT_EQ(values(bookedSlotMenu(appointment(c.json))), c.expected) << c.json;
    const std::vector<DropdownItem> items = bookedSlotMenu(appointment(R"({"id":"ap1","status":"BOOKED"})"));
    // The label differs from the value: the entry with the value "Status_history" is shown as
    // "History".
    EXPECT_EQ(items.back().label, translate("History"));
    // The visit id is percent-encoded, a space as %20 and "&" as %26, so an id with such
    // characters stays one query value. Without a visit the path is empty.
    EXPECT_EQ(toPayPath(std::string("v 1&x")), "/visitDetail?visitId=v%201%26x");
    EXPECT_EQ(toPayPath(std::nullopt), "");
}

TEST_F(AppointmentDialogStatesTest, TheFreeMenuOffersBookingOnlyWhileTheSlotCanBeBooked) {
    struct Case {
        const char* status;
        DateTime start;
        QStringList expected;
    };
    // The clock stands at 10:00. A slot that began at 09:59 gets the same menu as a disabled one
    // although its status is ACTIVE, so both the status and the start decide.
    const std::vector<Case> cases = {
        {"ACTIVE", DateTime::local(2024, 5, 1, 11, 0), {"Appointment_booking", "Disable", "history"}},
        {"DISABLED", DateTime::local(2024, 5, 1, 11, 0), {"Enable", "history"}},
        {"ACTIVE", DateTime::local(2024, 5, 1, 9, 59), {"Enable", "history"}},
    };
    for (const Case& c : cases) {
        AppointmentSlot slot;
        slot.status = c.status;
        slot.startDateTime = c.start;
        EXPECT_EQ(values(freeSlotMenu(slot)), c.expected) << c.status;
    }
}

TEST_F(AppointmentDialogStatesTest, DetailsAskTheServiceOnlyWithAServiceIdAndHintTheCancellationReason) {
    // The state begins its load on construction. Without a service id there is nothing to ask, so
    // after the wait the stub must have seen no request at all.
    AppointmentDetailsState none(appointment(R"({"id":"ap1","status":"CANCELLED","cancellationReason":"Late"})"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(none.service());
    EXPECT_EQ(none.statusHint(), "Late");

    stub->on("GET", "/main/service/s1", StubReply::json(R"({"id":"s1","name":"MRI"})"));
    // The service is filled in when its answer arrives, hence the wait on the value itself. This
    // appointment has a cancellation reason too, but it is BOOKED, so the hint stays empty: the
    // reason is shown only for CANCELLED.
    AppointmentDetailsState withService(appointment(R"({"id":"ap1","status":"BOOKED","serviceId":"s1",)"
                                                    R"("cancellationReason":"Late"})"));
    ASSERT_TRUE(test::waitFor([&] { return withService.service().has_value(); }));
    EXPECT_EQ(withService.service()->name, "MRI");
    EXPECT_EQ(withService.statusHint(), "");
}

TEST_F(AppointmentDialogStatesTest, ASlotWithoutBookingsShowsItsOwnHistoryAndAsksNoEntityMap) {
    // Each revision is a list of three: the slot as it was, the revision's own id and timestamp,
    // and the kind of change.
    stub->on("GET", kSlotAudit,
             StubReply::json(R"({"data":[[{"id":"sl1","status":"ACTIVE","practitionerId":"d1"},)"
                             R"({"id":"m1","timestamp":1714528800000},"ADD"]]})"));
    AppointmentHistoryState state("sl1");
    ASSERT_TRUE(test::waitFor([&] { return !state.isLoading(); }));
    ASSERT_EQ(state.slotAudits().size(), 1u);
    EXPECT_TRUE(state.appointmentAudits().empty());
    // The names are looked up per booking, so with no bookings there is nothing to look up.
    EXPECT_TRUE(stub->requestsTo("POST", kEntityMap).empty());
    Json filter = Json::parse(stub->requestsTo("POST", kSearch).at(0).body);
    EXPECT_EQ(filter["filter"][0][0]["key"], "appointmentSlotId");
    EXPECT_EQ(filter["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(filter["filter"][0][0]["value"], "sl1");
    // Newest first, and at most 100 bookings from the first page.
    EXPECT_EQ(filter["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    EXPECT_EQ(filter["range"], Json::parse(R"({"count":100,"page":0})"));
}

// A revision of the slot that does not read is left out of the history, which shows the others and
// tells of the dropped one in a warning toast.
TEST_F(AppointmentDialogStatesTest, TheHistoryShowsTheRevisionsThatReadAndTellsOfTheDroppedOne) {
    // Has to exist before the state is built, since the load that raises the toast starts there.
    test::RecordingNotifier toasts;
    // The middle revision, m2, has no timestamp and cannot be read. The ones before and after it
    // must keep their order.
    stub->on("GET", kSlotAudit,
             StubReply::json(R"({"data":[[{"id":"sl1","status":"ACTIVE"},{"id":"m1","timestamp":1714528800000},"ADD"],)"
                             R"([{"id":"sl1","status":"BUSY"},{"id":"m2"},"MOD"],)"
                             R"([{"id":"sl1","status":"FREE"},{"id":"m3","timestamp":1714528900000},"MOD"]]})"));
    AppointmentHistoryState state("sl1");
    ASSERT_TRUE(test::waitFor([&] { return !state.isLoading(); }));
    ASSERT_EQ(state.slotAudits().size(), 2u);
    EXPECT_EQ(state.slotAudits()[0].id, "m1");
    EXPECT_EQ(state.slotAudits()[1].id, "m3");
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "warning");
    // The toast carries the number of dropped revisions, here 1, through the plural form of the
    // text.
    EXPECT_EQ(toasts.entries[0].description, translatePlural("Rows_not_read", 1));
}

TEST_F(AppointmentDialogStatesTest, EachBookingsAuditIsReadInTurnAndFollowedByOneEntityMapCall) {
    stub->on("POST", kSearch, StubReply::json(R"({"data":[{"id":"a1"},{"id":"a2"},{"id":"a3"}]})"));
    stub->on("GET", "/appointment/appointment-audit/entity/audit/a1",
             StubReply::json(R"({"data":[[{"id":"a1","patientId":"p1","practitionerId":"d1"},)"
                             R"({"id":"m1","timestamp":1714528800000},"ADD"]]})"));
    // A failed read skips that booking and goes on.
    stub->on("GET", "/appointment/appointment-audit/entity/audit/a2", StubReply::json("{}", 500));
    stub->on("GET", "/appointment/appointment-audit/entity/audit/a3",
             StubReply::json(R"({"data":[[{"id":"a3","patientId":"p1","practitionerId":"d9"},)"
                             R"({"id":"m2","timestamp":1714528860000},"MOD"]]})"));
    stub->on("POST", kEntityMap,
             StubReply::json(R"({"patients":{"p1":{"code":"P-1","fullName":"Bold","phone":"9911"}},)"
                             R"("practitioners":{"d1":{"fullName":"Dr. Saran","code":"D-1"}}})"));
    AppointmentHistoryState state("sl1");
    ASSERT_TRUE(test::waitFor([&] { return !state.isLoading(); }));
    // The slot's own audit and the booking search are left out, so the comparison covers only the
    // alternating calls for the bookings.
    std::vector<std::string> bookingCalls;
    for (const std::string& path : paths())
        if (path != kSlotAudit && path != kSearch) bookingCalls.push_back(path);
    // The calls run strictly one after another. The map is asked for after a2 as well, although
    // its audit failed.
    const std::vector<std::string> expected = {
        "/appointment/appointment-audit/entity/audit/a1", kEntityMap,
        "/appointment/appointment-audit/entity/audit/a2", kEntityMap,
        "/appointment/appointment-audit/entity/audit/a3", kEntityMap};
    EXPECT_EQ(bookingCalls, expected);
    ASSERT_EQ(state.appointments().size(), 3u);
    // Three bookings but two audits: the failed one leaves no row, and the row of a3 moves up to
    // index 1.
    ASSERT_EQ(state.appointmentAudits().size(), 2u);
    EXPECT_EQ(state.appointmentAudits()[1].action, "MOD");
    // The last map call carries the ids of all the audits read so far, each once: p1 occurs in two
    // audits but is sent one time, while d1 and d9 are both sent.
    Json ids = Json::parse(stub->requestsTo("POST", kEntityMap).back().body);
    EXPECT_EQ(ids["patientIds"], Json::parse(R"(["p1"])"));
    EXPECT_EQ(ids["practitionerIds"], Json::parse(R"(["d1","d9"])"));
    // The cell is the name and the code on two lines. The line break stays even when both parts
    // are empty, as for d9.
    EXPECT_EQ(state.practitionerCell(std::string("d1")), "Dr. Saran\nD-1");
    // Missing from the map: both parts empty.
    EXPECT_EQ(state.practitionerCell(std::string("d9")), "\n");
    EXPECT_EQ(state.patientCode(std::string("p1")), "P-1");
    // The patient's cell has three lines: the name, a middle line that is empty for this answer,
    // and the phone.
    EXPECT_EQ(state.patientCell(std::string("p1")), "Bold\n\n9911");
}

TEST_F(AppointmentDialogStatesTest, NotesAreSearchedWithTheLowerCaseEqAndTheLoggedPractitionerSigns) {
    stub->on("POST", kNotes, StubReply::json(R"({"data":[{"id":"n1","note":"Call first"}]})"));
    AppointmentNotesState state("ap1");
    ASSERT_TRUE(test::waitFor([&] { return !state.isLoading(); }));
    ASSERT_EQ(state.notes().size(), 1u);
    Json filter = Json::parse(stub->requestsTo("POST", kNotes).at(0).body);
    EXPECT_EQ(filter["filter"][0][0]["key"], "appointmentId");
    // The comparison is exact on the lower case; the booking search of the history dialog sends
    // "EQ" in capitals.
    EXPECT_EQ(filter["filter"][0][0]["operation"], "eq");
    EXPECT_EQ(filter["filter"][0][0]["value"], "ap1");
    EXPECT_EQ(filter["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    EXPECT_EQ(filter["range"], Json::parse(R"({"count":100,"page":0})"));

    // A failed reload keeps the list.
    stub->on("POST", kNotes, StubReply::json("{}", 500));
    // load() is awaited directly, because isLoading() is already false from the first load and
    // could not tell when the second one has ended.
    QCoro::waitFor(state.load());
    EXPECT_EQ(state.notes().size(), 1u);

    // With no user set the id is an empty string and not an error; once the preferences hold a
    // user, the id is read from there.
    EXPECT_EQ(loggedInPractitionerId(), "");
    prefs().setLoggedInUser(Json{{"practitionerId", "d1"}});
    EXPECT_EQ(loggedInPractitionerId(), "d1");
}

} // namespace
} // namespace his::appointment_dialog_states_test
