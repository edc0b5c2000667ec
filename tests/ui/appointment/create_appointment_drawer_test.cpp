// The booking drawers offscreen over the stub: the emergency drawer's queue-only form, the EMD
// choice and the pay-now button, the logged-in doctor's own specialities and services, and the
// whole road from the choices to the visit checked as booked.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/appointment/appointment_screens.h"
#include "ui/appointment/create_appointment_drawer.h"
#include "ui/common/app_patient_field.h"
#include "ui/common/app_text_fields.h"
#include "ui/appointment/booking/booking_patient_tile.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/booking/booking_buttons.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/drawer_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/screen_ports.h"
#include "ui/common/tabs_widget.h"
#include "ui/frame/title_drawer.h"
#include "support/dialog_window_fixture.h"
#include "support/dropdown_choice.h"
#include "support/filter_line.h"
#include "support/wait_for.h"

namespace his::create_appointment_drawer_test {
namespace {

using test::StubReply;

// Drives the booking drawers with clicks and direct choices while a local stub answers their HTTP
// calls, then compares the widgets, the drawer's answer and the JSON that was sent. The fixture
// points the base URL at the stub, fixes the clock and shows each view in a modal surface whose
// pending answer it keeps. A typical test registers its replies, opens a view, makes the choices
// in the order the view needs, presses pay later and reads the visit request back from the stub.
// The second half extends the same fixture for drawers that start from a given slot or a device.
// Replies must be registered before the step that asks for them, and the event loop must settle
// before the redrawn widgets are read.
constexpr const char* kServices = "/main/service/search";
constexpr const char* kComplete = "/main/visit/complete";
// Specialty, doctor and slot share ids with the service reply: sp1 here is the speciality of s1
// and s3 there, so choosing Cardiology leaves those two as candidates and shuts out s2.
constexpr const char* kSpecialty = R"({"id":"sp1","name":"Cardiology"})";
constexpr const char* kDoctor = R"({"id":"d1","firstName":"Bold"})";
// The slot starts at 15:00 on the day to which the fixture fixes the clock, so it counts among
// that day's slots. Its location loc1 differs from the queue room's loc9, which lets a test tell
// where a location came from.
constexpr const char* kSlot =
    R"({"id":"sl1","voided":false,"startDateTime":"2024-05-01T15:00:00","endDateTime":"2024-05-01T15:30:00",)"
    R"("status":"ACTIVE","locationId":"loc1"})";

// Three services that differ in just what the drawers filter by: s1 and s3 share speciality sp1
// but not the base type, s1 and s2 share the base type but not the speciality. With sp1 chosen, an
// emergency drawer is left with Triage and an ordinary one with Visit. The flag sets emd on s1;
// the other two carry no such key.
std::string servicesReply(bool emd) {
    return std::string(R"({"data":[{"id":"s1","name":"Visit","baseType":"OUTPATIENT","emd":)") + (emd ? "true" : "false") +
           R"(,"specialities":[{"id":"sp1"}]},{"id":"s2","name":"Echo","baseType":"OUTPATIENT","specialities":[{"id":"sp2"}]},)"
           R"({"id":"s3","name":"Triage","baseType":"EMERGENCY","specialities":[{"id":"sp1"}]}]})";
}

Patient patient(const std::string& json) { return Patient::fromJson(Json::parse(json)); }

class CreateAppointmentDrawerTest : public test::DialogWindowFixture {
protected:
    // The base set-up comes first because it provides the stub whose address goes into the
    // environment. The catch-all reply is an empty list, so a test has to register just the
    // endpoints it cares about; slots and queue rooms get one entry each for every test.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + stub->baseUrl().toStdString() + "\n");
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[]})"); });
        stub->on("POST", "/appointment/appointment-slot/search", StubReply::json(std::string(R"({"data":[)") + kSlot + "]}"));
        stub->on("POST", "/queue/queue/search",
                 StubReply::json(R"({"data":[{"id":"r1","name":"Room 1","locationId":"loc9","totalPriority":5}]})"));
        showWindow({1600, 900});
    }

    // Puts the view into a modal surface and keeps the pending answer instead of awaiting it, so
    // the test can go on clicking while the drawer is open. A second call replaces both surface_
    // and answer_, which is why tests that open two drawers leave the first one before.
    template <class View> View* show(View* view) {
        surface_ = new DrawerSurface(window_.get(), view, DrawerSurface::fixed(1000), false);
        answer_.emplace(showModal(surface_));
        test::settle();
        return view;
    }
    // The interval is overwritten whatever the caller put into the options, so that no test waits
    // for the drawer's normal pace.
    CreateAppointmentDrawer* openDrawer(CreateAppointmentDrawer::Options o) {
        o.interval = std::chrono::milliseconds(1);
        return show(new CreateAppointmentDrawer(std::move(o)));
    }
    static void choose(AppDropdown* dropdown, const QString& label) { test::chooseOption(dropdown, label); }
    // Keeps the dropdown's own order, so comparing with a vector checks the order as well as the
    // entries.
    static std::vector<QString> labels(AppDropdown* dropdown) {
        std::vector<QString> out;
        for (const DropdownItem& item : dropdown->items()) out.push_back(item.label);
        return out;
    }
    // Specialty, then doctor, through the drawer's two searches; the doctor's services load.
    void chooseDoctor(AppointmentBookingView* view) {
        view->specialtySearch()->choose({QStringLiteral("Cardiology"), QString::fromUtf8(kSpecialty)});
        test::settle();
        ASSERT_NE(view->doctorSearch(), nullptr);
        view->doctorSearch()->choose({QStringLiteral("Bold"), QString::fromUtf8(kDoctor)});
        ASSERT_TRUE(test::waitFor([&] { return !view->state().servicesLoading(); }));
        ASSERT_TRUE(waitForReplies());
        ASSERT_NE(view->picker(), nullptr);
    }
    // The texts of the error notices shown now.
    static QStringList notices() {
        QStringList out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<CustomSmallPopUp*>(w); popup && popup->isVisible())
                for (const QLabel* label : popup->findChildren<QLabel*>()) out << label->text();
        return out;
    }
    // Settles after closing, so that a later look at the notices or a click on the drawer doesn't
    // meet one that is still on its way out.
    static void closeNotices() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<CustomSmallPopUp*>(w); popup && popup->isVisible()) popup->leave();
        test::settle();
    }

    // Eight in the morning of 1 May 2024, seven hours before the test slots begin. As a member it
    // is in force before SetUp runs and until the fixture is destroyed, so nothing here depends on
    // the real date.
    ScopedClock clock_{DateTime::local(2024, 5, 1, 8, 0)};
    // A guarded pointer: it turns null when Qt destroys the surface, whoever deletes it.
    QPointer<DrawerSurface> surface_;
    // Empty until show() fills it. Reading the result moves the task out, so a test can take the
    // answer once per opened drawer.
    std::optional<QCoro::Task<std::optional<QVariant>>> answer_;
};

