// Registration with an appointment on screen against the stub: a patient picked on a fresh screen
// fills the panel, a registration leaves its patient with only "Clear", "Clear" and clearing the
// field give an empty form, and a refresh mark acts only while the tab is current.
#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/registration_panel_input.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/timers_run_out.h"
#include "support/wait_for.h"
#include "support/picture_language.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_patient_field.h"
#include "ui/common/app_text_fields.h"
#include "ui/appointment/appointment_calendar_layout.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/common/screen_ports.h"
#include "ui/common/form/app_form.h"
#include "ui/frame/my_app.h"
#include "ui/frame/router_view.h"
#include "ui/patient/create_profile_drawer.h"
#include "ui/patient/patient_create_with_appointment_screen.h"
#include "ui/patient/profile_form.h"
#include "ui/screens.h"

namespace his {
namespace {

using test::StubReply;

// Drives the registration screen through its own widgets: a patient is chosen in the search field,
// the screen's holder takes it over, and the panel beside it is built again from the holder.
// Fixture helpers show the screen either alone in a plain window or inside the mounted frame,
// where the router decides which page is current. The holder's formRevision tells the tests
// whether a change really started a new form. Panel pointers therefore have to be fetched again
// after a change of patient.
constexpr const char* kPicked = R"({"id":"p1","lastName":"Дорж","firstName":"Бат","nationalityId":"УБ90010112"})";

// Fixture for the screen over a stub server. The search field's pauses run on ManualTimers, so a
// test has to step them itself before a choice or an emptied field shows its effect.
class PatientCreateWithAppointmentScreenTest : public test::ServerFixture {
protected:
    // The base set-up comes first, because the stub used below belongs to it. The catch-all reply
    // gives a request without its own stub an empty list, so a test names just the paths it cares
    // about. The translator is emptied so that texts loaded by the picture test do not reach
    // another test.
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[],"count":0})"); });
    }
    // The window goes first and the event loop settles before the providers are dropped, and the
    // server comes last, so widgets are gone before what they talk to. The default route is static
    // state of AppProvider and would otherwise carry a test's start route into the next one.
    void TearDown() override {
        window_.reset();
        test::settle();
        providers_.reset();
        AppProvider::setDefaultRoute(QStringLiteral("/"));
        ServerFixture::TearDown();
    }
    // Shows the screen in a bare window, outside the frame and its router. The window owns the
    // screen, so the returned pointer is good until window_ is reset or this is called again.
    PatientCreateWithAppointmentScreen* showScreen() {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1600, 900);
        auto* screen = new PatientCreateWithAppointmentScreen(window_.get());
        window_->setCentralWidget(screen);
        window_->show();
        test::settle();
        return screen;
    }
    // A suggestion of the search field chosen, and the field's own timers run out.
    void pick(PatientCreateWithAppointmentScreen* screen, const char* patient) {
        AppPatientField* field = screen->patientField();
        // Choosing the item directly skips typing and the suggestion request. The item's second
        // part is the patient's JSON as text, and that is where the screen gets the record from.
        field->search()->choose(AutocompleteItem{QStringLiteral("Дорж Бат"), QString::fromUtf8(patient)});
        settleTimers(field);
    }
    // Returns void because ASSERT_TRUE needs it. A failure here leaves just this helper, and the
    // calling test runs on to its own checks.
    void settleTimers(QWidget* widget) { ASSERT_TRUE(test::timersRunOut(timers, widget)); }
    // Signs a user in and shows the whole frame at the start route. The login, the screens and the
    // default route are set before the providers and the frame are built, so the first page is
    // opened with them in place.
    void mountFrame(const QString& start) {
        prefs().setToken("token-1");
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        registerScreens();
        AppProvider::setDefaultRoute(start);
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        frame_ = std::make_unique<MyApp>();
        frame_->mount(*providers_);
        frame_->resize(1600, 900);
        frame_->show();
        test::settle();
    }

    ManualTimers timers;  // the search field's pauses run on stepped time
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<MyApp> frame_;
    std::unique_ptr<QMainWindow> window_;
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    test::RecordingNotifier toasts;
};

TEST_F(PatientCreateWithAppointmentScreenTest, TheFirstPatientPickedOnAFreshScreenFillsThePanel) {
    PatientCreateWithAppointmentScreen* screen = showScreen();
    ASSERT_TRUE(screen->panel());
    EXPECT_TRUE(screen->panel()->registerButton());
    // The field's width is part of the layout this test holds fixed, in pixels.
    EXPECT_EQ(screen->patientField()->search()->width(), 240);

    pick(screen, kPicked);
    ASSERT_TRUE(screen->holder().patient());
    // A fresh form stands at revision 0, so one pick counts as exactly one new form.
    EXPECT_EQ(screen->holder().formRevision(), 1);
    // Fetched after the pick: a change of patient can put a new panel in place of the one checked
    // above.
    CreateProfileDrawer* panel = screen->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(test::panelLine(panel, "lastName")->text(), "Дорж");
    // With a patient present there is nothing to register, so "Register" is missing altogether,
    // not merely disabled, and "Clear" stands in the panel.
    EXPECT_FALSE(panel->registerButton());
    EXPECT_TRUE(panel->clearButton()->isVisible());
}

