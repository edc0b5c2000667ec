// The window's title follows the signed-in user: no one on the sign-in screen, the practitioner's
// code once known, and never the previous user's after another sign-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/session_exit.h"
#include "core/base/clock.h"
#include "core/directory/practitioner.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/my_app.h"
#include "ui/frame/router_view.h"
#include "ui/frame/tab_navigation.h"
#include "ui/screens.h"

namespace his::window_title_test {

// Signs users in and out through the real login screen against a stub server and checks the window
// title after each step. The replies for a user have to be set before that user signs in, and the
// window is mounted on providers that must outlive it. Signing in returns as soon as the tab
// navigation exists, when the practitioner may still be unanswered, so the tests wait for the
// title separately. Each title change is also recorded, because a title shown only briefly would
// be missed by reading the last one.
std::string tokenFor(const std::string& subject, std::int64_t exp) {
    const Json claims = {{"exp", exp}, {"iat", exp - 300}, {"sub", subject}};
    // The segments of a token use the URL alphabet without padding, so plain Base64 would not do
    // here.
    const auto b64 = [](const std::string& s) {
        return QByteArray::fromStdString(s).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
    };
    return b64(R"({"alg":"none"})") + "." + b64(claims.dump()) + ".sig";
}

class WindowTitleTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        AppSolidButton::setPauseMs(0);
        stub->on("POST", "/main/practitioner-user-role-menu/get", test::StubReply::json(R"({"item":[{"title":"Dashboard","path":"/dashboard"}]})"));
        stub->on("POST", "/notification/notification/search", test::StubReply::json(R"({"data":[],"totalCount":0})"));
        stub->on("POST", "/odoo/jsonrpc", test::StubReply::json(R"({"records":[],"length":0})"));
    }
    void TearDown() override {
        // The window goes before the providers it was mounted on.
        window_.reset();
        providers_.reset();
        AppProvider::setDefaultRoute(QStringLiteral("/"));
        ServerFixture::TearDown();
    }
    // The server knows the user as `userId` with the practitioner of that code; its reply to the
    // practitioner comes late when `slow`.
    void serve(const std::string& userId, const std::string& code, bool slow = false) {
        // The expiry is in seconds and counted from the pinned clock, one hour ahead, so the
        // session is live whatever the real date.
        const std::int64_t exp = now_.toEpochMicros() / 1000000 + 3600;
        stub->on("POST", "/oauth/login", test::StubReply::json(Json{{"access_token", tokenFor(userId, exp)}, {"refresh_token", "R"}}.dump()));
        stub->on("GET", "/main/user/info", test::StubReply::json(Json{{"userId", userId}, {"username", userId}}.dump()));
        test::StubReply practitioner = test::StubReply::json(Json{{"id", userId}, {"code", code}}.dump());
        if (slow) practitioner.delay = std::chrono::milliseconds(600);
        stub->on("GET", "/main/practitioner/" + userId + "/full", practitioner);
    }
    void mount() {
        registerScreens();
        AppProvider::setDefaultRoute(QStringLiteral("/auth/sign_in"));
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        window_ = std::make_unique<MyApp>();
        // Connected before the mount, so titles set while mounting are recorded too.
        QObject::connect(window_.get(), &QWidget::windowTitleChanged, window_.get(), [this](const QString& title) { titles.push_back(title); });
        window_->mount(*providers_);
        window_->show();
    }
    void signIn(const QString& name) {
        LoginScreen* screen = nullptr;
        // The condition assigns the screen as it tests it: the cast gives null while another page
        // is current, so after the wait the pointer is set.
        ASSERT_TRUE(test::waitFor([&] { return (screen = qobject_cast<LoginScreen*>(window_->routerView()->currentPage())); }, 5000));
        screen->findChild<AppFormField*>("loginNameField")->editor()->setText(name);
        screen->findChild<AppFormField*>("passwordField")->editor()->setText("pw");
        QTest::mouseClick(screen->findChild<AppSolidButton*>("loginButton"), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return TabNavigation::current() != nullptr; }, 5000));
    }
    // What the profile menu's "Logout" does.
    void signOut() {
        // Blocks until the logout has finished; only then is the signed-in area left.
        QCoro::waitFor(SessionExit::logOut());
        SessionExit::leaveForWelcome(providers_->app());
    }

    // Declared before the clock, which is initialised from it.
    DateTime now_ = DateTime::local(2026, 3, 1, 9, 0);
    ScopedClock clock_{now_};
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<MyApp> window_;
    QStringList titles;
};

TEST_F(WindowTitleTest, TheTitleNamesTheSignedInUserAndNoOneOnceSignedOut) {
    serve("u1", "DR-7");
    mount();
    EXPECT_EQ(window_->windowTitle(), "Qorvane HIS");
    signIn("doctor1");
    ASSERT_TRUE(test::waitFor([&] { return window_->windowTitle() == "Qorvane HIS | DR-7"; }, 5000)) << window_->windowTitle().toStdString();

    signOut();
    EXPECT_FALSE(providers_->app().loginState());
    EXPECT_EQ(window_->windowTitle(), "Qorvane HIS");

    // Another user, whose practitioner answers late: the stored practitioner of the first user
    // never names the window again.
    serve("u2", "NR-9", true);
    // Drops the first user's titles, which rightly hold DR-7 and would fail the loop below.
    titles.clear();
    providers_->app().router().go(QStringLiteral("/auth/sign_in"));
    signIn("nurse2");
    ASSERT_TRUE(test::waitFor([&] { return window_->windowTitle() == "Qorvane HIS | NR-9"; }, 5000)) << window_->windowTitle().toStdString();
    for (const QString& title : titles) EXPECT_FALSE(title.contains("DR-7")) << title.toStdString();
    // The server calls this user "u2", so "nurse2" can only be the name typed at sign-in. It shows
    // during the 600 ms in which the practitioner is still awaited.
    EXPECT_TRUE(titles.contains("Qorvane HIS | nurse2")) << "the sign-in names the user at once";
}

} // namespace his::window_title_test
