// The booking drawers' state: the body built from the choices, the doctor's services as they cross
// the wire, a late reply for an earlier doctor, and what a new choice clears.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/appointment/appointment_booking_state.h"
#include "core/base/json_parse.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his::appointment_booking_state_test {
namespace {

using test::StubReply;

constexpr const char* kServices = "/main/service/search";

// The type has to be named at the call, since it cannot be deduced from the text. Broken JSON
// throws, so a mistake in a test's text fails that test at once.
template <class R> R recordOf(const std::string& json) { return R::fromJson(parseJsonOrThrow(json)); }
// Goes through the record and back, so the result is the text the record itself writes, with its
// own keys and order, and not the literal passed in.
template <class R> QString textOf(const std::string& json) { return QString::fromStdString(recordOf<R>(json).toJson().dump()); }

const char* kSpecialty = R"({"id":"sp1","name":"Cardiology"})";

// Four services that differ in what the dropdown filters by: an outpatient and an emergency one of
// sp1, one without specialities and one of sp2. The prefix in the ids tells which reply a list
// came from.
std::string servicesPage(const std::string& prefix) {
    return R"({"data":[
        {"id":")" + prefix + R"(-out","name":"Visit","baseType":"OUTPATIENT","specialities":[{"id":"sp1"}]},
        {"id":")" + prefix + R"(-er","name":"Emergency","baseType":"EMERGENCY","specialities":[{"id":"sp1"}]},
        {"id":")" + prefix + R"(-bare","name":"No specialty","baseType":"OUTPATIENT"},
        {"id":")" + prefix + R"(-other","name":"Other","baseType":"OUTPATIENT","specialities":[{"id":"sp2"}]}]})";
}

QString doctor(const std::string& id) { return textOf<Practitioner>(R"({"id":")" + id + R"("})"); }

// Reads the offered values back as JSON, so it suits drawers whose dropdown values are whole
// records. The device drawer further down uses bare ids such as own, which would not parse.
std::vector<std::string> serviceIds(const AppointmentBookingState& state) {
    std::vector<std::string> out;
    for (const DropdownItem& item : state.getServices())
        out.push_back(parseJsonOrThrow(item.value->toStdString()).value("id", std::string()));
    return out;
}

// Full choices for a slot booking; each case changes what it tests.
BookingChoices slotChoices() {
    // The service covers emd, so in the table below the two answers, insured and ticked, decide
    // what the body says.
    BookingChoices c;
    c.patientId = "pa1";
    c.specialty = recordOf<Specialty>(kSpecialty);
    c.practitioner = recordOf<Practitioner>(R"({"id":"d1"})");
    c.service = recordOf<Service>(R"({"id":"s1","baseType":"OUTPATIENT","emd":true})");
    c.slot = recordOf<AppointmentSlot>(
        R"({"id":"sl1","startDateTime":"2024-05-01T09:00:00","endDateTime":"2024-05-01T09:30:00","locationId":"loc1"})");
    return c;
}

// The same choices with a queue place instead of the slot. The room's loc9 differs from the slot's
// loc1, so the body shows which of the two its location came from.
BookingChoices queueChoices() {
    BookingChoices c = slotChoices();
    c.slot.reset();
    c.room = recordOf<QueueRoom>(R"({"id":"r1","locationId":"loc9"})");
    c.queueDate = DateTime::local(2024, 5, 2, 0, 0);
    return c;
}

// Expected slot body for slotChoices. Only the time and two flags vary; practitionerId stays null
// although d1 is among the choices, and the location is the slot's own.
std::string slotJson(const std::string& dateTime, bool online, bool emd) {
    return R"({"patientId":"pa1","appointmentSlotId":"sl1","dateTime":")" + dateTime +
           R"(","practitionerId":null,"checkInTime":null,"duration":null,"purpose":null,"description":"","comments":null,)"
           R"("orderId":null,"serviceId":"s1","equipmentId":null,"isOnline":)" + (online ? "true" : "false") +
           R"(,"serviceType":"OUTPATIENT","status":null,"specialityId":"sp1","emd":)" + (emd ? "true" : "false") +
           R"(,"parentVisitId":null,"basedOnId":null,"externalHospitalId":null,"locationId":"loc1"})";
}

// Both kinds of body have toJson, so one generic visitor serves the variant.
std::string jsonOf(const BookingBody& body) {
    return std::visit([](const auto& b) { return b.toJson().dump(); }, body);
}

