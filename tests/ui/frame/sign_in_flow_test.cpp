// From the sign-in screen into the frame against the loopback stub, then a restart of the
// application objects over the same settings file and secret store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/directory/practitioner.h"
#include "core/app/context_extensions.h"
#include "core/store/injector.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/side_bar_provider.h"
#include "core/base/money.h"
#include "core/billing/payment_provider.h"
#include "ui/frame/router_view.h"
#include "ui/frame/my_app.h"
#include "ui/screens.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/tab_navigation.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"
#include "support/picture_language.h"
#include "core/base/clock.h"
#include "core/store/translator.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"
#include "ui/common/app_buttons.h"
#include "ui/frame/header_panel.h"
#include "ui/frame/header.h"
#include "ui/frame/messenger_list.h"
#include "ui/frame/notification_list.h"
#include "ui/frame/main_layout.h"
#include "ui/frame/menu_tiles.h"
#include "ui/frame/side_bar.h"
#include "ui/common/app_text_fields.h"
#include "ui/theme/theme.h"

namespace his {

namespace signin_flow {

// Builds an unsigned token in the usual three-part form: header and claims as base64url without
// padding, then a fixed text in place of a signature. exp is in seconds since the epoch and iat
// lies 300 seconds before it. The result depends on exp alone, so a test can call it again with
// the same value and compare the string with what was sent or stored.
std::string token(std::int64_t exp) {
    const Json claims = {{"exp", exp}, {"iat", exp - 300}, {"sub", "s1"}, {"name", "Dr Bat"}};
    const auto b64 = [](const std::string& s) {
        return QByteArray::fromStdString(s)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    return b64(R"({"alg":"none"})") + "." + b64(claims.dump()) + ".sig";
}

} // namespace signin_flow

class SignInFlowTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        secrets_ = std::make_shared<MemorySecretStore>();
        // Has to come before the next lines, because sharedPref() needs a registered store. It
        // also needs secrets_, which is made just above.
        usePrefsFromFile();
        // The application's own tables, in the pictures' language (English unless a snapshot asks).
        sharedPref().setLanguage(test::pictureLanguage().toStdString());
        Translator::instance().setLanguage(test::pictureLanguage());
        AppSolidButton::setPauseMs(0);
        // Microseconds divided by 1000000 give seconds, and 3600 more set the expiry one hour
        // after the fixed clock: 09:00 becomes 10:00. The tests repeat this expression to get the
        // same token, so a change here must be made there too.
        const std::int64_t exp = now_.toEpochMicros() / 1000000 + 3600;
        stub->on("POST", "/oauth/login",
                 test::StubReply::json(Json{{"access_token", signin_flow::token(exp)}, {"refresh_token", "R1"}}.dump()));
        stub->on("GET", "/main/user/info", test::StubReply::json(R"({"userId":"u1","username":"doctor1"})"));
        stub->on("GET", "/main/practitioner/u1/full", test::StubReply::json(R"({"id":"u1","code":"DR-7"})"));
        // Three top-level entries, the last with a submenu. The tests wait for a menu of five,
        // since the provider's list holds two more than the reply.
        stub->on("POST", "/main/practitioner-user-role-menu/get",
                 test::StubReply::json(R"({"item":[{"title":"Dashboard","path":"/dashboard"},)"
                                       R"({"title":"Outpatient","path":"/outpatient"},)"
                                       R"({"title":"Laboratory","path":"/lab","subMenu":[)"
                                       R"({"title":"Lab_dashboard","path":"/lab/dashboard"}]}]})"));
        stub->on("POST", "/notification/notification/search",
                 test::StubReply::json(R"({"data":[{"id":"n-1","title":"Lab result ready","dateCreated":"2026-03-01T08:30:00"},)"
                                       R"({"id":"n-2","title":"New admission","dateCreated":"2026-02-28T09:00:00"}],"totalCount":2})"));
        stub->on("POST", "/odoo/jsonrpc",
                 test::StubReply::json(R"({"records":[{"id":3,"name":"Ward 3 nurses","write_date":"2026-03-01 08:07:33"}],"length":1})"));
    }
    void TearDown() override {
        // The window is mounted on the providers and so goes before them. The default route is
        // static and would carry over into the next test unless it is put back.
        window_.reset();
        providers_.reset();
        AppProvider::setDefaultRoute(QStringLiteral("/"));
        ServerFixture::TearDown();
    }

