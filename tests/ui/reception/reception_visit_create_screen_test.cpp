// The visit creation screen in the frame against the stub: a handed-over patient fills the card
// once, a refresh gives a new empty card, a completed booking creates the invoice and opens the
// billing tab for the patient it was made for, or without direct payment only says so, once.
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/elided_label.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/reception/service_card/select_service_card.h"
#include "ui/reception/service_card/select_service_tiles.h"
#include "ui/frame/my_app.h"
#include "ui/frame/router_view.h"
#include "ui/reception/reception_visit_create_screen.h"
#include "ui/screens.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// The last name comes before the first name: patientOf("p1", "Dorj", "Bat") is the patient with
// first name Bat.
Patient patientOf(const char* id, const char* last, const char* first) {
    return Patient::fromJson(Json{{"id", id}, {"lastName", last}, {"firstName", first}});
}

// A consultation and an urgent glucose test in the cart.
void addConsultationAndGlucose(SelectServiceProvider& cart) {
    // The cart entry shares a const service and carries its own form values, which are empty here.
    // The glucose test below differs by having "urgent" set.
    cart.addService(LcAddedService(std::make_shared<const Service>(Service::fromJson(
                                       Json{{"id", "s1"}, {"name", "Consultation"}, {"baseType", "OUTPATIENT"}, {"price", 15000}})),
                                   FormValues{}));
    cart.addService(LcAddedService(std::make_shared<const Service>(Service::fromJson(
                                       Json{{"id", "l1"}, {"name", "Glucose"}, {"baseType", "LABORATORY"}, {"price", 12000}})),
                                   FormValues{{"urgent", Json(true)}}));
}

} // namespace HIS_LOCAL

// mount() starts the whole frame at the visit creation page, and bookFor() takes a booking up to
// the click on save. What follows the click runs through the event loop, so tests wait for its
// outcome.
class ReceptionVisitCreteScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Answers each request without a reply of its own with an empty list, so that other cards
        // of the frame can load without being set up here.
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[],"count":0})"); });
        stub->on("POST", "/main/service/search",
                 StubReply::json(R"({"data":[{"id":"s1","code":"C-01","name":"Consultation","baseType":"OUTPATIENT","price":15000,
                                             "serviceType":{"name":"Consult"},"location":{"name":"Room 101"}},
                                            {"id":"l1","code":"L-07","name":"Glucose","baseType":"LABORATORY","price":12000,"emd":true}],
                                   "totalCount":2})"));
        // The booking runs through three replies. Completing gives visit v9, whose id is part of
        // the next two paths; the check then says that all is booked; the invoice call returns 77,
        // which ends up in the billing tab's path.
        stub->on("POST", "/main/visit/complete", StubReply::json(R"({"id":"v9"})"));
        stub->on("GET", "/main/visit/v9/check-all-booked", StubReply::json("true"));
        stub->on("POST", "/odoo/account/create-invoice/v9", StubReply::json("77"));
        // The screen takes a handed-over patient only while its own path is the current tab, so
        // this has to be set for the tests to fill the card.
        tabs.currentPath = "/visit-create";
    }
    void TearDown() override {
        // Taken down in the reverse order of mount(). The frame was mounted on the providers, so
        // they may go only after it.
        popups.reset();
        frame_.reset();
        test::settle();
        providers_.reset();
        // The default route is static and would otherwise reach later tests.
        AppProvider::setDefaultRoute(QStringLiteral("/"));
        ServerFixture::TearDown();
    }
    // Gives null when the current page is not the visit creation screen, so each test checks the
    // result before using it.
    ReceptionVisitCreteScreen* mount() {
        prefs().setToken("token-1");
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        registerScreens();
        // Set before the frame is built, so that it opens on this page without any navigation.
        AppProvider::setDefaultRoute(QStringLiteral("/visit-create"));
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        frame_ = std::make_unique<MyApp>();
        frame_->mount(*providers_);
        frame_->resize(1600, 1000);
        frame_->show();
        // Created after the frame, so that this recorder and not the frame's own port receives the
        // popups.
        popups = std::make_unique<test::RecordingPopupPort>();
        test::settle();
        // EXPECT instead of ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return qobject_cast<ReceptionVisitCreteScreen*>(frame_->routerView()->currentPage());
    }
    AppProvider& app() { return providers_->app(); }
    // A handed-over patient with one service in the cart, saved.
    void bookFor(ReceptionVisitCreteScreen* screen, const Patient& patient) {
        app().setPatients({patient});
        test::settle();
        screen->serviceCard()->addService(Service::fromJson(Json{{"id", "s1"}, {"baseType", "OUTPATIENT"}}));
        test::settle();
        // The save button is not there at once after a service is added, so its appearance is
        // awaited. isVisibleTo() asks only whether something between it and the screen is hidden.
        ASSERT_TRUE(test::waitFor([&] { return screen->serviceCard()->saveButton()->isVisibleTo(screen); }, 5000));
        // Returns straight after the click, with the booking still under way. Callers can
        // therefore act in the middle of it.
        QTest::mouseClick(screen->serviceCard()->saveButton(), Qt::LeftButton);
    }

    test::RecordingTabPort tabs;
    // A pointer, because it can be made only after the frame exists, unlike the tab recorder
    // above.
    std::unique_ptr<test::RecordingPopupPort> popups;
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<MyApp> frame_;
};