TEST(AppointmentBookingBodyTest, TheChoicesGiveASlotBodyAQueueBodyOrTheirOutcome) {
    // No zone is pinned in this test, so the expected times are made with the same local
    // conversion and hold on any machine.
    const std::string start = DateTime::local(2024, 5, 1, 9, 0).toIsoString();
    const std::string checkIn = DateTime::local(2024, 5, 2, 0, 0).toIsoString();
    struct Case {
        const char* name;
        BookingChoices choices;
        bool formValid;
        std::string json;  // "" without a body
        std::optional<std::string> message;
        // Tells a form that failed its check from a missing slot or day, which has a message of
        // its own to show.
        bool formFailed;
    };
    // Takes the choices by value, so every row gets a copy of its own and no row changes
    // another's.
    auto insured = [](BookingChoices c, bool isInsured, bool emd, bool online) {
        c.insured = isInsured;
        c.emd = emd;
        c.online = online;
        return c;
    };
    // The field is a pointer to a member, so one helper can empty any optional choice, such as the
    // slot or the service.
    auto without = [](BookingChoices c, auto field) {
        (c.*field).reset();
        return c;
    };
    BookingChoices roomWithoutDay = queueChoices();
    roomWithoutDay.queueDate.reset();
    // The first three rows show that emd is true in the body only when the patient is insured and
    // the box is ticked. The later ones show the two ways to get no body: a missing slot or day
    // gives a message key, while a missing service or an invalid form sets formFailed without one.
    const std::vector<Case> cases = {
        {"insured and ticked", insured(slotChoices(), true, true, true), true, slotJson(start, true, true), {}, false},
        {"ticked, not insured", insured(slotChoices(), false, true, false), true, slotJson(start, false, false), {}, false},
        {"insured, not ticked", insured(slotChoices(), true, false, false), true, slotJson(start, false, false), {}, false},
        {"queue", insured(queueChoices(), true, true, false), true,
         R"({"queueId":"r1","patientId":"pa1","practitionerId":"d1","serviceId":"s1","priorityComment":"","checkInAt":")" +
             checkIn + R"(","specialityId":"sp1","parentVisitId":null,"emd":true,"basedOnId":null,"locationId":"loc9"})",
         {}, false},
        {"no slot", without(slotChoices(), &BookingChoices::slot), true, "", "Please_select_time_slot", false},
        {"room without a day", roomWithoutDay, true, "", "Please_select_date", false},
        {"no service", without(slotChoices(), &BookingChoices::service), true, "", {}, true},
        {"form not valid", slotChoices(), false, "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BookingBodyOutcome out = buildBookingBody(c.choices, c.formValid);
        // No body is compared as an empty string, so a row without JSON also proves that none was
        // built.
        EXPECT_EQ(out.body ? jsonOf(*out.body) : std::string(), c.json);
        EXPECT_EQ(out.messageKey, c.message);
        EXPECT_EQ(out.formFailed, c.formFailed);
    }
}

// Opens the drawer for a patient, or for the practitioner who is logged in, against a stub server.
// A case may open it several times; each opening replaces the state, while the stub's replies stay
// until they are set again.
class AppointmentBookingStateTest : public test::ServerFixture {
protected:
    std::unique_ptr<AppointmentBookingState> state;

    void open(std::string type = "OUTPATIENT", const std::string& patient = R"({"id":"pa1"})") {
        AppointmentBookingState::Options o;
        o.patient = recordOf<Patient>(patient);
        o.type = std::move(type);
        state = std::make_unique<AppointmentBookingState>(std::move(o));
        state->start();
    }
    // An empty text leaves the logged practitioner unset, which stands for a user who is no
    // practitioner.
    void openByPractitioner(const std::string& practitioner) {
        AppointmentBookingState::Options o;
        o.patient = recordOf<Patient>(R"({"id":"pa1"})");
        o.booker = BookingBooker::loggedPractitioner;
        if (!practitioner.empty())
            o.loggedPractitioner = std::make_shared<const Practitioner>(recordOf<Practitioner>(practitioner));
        state = std::make_unique<AppointmentBookingState>(std::move(o));
        state->start();
    }
    // Gives the filter of the request at this index in short form. With too few requests it
    // returns none, so a search that was never sent fails the comparison and nothing reads past
    // the list.
    std::string line(std::size_t index = 0) {
        const auto sent = stub->requestsTo("POST", kServices);
        return index < sent.size() ? test::filterLine(parseJsonOrThrow(sent[index].body)) : "none";
    }
    // Waits until the services have arrived, so the caller can read the list right away. A failed
    // assertion leaves this helper but not the calling test, which runs on and fails at its own
    // checks.
    void chooseDoctor(const std::string& id) {
        state->onChangeDoctor(doctor(id));
        ASSERT_TRUE(waitForReplies());
        ASSERT_FALSE(state->servicesLoading());
    }
};