// Slots are switched off and the type is EMERGENCY, so one tab is left, and of the two services
// with sp1 just Triage is offered. The body is asked for twice, before and after the service is
// chosen, to show that the service is what holds it back.
TEST_F(CreateAppointmentDrawerTest, AnEmergencyDrawerWithoutSlotsOnlyEnrolsIntoAQueue) {
    stub->on("POST", kServices, StubReply::json(servicesReply(false)));
    CreateAppointmentDrawer::Options o;
    o.patient = patient(R"({"id":"pa1"})");
    o.allowSlot = false;
    o.type = "EMERGENCY";
    auto* view = openDrawer(std::move(o));
    ASSERT_NE(view->title(), nullptr);
    EXPECT_EQ(view->title()->findChild<QLabel*>()->text(), translate("Enroll_to_emergency"));
    EXPECT_EQ(view->payLaterButton()->button()->text(), translate("Pay_later"));
    chooseDoctor(view);
    EXPECT_EQ(view->picker()->tabs()->count(), 1);
    EXPECT_EQ(labels(view->serviceDropdown()), std::vector<QString>{"Triage"});
    // The queue tab offers the first room's next number by itself.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_TRUE(view->state().choices().room);
    // Without the required service: the dropdown's message, no notice, no body.
    EXPECT_FALSE(view->getCreateBodyAppointment());
    EXPECT_FALSE(view->serviceDropdown()->errorMessage().isEmpty());
    EXPECT_TRUE(notices().isEmpty());
    choose(view->serviceDropdown(), QStringLiteral("Triage"));
    const auto body = view->getCreateBodyAppointment();
    ASSERT_TRUE(body);
    // The body is a variant of slot booking and queue entry; get_if gives null for the other kind,
    // so the test fails here cleanly instead of throwing.
    const auto* queue = std::get_if<CreateBodyAppointmentQueue>(&*body);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->queueId, "r1");
    EXPECT_EQ(queue->serviceId, "s3");
    EXPECT_EQ(queue->practitionerId, "d1");
    // The location is the one of the room, loc9, which shows that a queue entry takes its place
    // from the chosen queue.
    EXPECT_EQ(queue->locationId, "loc9");
}