TEST_F(PatientCreateWithAppointmentScreenTest, ARegistrationLeavesTheNewPatientWithOnlyClear) {
    // The reply carries an id of its own, p9, so the checks below can tell the stored patient from
    // the typed form.
    stub->on("POST", "/main/patient/", StubReply::json(R"({"id":"p9","lastName":"Дорж","firstName":"Бат"})"));
    PatientCreateWithAppointmentScreen* screen = showScreen();
    CreateProfileDrawer* panel = screen->panel();
    auto* dropdown = panel->profileForm()->form()->cell("emdType")->findChild<AppDropdown*>();
    // The menu is opened first and its first action triggered, as a user would choose the first
    // entry; the dropdown lives inside the form's "emdType" cell.
    dropdown->openMenu();
    dropdown->menu()->actions()[0]->trigger();
    test::settle();
    test::typeKeys(test::panelLine(panel, "nationalityId"), QStringLiteral("УБ9001011"));
    test::typeKeys(test::panelLine(panel, "lastName"), QStringLiteral("Дорж"));
    test::typeKeys(test::panelLine(panel, "firstName"), QStringLiteral("Бат"));
    test::typeKeys(test::panelLine(panel, "phoneNumber"), QStringLiteral("99112233"));
    QTest::mouseClick(panel->registerButton(), Qt::LeftButton);
    // The registration runs asynchronously. The holder receiving a patient is the sign that the
    // reply was taken in; the replies still under way are waited for after that, before the panel
    // is looked at.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->holder().patient().has_value(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();

    const auto sent = stub->requestsTo("POST", "/main/patient/");
    // One click must send one registration; a second request would mean a second patient record.
    ASSERT_EQ(sent.size(), 1u);
    // The names travel as a list under "name", not as the flat lastName and firstName of the
    // reply.
    EXPECT_EQ(Json::parse(sent[0].body)["name"][0]["lastName"], "Дорж");
    EXPECT_EQ(screen->holder().patient()->id, "p9");
    EXPECT_EQ(screen->holder().formRevision(), 1);  // the panel's own clear before it was ignored
    ASSERT_TRUE(screen->panel());
    // The old pointer is just compared here, not used, since its panel has been replaced.
    EXPECT_NE(screen->panel(), panel);
    EXPECT_FALSE(screen->panel()->registerButton());
    EXPECT_TRUE(screen->panel()->clearButton());
    EXPECT_EQ(test::panelLine(screen->panel(), "lastName")->text(), "Дорж");
}