TEST_F(ReceptionVisitCreteScreenTest, AHandedOverPatientFillsTheCardOnce) {
    ReceptionVisitCreteScreen* screen = mount();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->holder().patient());
    EXPECT_FALSE(screen->serviceCard()->settings().getPatient());
    // Of the two patients only the first is taken, yet the whole list is emptied, so the second
    // does not follow later.
    app().setPatients({HIS_LOCAL::patientOf("p1", "Dorj", "Bat"), HIS_LOCAL::patientOf("p2", "Bold", "Saran")});
    test::settle();
    ASSERT_TRUE(screen->holder().patient());
    EXPECT_EQ(screen->holder().patientId(), "p1");
    EXPECT_EQ(screen->serviceCard()->settings().getPatientId(), "p1");
    EXPECT_TRUE(app().patients().empty());
    // The patient reaches three places: the screen's holder, the service card's settings and the
    // profile card.
    EXPECT_EQ(screen->profileCard()->holder().patient()->id, "p1");
    test::settle();
    EXPECT_EQ(screen->holder().patientId(), "p1");

    // While another tab is current the list waits for its screen.
    tabs.currentPath = "/reception";
    app().setPatients({HIS_LOCAL::patientOf("p3", "Tsend", "Ariun")});
    test::settle();
    EXPECT_EQ(screen->holder().patientId(), "p1");
    // The new patient stays in the list, and the screen keeps p1. Without this rule a hidden tab
    // would take patients meant for another screen.
    EXPECT_EQ(app().patients().size(), 1u);
}

TEST_F(ReceptionVisitCreteScreenTest, ARefreshGivesANewEmptyCard) {
    ReceptionVisitCreteScreen* screen = mount();
    ASSERT_NE(screen, nullptr);
    app().setPatients({HIS_LOCAL::patientOf("p1", "Dorj", "Bat")});
    test::settle();
    // After the refresh this pointer serves only for the comparison of addresses and must not be
    // followed, as the card may be gone.
    SelectServiceCard* before = screen->serviceCard();
    before->addService(Service::fromJson(Json{{"id", "s1"}, {"baseType", "OUTPATIENT"}}));
    test::settle();
    ASSERT_EQ(before->services().size(), 1u);
    // Asks for the refresh by path. The screen clears its path from the list when it has acted,
    // which the last check shows.
    app().setRefreshPath(QStringLiteral("/visit-create"));
    test::settle();
    EXPECT_NE(screen->serviceCard(), before);
    EXPECT_TRUE(screen->serviceCard()->services().empty());
    EXPECT_FALSE(screen->holder().patient());
    // Exactly one reset for one request; a path that stayed in the list could cause more.
    EXPECT_EQ(screen->holder().resetCounter(), 1);
    EXPECT_FALSE(app().refreshPaths().contains(QStringLiteral("/visit-create")));
    ASSERT_TRUE(waitForReplies());
}