TEST_F(AppointmentBookingStateTest, TheDoctorsServicesOfTheDrawersTypeAndSpecialtyAreOffered) {
    stub->on("POST", kServices, StubReply::json(servicesPage("a")));
    struct Case {
        const char* type;
        std::vector<std::string> offered;
    };
    // Both rows send the same search and get the same reply; the type and the specialty narrow the
    // list afterwards. For OUTPATIENT, a-er falls out by type, a-bare for lack of a specialty and
    // a-other because it belongs to sp2.
    for (const Case& c : {Case{"OUTPATIENT", {"a-out"}}, Case{"EMERGENCY", {"a-er"}}}) {
        SCOPED_TRACE(c.type);
        // line() reads the first recorded request, so the earlier row's request has to go first.
        stub->clearRequests();
        open(c.type);
        state->onChangeSpecialty(QString::fromUtf8(kSpecialty));
        chooseDoctor("d1");
        EXPECT_EQ(line(), "id EQ d1 @practitioners #100");
        EXPECT_EQ(stub->requestsTo("POST", kServices).size(), 1u);
        EXPECT_EQ(serviceIds(*state), c.offered);
    }
    // Without a specialty nothing is offered; a failed search leaves the list empty.
    open();
    chooseDoctor("d1");
    EXPECT_TRUE(state->getServices().empty());
    stub->on("POST", kServices, StubReply::json("{}", 500));
    state->onChangeSpecialty(QString::fromUtf8(kSpecialty));
    chooseDoctor("d2");
    // Asks for the list before the narrowing by type and specialty; an empty getServices could
    // also come from the filter.
    EXPECT_TRUE(state->services().empty());
}