    // A new preferences store over the same file: what a restarted program reads.
    void usePrefsFromFile() {
        // The file and secrets_ are the two things shared between one store and the next:
        // preferences come back from the file, tokens from the secret store. Everything else
        // starts anew.
        auto pref = std::make_shared<SharedPref>(std::make_unique<IniKeyValueStore>(settingsFile()), secrets_);
        // Registered only once init() has finished, so nobody can get a store that is still
        // loading.
        QCoro::waitFor(pref->init());
        Injector::instance().registerSharedPref(pref);
    }
    QString settingsFile() const { return dir_.filePath(QStringLiteral("preferences.ini")); }

    // Builds the application from nothing: screens and start route first, then the providers, then
    // the window on top of them. The start route is a static value and is set before the providers
    // exist. restart() calls this again, so the old window and providers have to be gone by then.
    void mount(const QString& start) {
        registerScreens();
        AppProvider::setDefaultRoute(start);
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        window_ = std::make_unique<MyApp>();
        window_->mount(*providers_);
        window_->resize(1400, 860);
        window_->show();
        window_->activateWindow();
        // Qt gives keyboard focus only within an active window, and the tests call setFocus()
        // later. A timeout is recorded as a failure but doesn't stop the test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void restart() {
        window_.reset();
        providers_.reset();
        // Objects handed to deleteLater() are deleted now, so that nothing from the first run
        // lives on beside the second. This has to happen before new preferences are registered and
        // the new window is mounted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        usePrefsFromFile();
        // Starts at the dashboard and not at the sign-in screen, so a frame can only come from the
        // stored session.
        mount(QStringLiteral("/dashboard"));
    }
    QWidget* page() { return window_->routerView()->currentPage(); }
    // With HIS_SNAPSHOT_DIR set (a run under Xvfb), the window is saved there as a picture.
    void snapshot(const char* name) {
        const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
        // Without the variable it returns before the wait, so an ordinary run doesn't spend the
        // 600 ms per picture.
        if (dir.isEmpty()) return;
        QTest::qWait(600);  // let the animations settle
        window_->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    // Null until the frame exists, which is how the tests notice that the sign-in went through.
    // After restart() it is a different object, so a result shouldn't be kept across one.
    TabNavigation* nav() { return TabNavigation::current(); }

    QTemporaryDir dir_;
    std::shared_ptr<MemorySecretStore> secrets_;
    // Declared before clock_, which is initialised from it; members are built in this order. The
    // fixed time keeps the token's expiry the same throughout a test.
    DateTime now_ = DateTime::local(2026, 3, 1, 9, 0);
    ScopedClock clock_{now_};
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<MyApp> window_;
};

TEST_F(SignInFlowTest, SignInLandsInTheFrameAndARestartRestoresSessionAndTabs) {
    mount(QStringLiteral("/auth/sign_in"));
    auto* screen = qobject_cast<LoginScreen*>(page());
    ASSERT_TRUE(screen);
    // Widgets are found by object name, and findChild() gives null for an unknown one. Renaming a
    // field in the screen would make this line crash, not fail.
    screen->findChild<AppFormField*>("loginNameField")->editor()->setText("doctor1");
    screen->findChild<AppFormField*>("passwordField")->editor()->setText("s3cret");
    snapshot("sign-in-light");
    QTest::mouseClick(screen->findChild<AppSolidButton*>("loginButton"), Qt::LeftButton);

    ASSERT_TRUE(his::test::waitFor([&] { return nav() != nullptr; }, 5000));
    const auto logins = stub->requestsTo("POST", "/oauth/login");
    ASSERT_EQ(logins.size(), 1u);
    // The bodies are compared as parsed JSON, so the order of the keys doesn't matter, but a
    // missing or extra field fails.
    EXPECT_EQ(Json::parse(logins[0].body), (Json{{"username", "doctor1"}, {"password", "s3cret"}}));

    // The frame of the new session: the menu and the practitioner, asked with the new token.
    ASSERT_TRUE(his::test::waitFor([&] { return providers_->sideBar().menu().size() == 5; }, 5000));
    ASSERT_TRUE(his::test::waitFor([&] { return providers_->app().loggedPractitioner() != nullptr; }, 5000));
    const auto menus = stub->requestsTo("POST", "/main/practitioner-user-role-menu/get");
    ASSERT_FALSE(menus.empty());
    // The last request is the one that counts, as the menu may have been asked for more than once.
    // The token is worked out again from the same expiry.
    EXPECT_EQ(menus.back().headers.find("authorization")->second, "Bearer " + signin_flow::token(now_.toEpochMicros() / 1000000 + 3600));
    EXPECT_EQ(providers_->app().loggedPractitioner()->code, "DR-7");

    ASSERT_EQ(nav()->tabs().tabs().size(), 1u);
    EXPECT_EQ(nav()->tabs().tabs()[0].path, "/dashboard");
    EXPECT_EQ(providers_->app().router().state().path, "/dashboard");

    // The sidebar shows the stub's menu; a tile opens its screen as a tab; it collapses and opens.
    auto* home = window_->findChild<HomeScreen*>();
    ASSERT_TRUE(home && home->sideBar());
    // The tiles are built from the menu after it arrives, so the widget is polled for by its name,
    // which contains the path.
    ASSERT_TRUE(his::test::waitFor([&] { return home->sideBar()->findChild<QWidget*>("menuTile:/outpatient"); }, 5000));
    QTest::mouseClick(home->sideBar()->findChild<QWidget*>("menuTile:/outpatient"), Qt::LeftButton);
    // No wait is needed: QTest delivers the click directly, and the tab is expected by the time it
    // returns. The next three checks see that the tab list, the router and the sidebar agree on
    // the path.
    ASSERT_EQ(nav()->tabs().tabs().size(), 2u);
    EXPECT_EQ(nav()->tabs().currentTab()->path, "/outpatient");
    EXPECT_EQ(providers_->app().router().state().path, "/outpatient");
    EXPECT_EQ(providers_->sideBar().selectedPath(), "/outpatient");
    QTest::mouseClick(home->sideBar()->findChild<QAbstractButton*>("sideBarToggle"), Qt::LeftButton);
    EXPECT_FALSE(providers_->sideBar().isOpen());
    // The width is animated, so both directions are polled until the end value is reached.
    // isOpen() has already changed with the click.
    ASSERT_TRUE(his::test::waitFor([&] { return home->sideBar()->width() == Sidebar::kClosedWidth; }, 5000));
    QTest::mouseClick(home->sideBar()->findChild<QAbstractButton*>("sideBarToggle"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return home->sideBar()->width() == Sidebar::kOpenWidth; }, 5000));
    // Closes the outpatient tab again, so the shortcut checks below start from the dashboard
    // alone.
    nav()->tabs().removeTab(1);