TEST_F(ReceptionVisitCreteScreenTest, ADirectPayBookingOpensTheBillingTabOfThePatientItWasMadeFor) {
    ReceptionVisitCreteScreen* screen = mount();
    ASSERT_NE(screen, nullptr);
    // Kept apart from the screen, because the tab's title is compared with this patient after the
    // screen has moved on.
    const Patient booked = HIS_LOCAL::patientOf("p1", "Dorj", "Bat");
    bookFor(screen, booked);
    // Another patient is handed over while the booking is polled.
    app().setPatients({HIS_LOCAL::patientOf("p2", "Bold", "Saran")});
    test::settle();
    // The screen already shows p2 while the booking for p1 is still running, so the billing step
    // cannot take the patient from the screen.
    EXPECT_EQ(screen->holder().patientId(), "p2");
    ASSERT_TRUE(test::waitFor([&] { return !tabs.opened.empty(); }, 8000));
    ASSERT_EQ(stub->requestsTo("POST", "/main/visit/complete").size(), 1u);
    const auto invoice = stub->requestsTo("POST", "/odoo/account/create-invoice/v9");
    ASSERT_EQ(invoice.size(), 1u);
    // The request has no body: the visit's id travels in the path alone.
    EXPECT_TRUE(invoice[0].body.empty());
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].title,
              (translate("Billing") + QStringLiteral(" (") + QString::fromStdString(booked.fullName()) + QStringLiteral(")"))
                  .toStdString());
    // The invoice id comes from the create-invoice reply, the visit id from the completed booking,
    // and the patient is still p1, not the p2 shown in between.
    EXPECT_EQ(tabs.opened[0].path, "/billing/billing_details?id=77&patientId=p1&visitId=v9");
    test::settle();
    // The end of the booking empties the screen, including the patient handed over meanwhile, and
    // the overlay is gone.
    EXPECT_FALSE(screen->holder().patient());
    EXPECT_FALSE(screen->holder().isLoading());
    EXPECT_FALSE(screen->overlay()->isVisible());
    EXPECT_TRUE(screen->serviceCard()->services().empty());
    ASSERT_TRUE(waitForReplies());
}

TEST_F(ReceptionVisitCreteScreenTest, ARefusedInvoiceShowsTheServersMessageAndEndsTheOverlay) {
    // Takes the place of the reply given in SetUp(), so the booking itself succeeds and only the
    // invoice is refused.
    stub->on("POST", "/odoo/account/create-invoice/v9", StubReply::json(R"({"message":"No journal"})", 400));
    ReceptionVisitCreteScreen* screen = mount();
    ASSERT_NE(screen, nullptr);
    bookFor(screen, HIS_LOCAL::patientOf("p1", "Dorj", "Bat"));
    ASSERT_TRUE(test::waitFor([&] { return !popups->shown.empty(); }, 8000));
    EXPECT_EQ(popups->shown[0].kind, "error");
    // The message from the body of the 400 reply is shown as it is.
    EXPECT_EQ(popups->shown[0].text, "No journal");
    EXPECT_TRUE(tabs.opened.empty());
    // The screen is cleared as after a success, because the visit is already booked and only the
    // invoice failed.
    EXPECT_FALSE(screen->holder().patient());
    EXPECT_FALSE(screen->overlay()->isVisible());
}

TEST_F(ReceptionVisitCreteScreenTest, WithoutDirectPayABookingOnlySaysSoAndOpensNoTab) {
    // The server's address is given again beside the switch, so that requests keep going to the
    // stub. It has to be loaded before mount().
    Env::loadFromText("BASE_URL=" + stub->baseUrl().toStdString() + "\nDIRECT_PAY=false\n");
    ReceptionVisitCreteScreen* screen = mount();
    ASSERT_NE(screen, nullptr);
    test::RecordingNotifier toasts;  // over the frame's own
    bookFor(screen, HIS_LOCAL::patientOf("p1", "Dorj", "Bat"));
    const auto successes = [&] {
        int n = 0;
        // Each comparison adds 0 or 1. Both the kind and the text must match, so other toasts do
        // not count.
        for (const auto& entry : toasts.entries) n += entry.kind == "success" && entry.description == translate("Successfully");
        return n;
    };
    // The card's own word for the booking, once: the screen adds none.
    ASSERT_TRUE(test::waitFor([&] { return successes() == 1; }, 8000));
    ASSERT_TRUE(waitForReplies());
    // The word of success can come before the screen is emptied, so the clearing is awaited on its
    // own.
    ASSERT_TRUE(test::waitFor([&] { return !screen->holder().patient(); }, 8000));
    test::settle();
    // Counted again after everything has settled, since the wait above would have passed before a
    // second toast appeared.
    EXPECT_EQ(successes(), 1);
    EXPECT_TRUE(stub->requestsTo("POST", "/odoo/account/create-invoice/v9").empty());
    EXPECT_TRUE(tabs.opened.empty());
    EXPECT_FALSE(screen->holder().patient());
    EXPECT_FALSE(screen->overlay()->isVisible());
}