TEST_F(AppointmentBookingStateTest, ALateReplyForTheEarlierDoctorChangesNothing) {
    // Shared with the handler, which copies the pointer, so the counter lives as long as either
    // needs it. It is atomic because the handler may run on another thread than the checks.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kServices, [calls](const test::RecordedRequest& r) {
        ++*calls;
        // The quotes are part of the search, so the id matches as a whole JSON string and not
        // inside a longer word.
        const bool first = r.body.find("\"d1\"") != std::string::npos;
        StubReply reply = StubReply::json(servicesPage(first ? "first" : "second"));
        // Holds back the first doctor's reply so that the second one overtakes it, which is the
        // order this test is about.
        if (first) reply.delay = std::chrono::milliseconds(400);
        return reply;
    });
    open();
    state->onChangeSpecialty(QString::fromUtf8(kSpecialty));
    state->onChangeDoctor(doctor("d1"));
    // The first search must have reached the server before the doctor changes. Otherwise it might
    // never be sent, and there would be no late reply to ignore.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }));
    state->onChangeDoctor(doctor("d2"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(calls->load(), 2);
    EXPECT_EQ(line(1), "id EQ d2 @practitioners #100");
    // The ids start with second, so the reply for d1 neither replaced the list nor added to it.
    EXPECT_EQ(serviceIds(*state), std::vector<std::string>{"second-out"});
    EXPECT_EQ(state->choices().practitioner->id, "d2");
}

TEST_F(AppointmentBookingStateTest, ANewDoctorEmptiesSlotQueueAndServiceAndTheLatestReportWins) {
    stub->on("POST", kServices, StubReply::json(servicesPage("a")));
    open();
    state->onChangeSpecialty(QString::fromUtf8(kSpecialty));
    chooseDoctor("d1");
    // Copied out of the list, because the same text is passed in and compared again below. With
    // sp1 chosen the only service offered is a-out.
    const QString service = *state->getServices().front().value;
    // The argument is added before the closing brace, so it is either empty or starts with a
    // comma.
    const auto slotOf = [](const char* serviceJson) {
        return recordOf<AppointmentSlot>(std::string(R"({"id":"sl1","startDateTime":"2024-05-01T09:00:00",)") +
                                         R"("endDateTime":"2024-05-01T09:30:00")" + serviceJson + "}");
    };
    const QueueRoom room = recordOf<QueueRoom>(R"({"id":"r1"})");
    state->onChangeService(service);
    EXPECT_EQ(state->serviceValue(), service);

    // A slot without a service of its own keeps the dropdown's; a queue place after it wins.
    state->onSelectedSlot(slotOf(""));
    EXPECT_EQ(state->choices().service->id, "a-out");
    state->onSelectedQueue(DateTime::local(2024, 5, 1, 0, 0), room);
    // A slot and a queue place exclude each other: choosing the one drops the other, so a single
    // kind of body can be built.
    EXPECT_FALSE(state->choices().slot);
    EXPECT_TRUE(std::holds_alternative<CreateBodyAppointmentQueue>(*state->bookingBody(true).body));
    // A slot after the queue place wins; the picker taking it back leaves nothing chosen.
    state->onSelectedSlot(slotOf(""));
    EXPECT_TRUE(std::holds_alternative<CreateBodyAppointment>(*state->bookingBody(true).body));
    // Taking the slot back does not bring the earlier queue place back, since choosing the slot
    // had already dropped it.
    state->onPickerCleared(AppointmentTimeState::Choice::slot);
    EXPECT_EQ(state->bookingBody(true).messageKey, std::optional<std::string>("Please_select_time_slot"));
    // A slot with its own service books that one.
    state->onSelectedSlot(slotOf(R"(,"service":{"id":"a-other","baseType":"OUTPATIENT"})"));
    // This service belongs to sp2 and the dropdown does not offer it under sp1, yet the slot's own
    // service is taken over as it is.
    EXPECT_EQ(state->choices().service->id, "a-other");

    // A queue place is chosen again so that the new doctor has a room, a day and a service to
    // empty.
    state->onSelectedQueue(DateTime::local(2024, 5, 1, 0, 0), room);
    state->onChangeDoctor(doctor("d2"));
    EXPECT_FALSE(state->choices().slot);
    EXPECT_FALSE(state->choices().room);
    EXPECT_FALSE(state->choices().queueDate);
    EXPECT_FALSE(state->choices().service);
    // Checked before the reply for d2 is awaited: the old doctor's services go at once and cannot
    // be picked in the meantime.
    EXPECT_TRUE(state->services().empty());
    // The service is missing as well as the slot, and the failed form comes before the message
    // about the slot.
    EXPECT_TRUE(state->bookingBody(true).formFailed);
    // Lets the search for d2 finish, so that it is not still under way when the fixture is taken
    // down.
    ASSERT_TRUE(waitForReplies());
}

TEST_F(AppointmentBookingStateTest, TheEmdBoxAndPayNowFollowTheInsuranceAnswer) {
    // Two services of the same type and specialty that differ in emd, so the dropdown offers both,
    // in the order of the reply.
    stub->on("POST", kServices, StubReply::json(
        R"({"data":[{"id":"e1","baseType":"OUTPATIENT","emd":true,"specialities":[{"id":"sp1"}]},)"
        R"({"id":"n1","baseType":"OUTPATIENT","specialities":[{"id":"sp1"}]}]})"));
    open("OUTPATIENT", R"({"id":"pa1","nationalityId":"УБ90010101"})");
    state->onChangeSpecialty(QString::fromUtf8(kSpecialty));
    chooseDoctor("d1");
    state->onChangeService(state->getServices()[0].value);
    // Choosing a service that covers emd ticks the box by itself, but the box stays hidden until
    // the patient is said to be insured.
    EXPECT_TRUE(state->choices().emd);
    EXPECT_TRUE(state->insuranceCardShown());
    EXPECT_FALSE(state->showEmdCheckBox());
    // Pay now disappears only while insured and emd both hold. Here emd alone is set, so it is
    // still shown; setInsured(true) hides it and setEmd(false) brings it back.
    EXPECT_TRUE(state->payNowShown());
    state->setInsured(true);
    EXPECT_TRUE(state->showEmdCheckBox());
    EXPECT_FALSE(state->payNowShown());
    state->setEmd(false);
    EXPECT_TRUE(state->payNowShown());
    // A service without the state insurance: no card, so nobody answered "insured".
    state->setEmd(true);
    state->onChangeService(state->getServices()[1].value);
    EXPECT_FALSE(state->insuranceCardShown());
    EXPECT_FALSE(state->choices().insured);
    EXPECT_FALSE(state->choices().emd);
}

TEST_F(AppointmentBookingStateTest, TheLoggedPractitionerBooksHisOwnOutpatientServices) {
    stub->on("POST", kServices, StubReply::json(servicesPage("own")));
    openByPractitioner(R"({"id":"d7","services":[{"id":"own-out"},{"id":"own-er"}],)"
                       R"("specialities":[{"id":"sp1","name":"Cardiology"},{"id":"sp2","name":"Surgery"}]})");
    ASSERT_TRUE(waitForReplies());
    // The search names the practitioner's own service ids from his record, where the drawer with a
    // doctor dropdown searches by practitioner. Opening the drawer sends it, with no choice made
    // yet.
    EXPECT_EQ(line(), "id EQ [own-out, own-er] #100");
    EXPECT_EQ(state->choices().practitioner->id, "d7");
    ASSERT_EQ(state->specialtyItems().size(), 2u);
    EXPECT_EQ(state->specialtyItems()[1].label, "Surgery");
    // The services have arrived, but without a chosen specialty none of them is offered.
    EXPECT_TRUE(state->getServices().empty());

    // The value comes from the practitioner's own record, so no search for specialities is needed
    // here.
    state->onChangeSpecialty(state->specialtyItems()[0].value);
    EXPECT_EQ(serviceIds(*state), std::vector<std::string>{"own-out"});
    state->onChangeService(state->getServices()[0].value);
    // An empty choice is ignored; another specialty clears the service.
    state->onChangeSpecialty(std::nullopt);
    EXPECT_EQ(state->choices().specialty->id, "sp1");
    EXPECT_TRUE(state->choices().service);
    state->onChangeSpecialty(state->specialtyItems()[1].value);
    EXPECT_FALSE(state->choices().service);
    // The stub sends its fixed page whatever the filter asks for, so own-other is in the list and
    // shows up under sp2.
    EXPECT_EQ(serviceIds(*state), std::vector<std::string>{"own-other"});
    EXPECT_STREQ(state->titleKey(), "Create_appointment");
    // Changing the specialty narrows the list already held and sends no second search.
    EXPECT_EQ(stub->requestsTo("POST", kServices).size(), 1u);
}

TEST_F(AppointmentBookingStateTest, WithoutALoggedPractitionerNobodyIsBookedAndNothingIsAsked) {
    openByPractitioner("");
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(state->canBook());
    EXPECT_TRUE(state->specialtyItems().empty());
    // Without a practitioner there is nobody to search for, so opening the drawer sends nothing at
    // all.
    EXPECT_EQ(stub->requestCount(), 0u);
    // The ordinary drawer needs no logged practitioner, and its title follows the type it was
    // opened with.
    open("EMERGENCY");
    EXPECT_TRUE(state->canBook());
    EXPECT_STREQ(state->titleKey(), "Enroll_to_emergency");
}

// The drawers of a slot picked beforehand and of a device: what their start searches send, what
// their replies choose, and the bodies they build.
class SlotBookingStateTest : public test::ServerFixture {
protected:
    std::unique_ptr<AppointmentBookingState> state;

    static constexpr const char* kSpecialities = "/main/speciality/search";

    // An empty practitioner makes it a room's slot, and the default patient is a record without an
    // id. The given room7 differs from the location in slotOf, so a body shows which one was used.
    // The start searches are over when this returns.
    void openSlot(const std::string& slot, const std::string& practitioner, const std::string& patient = "{}") {
        AppointmentBookingState::Options o;
        o.patient = recordOf<Patient>(patient);
        o.booker = BookingBooker::givenSlot;
        o.slot = recordOf<AppointmentSlot>(slot);
        if (!practitioner.empty()) o.slotPractitioner = recordOf<Practitioner>(practitioner);
        o.location = recordOf<Location>(R"({"id":"room7"})");
        state = std::make_unique<AppointmentBookingState>(std::move(o));
        state->start();
        ASSERT_TRUE(waitForReplies());
    }
    // Without a slot the device has yet to be searched for. No location is given here, unlike in
    // openSlot, so the body has to take the slot's own.
    void openDevice(const std::optional<std::string>& slot, const std::string& patient = R"({"id":"pa1"})") {
        AppointmentBookingState::Options o;
        o.patient = recordOf<Patient>(patient);
        o.booker = BookingBooker::device;
        if (slot) o.slot = recordOf<AppointmentSlot>(*slot);
        state = std::make_unique<AppointmentBookingState>(std::move(o));
        state->start();
        ASSERT_TRUE(waitForReplies());
    }
    // Returns all requests to the path in the order they were recorded, so comparing the whole
    // list also proves that no further search was sent.
    std::vector<std::string> lines(const char* path) {
        std::vector<std::string> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(test::filterLine(parseJsonOrThrow(r.body)));
        return out;
    }
    // Builds the body as if the form were valid. Without one it returns an empty string, which
    // parseJsonOrThrow in the device cases would refuse.
    std::string body() {
        const BookingBodyOutcome out = state->bookingBody(true);
        return out.body ? jsonOf(*out.body) : std::string();
    }
};

// The extra text goes in before the closing brace, so it starts with a comma unless it is empty.
std::string slotOf(const std::string& extra) {
    return R"({"id":"sl1","startDateTime":"2024-05-01T09:00:00","endDateTime":"2024-05-01T09:30:00","locationId":"slotroom")" +
           extra + "}";
}

// The specialities come out of order, and sp1 comes twice under different names, so sorting by id
// and dropping doubles can both be seen. Two services share sp1, which shows which of them is
// chosen by itself.
const char* kSlotServices = R"({"data":[
    {"id":"s-no","name":"Other","baseType":"OUTPATIENT","specialities":[{"id":"sp9","name":"Z"}]},
    {"id":"s-emd","name":"Visit","baseType":"OUTPATIENT","emd":true,"specialities":[{"id":"sp3","name":"C"},{"id":"sp1","name":"A"}]},
    {"id":"s-2","name":"Check","baseType":"OUTPATIENT","specialities":[{"id":"sp1","name":"A again"}]}]})";

