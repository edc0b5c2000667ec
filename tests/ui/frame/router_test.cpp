/*
 * Takes the mounted application through whole navigations and checks both the location the router
 * ends on and the page the view shows. A test usually stores a session that ends some seconds from
 * the fixture's clock, mounts at a location, and moves on with go(), goBranch() or refresh().
 * Whether that session exists and is still valid decides the redirects. Kept and rebuilt screens
 * are told apart through QPointer, which turns null when its widget is deleted.
 */
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>

#include "core/app/route_table.h"
#include "core/app/screen_names.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/welcome_screen.h"
#include "support/app_fixture.h"
#include "support/wait_for.h"

using his::test::AppFixture;

class RouterTest : public AppFixture {
protected:
    // The splash holds still until finishSplash(), however long mounting takes.
    void holdSplash() { his::SplashScreen::setFadeDuration(60 * 60 * 1000); }
    // Moves the fade to its last millisecond, which ends it at once; holdSplash() made it an hour
    // long, so it cannot end by itself during a test.
    static void finishSplash(his::SplashScreen* splash) {
        auto* fade = splash->findChild<QPropertyAnimation*>(QStringLiteral("splashFade"));
        ASSERT_TRUE(fade);
        fade->setCurrentTime(fade->duration());
    }
};

namespace {

// A screen shown as a pending page is named by its spec, others by their object name; a null page
// gives an empty string.
QString screenOf(QWidget* page) {
    auto* pending = qobject_cast<his::PendingScreen*>(page);
    return pending ? pending->spec().screen.toString() : (page ? page->objectName() : QString());
}

} // namespace

TEST_F(RouterTest, WithoutSessionTheSplashLeadsToTheWelcomeRoute) {
    // Must come before mount(), which builds the splash with the duration set at that time.
    holdSplash();
    mount();
    ASSERT_EQ(router().state().path, "/splash");
    auto* splash = qobject_cast<his::SplashScreen*>(page());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->target(), "/auth/welcome_screen");
    finishSplash(splash);
    ASSERT_TRUE(his::test::waitFor([&] { return router().state().path == u"/auth/welcome_screen"; }, 5000));
    // The router's path changes first; the view may need another round of events before it shows
    // the page.
    QApplication::processEvents();
    EXPECT_NE(qobject_cast<his::LoginWelcomeScreen*>(page()), nullptr);
}