    // The header's lists follow the stub.
    Header* header = nav()->mainLayout()->header();
    ASSERT_TRUE(his::test::waitFor([&] { return header->notifications()->notifications().size() == 2; }, 5000));
    ASSERT_TRUE(his::test::waitFor([&] { return header->messenger()->channels().size() == 1; }, 5000));
    const auto searches = stub->requestsTo("POST", "/notification/notification/search");
    // Exactly one search, and it must carry the user id that the stub gave in /main/user/info.
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_NE(searches[0].body.find("u1"), std::string::npos);
    EXPECT_EQ(header->failedRequestCount(), 0);
    snapshot("signed-in-shell-light");
    QTest::mouseClick(header->notifications()->button(), Qt::LeftButton);
    snapshot("notifications-open");
    QTest::mouseClick(header->notifications()->button(), Qt::LeftButton);

    // Ctrl+T opens the first menu entry (already open: selected); a tab of another entry stays
    // after the restart together with the selection.
    nav()->setFocus();
    QTest::keyClick(nav(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(nav()->tabs().tabs().size(), 1u);
    addTab("Outpatient", "/outpatient");
    ASSERT_EQ(nav()->tabs().tabs().size(), 2u);
    // Selects the second tab, so the index that has to come back after the restart is 1 and can't
    // be mistaken for a default of 0.
    nav()->tabs().navigate(1);
    QTest::keyClick(nav(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(providers_->sideBar().isOpen());

    // What is on disk: the session keys and tabs in the settings file, no token in it.
    {
        // A second reader on the same file, closed at the end of the block and so before restart()
        // opens the file again.
        QSettings file(settingsFile(), QSettings::IniFormat);
        QString all;
        // Joins keys and values into one text, so the password and the access token are looked for
        // in both.
        for (const QString& key : file.allKeys()) all += key + u'=' + file.value(key).toString() + u'\n';
        EXPECT_FALSE(all.contains(QStringLiteral("s3cret")));
        EXPECT_FALSE(all.contains(QString::fromStdString(signin_flow::token(now_.toEpochMicros() / 1000000 + 3600))));
    }
    // The tokens went to the secret store instead, as one entry.
    ASSERT_TRUE(his::test::waitFor([&] { return secrets_->entries().count("session") == 1; }, 5000));
    EXPECT_NE(secrets_->entries().at("session").find("R1"), std::string::npos);

    restart();
    ASSERT_TRUE(his::test::waitFor([&] { return nav() != nullptr; }, 5000));
    // nav() is asked anew on each poll and checked for null, because the event loop runs in
    // between and the frame may change.
    ASSERT_TRUE(his::test::waitFor([&] { return nav() && nav()->tabs().tabs().size() == 2; }, 5000));
    EXPECT_EQ(nav()->tabs().currentIndex(), 1);
    EXPECT_EQ(nav()->tabs().tabs()[1].path, "/outpatient");
    // No sign-in took place in this second run, so the state can only come from the preferences
    // file and the secret store.
    EXPECT_TRUE(sharedPref().isLoggedIn());
}

// The payment methods state reads the current invoice as it is made: neither the start, the
// sign-in nor a restart into the stored session makes it; its first read does, once.
TEST_F(SignInFlowTest, NeitherTheStartNorTheSignInReadsTheCurrentInvoice) {
    constexpr const char* kInvoice = "/billing/invoice/";
    // The stub is ready with an answer, so a request made too early would be served and counted.
    stub->on("GET", kInvoice, test::StubReply::json(R"({"id":"inv-1","totalAmount":50000})"));
    mount(QStringLiteral("/auth/sign_in"));
    auto* screen = qobject_cast<LoginScreen*>(page());
    ASSERT_TRUE(screen);
    screen->findChild<AppFormField*>("loginNameField")->editor()->setText("doctor1");
    screen->findChild<AppFormField*>("passwordField")->editor()->setText("s3cret");
    QTest::mouseClick(screen->findChild<AppSolidButton*>("loginButton"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return nav() != nullptr; }, 5000));
    ASSERT_TRUE(his::test::waitFor([&] { return providers_->sideBar().menu().size() == 5; }, 5000));
    ASSERT_TRUE(his::test::waitFor([&] { return providers_->app().loggedPractitioner() != nullptr; }, 5000));
    // That a request is absent means something only once outstanding replies are in, so the test
    // waits here before it looks.
    waitForReplies();
    EXPECT_TRUE(stub->requestsTo("GET", kInvoice).empty());

    restart();
    ASSERT_TRUE(his::test::waitFor([&] { return nav() != nullptr; }, 5000));
    ASSERT_TRUE(his::test::waitFor([&] { return providers_->sideBar().menu().size() == 5; }, 5000));
    waitForReplies();
    // The stub isn't restarted, so its record covers both runs and the list must still be empty.
    EXPECT_TRUE(stub->requestsTo("GET", kInvoice).empty());

    // This call is the first read and makes the state, which then asks for the invoice. The amount
    // arrives later, so it is polled until the 50000 of the stub's answer shows.
    PaymentProvider& payment = providers_->payment();
    ASSERT_TRUE(his::test::waitFor([&] { return payment.amountDue() == Money::whole(50000); }, 5000));
    // A second call must return the same object. With the wait below, the single request shows
    // that reading again doesn't load again.
    EXPECT_EQ(&providers_->payment(), &payment);
    waitForReplies();
    EXPECT_EQ(stub->requestsTo("GET", kInvoice).size(), 1u);
}

// The application state's theme mode restyles what is open at once: the sign-in screen, then the
// signed-in frame (sidebar, header, buttons) and a second window, and back.
TEST_F(SignInFlowTest, ThemeSwitchRestylesEveryOpenWindowAtOnce) {
    const theme::Tokens light = theme::lightTokens();
    const theme::Tokens& dark = theme::darkTokens();
    // grab() renders the widget afresh at each call, so the colour is the current one without
    // waiting for a repaint.
    const auto pixel = [](QWidget* w, int x, int y) { return w->grab().toImage().pixelColor(x, y); };
    // Four pixels from the left edge at half height, so the sample hits the fill and not the
    // centred label.
    const auto buttonFill = [&](AppSolidButton* b) { return pixel(b, 4, b->height() / 2); };

    mount(QStringLiteral("/auth/sign_in"));
    auto* screen = qobject_cast<LoginScreen*>(page());
    ASSERT_TRUE(screen);
    auto* login = screen->findChild<AppSolidButton*>("loginButton");
    EXPECT_EQ(buttonFill(login), light.primaryTone);
    auto* card = screen->findChild<QWidget*>("loginCard");
    EXPECT_EQ(pixel(card, card->width() / 2, 6), light.surface);
    // There is no wait between this call and the checks below: the new colours have to be in place
    // when it returns. The same holds for the later switches.
    providers_->app().setThemeMode(EThemeMode::dark);
    EXPECT_EQ(buttonFill(login), dark.primaryTone);
    EXPECT_EQ(login->labelColor(), dark.onPrimary);
    EXPECT_EQ(pixel(card, card->width() / 2, 6), dark.surface);
    snapshot("sign-in-dark");
    // Back to light, so the frame that opens after the sign-in is first compared with the light
    // colours.
    providers_->app().setThemeMode(EThemeMode::light);
    EXPECT_EQ(buttonFill(login), light.primaryTone);

    screen->findChild<AppFormField*>("loginNameField")->editor()->setText("doctor1");
    screen->findChild<AppFormField*>("passwordField")->editor()->setText("s3cret");
    QTest::mouseClick(login, Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return nav() != nullptr; }, 5000));
    ASSERT_TRUE(his::test::waitFor([&] { return providers_->sideBar().menu().size() == 5; }, 5000));
    auto* home = window_->findChild<HomeScreen*>();
    ASSERT_TRUE(home && home->sideBar());
    Sidebar* bar = home->sideBar();
    Header* header = nav()->mainLayout()->header();
    auto* bell = header->findChild<AppIconButton*>("notificationButton");
    ASSERT_TRUE(bell);
    auto* tabBar = nav()->findChild<QWidget*>("tabBar");
    ASSERT_TRUE(tabBar);

    // A second window open beside the main one.
    AppSolidButton other(QStringLiteral("Other window"));
    other.resize(200, 48);
    other.show();

    // These functions draw the widget again at each call, so the same ones serve before and after
    // each switch.
    const auto sideFill = [&] { return pixel(bar, bar->width() / 2, bar->height() - 4); };
    const auto sideBorder = [&] { return pixel(bar, bar->width() - 1, bar->height() - 4); };
    const auto headerFill = [&] { return pixel(header, header->width() / 2, 3); };
    EXPECT_EQ(sideFill(), light.sidebar);
    EXPECT_EQ(sideBorder(), light.sidebarBorder);
    EXPECT_EQ(headerFill(), light.surface);
    EXPECT_EQ(bell->iconColor(), light.primaryTone);
    EXPECT_EQ(pixel(tabBar, tabBar->width() / 2, 2), light.surface);
    EXPECT_EQ(buttonFill(&other), light.primaryTone);

    providers_->app().setThemeMode(EThemeMode::dark);
    // The application's palette has to follow as well, as widgets without colours of their own
    // take theirs from it.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark.pageBackground);
    EXPECT_EQ(sideFill(), dark.sidebar);
    EXPECT_EQ(sideBorder(), dark.sidebarBorder);
    EXPECT_EQ(headerFill(), dark.surface);
    EXPECT_EQ(bell->iconColor(), dark.primaryTone);
    EXPECT_EQ(pixel(tabBar, tabBar->width() / 2, 2), dark.surface);
    EXPECT_EQ(buttonFill(&other), dark.primaryTone);
    // back() on an empty list is invalid, so this has to be a fatal check.
    ASSERT_FALSE(bar->tiles().isEmpty());
    EXPECT_EQ(bar->tiles().back()->title()->color(), dark.sidebarText);
    // The frame is restyled in place. bar, header, bell and tabBar were fetched before the switch
    // and are used after it, so rebuilding the frame would leave them dangling besides losing the
    // tabs.
    EXPECT_EQ(nav()->tabs().tabs().size(), 1u) << "the tabs stay open";
    snapshot("signed-in-shell-dark");

    // The way back is checked too, so a colour that was set once and kept would show here.
    providers_->app().setThemeMode(EThemeMode::light);
    EXPECT_EQ(sideFill(), light.sidebar);
    EXPECT_EQ(headerFill(), light.surface);
    EXPECT_EQ(buttonFill(&other), light.primaryTone);
}

} // namespace his
