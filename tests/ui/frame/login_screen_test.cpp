// Signing in against the loopback stub: what is sent, what is stored, what the user sees.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <QLabel>
#include <QLineEdit>

#include "core/app/app_providers.h"
#include "core/app/side_bar_provider.h"
#include "core/app/login_controller.h"
#include "ui/frame/login_screen.h"
#include "ui/common/app_glyph.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "core/base/clock.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "core/store/shared_pref.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/theme/focus_frame.h"
#include "ui/theme/theme.h"
#include "support/tab_walk.h"

using namespace his;
using his::test::StubReply;

namespace {

// Builds a token in JWT form: header, claims and a third part, joined by dots. The third part is
// the fixed text sig. The role becomes the single entry of realm_access.roles, and iat is set 300
// seconds before exp. Equal arguments give an equal string, so tests can rebuild the token they
// expect to find stored.
std::string loginTestToken(std::int64_t exp, const char* role = "doctor") {
    const Json claims = {{"exp", exp}, {"iat", exp - 300}, {"sub", "s1"}, {"name", "Dr Bat"},
                         {"realm_access", {{"roles", {role}}}}};
    // JWT parts use the URL alphabet of Base64 without the trailing equals signs.
    const auto b64 = [](const std::string& s) {
        return QByteArray::fromStdString(s)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    return b64(R"({"alg":"none"})") + "." + b64(claims.dump()) + ".sig";
}

// Runs a LoginScreen in a real window against the stub, with zone and clock fixed so that token
// expiry can be worked out exactly. A test registers its replies, opens a screen, fills it in and
// either awaits tryLogin() on the controller or drives the widgets by key and mouse. It then
// checks three places: the requests received, the preferences, and the screen.
class LoginScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        // Dashboard is the title of the first tab, which one of the tests compares as stored JSON.
        Translator::instance().install("en", {{"Dashboard", "Dashboard"}, {"Error", "Error"}});
        Translator::instance().setLanguage("en");
        // Set on the class and not on one button, so it covers the login button of each screen
        // that open() builds.
        AppSolidButton::setPauseMs(0);
        window.resize(1400, 800);
        window.show();
    }
    void TearDown() override {
        // Takes the screen out of the window while the server fixture still stands.
        window.setCentralWidget(nullptr);
        ServerFixture::TearDown();
    }
    // Puts a new screen into the window, which owns it. QMainWindow disposes of the central widget
    // it replaces, so a pointer from an earlier open() must not be used after the next one. The
    // label selects the kind of workplace and with it the start path; without one the general
    // screen opens.
    LoginScreen* open(std::optional<QString> label = std::nullopt) {
        auto* screen = new LoginScreen(std::move(label));
        window.setCentralWidget(screen);
        QApplication::processEvents();
        return screen;
    }
    // Sets the text through the editors without key events. An empty string clears a field.
    void fill(LoginScreen* s, const QString& name, const QString& password) {
        s->findChild<AppFormField*>("loginNameField")->editor()->setText(name);
        s->findChild<AppFormField*>("passwordField")->editor()->setText(password);
    }
    // A successful sign-in needs two replies: the token pair from the login route, then the user's
    // details. The token's expiry is passed in and is independent of expires_in, which stays at
    // 300.
    void replyOk(std::int64_t exp, const char* role = "doctor") {
        stub->on("POST", "/oauth/login",
                 StubReply::json(Json{{"access_token", loginTestToken(exp, role)}, {"refresh_token", "R1"},
                                      {"expires_in", 300}, {"token_type", "Bearer"}}
                                     .dump()));
        stub->on("GET", "/main/user/info",
                 StubReply::json(R"({"userId":"u1","username":"doctor1","organization":{"id":"o1","name":"H"}})"));
    }
    // The fixed time in whole seconds, the unit of the exp claim. 09:00 in Ulaanbaatar is 01:00
    // UTC, which gives 1772326800.
    std::int64_t now() const { return fixedNow.toEpochMicros() / 1000000; }

    // Members are initialised in the order of declaration, and the order matters here. The zone
    // must be in force before fixedNow is made from local time, and the clock takes fixedNow.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    DateTime fixedNow = DateTime::local(2026, 3, 1, 9, 0);
    ScopedClock clock{fixedNow};
    QMainWindow window;
};