TEST_F(RouterTest, StoredValidSessionLandsOnTheDashboard) {
    storeSession(nowSeconds() + 3600);
    holdSplash();
    mount();
    auto* splash = qobject_cast<his::SplashScreen*>(page());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->target(), "/dashboard");
    finishSplash(splash);
    ASSERT_TRUE(his::test::waitFor([&] { return router().state().path == u"/dashboard"; }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(screenOf(page()), "mainDashboardScreen");
    // The dashboard is the shell's first branch, index 0.
    EXPECT_EQ(view().shell()->currentBranch(), 0);

    go("/");
    EXPECT_EQ(router().state().path, "/dashboard");
}

TEST_F(RouterTest, RedirectsBeforeEveryNavigation) {
    // The location may carry a query, but landsOn is compared with the path alone:
    // "/auth/sign_in?labelText=radiology" lands on "/auth/sign_in".
    struct Case {
        bool session;
        QString location;
        QString landsOn;
    } cases[] = {
        {false, "/dashboard", "/auth/welcome_screen"},
        {false, "/auth/create_new_password", "/auth/welcome_screen"},
        {false, "/", "/auth/welcome_screen"},
        {false, "/auth/sign_in?labelText=radiology", "/auth/sign_in"},
        {false, "/auth/otp_screen", "/auth/otp_screen"},
        {true, "/", "/dashboard"},
        // The router admits it; the sign-in screen itself moves on to the dashboard.
        {true, "/auth/sign_in", "/dashboard"},
        {true, "/auth/create_new_password", "/auth/create_new_password"},
    };
    mount("/auth/welcome_screen");
    for (const Case& c : cases) {
        // The cases share one mounted router, so the session of the previous case has to be
        // removed first.
        pref_->clearAll();
        if (c.session) storeSession(nowSeconds() + 60);
        go(c.location);
        EXPECT_EQ(router().state().path, c.landsOn) << c.location.toStdString();
    }
    pref_->clearAll();
    go("/auth/sign_in?labelText=radiology");
    EXPECT_EQ(screenOf(page()), "loginScreen");
    auto* login = qobject_cast<his::LoginScreen*>(page());
    ASSERT_TRUE(login);
    // The label in the query decides where the sign-in leads: "radiology" gives "/radiology-list".
    EXPECT_EQ(login->controller().startPath(), "/radiology-list");
}

TEST_F(RouterTest, ExpiredSessionIsRemovedAtTheNextNavigation) {
    storeSession(nowSeconds() + 60);
    mount("/dashboard");
    EXPECT_EQ(router().state().path, "/dashboard");
    {
        // The session ends 60 seconds after the fixture's time and the clock is put 120 seconds
        // after it, so the session is a minute past its end. The navigation has to happen inside
        // this block, as the clock goes back when it closes.
        his::ScopedClock later(his::test::appFixtureNow().addSeconds(120));
        go("/outpatient");
    }
    EXPECT_EQ(router().state().path, "/auth/welcome_screen");
    EXPECT_FALSE(pref_->getToken().has_value());
    EXPECT_FALSE(pref_->getLoggedInUser().has_value());
}

TEST_F(RouterTest, LoginStateChangeRefreshesTheCurrentLocation) {
    storeSession(nowSeconds() + 60);
    mount("/dashboard");
    ASSERT_TRUE(app().loginState());
    pref_->logout();
    // logout() changes only the stored session; checkLogin() makes the app notice, and that sends
    // the current location through the redirects again without a go().
    app().checkLogin();
    QApplication::processEvents();
    EXPECT_FALSE(app().loginState());
    EXPECT_EQ(router().state().path, "/auth/welcome_screen");
}

TEST_F(RouterTest, UnknownPathShowsTheErrorPage) {
    storeSession(nowSeconds() + 60);
    mount("/dashboard");
    go("/no-such-screen?x=1");
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->objectName(), "routerErrorPage");
    EXPECT_EQ(pageText("routerErrorTitle"), "Page not found");
    // The error page names the full location, query included.
    EXPECT_EQ(pageText("routerErrorLocation"), "/no-such-screen?x=1");
}

TEST_F(RouterTest, BranchesAreCreatedOnFirstVisitAndKeptAlive) {
    storeSession(nowSeconds() + 3600);
    mount("/dashboard");
    his::ShellView* shell = view().shell();
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(shell->branch(0), nullptr);
    // A branch has no stack until it is first visited, so null is expected here.
    EXPECT_EQ(shell->branch(14), nullptr);

    go("/emr-home?visitId=v1&speciality=s1");
    // Stays non-null only while the widget lives, so it can show that leaving the branch hides the
    // page without deleting it.
    QPointer<QWidget> emr = page();
    EXPECT_EQ(shell->currentBranch(), 14);
    go("/dashboard");
    EXPECT_EQ(view().shell(), shell);
    EXPECT_FALSE(emr.isNull());
    EXPECT_FALSE(emr->isVisible());

    // Given no location, the branch returns to the last one it showed, with its query.
    router().goBranch(14);
    QApplication::processEvents();
    EXPECT_EQ(page(), emr.data());
    EXPECT_EQ(router().state().uri, "/emr-home?visitId=v1&speciality=s1");

    // Entering branch 85 without a location shows its default "/dummy".
    router().goBranch(85);
    QApplication::processEvents();
    EXPECT_EQ(screenOf(page()), "appNotfound");
}