TEST_F(PatientCreateWithAppointmentScreenTest, ClearOrAClearedFieldGivesAnEmptyForm) {
    PatientCreateWithAppointmentScreen* screen = showScreen();
    pick(screen, kPicked);
    QTest::mouseClick(screen->panel()->clearButton(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(screen->holder().patient());
    // The whole map is compared, so a field left over from p1 would show even if the panel did not
    // display it.
    EXPECT_EQ(screen->holder().patientMap(), ReceptionQuickAppointmentProvider::emptyPatientMap());
    ASSERT_TRUE(screen->panel());
    EXPECT_TRUE(screen->panel()->registerButton());
    EXPECT_TRUE(test::panelLine(screen->panel(), "lastName")->text().isEmpty());

    // The second half starts from a picked patient again and reaches the empty form through the
    // search field, without a click on "Clear".
    pick(screen, kPicked);
    EXPECT_EQ(test::panelLine(screen->panel(), "lastName")->text(), "Дорж");
    QTest::keyClicks(screen->patientField()->input(), QStringLiteral("Do"));  // typed, then taken away
    screen->patientField()->search()->clear();
    // The emptied text takes effect after the field's pause, so without stepping the timers the
    // patient would still be there.
    settleTimers(screen->patientField());
    EXPECT_FALSE(screen->holder().patient());
    EXPECT_TRUE(screen->panel()->registerButton());
    EXPECT_TRUE(test::panelLine(screen->panel(), "lastName")->text().isEmpty());
}

TEST_F(PatientCreateWithAppointmentScreenTest, ARefreshMarkActsOnlyWhileTheTabIsCurrent) {
    mountFrame(QStringLiteral("/dashboard"));
    // This copy of the screen stands in its own window while the frame's router is at /dashboard,
    // so its tab is not the current one.
    PatientCreateWithAppointmentScreen* aside = showScreen();
    pick(aside, kPicked);
    providers_->app().setRefreshPath(QStringLiteral("/quick-appointment"));
    test::settle();
    // The mark is neither acted on nor used up: patient and revision stay, and the path remains in
    // refreshPaths for later.
    EXPECT_TRUE(aside->holder().patient());
    EXPECT_EQ(aside->holder().formRevision(), 1);
    EXPECT_TRUE(providers_->app().refreshPaths().contains(QStringLiteral("/quick-appointment")));

    window_.reset();
    test::settle();
    // The mark left from the first half is dropped before the tab opens, so the page starts
    // without one and the pick below is not undone by it.
    providers_->app().clearRefreshPath();
    providers_->app().router().go(QStringLiteral("/quick-appointment"));
    test::settle();
    // The page comes from the frame's router view this time, which makes it the current tab.
    auto* current = qobject_cast<PatientCreateWithAppointmentScreen*>(frame_->routerView()->currentPage());
    ASSERT_TRUE(current);
    pick(current, kPicked);
    ASSERT_EQ(current->holder().formRevision(), 1);
    // Two marks are set, and the page must use up its own and leave the one of /search_profile
    // standing.
    providers_->app().setRefreshPath(QStringLiteral("/search_profile"));
    providers_->app().setRefreshPath(QStringLiteral("/quick-appointment"));
    test::settle();
    EXPECT_FALSE(current->holder().patient());
    // Back at the start value instead of going on to 2, so the refresh gives a form as on first
    // opening.
    EXPECT_EQ(current->holder().formRevision(), 0);
    EXPECT_FALSE(providers_->app().refreshPaths().contains(QStringLiteral("/quick-appointment")));
    EXPECT_TRUE(providers_->app().refreshPaths().contains(QStringLiteral("/search_profile")));
}

TEST_F(PatientCreateWithAppointmentScreenTest, TheCalendarShowsThirtyDaysAndItsDrawersComeWithThePickedPatient) {
    // The clock is fixed before the screen is built, because the search range and the calendar's
    // rows are counted from today.
    const ScopedClock clock(DateTime::local(2024, 5, 1, 8, 0));
    stub->on("POST", "/appointment/appointment-slot/search", StubReply::json(R"({"data":[
        {"id":"s1","practitionerId":"d1","locationId":"r1","status":"ACTIVE","slotCount":1,"activeSlotCount":1,
         "startDateTime":"2024-05-02T09:00:00","endDateTime":"2024-05-02T09:30:00","practitioner":{"id":"d1","voided":false}}]})"));
    std::vector<Json> opened;
    DialogRegistry::instance().add(appointment_dialogs::kBookSlot.dialogName(),
                                   [&opened](QWidget*, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
                                       opened.push_back(arguments);
                                       co_return Json(false);
                                   });
    PatientCreateWithAppointmentScreen* screen = showScreen();
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto slotRequests = stub->requestsTo("POST", "/appointment/appointment-slot/search");
    ASSERT_EQ(slotRequests.size(), 1u);
    // The range runs from the start of today to the end of the day thirty days later: 1 May plus
    // 30 is 31 May. Both ends count, which gives the 31 rows checked below.
    EXPECT_EQ(Json::parse(slotRequests[0].body)["filter"][0][0]["value"], "2024-05-01 00:00:00 - 2024-05-31 23:59:59");
    const auto& grid = screen->calendar()->model().grid();
    ASSERT_EQ(grid.rowLabels.size(), 31u);
    EXPECT_EQ(grid.rowLabels.back(), "2024-05-31");

    pick(screen, kPicked);
    const auto chips = screen->calendar()->findChildren<AppointmentTimeSlots*>(QStringLiteral("calendarChips"));
    // The stub has one slot, on 2 May, so a single cell holds chips.
    ASSERT_EQ(chips.size(), 1);
    QTest::mouseClick(chips[0]->chips()[0], Qt::LeftButton);
    test::settle();
    screen->calendar()->book(screen->calendar()->model().slotList()[0]);  // a free cell's booking
    test::settle();
    DialogRegistry::instance().remove(appointment_dialogs::kBookSlot.dialogName());
    // One opening from the chip and one from the direct booking; both ways have to hand over the
    // picked patient and the slot's practitioner.
    ASSERT_EQ(opened.size(), 2u);
    for (const Json& arguments : opened) {
        EXPECT_EQ(arguments["patient"]["id"], "p1");
        EXPECT_EQ(arguments["practitioner"]["id"], "d1");
    }
}

// With HIS_SNAPSHOT_DIR set (scripts/snapshot): the screen with a picked patient over the shipped
// English texts.
TEST_F(PatientCreateWithAppointmentScreenTest, APictureOfAPickedPatient) {
    // Loaded before the screen is built, so its labels are made from these texts.
    test::usePictureTexts();
    PatientCreateWithAppointmentScreen* screen = showScreen();
    pick(screen, R"({"id":"p1","lastName":"Дорж","firstName":"Батболд","familyName":"Боржигин","gender":"MALE",
        "nationalityId":"УБ90010112","birthDate":"1990-01-01","age":34,"nationality":"Mongolia",
        "contact":[{"use":"Mobile","phone":"99112233"}],
        "address":[{"use":"HOME","state":"Mongolia","city":"Ulaanbaatar","district":"Sukhbaatar","khoroo":"1st khoroo"}]})");
    ASSERT_TRUE(screen->panel());
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without a folder the test ends here, having still checked that a patient with contact and
    // address gets a panel.
    if (dir.isEmpty()) return;
    // A short wait in real time lets painting finish before the window is grabbed.
    QTest::qWait(300);
    window_->grab().save(dir + QStringLiteral("/registration-with-appointment.png"));
}

} // namespace
} // namespace his