// The service has emd set in both passes, so the patient's insurance answer alone decides.
// Insured: the EMD box is there, pay now is hidden and the body says true. Not insured: no box,
// pay now is offered and the body says false.
TEST_F(CreateAppointmentDrawerTest, UnderTheStateInsuranceOnlyPayLaterIsOfferedAndTheBodyCarriesEmd) {
    stub->on("POST", kServices, StubReply::json(servicesReply(true)));
    for (const bool insured : {true, false}) {
        SCOPED_TRACE(insured);
        // Registered anew in each pass, so the second drawer gets the other answer for the same
        // patient.
        stub->on("GET", "/main/patient/check-emd/AA90010101", StubReply::json(insured ? "true" : "false"));
        CreateAppointmentDrawer::Options o;
        o.patient = patient(R"({"id":"pa1","nationalityId":"AA90010101","verified":true})");
        auto* view = openDrawer(std::move(o));
        chooseDoctor(view);
        choose(view->serviceDropdown(), QStringLiteral("Visit"));
        ASSERT_NE(view->insuranceCard(), nullptr);
        // The insurance answer arrives after the card is already there; the choices, the EMD box
        // and the pay-now button are right only once it has come and the drawer has been drawn
        // again.
        ASSERT_TRUE(waitForReplies());
        test::settle();
        EXPECT_EQ(view->state().choices().insured, insured);
        ASSERT_NE(view->serviceInfo(), nullptr);
        EXPECT_EQ(view->serviceInfo()->emdBox() != nullptr, insured);
        ASSERT_NE(view->payNowButton(), nullptr);
        // The button exists in both passes, so its visibility is what counts. Asking relative to
        // the view leaves out whether the windows around it are shown.
        EXPECT_EQ(view->payNowButton()->isVisibleTo(view), !insured);
        // Picks through the picker's state instead of a click on a time; at(0) is the single slot
        // from the set-up and would throw if no slots had loaded.
        view->picker()->state().onSelectedSlot(view->picker()->state().daySlots().at(0));
        test::settle();
        const auto body = view->getCreateBodyAppointment();
        ASSERT_TRUE(body);
        EXPECT_EQ(std::get<CreateBodyAppointment>(*body).emd, insured);
        // Closes this pass's drawer before the next one replaces surface_ and answer_.
        surface_->leave();
        test::settle();
    }
}

// Here the doctor is known from the start, so there is no doctor search: the specialities come
// from his own record and his services are fetched by their ids as the drawer opens.
TEST_F(CreateAppointmentDrawerTest, TheLoggedInDoctorBooksWithHisOwnSpecialitiesAndServices) {
    stub->on("POST", kServices, StubReply::json(servicesReply(false)));
    auto doctor = std::make_shared<const Practitioner>(Practitioner::fromJson(Json::parse(
        R"({"id":"d7","services":[{"id":"s1"},{"id":"s2"}],"specialities":[{"id":"sp1","name":"Cardiology"},)"
        R"({"id":"sp2","name":"Echo lab"}]})")));
    auto* view = show(new CreateAppointmentByPractitioner(patient(R"({"id":"pa1"})"), doctor, nullptr,
                                                          std::chrono::milliseconds(1)));
    ASSERT_TRUE(waitForReplies());
    const auto sent = stub->requestsTo("POST", kServices);
    ASSERT_EQ(sent.size(), 1u);
    // One request names both of the doctor's service ids. The stub doesn't filter, so its reply
    // also holds s3, which the drawer has to sort out itself.
    EXPECT_EQ(test::filterLine(Json::parse(sent[0].body)), "id EQ [s1, s2] #100");
    EXPECT_EQ(view->title()->findChild<QLabel*>()->text(), translate("Create_appointment"));
    EXPECT_EQ(view->payNowButton(), nullptr);
    EXPECT_EQ(view->duplicateNotice(), nullptr);
    EXPECT_NE(view->patientTile(), nullptr);
    ASSERT_NE(view->picker(), nullptr);
    EXPECT_EQ(view->picker()->tabs()->count(), 2);

    choose(view->specialtyDropdown(), QStringLiteral("Cardiology"));
    // Triage has the same speciality but is an EMERGENCY service, so Visit alone remains.
    EXPECT_EQ(labels(view->serviceDropdown()), std::vector<QString>{"Visit"});
    choose(view->serviceDropdown(), QStringLiteral("Visit"));
    ASSERT_NE(view->serviceInfo(), nullptr);
    // Visit belongs to sp1 and Echo lab is sp2, so the change must drop the chosen service too.
    // Otherwise the visit could be booked with a service that doesn't fit the speciality.
    choose(view->specialtyDropdown(), QStringLiteral("Echo lab"));
    EXPECT_EQ(view->serviceInfo(), nullptr);
    EXPECT_FALSE(view->state().choices().service);
    EXPECT_EQ(labels(view->serviceDropdown()), std::vector<QString>{"Echo"});
    EXPECT_TRUE(view->serviceDropdown()->showsHint());
}