TEST_F(SlotBookingStateTest, APractitionersSlotSearchesHisSpecialitiesAndOutpatientServices) {
    // The specialities answer first, as the specialty search goes first.
    StubReply services = StubReply::json(kSlotServices);
    // The service picked by itself has to match the specialty, so the specialty must be settled
    // when the services arrive. The delay keeps that order steady.
    services.delay = std::chrono::milliseconds(200);
    stub->on("POST", kServices, services);
    struct Case {
        const char* name;
        std::string slot;
        const char* specialities;
        std::optional<std::string> specialtyId;
        // The name shown for the slot's specialty, which can be empty even when a specialty is
        // chosen.
        QString shownName;
        std::optional<std::string> serviceId;
        bool emd;
    };
    // A single specialty is chosen by itself, but the slot's own goes before it: with sp3 on the
    // slot and sp1 in the reply, sp3 is chosen and its id stands in for the unknown name. The
    // chosen service is the first one of that specialty, so sp1 gives s-emd before s-2 and sp9
    // gives s-no. With two specialities and none on the slot, neither specialty nor service is
    // chosen.
    const std::vector<Case> cases = {
        {"one specialty, none on the slot", slotOf(""), R"({"data":[{"id":"sp1","name":"Cardiology"}]})", "sp1",
         "", "s-emd", true},
        {"one specialty, another on the slot", slotOf(R"(,"specialityId":"sp3")"),
         R"({"data":[{"id":"sp1","name":"Cardiology"}]})", "sp3", "sp3", "s-emd", true},
        {"the slot's specialty among his", slotOf(R"(,"specialityId":"sp9")"),
         R"({"data":[{"id":"sp1","name":"Cardiology"},{"id":"sp9","name":"Neuro"}]})", "sp9", "Neuro", "s-no", false},
        {"two specialities", slotOf(""), R"({"data":[{"id":"sp1"},{"id":"sp2"}]})", std::nullopt, "", std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        stub->on("POST", kSpecialities, StubReply::json(c.specialities));
        openSlot(c.slot, R"({"id":"d1"})");
        EXPECT_EQ(lines(kSpecialities), std::vector<std::string>{"id EQ d1 @practitioners #100"});
        EXPECT_EQ(lines(kServices), std::vector<std::string>{"id EQ d1 @practitioners AND baseType EQ OUTPATIENT #100"});
        const auto& specialty = state->choices().specialty;
        // The id is itself optional, so a specialty that was not chosen compares as no id.
        EXPECT_EQ(specialty ? specialty->id : std::nullopt, c.specialtyId);
        EXPECT_EQ(state->specialityName(), c.shownName);
        const auto& service = state->choices().service;
        EXPECT_EQ(service ? service->id : std::nullopt, c.serviceId);
        EXPECT_EQ(state->choices().emd, c.emd);
    }
}

TEST_F(SlotBookingStateTest, ARoomsSlotOffersTheDistinctSpecialitiesOfItsServicesInIdOrder) {
    stub->on("POST", kServices, StubReply::json(kSlotServices));
    openSlot(slotOf(""), "");
    EXPECT_TRUE(stub->requestsTo("POST", kSpecialities).empty());
    // With no practitioner the services are searched by room, and the specialities are gathered
    // from those services instead of being searched for.
    EXPECT_EQ(lines(kServices), std::vector<std::string>{"locationId EQ room7 AND baseType EQ OUTPATIENT #100"});
    std::vector<std::string> offered;
    for (const DropdownItem& item : state->specialtyItems())
        offered.push_back(item.value->toStdString() + " " + item.label.toStdString());
    // The reply names sp9, sp3, sp1 and sp1 again; the list is sorted by id and keeps the first
    // name met for sp1, A and not A again.
    EXPECT_EQ(offered, (std::vector<std::string>{"sp1 A", "sp3 C", "sp9 Z"}));
    // Nothing chosen yet: no service is available, the form cannot be valid.
    EXPECT_FALSE(state->choices().service);
    EXPECT_TRUE(state->bookingBody(true).formFailed);
    // A specialty offers its services; another specialty keeps the chosen service.
    state->onChangeSpecialty(QStringLiteral("sp1"));
    ASSERT_EQ(state->getServices().size(), 2u);
    // sp1 offers s-emd and s-2 in the order of the reply, so index 1 is s-2.
    state->onChangeService(state->getServices()[1].value);
    EXPECT_EQ(state->choices().service->id, "s-2");
    state->onChangeSpecialty(QStringLiteral("sp9"));
    // s-2 does not belong to sp9 and still stays chosen. The drawers with a doctor or a logged
    // practitioner clear the service at this step, so the two must not be made alike by accident.
    EXPECT_EQ(state->choices().service->id, "s-2");

    // A failed search with no slot service leaves nothing to choose.
    stub->on("POST", kServices, StubReply::json("{}", 500));
    openSlot(slotOf(""), "");
    EXPECT_TRUE(state->specialtyItems().empty());
    EXPECT_TRUE(state->getServices().empty());
    EXPECT_TRUE(state->bookingBody(true).formFailed);
}

TEST_F(SlotBookingStateTest, TheGivenSlotsBodyCarriesTheRoomTheNotesAndTheEmdOnlyWhenInsuredAndTicked) {
    const std::string start = DateTime::local(2024, 5, 1, 9, 0).toIsoString();
    // No specialities come back, so the sp3 in the body can only be the slot's own.
    stub->on("POST", kSpecialities, StubReply::json(R"({"data":[]})"));
    openSlot(slotOf(R"(,"specialityId":"sp3","service":{"id":"s-emd","baseType":"OUTPATIENT","emd":true})"),
             R"({"id":"d1"})");
    // The slot brings its service with it, so there is nothing to search for.
    EXPECT_TRUE(stub->requestsTo("POST", kServices).empty());
    // The drawer was opened with a patient record without an id, which counts as no patient.
    EXPECT_EQ(state->bookingBody(true).messageKey, std::optional<std::string>("Please_select_a_patient"));
    EXPECT_FALSE(state->bookingBody(true).body);
    state->onChangePatient(recordOf<Patient>(R"({"id":"pa2","nationalityId":"УБ1"})"));
    state->setNotes(QStringLiteral("Fasting"));
    // The location is the given room7 and not the slotroom of the slot. practitionerId is null
    // although the slot has a practitioner, d1.
    const auto bodyWith = [&](bool emd) {
        return R"({"patientId":"pa2","appointmentSlotId":"sl1","dateTime":")" + start +
               R"(","practitionerId":null,"checkInTime":null,"duration":null,"purpose":null,"description":"Fasting","comments":null,)"
               R"("orderId":null,"serviceId":"s-emd","equipmentId":null,"isOnline":false,"serviceType":"OUTPATIENT","status":null,)"
               R"("specialityId":"sp3","emd":)" + std::string(emd ? "true" : "false") +
               R"(,"parentVisitId":null,"basedOnId":null,"externalHospitalId":null,"locationId":"room7"})";
    };
    // The box is shown here before anyone has answered the insurance question, unlike in the
    // drawer with a doctor dropdown.
    EXPECT_TRUE(state->showEmdCheckBox());
    state->setEmd(true);
    // The box is ticked, but the patient is not yet said to be insured, so the body says false.
    // The tick is kept, and setInsured alone turns the body to true below.
    EXPECT_EQ(body(), bodyWith(false));
    state->setInsured(true);
    EXPECT_EQ(body(), bodyWith(true));
    EXPECT_FALSE(state->payNowShown());
    state->setEmd(false);
    EXPECT_EQ(body(), bodyWith(false));
    // An invalid form fails even when every choice is there.
    EXPECT_TRUE(state->bookingBody(false).formFailed);
    // Another patient: his insurance is asked again.
    state->setEmd(true);
    state->onChangePatient(recordOf<Patient>(R"({"id":"pa3"})"));
    // The answer belonged to the earlier patient; kept, it would book the new one as insured.
    EXPECT_FALSE(state->choices().insured);
}

