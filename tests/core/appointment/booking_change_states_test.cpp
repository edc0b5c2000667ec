// The booking cancel, update and transfer states and the request confirmation against the stub:
// what each sends, when it sends nothing, and the change lines the doctor agrees to.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/appointment/booking_change_states.h"
#include "core/appointment/request_confirmation_state.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"

namespace his::booking_change_states_test {
namespace {

using test::StubReply;

// The update and book paths carry the id ap1, so an appointment built with another id would miss
// the replies registered for these two paths.
constexpr const char* kCancel = "/appointment/appointment/cancel-appointment";
constexpr const char* kTransfer = "/appointment/appointment/transfer-appointment";
constexpr const char* kUpdate = "/appointment/appointment/ap1";
constexpr const char* kBook = "/appointment/appointment/ap1/book";

Appointment appointment(const char* json) { return Appointment::fromJson(Json::parse(json)); }

// Shared by the cancel, update and transfer tests, and extended further down for the request
// confirmation. A test registers its own reply with stub->on where the answer matters and
// otherwise relies on the catch-all below.
class BookingChangeStatesTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base goes first because the next line already uses its stub.
        ServerFixture::SetUp();
        // Answers requests that have no reply of their own. The id in it makes the reply read as a
        // booking, which is enough for an update or a confirmation to count as successful.
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"id":"ap1"})"); });
    }
    // Expects exactly one request to this method and path since the last clearRequests, so a test
    // that sends twice must clear in between. The check is an EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value. With no request it returns a null Json,
    // so the caller's comparison fails instead of back() being called on an empty vector.
    Json sentBody(const char* method, const char* path) const {
        const auto sent = stub->requestsTo(method, path);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(BookingChangeStatesTest, ACancelSendsTheChosenReasonOrTheTypedOneAndNothingWithoutEither) {
    // A row gives the picked reason, the free text and the reason expected in the request.
    struct Case {
        std::optional<QString> reason;
        QString typed;
        std::optional<std::string> sent;  // none: nothing goes out
    };
    // "Бусад" means "other", and with it the typed text replaces the reason. A fixed reason wins
    // over typed text, as in the first row where "ignored" is not sent. The last two rows send
    // nothing: "other" without text, and text without any picked reason.
    const std::vector<Case> cases = {
        {QStringLiteral("Хэрэглэгчийн хүсэлтээр"), QStringLiteral("ignored"), "Хэрэглэгчийн хүсэлтээр"},
        {QStringLiteral("Эмчийн хүсэлтээр"), {}, "Эмчийн хүсэлтээр"},
        {QStringLiteral("Бусад"), QStringLiteral("Өвчтөн ирэхгүй"), "Өвчтөн ирэхгүй"},
        {QStringLiteral("Бусад"), {}, std::nullopt},
        {std::nullopt, QStringLiteral("typed"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.value_or("nothing"));
        // Both the zero count and sentBody's single request are measured from here, so requests of
        // the previous row must not remain.
        stub->clearRequests();
        BookingCancelState state(appointment(R"({"id":"ap1","paymentStatus":"PAID"})"), DateTime::local(2024, 5, 1, 10, 30));
        EXPECT_TRUE(state.paid());
        // The text is set before the reason is picked, so the third row also shows that choosing a
        // reason keeps text typed earlier.
        state.setOtherText(c.typed);
        state.chooseReason(c.reason);
        const std::optional<ResponseMeta> reply = QCoro::waitFor(state.cancel());
        // An empty optional means that no request was made, which is different from a refusal,
        // where a reply exists.
        EXPECT_EQ(reply.has_value(), c.sent.has_value());
        if (!c.sent) {
            EXPECT_EQ(stub->requestCount(), 0u);
            // sentBody would report a failure here, since it expects one request.
            continue;
        }
        EXPECT_EQ(sentBody("POST", kCancel), (Json{{"appointmentId", "ap1"}, {"cancellationReason", *c.sent}}));
    }
}

TEST_F(BookingChangeStatesTest, AnUpdateSendsTheChosenPatientServiceAndNotesAndCountsOnlyTheStatus200) {
    // The second service has no price on purpose; the price checks below depend on it.
    stub->on("POST", "/main/service/search",
             StubReply::json(R"({"data":[{"id":"s1","name":"Visit","price":15000},{"id":"s2","name":"Echo"}]})"));
    // The old comment is there to show that it is not copied into the update: the body below holds
    // an empty string instead.
    BookingUpdateState state(appointment(R"({"id":"ap1","comments":"old"})"));
    QCoro::waitFor(state.loadServices());
    ASSERT_EQ(state.serviceOptions().size(), 2u);
    EXPECT_EQ(state.serviceOptions()[0].value, QStringLiteral("s1"));

    // Nothing chosen: no patient, slot or service, and the empty comments, which the cleaning drops.
    EXPECT_EQ(state.body().toJson(),
              Json::parse(R"({"patientId":null,"practitionerId":null,"status":null,"description":null,"dateTime":null,
                  "serviceId":null,"comments":"","purpose":null,"orderId":null,"appointmentSlotId":null,
                  "checkInTime":null,"duration":null,"equipmentId":null})"));
    // Applying without any choice still sends the PUT, unlike a cancel without a reason or a
    // transfer without a slot. The nulls and the empty string are removed on the way, which leaves
    // an empty object.
    ASSERT_TRUE(QCoro::waitFor(state.apply()));
    EXPECT_EQ(sentBody("PUT", kUpdate), Json::object());

    // Picking a service fills in the price from the loaded list, so loadServices has to come
    // first: 15000 for s1 becomes the text "15000.0".
    state.onValues({{BookingUpdateField::service, QStringLiteral("s1")}});
    EXPECT_EQ(state.values().at(BookingUpdateField::price), QStringLiteral("15000.0"));
    state.onValues({{BookingUpdateField::service, QStringLiteral("s2")}});
    // Moving to a service without a price empties the field, so the 15000.0 of s1 does not stay
    // behind next to s2.
    EXPECT_EQ(state.values().at(BookingUpdateField::price), QString());
    state.setNewPatient(Patient::fromJson(Json{{"id", "pa2"}}));
    state.setNotes(QStringLiteral("call first"));
    // The same state is applied twice and must send the same body both times, so a finished update
    // does not reset what was chosen.
    for (const int status : {200, 201}) {
        stub->clearRequests();
        stub->on("PUT", kUpdate, StubReply::json(R"({"id":"ap1"})", status));
        const std::optional<ResponseMeta> reply = QCoro::waitFor(state.apply());
        ASSERT_TRUE(reply);
        // Both statuses give a reply, but 201 does not count as success even though its body is
        // the same as the one sent with 200.
        EXPECT_EQ(answeredOk(*reply), status == 200);
        EXPECT_EQ(sentBody("PUT", kUpdate), (Json{{"patientId", "pa2"}, {"serviceId", "s2"}, {"comments", "call first"}}));
    }
}

// A refusal answered 201 with only the server's message, which reads as no booking: the message is
// what the dialog shows, not the reading's error.
TEST_F(BookingChangeStatesTest, AnUpdateOrTransferAnsweredWithOnlyAMessageKeepsIt) {
    constexpr const char* kMessage = "Цаг аль хэдийн захиалагдсан";
    // The body has a message and no id, so it cannot be read as a booking.
    const std::string body = Json{{"message", kMessage}}.dump();
    stub->on("PUT", kUpdate, StubReply::json(body, 201));
    stub->on("POST", kTransfer, StubReply::json(body, 201));
    BookingUpdateState update(appointment(R"({"id":"ap1"})"));
    update.setNotes(QStringLiteral("call first"));
    const std::optional<ResponseMeta> updated = QCoro::waitFor(update.apply());
    ASSERT_TRUE(updated);
    EXPECT_FALSE(answeredOk(*updated));
    EXPECT_EQ(updated->message, kMessage);
    EXPECT_EQ(sentBody("PUT", kUpdate), (Json{{"comments", "call first"}}));

    // The second argument is the slot the booking holds now, and the one chosen next is the
    // target. Only the target's id, sl2, appears in the request.
    TransferAppointmentState transfer(appointment(R"({"id":"ap1"})"), AppointmentSlot::fromJson(Json{{"id", "sl1"}}));
    transfer.chooseSlot(AppointmentSlot::fromJson(Json{{"id", "sl2"}}));
    const std::optional<ResponseMeta> moved = QCoro::waitFor(transfer.save(QStringLiteral("late")));
    ASSERT_TRUE(moved);
    EXPECT_FALSE(answeredOk(*moved));
    EXPECT_EQ(moved->message, kMessage);
    EXPECT_EQ(sentBody("POST", kTransfer), (Json{{"appointmentId", "ap1"}, {"transferToSlotId", "sl2"}, {"description", "late"}}));
}

TEST_F(BookingChangeStatesTest, ATransferNeedsANewSlotAndSendsItWithTheReason) {
    TransferAppointmentState state(appointment(R"({"id":"ap1"})"),
                                   AppointmentSlot::fromJson(Json::parse(R"({"id":"sl1","service":{"price":9000}})")));
    // The price comes from the service inside the current slot, as the appointment itself carries
    // none here.
    EXPECT_EQ(state.currentPrice(), Money::whole(9000));
    // A reason alone is not enough, and the current slot sl1 does not stand in for a chosen one.
    // The empty result goes with a request count of zero, and the same state can save once a slot
    // is picked.
    EXPECT_FALSE(QCoro::waitFor(state.save(QStringLiteral("late"))));
    EXPECT_EQ(stub->requestCount(), 0u);
    state.chooseSlot(AppointmentSlot::fromJson(Json{{"id", "sl2"}}));
    ASSERT_TRUE(QCoro::waitFor(state.save(QStringLiteral("late"))));
    EXPECT_EQ(sentBody("POST", kTransfer), (Json{{"appointmentId", "ap1"}, {"transferToSlotId", "sl2"}, {"description", "late"}}));
}

// Guards the lifetime rule of these coroutines: the owner may be destroyed while a request is
// under way, and the resumed code must then end without using it.
TEST_F(BookingChangeStatesTest, AReplyToAStateThatHasGoneAnswersNothing) {
    stub->on("POST", kCancel, StubReply::json(R"({"id":"ap1"})"));
    auto state = std::make_unique<BookingCancelState>(appointment(R"({"id":"ap1"})"), DateTime::local(2024, 5, 1));
    // Without a reason cancel() would return empty at once, and the test would pass without
    // reaching the case it is about.
    state->chooseReason(QStringLiteral("Эмчийн хүсэлтээр"));
    auto task = state->cancel();
    // The state goes after the request has started and before its reply is awaited. The stub
    // answers with success, so the empty result comes from the missing state and not from a
    // failure.
    state.reset();
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::nullopt);
}

// ---- the request confirmation

class RecordingConfirmationView : public RequestConfirmationView {
public:
    // Stands in for the dialog by keeping the lines and answering at once with the agree flag, so
    // a test sets the doctor's answer before calling confirm().
    QCoro::Task<bool> confirmChanges(QStringList lines) override {
        asked.push_back(lines);
        co_return agree;
    }
    void confirmed() override { ++closed; }
    std::vector<QStringList> asked;
    bool agree = true;
    // Counts the calls of confirmed(), which lets a test tell one close from none or two.
    int closed = 0;
};

// A pending request whose doctor, specialty, service and slot come both as ids and as objects. The
// objects supply the old side of the change lines, and lastNote supplies the old note. Doctor d1
// offers s1 and s2.
constexpr const char* kRequest =
    R"({"id":"ap1","status":"PENDING","practitionerId":"d1","practitioner":{"id":"d1","firstName":"Bold",)"
    R"("services":[{"id":"s1","name":"Visit"},{"id":"s2","name":"Echo"}]},"specialityId":"sp1",)"
    R"("speciality":{"id":"sp1","name":"Cardiology"},"serviceId":"s1","service":{"id":"s1","name":"Visit"},)"
    R"("appointmentSlotId":"sl1","appointmentSlot":{"id":"sl1","startDateTime":"2024-05-01T10:00:00",)"
    R"("endDateTime":"2024-05-01T10:30:00"},"lastNote":{"id":"n1","note":"from hospital B"},"patient":{"id":"pa1"}})";

class RequestConfirmationTest : public BookingChangeStatesTest {
protected:
    // Keeps the order in which requests arrived, so comparing the whole list proves the sequence
    // and also that nothing else was sent.
    std::vector<std::string> sentPaths() const {
        std::vector<std::string> out;
        for (const auto& r : stub->requests()) out.push_back(r.method + " " + r.path);
        return out;
    }
    test::RecordingNotifier notes_;
    // Passed by reference to the states, and as a fixture member it outlives those created in a
    // test body. Its records add up across states unless a test resets them.
    RecordingConfirmationView view_;
};

TEST_F(RequestConfirmationTest, WithoutChangesOnlyTheBookingGoesOut) {
    RequestConfirmationState state(appointment(kRequest), view_);
    // An untouched request has no lines, so the doctor is not asked and the update is skipped.
    EXPECT_TRUE(state.getChangedFields().isEmpty());
    QCoro::waitFor(state.confirm());
    EXPECT_TRUE(view_.asked.empty());
    EXPECT_EQ(sentPaths(), std::vector<std::string>{std::string("PUT ") + kBook});
    EXPECT_EQ(view_.closed, 1);
}

TEST_F(RequestConfirmationTest, EachChangeMakesItsLineAndTheUpdateGoesBeforeTheBooking) {
    RequestConfirmationState state(appointment(kRequest), view_);
    state.setNotes(QStringLiteral("bring the results"));
    // A line reads "label: old -> new", with the old note taken from lastNote.
    EXPECT_EQ(state.getChangedFields(), QStringList{translate("Notes") + ": from hospital B -> bring the results"});
    // The specialty and the doctor arrive as JSON text, while a service is picked by its id alone.
    state.onChangeSpecialty(QStringLiteral(R"({"id":"sp2","name":"Neurology"})"));
    // The new doctor offers the chosen service: it stays.
    state.onChangePractitioner(QStringLiteral(
        R"({"id":"d2","firstName":"Dorj","services":[{"id":"s1","name":"Visit"},{"id":"s2","name":"Echo"}]})"));
    ASSERT_TRUE(state.service());
    EXPECT_EQ(state.service()->id, "s1");
    state.onChangeService(QStringLiteral("s2"));
    state.onSelectedSlot(AppointmentSlot::fromJson(
        Json::parse(R"({"id":"sl2","startDateTime":"2024-05-02T11:15:00","endDateTime":"2024-05-02T11:45:00"})")));
    const QStringList lines = state.getChangedFields();
    // The order of the lines is fixed and does not follow the edits: the notes were changed first
    // and the specialty before the doctor, yet the doctor leads, followed by specialty, service
    // and time. The size is asserted because the lines are indexed next.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(translate("Doctor") + ": ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" -> " + QString::fromStdString(state.practitioner()->fullName())));
    EXPECT_EQ(lines[1], translate("Specialty") + ": Cardiology -> Neurology");
    EXPECT_EQ(lines[2], translate("Service") + ": Visit -> Echo");
    // Only the start of a slot is shown, to the minute; a new end time has no text of its own.
    EXPECT_EQ(lines[3], translate("Datetime") + ": 2024-05-01 10:00 -> 2024-05-02 11:15");
    QCoro::waitFor(state.confirm());
    ASSERT_EQ(view_.asked.size(), 1u);
    EXPECT_EQ(view_.asked[0], lines);
    EXPECT_EQ(sentPaths(), (std::vector<std::string>{std::string("PUT ") + kUpdate, std::string("PUT ") + kBook}));
    // The specialty was changed and listed but has no key here, and the note travels as
    // "description". Unchanged values are left out.
    EXPECT_EQ(sentBody("PUT", kUpdate), (Json{{"practitionerId", "d2"},
                                              {"description", "bring the results"},
                                              {"serviceId", "s2"},
                                              {"appointmentSlotId", "sl2"}}));
    EXPECT_EQ(view_.closed, 1);
}

TEST_F(RequestConfirmationTest, ADoctorWithoutTheServiceClearsItAndAMissingValueShowsADash) {
    RequestConfirmationState state(appointment(kRequest), view_);
    // Doctor d3 offers only s9, so the chosen s1 cannot stay.
    state.onChangePractitioner(QStringLiteral(R"({"id":"d3","firstName":"Saraa","services":[{"id":"s9"}]})"));
    EXPECT_FALSE(state.service());
    // The new doctor adds a line too, hence a search in the list and not a comparison of the
    // whole.
    EXPECT_TRUE(state.getChangedFields().contains(translate("Service") + ": Visit -> —"));
    // The specialty alone is shown but not saved: the booking goes out without an update.
    RequestConfirmationState specialtyOnly(appointment(kRequest), view_);
    specialtyOnly.onChangeSpecialty(QStringLiteral(R"({"id":"sp2","name":"Neurology"})"));
    EXPECT_EQ(specialtyOnly.getChangedFields(), QStringList{translate("Specialty") + ": Cardiology -> Neurology"});
    QCoro::waitFor(specialtyOnly.confirm());
    // The first state was never confirmed, so the single request belongs to the second one.
    EXPECT_EQ(sentPaths(), std::vector<std::string>{std::string("PUT ") + kBook});
}

TEST_F(RequestConfirmationTest, ADeclinedListARefusedUpdateOrARefusedBookingStopsTheConfirmation) {
    struct Case {
        const char* name;
        bool agree;
        int updateStatus, bookStatus;
        std::vector<std::string> sent;
        // Empty means that no toast is checked for the row.
        QString toast;
        int closed;
    };
    // Each row stops one step later: at the question, at the update, at the booking. A refused
    // update must keep the booking from going out. Its toast is a fixed translated text, the reply
    // there holding no message, while a refused booking shows the server's "Slot taken".
    const std::vector<Case> cases = {
        {"declined", false, 200, 200, {}, {}, 0},
        {"update refused", true, 400, 200, {std::string("PUT ") + kUpdate}, translate("Failed_to_update_appointment"), 0},
        {"booking refused", true, 200, 409, {std::string("PUT ") + kUpdate, std::string("PUT ") + kBook}, "Slot taken", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        notes_.entries.clear();
        view_.agree = c.agree;
        view_.closed = 0;
        stub->on("PUT", kUpdate, StubReply::json(R"({"id":"ap1"})", c.updateStatus));
        stub->on("PUT", kBook, StubReply::json(R"({"message":"Slot taken"})", c.bookStatus));
        RequestConfirmationState state(appointment(kRequest), view_);
        // One change is needed to reach the question and the update at all; without it confirm()
        // goes straight to the booking.
        state.setNotes(QStringLiteral("changed"));
        QCoro::waitFor(state.confirm());
        EXPECT_EQ(sentPaths(), c.sent);
        if (!c.toast.isEmpty()) {
            // Asserted, since back() on an empty list is undefined.
            ASSERT_FALSE(notes_.entries.empty());
            EXPECT_EQ(notes_.entries.back().kind, "error");
            EXPECT_EQ(notes_.entries.back().description, c.toast);
        }
        EXPECT_EQ(view_.closed, c.closed);
    }
}

TEST_F(RequestConfirmationTest, OnlyAPendingRequestIsConfirmed) {
    RequestConfirmationState state(appointment(R"({"id":"ap1","status":"BOOKED"})"), view_);
    EXPECT_FALSE(state.confirmable());
    // confirm() checks the status itself, so calling it directly on a BOOKED appointment sends
    // nothing.
    QCoro::waitFor(state.confirm());
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace
} // namespace his::booking_change_states_test