// Two ways to be unable to book: a doctor whose record has no specialities still gets the form but
// is stopped when he submits it, while a missing doctor gets a label in place of the form.
TEST_F(CreateAppointmentDrawerTest, ADoctorWithoutSpecialitiesOrNoDoctorAtAllCanNeverBook) {
    stub->on("POST", kServices, StubReply::json(servicesReply(false)));
    auto doctor = std::make_shared<const Practitioner>(Practitioner::fromJson(Json::parse(R"({"id":"d7"})")));
    auto* view = show(new CreateAppointmentByPractitioner(patient(R"({"id":"pa1"})"), doctor, nullptr,
                                                          std::chrono::milliseconds(1)));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(view->specialtyDropdown()->items().empty());
    // A slot is picked first, so that a missing slot can't be what stops the booking; the error
    // then has to show at the speciality dropdown.
    view->picker()->state().onSelectedSlot(view->picker()->state().daySlots().at(0));
    QTest::mouseClick(view->payLaterButton()->button(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(view->specialtyDropdown()->errorMessage().isEmpty());
    EXPECT_TRUE(stub->requestsTo("POST", kComplete).empty());
    surface_->leave();
    test::settle();

    // The first drawer has already sent requests. Clearing them makes the count at the end speak
    // for the second drawer alone, which must send none.
    stub->clearRequests();
    auto* nobody = show(new CreateAppointmentByPractitioner(patient(R"({"id":"pa1"})"), nullptr));
    ASSERT_NE(nobody->notFoundLabel(), nullptr);
    EXPECT_EQ(nobody->notFoundLabel()->text(), translate("No_practitioner_found"));
    EXPECT_EQ(nobody->payLaterButton(), nullptr);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
}

// Follows the whole road: a click without a slot is turned down, the next one registers the visit,
// and the drawer then asks about it until the answer is true. Only after that does it close with
// true.
TEST_F(CreateAppointmentDrawerTest, ABookingRegistersTheVisitChecksItThreeTimesAndAnswersTrue) {
    stub->on("POST", kServices, StubReply::json(servicesReply(false)));
    stub->on("POST", kComplete, StubReply::json(R"({"id":"v9"})"));
    // The counter is shared between the reply handler and the test, so the handler's copy stays
    // valid however long the stub keeps it; being atomic, it may be raised and read from different
    // threads.
    auto checks = std::make_shared<std::atomic<int>>(0);
    stub->on("GET", "/main/visit/v9/check-all-booked", [checks](const test::RecordedRequest&) {
        // Counts up before it compares: calls one and two give false, the third gives true. A
        // drawer that took the first answer for final would leave the counter at 1.
        return StubReply::json(++*checks < 3 ? "false" : "true");
    });
    CreateAppointmentDrawer::Options o;
    o.patient = patient(R"({"id":"pa1"})");
    auto* view = openDrawer(std::move(o));
    chooseDoctor(view);
    choose(view->serviceDropdown(), QStringLiteral("Visit"));
    // No slot yet: the notice, and nothing is sent.
    QTest::mouseClick(view->payLaterButton()->button(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(notices().contains(translate("Please_select_time_slot")));
    closeNotices();
    EXPECT_TRUE(stub->requestsTo("POST", kComplete).empty());
    view->picker()->state().onSelectedSlot(view->picker()->state().daySlots().at(0));
    test::settle();
    QTest::mouseClick(view->payLaterButton()->button(), Qt::LeftButton);
    // The task becomes ready when the drawer closes, so this wait covers the visit request and all
    // its checks, with ten seconds as the limit.
    ASSERT_TRUE(test::waitFor([&] { return answer_->isReady(); }, 10000));
    const std::optional<QVariant> answer = QCoro::waitFor(std::move(*answer_));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QVariant(true));
    EXPECT_EQ(checks->load(), 3);
    const auto sent = stub->requestsTo("POST", kComplete);
    // The checks repeat but the registration must not: one visit request for three checks.
    ASSERT_EQ(sent.size(), 1u);
    const Json line = Json::parse(sent[0].body).at("orderDetails").at(0);
    EXPECT_EQ(line.at("appointmentSlotId"), "sl1");
    EXPECT_EQ(line.at("serviceId"), "s1");
    EXPECT_EQ(line.at("specialityId"), "sp1");
    // Without notes the key is still sent, with an empty text.
    EXPECT_EQ(line.at("description"), "");
    EXPECT_EQ(line.at("primary"), true);
}

// The same drawer opened by its registered name. The caller hands over the patient alone, so the
// doctor has to come from the logged-in user, and the answer comes back as Json instead of a
// QVariant.
TEST_F(CreateAppointmentDrawerTest, TheRegisteredDrawerOfTheLoggedInDoctorAnswersTrueAfterABooking) {
    AppProviders providers;
    providers.makeCurrent();
    prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "d7"}});
    stub->on("GET", "/main/practitioner/d7/full",
             StubReply::json(R"({"id":"d7","services":[{"id":"s1"}],"specialities":[{"id":"sp1","name":"Cardiology"}]})"));
    // Must finish before the dialog is opened: it loads the full record of d7, from which the
    // drawer takes its specialities and services.
    ASSERT_TRUE(QCoro::waitFor(providers.app().getLoggedUser()));
    stub->on("POST", kServices, StubReply::json(servicesReply(false)));
    stub->on("POST", kComplete, StubReply::json(R"({"id":"v9"})"));
    stub->on("GET", "/main/visit/v9/check-all-booked", StubReply::json("true"));
    DialogRegistry registry(window_.get());
    registerAppointmentDialogs(registry);
    // The port is given the address of a local registry, so it has to be taken out again before
    // the test returns.
    Ports::install(&registry);
    auto opened = Ports::dialogs().open(appointment_dialogs::kBookByPractitioner.dialogName(), Json{{"patient", Json{{"id", "pa1"}}}});
    test::settle();
    ASSERT_TRUE(waitForReplies());
    // The drawer may hang below the test window or in a top-level window of its own, so both
    // places are searched.
    auto* view = window_->findChild<CreateAppointmentByPractitioner*>();
    if (!view)
        for (QWidget* w : QApplication::topLevelWidgets())
            if ((view = w->findChild<CreateAppointmentByPractitioner*>())) break;
    ASSERT_NE(view, nullptr);
    choose(view->specialtyDropdown(), QStringLiteral("Cardiology"));
    choose(view->serviceDropdown(), QStringLiteral("Visit"));
    // The slots load on their own request; at(0) on the next line needs at least one.
    ASSERT_TRUE(test::waitFor([&] { return !view->picker()->state().daySlots().empty(); }));
    view->picker()->state().onSelectedSlot(view->picker()->state().daySlots().at(0));
    test::settle();
    QTest::mouseClick(view->payLaterButton()->button(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return opened.isReady(); }, 10000));
    const std::optional<Json> answer = QCoro::waitFor(std::move(opened));
    // Detaches the local registry before it is destroyed. The cast names the port type, which a
    // bare nullptr would not carry.
    Ports::install(static_cast<IDialogPort*>(nullptr));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Json(true));
    const auto sent = stub->requestsTo("POST", kComplete);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body).at("patientId"), "pa1");
}

} // namespace
} // namespace his::create_appointment_drawer_test