// The specialities are listed with sp2 before sp1, and the search below has to send them in that
// same order.
const char* kDevice = R"({"id":"eq1","voided":false,"name":"MRI","serviceIds":["ds1","ds2"],"specialityIds":["sp2","sp1"]})";
// ds2 has no baseType, which later shows up as a null serviceType in the body.
const char* kDeviceServices = R"({"data":[{"id":"ds1","name":"Scan","baseType":"DIAGNOSTIC"},{"id":"ds2","name":"Scan 2"}]})";

TEST_F(SlotBookingStateTest, ADevicesSlotReadsTheDeviceAndBooksTheSlotsOwnService) {
    stub->on("GET", "/main/equipment/eq1", StubReply::json(kDevice));
    stub->on("POST", kServices, StubReply::json(kDeviceServices));
    stub->on("POST", kSpecialities, StubReply::json(R"({"data":[{"id":"sp2","name":"Radiology"},{"id":"sp1"}]})"));
    // The slot names its device, so the start reads that device first; the ids for both searches
    // below come from its record.
    openDevice(slotOf(R"(,"equipmentId":"eq1","service":{"id":"own","baseType":"DIAGNOSTIC"})"));
    EXPECT_EQ(stub->requestsTo("GET", "/main/equipment/eq1").size(), 1u);
    EXPECT_EQ(lines(kServices), std::vector<std::string>{"id EQ [ds1, ds2] #100"});
    EXPECT_EQ(lines(kSpecialities), std::vector<std::string>{"id EQ [sp2, sp1] #100"});
    EXPECT_TRUE(state->slotDevice());
    // Of several specialities the first one is chosen here, where a practitioner's slot would
    // leave the choice open.
    EXPECT_EQ(state->choices().specialty->id, "sp2");
    ASSERT_EQ(state->specialtyItems().size(), 2u);
    // The dropdown shows the slot's service, and that is the service sent.
    ASSERT_EQ(state->getServices().size(), 1u);
    EXPECT_EQ(state->serviceValue(), QStringLiteral("own"));
    // Tries to pick another service; the body still sends own, with the type that came with the
    // slot.
    state->onChangeService(QStringLiteral("ds2"));
    const Json sent = parseJsonOrThrow(body());
    EXPECT_EQ(sent.at("serviceId"), "own");
    EXPECT_EQ(sent.at("serviceType"), "DIAGNOSTIC");
    // No location was given to this drawer, so the slot's own is sent.
    EXPECT_EQ(sent.at("locationId"), "slotroom");
    EXPECT_EQ(sent.at("specialityId"), "sp2");
    EXPECT_TRUE(state->buttonsEnabled());
    EXPECT_TRUE(state->payNowShown());
}