TEST_F(LoginScreenTest, TenantSplitSessionStoredAndFirstTab) {
    replyOk(now() + 3600);
    auto* screen = open(QStringLiteral("laboratory"));
    // The part before the dash is the tenant. The server gets only doctor1 as the username, while
    // acme goes to the preferences.
    fill(screen, "acme-doctor1", "s3cret");
    screen->findChild<QCheckBox*>("rememberBox")->setChecked(true);
    // Runs the event loop until the coroutine has finished, so the checks below see the final
    // state.
    QCoro::waitFor(screen->controller().tryLogin());

    const auto sent = stub->requestsTo("POST", "/oauth/login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body), Json({{"username", "doctor1"}, {"password", "s3cret"}}));
    EXPECT_EQ(prefs().getTenantId(), "acme");
    // The name is remembered as typed, tenant included, because the box was ticked.
    EXPECT_EQ(prefs().getLoginName(), "acme-doctor1");
    EXPECT_EQ(prefs().getToken(), loginTestToken(now() + 3600));
    const auto user = prefs().getLoggedInUser();
    ASSERT_TRUE(user);
    // Taken from the userId of the user information; the token's sub is s1 and is not what is
    // expected here.
    EXPECT_EQ((*user)["practitionerId"], "u1");
    // The expiry comes from the token's claim, one hour ahead, and not from the 300 seconds of
    // expires_in.
    EXPECT_EQ((*user)["exp"], now() + 3600);
    // The token has no such claim, and an empty list is stored in its place.
    EXPECT_EQ((*user)["allowed-origins"], Json::array());
    ASSERT_TRUE(prefs().getLoggedOrganization());
    EXPECT_TRUE(prefs().isLoggedIn());
    // The laboratory label leads to its own dashboard as the only tab. Its title is the translated
    // text, not the key.
    EXPECT_EQ(prefs().getNavigationTabs(),
              Json::parse(R"([{"title":"Dashboard","path":"/lab/dashboard","extra":null,"startTime":null}])"));
    EXPECT_EQ(window.windowTitle(), "Qorvane HIS | acme-doctor1");
    // The password does not stay in the field after a sign-in.
    EXPECT_TRUE(screen->findChild<AppFormField*>("passwordField")->text().isEmpty());
    EXPECT_FALSE(screen->controller().isLoading());
}

// The greeting names the role of the last sign-in here of the login name in the field (the
// sample hospital's users: reception, doctor, lab, cashier); another name, or a role of none of
// them, gets the greeting for all, as does the first sign-in screen of a workstation.
TEST_F(LoginScreenTest, TheGreetingFollowsTheRoleOfTheLoginNamesLastSignIn) {
    // Loads the application's own translations in place of the two installed by SetUp(), since the
    // greetings are checked word for word.
    ASSERT_TRUE(UtilsLocalization::initLanguages());
    Translator::instance().setLanguage("en");
    const auto greeting = [](LoginScreen* screen) { return screen->findChild<QLabel*>("loginGreeting")->text(); };
    EXPECT_EQ(greeting(open()), "We wish you a happy day");
    // Each row gives the login name, the role put into its token, and the greeting expected the
    // next time that name appears. The admin row stands for a role without a greeting of its own.
    const struct {
        const char* name;
        const char* role;
        const char* shown;
    } cases[] = {
        {"reception", "RECEPTION", "Receptionist, we wish you a happy day"},
        {"doctor", "DOCTOR", "Doctor, we wish you a happy day"},
        {"lab", "LABORATORY", "Laboratory worker, we wish you a happy day"},
        {"cashier", "CASHIER", "Cashier, we wish you a happy day"},
        {"admin", "ADMIN", "We wish you a happy day"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyOk(now() + 3600, c.role);
        LoginScreen* signIn = open();
        fill(signIn, c.name, "demo1234");
        // Ticked so that the next screen opens with this name already in the field.
        signIn->findChild<QCheckBox*>("rememberBox")->setChecked(true);
        QCoro::waitFor(signIn->controller().tryLogin());
        ASSERT_TRUE(prefs().isLoggedIn());
        // Ends the session only. The remembered name and the role of the last sign-in have to
        // survive it, as the next screen shows both.
        prefs().logout();
        // The next sign-in screen, with the remembered name.
        LoginScreen* next = open();
        EXPECT_EQ(next->findChild<AppFormField*>("loginNameField")->text(), c.name);
        EXPECT_EQ(greeting(next), c.shown);
        // The greeting follows the field while it is edited, with no new screen needed.
        fill(next, "someone", "");
        EXPECT_EQ(greeting(next), "We wish you a happy day");
    }
    // In Mongolian a receptionist is greeted as one, no longer as a doctor.
    replyOk(now() + 3600, "RECEPTION");
    LoginScreen* signIn = open();
    fill(signIn, "reception", "demo1234");
    QCoro::waitFor(signIn->controller().tryLogin());
    prefs().logout();
    // Switched before the screen is built, so its texts are made in Mongolian from the start.
    Translator::instance().setLanguage("mn");
    LoginScreen* next = open();
    fill(next, "reception", "");
    EXPECT_EQ(greeting(next), QString::fromUtf8("Бүртгэлийн ажилтан танд өнөөдрийн мэнд хүргэе"));
}

TEST_F(LoginScreenTest, NameWithoutTenantOrTenantOff) {
    replyOk(now() + 3600);
    // A tenant left from an earlier user. Signing in with a name without a dash must remove it, or
    // later requests would still carry the old one.
    prefs().setTenantId("old");
    auto* screen = open();
    fill(screen, "doctor1", "pw");
    QCoro::waitFor(screen->controller().tryLogin());
    EXPECT_FALSE(prefs().getTenantId());
    // The box was not ticked, so the name is not kept.
    EXPECT_EQ(prefs().getLoginName(), "");

    // The address is given again along with the switch, so the requests still go to the stub. With
    // tenants off the dash has no meaning and the whole name is sent.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nHAVE_TENANT=false\n");
    fill(screen, "acme-doctor1", "pw");
    QCoro::waitFor(screen->controller().tryLogin());
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/oauth/login").back().body)["username"], "acme-doctor1");
    EXPECT_FALSE(prefs().getTenantId());
}

TEST_F(LoginScreenTest, RefusedLoginShowsTheMessageAndBlocksUntilClosed) {
    stub->on("POST", "/oauth/login", StubReply::json(R"({"message":"Wrong password"})", 401));
    auto* screen = open();
    fill(screen, "doctor1", "bad");
    QCoro::waitFor(screen->controller().tryLogin());
    EXPECT_TRUE(screen->controller().isErrorPopupOpen());
    EXPECT_FALSE(prefs().getToken());
    EXPECT_FALSE(prefs().getLoggedInUser());
    // The popup of the first refusal is still open, so this attempt returns without sending, and
    // the count stays at one.
    fill(screen, "doctor1", "again");
    QCoro::waitFor(screen->controller().tryLogin());
    EXPECT_EQ(stub->requestsTo("POST", "/oauth/login").size(), 1u);
}

TEST_F(LoginScreenTest, TheErrorPopupBlocksOnlyWhileItIsOpen) {
    stub->on("POST", "/oauth/login", StubReply::json(R"({"message":"Wrong password"})", 401));
    auto* screen = open();
    fill(screen, "doctor1", "bad");
    QCoro::waitFor(screen->controller().tryLogin());
    ASSERT_TRUE(screen->controller().isErrorPopupOpen());
    // Closed without its button: Escape.
    QApplication::processEvents();
    QWidget* popup = nullptr;
    // The popup is a window of its own and not a child of the screen, so it is searched among the
    // top-level widgets by object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "customSmallPopUp" && w->isVisible()) popup = w;
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Escape);
    QApplication::processEvents();
    // processEvents() does not carry out deleteLater() by itself, so deferred deletions are
    // delivered explicitly. Without this the closed popup could still exist when the flag is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(screen->controller().isErrorPopupOpen());
    fill(screen, "doctor1", "again");
    QCoro::waitFor(screen->controller().tryLogin());
    // The second attempt went out, so the block ended with the popup although its button was never
    // pressed.
    EXPECT_EQ(stub->requestsTo("POST", "/oauth/login").size(), 2u);
}

TEST_F(LoginScreenTest, UnusableRepliesLeaveNoSession) {
    // Each case spoils one part of an otherwise usable answer: an expiry one second in the past, a
    // token without its three parts, a missing refresh token, a number in place of the token, or a
    // user information request that fails after a good login. The last one matters most for order,
    // as the token has arrived by then and still must not remain stored.
    struct Case {
        const char* name;
        std::string loginReply;
        std::string infoReply;
        int infoStatus;
    } cases[] = {
        {"expired token", Json{{"access_token", loginTestToken(now() - 1)}, {"refresh_token", "R"}}.dump(),
         R"({"userId":"u1"})", 200},
        {"malformed token", R"({"access_token":"abc","refresh_token":"R"})", R"({"userId":"u1"})", 200},
        {"no refresh token", Json{{"access_token", loginTestToken(now() + 60)}}.dump(), R"({"userId":"u1"})", 200},
        {"mistyped reply", R"({"access_token":5,"refresh_token":"R"})", R"({"userId":"u1"})", 200},
        {"no user information", Json{{"access_token", loginTestToken(now() + 60)}, {"refresh_token", "R"}}.dump(),
         R"({"message":"nope"})", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->on("POST", "/oauth/login", StubReply::json(c.loginReply));
        stub->on("GET", "/main/user/info", StubReply::json(c.infoReply, c.infoStatus));
        // A new screen for each case, so none depends on the state the previous one left in its
        // controller.
        auto* screen = open();
        fill(screen, "doctor1", "pw");
        QCoro::waitFor(screen->controller().tryLogin());
        // Token, user and login state are checked separately, because a half-stored session would
        // show in only one of them.
        EXPECT_FALSE(prefs().getToken());
        EXPECT_FALSE(prefs().getLoggedInUser());
        EXPECT_FALSE(prefs().isLoggedIn());
        // The failure paths must end the loading state too, or the screen would stay blocked.
        EXPECT_FALSE(screen->controller().isLoading());
    }
}

TEST_F(LoginScreenTest, EmptyFieldsSendNothing) {
    auto* screen = open();
    fill(screen, "doctor1", "");
    QCoro::waitFor(screen->controller().tryLogin());
    // Counts the requests to every route, so an empty password stops the attempt before anything
    // is sent.
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(screen->controller().isLoading());
}

TEST_F(LoginScreenTest, StartPathsAndRememberedName) {
    // Emergency has its own start page, while an unknown name falls back to the dashboard.
    EXPECT_EQ(loginStartPath("Emergency"), "/emergency-triage");
    EXPECT_EQ(loginStartPath("anything"), "/dashboard");
    auto* clinical = open(QStringLiteral("Clinical_services"));
    EXPECT_EQ(clinical->controller().startPath(), "/dashboard");
    // The choice of location exists only on the screen for clinical services; the general screen
    // at the end of this test has none.
    ASSERT_TRUE(clinical->findChild<QWidget*>("locationField"));
    // Choosing a location replaces the start path that the label gave.
    clinical->controller().onChangeNavigationPath("Emergency");
    EXPECT_EQ(clinical->controller().startPath(), "/emergency-triage");

    prefs().setLoginName("acme-doctor1");
    auto* again = open();
    EXPECT_EQ(again->findChild<AppFormField*>("loginNameField")->text(), "acme-doctor1");
    // A stored name also ticks the box, so signing in again keeps it remembered.
    EXPECT_TRUE(again->findChild<QCheckBox*>("rememberBox")->isChecked());
    EXPECT_FALSE(again->findChild<QWidget*>("locationField"));
}

} // namespace

namespace {
TEST_F(LoginScreenTest, TabWalksTheCardInItsOrderAndTheFocusedFieldIsFramed) {
    replyOk(now() + 3600);
    theme::apply(*qApp, EThemeMode::light);  // the application's stylesheet draws the check box's frame
    auto* screen = open();
    window.activateWindow();
    // Without an active window the focus would not move and the Tab steps below would fail for the
    // wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The inner widget that takes the keys; the form field and its editor only surround it.
    QWidget* name = screen->findChild<AppFormField*>("loginNameField")->editor()->input();
    QWidget* password = screen->findChild<AppFormField*>("passwordField")->editor()->input();
    name->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(name, QStringLiteral("doctor1"));
    EXPECT_TRUE(theme::focusFrameOf(name)->property("focused").toBool());

    // An ASSERT because the keys that follow are meant for the password field. pressTab() gives
    // back the widget that has the focus after the step.
    ASSERT_EQ(test::pressTab(), password);
    QTest::keyClicks(password, QStringLiteral("pw"));
    EXPECT_TRUE(theme::focusFrameOf(password)->property("focused").toBool());
    // The frame moves with the focus, so only one of the two fields is marked.
    EXPECT_FALSE(theme::focusFrameOf(name)->property("focused").toBool());
    EXPECT_EQ(screen->controller().loginName(), "doctor1");
    EXPECT_EQ(screen->controller().password(), "pw");

    // The eye of the password, then the rest of the card from top to bottom.
    EXPECT_EQ(test::pressTab(), screen->findChild<QWidget*>("passwordVisibility"));
    // Only screens with a choice of location have this extra stop. This one is opened without a
    // label, so the walk goes straight on to the box.
    if (QWidget* location = screen->findChild<QWidget*>("locationField")) {
        EXPECT_EQ(test::pressTab(), location);
    }
    auto* remember = screen->findChild<QWidget*>("rememberBox");
    EXPECT_EQ(test::pressTab(), remember);
    // The check box's frame is drawn by the stylesheet, so it is looked for as a colour in what
    // the box draws.
    EXPECT_TRUE(test::drawsColour(remember, theme::current().focusFrame));
    EXPECT_EQ(test::pressTab(), screen->findChild<QWidget*>("loginButton"));
    // Checked once more after the focus has moved on to the button: the colour must be gone.
    EXPECT_FALSE(test::drawsColour(remember, theme::current().focusFrame));
    EXPECT_FALSE(theme::focusFrameOf(password)->property("focused").toBool());
}

TEST_F(LoginScreenTest, ReturnInThePasswordFieldSignsIn) {
    replyOk(now() + 3600);
    auto* screen = open();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* name = screen->findChild<AppFormField*>("loginNameField")->editor()->input();
    QWidget* password = screen->findChild<AppFormField*>("passwordField")->editor()->input();
    name->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(name, QStringLiteral("doctor1"));
    ASSERT_EQ(test::pressTab(), password);
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    QTest::keyClick(password, Qt::Key_Return);
    // The attempt has to start within the key press itself, before the event loop runs again. The
    // wait below would otherwise end at once on a screen that had not begun.
    ASSERT_TRUE(screen->controller().isLoading());
    EXPECT_TRUE(his::test::waitFor([&] { return !screen->controller().isLoading(); }, 5000));
    EXPECT_TRUE(prefs().isLoggedIn());
    const auto sent = stub->requestsTo("POST", "/oauth/login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body), Json({{"username", "doctor1"}, {"password", "s3cret"}}));
}

TEST_F(LoginScreenTest, EnterInTheCardStartsOneAttempt) {
    replyOk(now() + 3600);
    auto* screen = open();
    fill(screen, "doctor1", "pw");
    auto* editor = screen->findChild<AppFormField*>("passwordField")->editor();
    emit editor->submitted(QStringLiteral("pw"));
    // The second signal comes before the event loop has run, so the first attempt is still under
    // way. The controller must drop it, which leaves one request.
    emit editor->submitted(QStringLiteral("pw"));
    EXPECT_TRUE(his::test::waitFor([&] { return !screen->controller().isLoading(); }, 5000));
    EXPECT_TRUE(prefs().isLoggedIn());
    EXPECT_EQ(stub->requestsTo("POST", "/oauth/login").size(), 1u);
}
} // namespace

namespace {

TEST_F(LoginScreenTest, EyeShowsThePasswordAndALanguageSwitchKeepsWhatWasTyped) {
    Translator::instance().install("mn", {{"login", "Нэвтрэх"}});
    // Set before the providers are built, so the screen starts in English and the toggler offers
    // the other language.
    prefs().setLanguage("en");
    AppProviders providers;
    providers.makeCurrent();
    auto* screen = open();
    fill(screen, "acme-doctor1", "s3cret");
    auto* line = screen->findChild<AppFormField*>("passwordField")->editor()->lineEdit();
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    auto* eye = screen->findChild<AppIconButton*>("passwordVisibility");
    ASSERT_TRUE(eye);
    // The first click shows the password in clear text, the second hides it again.
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(line->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);

    auto* toggler = screen->findChild<LanguageToggler*>("languageToggler");
    ASSERT_TRUE(toggler);
    // The toggler names the language it switches to: MN while English is shown, ENG after the
    // change.
    EXPECT_EQ(toggler->text(), "MN");
    QTest::mouseClick(toggler, Qt::LeftButton);
    // Carries out the deferred deletions, so widgets that the switch replaced are gone before the
    // lookups below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(prefs().getLanguage(), "mn");
    // Looked up again after the switch and not through earlier pointers, since the screen's
    // contents may have been rebuilt.
    EXPECT_EQ(screen->findChild<QLabel*>("loginTitle")->text(), QString::fromUtf8("Нэвтрэх"));
    EXPECT_EQ(screen->findChild<LanguageToggler*>("languageToggler")->text(), "ENG");
    EXPECT_EQ(screen->findChild<AppFormField*>("loginNameField")->text(), "acme-doctor1");
    EXPECT_EQ(screen->findChild<AppFormField*>("passwordField")->text(), "s3cret");
    // Exactly one name field: the old card must not remain beside the new one.
    EXPECT_EQ(screen->findChildren<AppFormField*>("loginNameField").size(), 1);
    // The translator is shared by the whole process, so the language is set back.
    Translator::instance().setLanguage("en");
}

TEST_F(LoginScreenTest, ASuccessfulLoginLoadsTheNewUsersMenu) {
    replyOk(now() + 3600);
    // Answers by the request's header: the menu with an authorization, 401 without. The same route
    // thus serves the attempts before and after signing in.
    stub->on("POST", "/main/practitioner-user-role-menu/get", [](const test::RecordedRequest& r) {
        return r.hasHeader("authorization")
                   ? StubReply::json(R"({"item":[{"title":"Dashboard","path":"/dashboard"}]})")
                   : StubReply::json(R"({"message":"Unauthorized"})", 401);
    });
    AppProviders providers;
    providers.makeCurrent();
    SideBarProvider& sideBar = providers.sideBar();
    QCoro::waitFor(sideBar.getMenu());
    EXPECT_TRUE(sideBar.menu().empty());  // no session yet

    // Attached before the sign-in, since the menu may arrive while tryLogin() is still being
    // awaited.
    QSignalSpy loaded(&sideBar, &SideBarProvider::changed);
    auto* screen = open();
    fill(screen, "doctor1", "pw");
    QCoro::waitFor(screen->controller().tryLogin());
    // The count covers a signal that has already come, and wait() covers one still to come.
    // Waiting alone would time out in the first case.
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    // The reply holds one item, so the other two entries do not come from the server.
    ASSERT_EQ(sideBar.menu().size(), 3u);
    // The last menu request must carry the token of the new session.
    EXPECT_EQ(stub->requestsTo("POST", "/main/practitioner-user-role-menu/get").back().header("authorization"),
              "Bearer " + loginTestToken(now() + 3600));
    // The providers are local to this test and end before TearDown() runs, so the screen is taken
    // out of the window here.
    window.setCentralWidget(nullptr);
}

} // namespace

namespace {

// The screen renders its holder: what the holder holds shows in the widgets, and what is typed
// reaches the holder.
TEST_F(LoginScreenTest, TheScreenShowsItsHoldersStateAndForwardsInput) {
    StubReply slow = StubReply::json(R"({"message":"Wrong password"})", 401);
    // The delay keeps the attempt open long enough to see the button disabled.
    slow.delay = std::chrono::milliseconds(100);
    stub->on("POST", "/oauth/login", slow);
    auto* screen = open(QStringLiteral("Clinical_services"));
    LoginController& holder = screen->controller();
    auto* location = screen->findChild<QComboBox*>("locationField");
    ASSERT_TRUE(location);
    // From holder to widget: the box must follow a choice made in code. The next step goes the
    // other way, where index 0 stands for OPD and its start path.
    holder.chooseLocation(QStringLiteral("Emergency"));
    EXPECT_EQ(location->currentText(), "Emergency");
    location->setCurrentIndex(0);
    EXPECT_EQ(holder.location(), std::optional<QString>("OPD"));
    EXPECT_EQ(holder.startPath(), "/outpatient");

    fill(screen, "doctor1", "pw");
    EXPECT_EQ(holder.loginName(), "doctor1");
    EXPECT_EQ(holder.password(), "pw");
    screen->findChild<QCheckBox*>("rememberBox")->setChecked(true);
    EXPECT_TRUE(holder.remember());

    auto* button = screen->findChild<AppSolidButton*>("loginButton");
    // A QCoro task runs at once up to its first suspension, so the loading state is already set
    // when the next line checks the button. The task is kept and awaited afterwards.
    auto attempt = holder.tryLogin();
    EXPECT_TRUE(button->isButtonDisabled());
    QCoro::waitFor(std::move(attempt));
    EXPECT_FALSE(button->isButtonDisabled());
    // A refused attempt empties the password as well, not only a successful one.
    EXPECT_TRUE(screen->findChild<AppFormField*>("passwordField")->text().isEmpty());
    EXPECT_TRUE(holder.isErrorPopupOpen());
}

} // namespace