namespace his::create_appointment_drawer_test {
namespace {

constexpr const char* kSpecialities = "/main/speciality/search";
// Unlike the first slot it names its speciality, so the drawer can fill that in by itself. Its
// location, slotroom, is deliberately not the room handed over with it, so that the sent body
// shows which of the two is used.
constexpr const char* kSlotOfDoctor =
    R"({"id":"sl2","voided":false,"startDateTime":"2024-05-01T15:00:00","endDateTime":"2024-05-01T15:30:00",)"
    R"("status":"ACTIVE","locationId":"slotroom","specialityId":"sp1"})";

// Adds the drawers that begin with a slot already chosen. The set-up, the fixed clock and the
// surface handling are inherited, so the slot's day is again the current day.
class SlotBookingDrawerTest : public CreateAppointmentDrawerTest {
protected:
    // Without a patient the drawer is expected to show its search field, with one his tile. EXPECT
    // is used here because the function returns a value, which the ASSERT macros don't allow. On
    // return the speciality and service replies have been taken in and drawn.
    CreateAppointmentPatientDrawer* openPatientDrawer(std::optional<Patient> who) {
        CreateAppointmentPatientDrawer::Options o;
        o.practitioner = Practitioner::fromJson(Json::parse(kDoctor));
        o.slot = AppointmentSlot::fromJson(Json::parse(kSlotOfDoctor));
        o.location = Location::fromJson(Json::parse(R"({"id":"room7","name":"Room 7"})"));
        o.patient = std::move(who);
        o.interval = std::chrono::milliseconds(1);
        auto* view = show(new CreateAppointmentPatientDrawer(std::move(o)));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return view;
    }
    // Usable only while the drawer shows its patient field, that is when it was opened without a
    // patient. The choice carries the patient's JSON, as a hit of the real search would.
    static void choosePatient(AppointmentBookingView* view, const std::string& json) {
        ASSERT_NE(view->patientField(), nullptr);
        view->patientField()->search()->choose({QStringLiteral("patient"), QString::fromStdString(json)});
        test::settle();
    }
};

// Speciality and service are filled in without a choice: the slot gives sp1, and Visit is the one
// outpatient service that has it. So the patient is all that is missing, and the first click must
// be refused for that reason alone.
TEST_F(SlotBookingDrawerTest, APatientChosenInTheDrawerIsBookedIntoTheSlotWithTheGivenRoomAndTheNotes) {
    stub->on("POST", kSpecialities, StubReply::json(R"({"data":[{"id":"sp1","name":"Cardiology"}]})"));
    stub->on("POST", kServices, StubReply::json(servicesReply(false)));
    stub->on("POST", kComplete, StubReply::json(R"({"id":"v9"})"));
    stub->on("GET", "/main/visit/v9/check-all-booked", StubReply::json("true"));
    auto* view = openPatientDrawer(std::nullopt);
    EXPECT_EQ(view->patientTile(), nullptr);
    ASSERT_NE(view->specialtyNameField(), nullptr);
    EXPECT_EQ(view->specialtyNameField()->editor()->text(), "Cardiology");
    EXPECT_EQ(view->serviceDropdown()->shownText(), "Visit");
    QTest::mouseClick(view->payLaterButton()->button(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(notices().contains(translate("Please_select_a_patient")));
    closeNotices();
    EXPECT_TRUE(stub->requestsTo("POST", kComplete).empty());

    choosePatient(view, R"({"id":"pa1","firstName":"Saraa"})");
    ASSERT_NE(view->patientTile(), nullptr);
    QTest::keyClicks(view->notesField()->editor()->input(), QStringLiteral("Fasting"));
    QTest::mouseClick(view->payLaterButton()->button(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return answer_->isReady(); }, 10000));
    EXPECT_EQ(QCoro::waitFor(std::move(*answer_)), std::optional<QVariant>(true));
    const auto sent = stub->requestsTo("POST", kComplete);
    ASSERT_EQ(sent.size(), 1u);
    const Json line = Json::parse(sent[0].body).at("orderDetails").at(0);
    EXPECT_EQ(line.at("appointmentSlotId"), "sl2");
    // The room given to the drawer wins over the slot's own location, slotroom.
    EXPECT_EQ(line.at("locationId"), "room7");
    EXPECT_EQ(line.at("description"), "Fasting");
    EXPECT_EQ(line.at("specialityId"), "sp1");
    EXPECT_EQ(line.at("serviceId"), "s1");
    EXPECT_EQ(line.at("emd"), false);
}

TEST_F(SlotBookingDrawerTest, AHandedInPatientShowsHisTileAtOnceAndNoSearchField) {
    auto* view = openPatientDrawer(patient(R"({"id":"pa1","firstName":"Saraa"})"));
    EXPECT_EQ(view->patientField(), nullptr);
    EXPECT_NE(view->patientTile(), nullptr);
    EXPECT_NE(view->ownerCard(), nullptr);
}

// The slot names device eq1 and brings its own service, so there is neither a device search nor a
// picker, and the patient is the last thing needed before pay later is enabled.
TEST_F(SlotBookingDrawerTest, ADevicesSlotShowsItsOwnServiceAndWaitsForAPatient) {
    stub->on("GET", "/main/equipment/eq1",
             StubReply::json(R"({"id":"eq1","voided":false,"name":"MRI","serviceIds":["s1"],"specialityIds":["sp1"]})"));
    stub->on("POST", kServices, StubReply::json(servicesReply(true)));
    stub->on("POST", kSpecialities, StubReply::json(R"({"data":[{"id":"sp1","name":"Cardiology"}]})"));
    const AppointmentSlot slot = AppointmentSlot::fromJson(Json::parse(
        R"({"id":"sl3","startDateTime":"2024-05-01T15:00:00","endDateTime":"2024-05-01T15:30:00","equipmentId":"eq1",)"
        R"("service":{"id":"own","name":"Own scan","baseType":"DIAGNOSTIC","emd":true}})"));
    auto* view = show(new CreateEquipmentAppointmentDrawer(std::nullopt, slot, nullptr, std::chrono::milliseconds(1)));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(view->deviceSearch(), nullptr);
    EXPECT_EQ(view->picker(), nullptr);
    ASSERT_NE(view->serviceDropdown(), nullptr);
    view->serviceDropdown()->openMenu();
    // The service comes from the slot and can't be changed: opening the dropdown yields no menu,
    // though the stub has other services to offer. The text shown is the slot's service, not s1
    // from the device's list.
    EXPECT_EQ(view->serviceDropdown()->menu(), nullptr);
    EXPECT_EQ(view->serviceDropdown()->shownText(), "Own scan");
    EXPECT_EQ(view->specialtyDropdown()->shownText(), "Cardiology");
    EXPECT_FALSE(view->payLaterButton()->button()->isEnabled());
    ASSERT_NE(view->patientField(), nullptr);
    choosePatient(view, R"({"id":"pa1","nationalityId":"УБ1"})");
    EXPECT_TRUE(view->payLaterButton()->button()->isEnabled());
}

// Chooses two patients one after the other in the same drawer; the insurance and EMD cards and the
// requests must all move on to the second.
TEST_F(SlotBookingDrawerTest, TheDevicesDrawerCardsFollowAChangedPatient) {
    stub->on("GET", "/main/equipment/eq1",
             StubReply::json(R"({"id":"eq1","voided":false,"name":"MRI","serviceIds":["s1"],"specialityIds":["sp1"]})"));
    stub->on("POST", kServices, StubReply::json(servicesReply(true)));
    stub->on("POST", kSpecialities, StubReply::json(R"({"data":[{"id":"sp1","name":"Cardiology"}]})"));
    const AppointmentSlot slot = AppointmentSlot::fromJson(Json::parse(
        R"({"id":"sl3","startDateTime":"2024-05-01T15:00:00","endDateTime":"2024-05-01T15:30:00","equipmentId":"eq1",)"
        R"("service":{"id":"own","name":"Own scan","baseType":"DIAGNOSTIC","emd":true}})"));
    auto* view = show(new CreateEquipmentAppointmentDrawer(std::nullopt, slot, nullptr, std::chrono::milliseconds(1)));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(view->deviceSearch(), nullptr);
    EXPECT_EQ(view->picker(), nullptr);
    ASSERT_NE(view->serviceDropdown(), nullptr);
    view->serviceDropdown()->openMenu();
    EXPECT_EQ(view->serviceDropdown()->menu(), nullptr);
    EXPECT_EQ(view->serviceDropdown()->shownText(), "Own scan");
    EXPECT_EQ(view->specialtyDropdown()->shownText(), "Cardiology");
    EXPECT_FALSE(view->payLaterButton()->button()->isEnabled());
    ASSERT_NE(view->patientField(), nullptr);
    // The first patient brings the insurance card and a new EMD card into the drawer at once, not
    // only once the insurance answer has drawn the drawer again.
    view->patientField()->search()->choose({QStringLiteral("patient"), QStringLiteral(R"({"id":"pa1","nationalityId":"УБ1"})")});
    // This check comes right after the choice, which is why choosePatient() isn't used above: it
    // settles the event loop and would hide a card that appears late.
    ASSERT_TRUE(view->emdCard() && view->isAncestorOf(view->emdCard()) && view->insuranceCard());
    EXPECT_EQ(view->emdCard()->state().patient()->id, "pa1");
    test::settle();
    EXPECT_TRUE(view->payLaterButton()->button()->isEnabled());
    // The cards follow the chosen patient once the drawer has drawn them again.
    const auto cardsOf = [&](const char* id) {
        // Reads the cards afresh on every round, since a redraw may replace them and a pointer
        // kept from before could be stale.
        return test::waitFor(
            [&] {
                return view->emdCard() && view->insuranceCard() && view->emdCard()->state().patient() &&
                       view->emdCard()->state().patient()->id == id;
            },
            5000);
    };
    ASSERT_TRUE(cardsOf("pa1"));
    choosePatient(view, R"({"id":"pa2","nationalityId":"УБ2"})");
    ASSERT_TRUE(cardsOf("pa2"));
    ASSERT_TRUE(waitForReplies());
    bool askedAboutNew = false;
    // The id may travel as plain text in the path or body, or percent-encoded in the query. There
    // У becomes %D0%A3 and Б becomes %D0%91, and the last 2 is the plain digit of УБ2.
    for (const auto& r : stub->requests())
        askedAboutNew = askedAboutNew || r.path.find("УБ2") != std::string::npos || r.body.find("УБ2") != std::string::npos ||
                        r.query.find("%D0%A3%D0%912") != std::string::npos;
    EXPECT_TRUE(askedAboutNew);
}

// The reverse of the slot case: the patient is known and the device is not. The picker appears
// only after a device is chosen, and it offers no queue because a device is booked by slot.
TEST_F(SlotBookingDrawerTest, WithoutASlotTheDeviceIsSearchedAndItsSlotsOnlyArePicked) {
    auto* view = show(new CreateEquipmentAppointmentDrawer(patient(R"({"id":"pa1"})"), std::nullopt, nullptr,
                                                           std::chrono::milliseconds(1)));
    ASSERT_NE(view->deviceSearch(), nullptr);
    EXPECT_EQ(view->picker(), nullptr);
    EXPECT_FALSE(view->payLaterButton()->button()->isEnabled());
    view->deviceSearch()->choose({QStringLiteral("MRI"), QStringLiteral(R"({"id":"eq2","voided":false})")});
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_NE(view->picker(), nullptr);
    EXPECT_FALSE(view->picker()->state().options().showQueue);
}

// Opens the drawer twice through the factory: closing it must give an empty answer, not false, and
// booking must give true.
TEST_F(SlotBookingDrawerTest, ThePopupFactoryOpensTheRegisteredDrawerAndAnswersItsBooking) {
    stub->on("POST", kSpecialities, StubReply::json(R"({"data":[{"id":"sp1","name":"Cardiology"}]})"));
    stub->on("POST", kServices, StubReply::json(servicesReply(false)));
    stub->on("POST", kComplete, StubReply::json(R"({"id":"v9"})"));
    stub->on("GET", "/main/visit/v9/check-all-booked", StubReply::json("true"));
    registerAppointmentDialogs(DialogRegistry::instance());
    const Practitioner doctor = Practitioner::fromJson(Json::parse(kDoctor));
    const AppointmentSlot slot = AppointmentSlot::fromJson(Json::parse(kSlotOfDoctor));
    const auto findView = [&]() -> CreateAppointmentPatientDrawer* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = w->findChild<CreateAppointmentPatientDrawer*>()) return v;
        return nullptr;
    };
    // Closed without a booking: nothing.
    auto closed = PopupFactory::showCreateAppointment(window_.get(), doctor, slot, std::nullopt, patient(R"({"id":"pa1"})"));
    test::settle();
    ASSERT_TRUE(waitForReplies());
    ASSERT_NE(findView(), nullptr);
    // The surface need not be the view's window, so when the cast fails the loop climbs through
    // the parents until it meets one.
    auto* surface = qobject_cast<DrawerSurface*>(findView()->parentWidget()->window());
    if (!surface)
        for (QWidget* w = findView(); w && !surface; w = w->parentWidget()) surface = qobject_cast<DrawerSurface*>(w);
    ASSERT_NE(surface, nullptr);
    surface->leave();
    // Lets the first drawer go away, so that the next findView() returns the second one and not a
    // leftover.
    test::settle();
    ASSERT_TRUE(closed.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(closed)), std::nullopt);

    auto booked = PopupFactory::showCreateAppointment(window_.get(), doctor, slot, std::nullopt, patient(R"({"id":"pa1"})"));
    test::settle();
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* view = findView();
    ASSERT_NE(view, nullptr);
    // One click is enough: patient and slot were handed in, and speciality and service follow from
    // the slot.
    QTest::mouseClick(view->payLaterButton()->button(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return booked.isReady(); }, 10000));
    EXPECT_EQ(QCoro::waitFor(std::move(booked)), std::optional<bool>(true));
    // The shared registry outlives the test, so these names are taken out again.
    DialogRegistry::instance().remove(appointment_dialogs::kBookSlot.dialogName());
    DialogRegistry::instance().remove(appointment_dialogs::kBookEquipment.dialogName());
    // The first drawer was closed without sending anything, so the first recorded request is the
    // one of the second drawer.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kComplete).at(0).body).at("patientId"), "pa1");
}

} // namespace
} // namespace his::create_appointment_drawer_test