// At the smallest window the catalogue and the cart share the width: their columns and headers
// shrink, so neither the page nor the catalogue scrolls sideways and the window keeps its size.
TEST_F(ReceptionVisitCreteScreenTest, AtTheSmallestWindowNothingScrollsSideways) {
    // Replaces the catalogue from SetUp() before the screen loads it. The first code is long
    // enough not to fit its column, which the last check needs.
    stub->on("POST", "/main/service/search",
             StubReply::json(R"({"data":[{"id":"s1","code":"OPD-INTERNAL-0001","name":"Internal medicine consultation",)"
                             R"("baseType":"OUTPATIENT","price":15000},)"
                             R"({"id":"l1","code":"L-07","name":"Glucose","baseType":"LABORATORY","price":12000}],"totalCount":2})"));
    ReceptionVisitCreteScreen* screen = mount();
    ASSERT_NE(screen, nullptr);
    // mount() opens at 1600 by 1000, so this also tests that an already laid out screen shrinks.
    frame_->resize(1280, 800);
    app().setPatients({HIS_LOCAL::patientOf("p1", "Дорж", "Бат")});
    test::settle();
    SelectServiceProvider& cart = screen->serviceCard()->cart();
    HIS_LOCAL::addConsultationAndGlucose(cart);
    ASSERT_TRUE(waitForReplies());
    // Several passes, so that a layout which settles only step by step, or keeps growing, has time
    // to show it.
    for (int pass = 0; pass < 5; ++pass) test::settle();
    ASSERT_FALSE(screen->serviceCard()->catalogueRows().isEmpty());
    EXPECT_EQ(frame_->size(), QSize(1280, 800));
    for (const char* name : {"visitCreateScroll", "serviceCardResults"}) {
        auto* scroll = screen->findChild<QScrollArea*>(QLatin1String(name));
        ASSERT_NE(scroll, nullptr) << name;
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
        // A hidden scroll bar alone could also mean that it is switched off, so the content's
        // width is compared with the viewport's as well.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << name;
    }
    // A value that does not fit its column is cut, and shows whole as its tooltip (the label has
    // no meta-object of its own: dynamic_cast, not findChildren, tells it apart).
    const QWidget* firstRow = screen->serviceCard()->catalogueRows().front();
    int cut = 0;
    for (QLabel* label : firstRow->findChildren<QLabel*>())
        if (auto* cell = dynamic_cast<ElidedLabel*>(label)) {
            EXPECT_EQ(cell->toolTip(), cell->wholeText());
            // Counted to make sure that the tooltip check above met at least one label that is
            // really cut; labels that fit would pass it without proving anything.
            if (cell->text() != cell->wholeText()) ++cut;
        }
    EXPECT_GT(cut, 0);  // "OPD-INTERNAL-0001" in the code column
}

// With HIS_SNAPSHOT_DIR set (scripts/snapshot): the screen with a patient and a filled cart.
TEST_F(ReceptionVisitCreteScreenTest, APictureOfAFilledCart) {
    test::usePictureTexts();
    ReceptionVisitCreteScreen* screen = mount();
    ASSERT_NE(screen, nullptr);
    app().setPatients({HIS_LOCAL::patientOf("p1", "Дорж", "Бат")});
    test::settle();
    SelectServiceProvider& cart = screen->serviceCard()->cart();
    HIS_LOCAL::addConsultationAndGlucose(cart);
    // The third service brings a radiology entry with a speciality, so the picture shows three
    // different base types.
    cart.addService(LcAddedService(std::make_shared<const Service>(Service::fromJson(
                                       Json{{"id", "r1"}, {"name", "Chest X-ray"}, {"baseType", "RADIOLOGY"}, {"price", 30000},
                                            {"specialities", Json::array({Json{{"id", "sp1"}, {"name", "Radiology"}}})}})),
                                   FormValues{}));
    ASSERT_TRUE(waitForReplies());
    test::settleLayout(frame_.get());
    // One tile for each service in the cart: consultation, glucose and X-ray.
    EXPECT_EQ(screen->serviceCard()->tiles().size(), 3);
    const QImage picture = frame_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // The drawing is checked in each run, but a file is written only when the variable names a
    // folder, which must already exist.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/visit-creation.png")));
    }
}

} // namespace
} // namespace his