// Entering a branch for one of its routes keeps what the branch showed under that route, and
// otherwise goes to the route asked for.
TEST_F(RouterTest, ABranchEnteredForOneOfItsRoutesShowsThatRoute) {
    storeSession(nowSeconds() + 3600);
    mount("/dashboard");
    // Branch numbers are looked up by path, so the test holds if the route table is reordered.
    const int billing = router().matchPath("/billing")->branch;
    const int payments = router().matchPath("/patientInvoiceList")->branch;
    // The steps below need two routes that share one branch.
    ASSERT_EQ(router().matchPath("/patientPaymentInfo")->branch, payments);

    go("/billing/payment");
    go("/dashboard");
    // "/billing/payment" lies under "/billing", so the branch keeps it instead of going back to
    // the bare route.
    router().goBranchAt(billing, "/billing");
    EXPECT_EQ(router().state().uri, "/billing/payment");

    go("/patientPaymentInfo?id=pa1");
    go("/dashboard");
    router().goBranchAt(payments, "/patientPaymentInfo");
    EXPECT_EQ(router().state().uri, "/patientPaymentInfo?id=pa1");
    router().goBranchAt(payments, "/patientInvoiceList");
    EXPECT_EQ(router().state().uri, "/patientInvoiceList");
    // The branch remembers only its last location. That is now the invoice list, so this goes to
    // the plain route and "id=pa1" is not brought back.
    router().goBranchAt(payments, "/patientPaymentInfo");
    EXPECT_EQ(router().state().uri, "/patientPaymentInfo");
}

TEST_F(RouterTest, PageIdentityDecidesWhetherAScreenIsKept) {
    showPendingFor(his::Screen::EMR);  // the shared page names the arguments it was given
    showPendingFor(his::Screen::PatientProfile);
    storeSession(nowSeconds() + 3600);
    mount("/dashboard");
    go("/emr-home?visitId=v1&speciality=s1");
    QPointer<QWidget> first = page();
    // The patient is not part of this page's identity: the screen stays and is only handed the new
    // arguments.
    go("/emr-home?visitId=v1&speciality=s1&patientId=p9");
    EXPECT_EQ(page(), first.data()) << "same visit and speciality keeps the record screen";
    EXPECT_TRUE(pageText("pendingScreenArgs").contains("patientId: p9"));
    go("/emr-home?visitId=v2&speciality=s1");
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull()) << "another visit gives a fresh record screen";

    go("/idp-details?id=1");
    QPointer<QWidget> details = page();
    // The location is unchanged, yet the page is replaced, because its identity differs each time
    // it is built.
    router().refresh();
    his::test::settle();
    EXPECT_TRUE(details.isNull()) << "a new identity on every build";

    go("/patient-profile/1");
    QPointer<QWidget> profile = page();
    go("/patient-profile/2");
    EXPECT_EQ(page(), profile.data()) << "no identity: the screen is kept and takes the new id";
    EXPECT_EQ(pageText("pendingScreenArgs"), "id: 2");
}

TEST_F(RouterTest, NestedChildRoutesStackOnTheirParent) {
    storeSession(nowSeconds() + 3600);
    mount("/dashboard");
    go("/billing/paymentDashboard");
    his::NavigatorStack* billing = view().shell()->branch(5);
    ASSERT_NE(billing, nullptr);
    EXPECT_EQ(billing->depth(), 2);
    // The parent and the child report the same screen name, so the depth of 2 above is what shows
    // that there are two pages.
    EXPECT_EQ(screenOf(billing->pageAt(0)), "paymentDashboardScreen");
    EXPECT_EQ(screenOf(page()), "paymentDashboardScreen");
    go("/billing");
    EXPECT_EQ(billing->depth(), 1);
    go("/billing/billing_details?id=5&patientId=p&visitId=v");
    // Although its path begins with "/billing", this route belongs to branch 111, not to branch 5
    // where the others stack.
    EXPECT_EQ(view().shell()->currentBranch(), 111);
}

TEST_F(RouterTest, LanguageSwitchRetranslatesTheShownPage) {
    storeSession(nowSeconds() + 3600);
    mount("/dummy");
    EXPECT_EQ(pageText("notFoundText"), "Page not found");
    // There is no navigation between the text checks, so the page already on show has to change
    // its own texts.
    app().changeLanguage("mn");
    QApplication::processEvents();
    EXPECT_EQ(pref_->getLanguage(), "mn");
    EXPECT_EQ(pageText("notFoundText"), "Хуудас олдсонгүй");
    // Toggling from Mongolian leads back to English.
    app().toggleLanguage();
    EXPECT_EQ(app().languageCode(), "en");
    EXPECT_EQ(pageText("notFoundText"), "Page not found");
}