TEST_F(SlotBookingStateTest, ASearchedDeviceBooksTheDropdownsServiceOnceSlotPatientAndSpecialtyAreThere) {
    // Counts the service searches across threads, as in the case of the late reply for an earlier
    // doctor.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kServices, [calls](const test::RecordedRequest& r) {
        ++*calls;
        // Recognises the first device's search by its service id and delays that reply, so the
        // second device's services come first.
        const bool first = r.body.find("\"old\"") != std::string::npos;
        StubReply reply = StubReply::json(first ? R"({"data":[{"id":"old"}]})" : kDeviceServices);
        if (first) reply.delay = std::chrono::milliseconds(400);
        return reply;
    });
    stub->on("POST", kSpecialities, StubReply::json(R"({"data":[{"id":"sp5"}]})"));
    openDevice(std::nullopt, "{}");
    // With neither a slot nor a chosen device there is nothing to read, so no request goes out.
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(state->slotDevice());
    EXPECT_FALSE(state->buttonsEnabled());
    state->onChangeDevice(QString::fromUtf8(R"({"id":"eq0","voided":false,"serviceIds":["old"]})"));
    // The first device's search must be on the server before the device changes, or its late reply
    // would not be tested.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }));
    // A device without specialities leaves the specialty empty: nothing can be booked.
    state->onChangeDevice(QString::fromUtf8(R"({"id":"eq2","voided":false,"serviceIds":["ds1","ds2"]})"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(calls->load(), 2);
    // This device lists no specialities, so none are searched for; the sp5 the stub holds ready
    // must not turn up.
    EXPECT_TRUE(stub->requestsTo("POST", kSpecialities).empty());
    // The first service of the second device is chosen by itself. The late reply for the first
    // device would have put old here.
    EXPECT_EQ(state->choices().service->id, "ds1");
    state->onChangePatient(recordOf<Patient>(R"({"id":"pa1"})"));
    state->onSelectedSlot(recordOf<AppointmentSlot>(slotOf("")));
    // The buttons need only the device, patient and slot at this point; the missing specialty is
    // found when the body is built.
    EXPECT_TRUE(state->buttonsEnabled());
    EXPECT_TRUE(state->bookingBody(true).formFailed);
    // The body takes this id although no list offered it, as no search for specialities was made.
    state->onChangeSpecialty(QStringLiteral("sp4"));
    state->onChangeService(QStringLiteral("ds2"));
    const Json sent = parseJsonOrThrow(body());
    // Without a service on the slot, the dropdown's choice is the one sent.
    EXPECT_EQ(sent.at("serviceId"), "ds2");
    EXPECT_TRUE(sent.at("serviceType").is_null());
    EXPECT_EQ(sent.at("specialityId"), "sp4");
    EXPECT_EQ(sent.at("patientId"), "pa1");
}

} // namespace
} // namespace his::appointment_booking_state_test
