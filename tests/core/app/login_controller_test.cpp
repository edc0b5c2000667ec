// The sign-in holder against the stub, without a widget: the tenant split, the login call, the
// token claims, what is stored, the first tab and the start path, and the attempt's flags.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/login_controller.h"
#include "core/app/route_table.h"
#include "core/app/side_bar_provider.h"
#include "core/base/clock.h"
#include "core/directory/practitioner.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

namespace his {
namespace {

// Builds a token in the JWT form: three parts joined by dots, the first two being JSON in
// base64url without padding. exp is in seconds, and iat lies 300 seconds before it. The name claim
// is what the stored user shows later.
std::string loginControllerToken(std::int64_t exp) {
    const Json claims = {{"exp", exp}, {"iat", exp - 300}, {"sub", "s1"}, {"name", "Dr Bat"}};
    const auto b64 = [](const std::string& s) {
        return QByteArray::fromStdString(s)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    return b64(R"({"alg":"none"})") + "." + b64(claims.dump()) + ".sig";
}

// The screen as the holder sees it: a scripted form check and a record of what was shown.
struct RecordingLoginView : LoginView {
    bool formValid = true;
    int validations = 0;
    QStringList errors;
    // The callback the controller passes along with an error. It is kept uncalled, so a test
    // decides when the popup closes.
    std::function<void()> closeError;
    QStringList infos;
    QString switcherLabel;
    std::uint32_t switcherColour = 0;

    // The counter tells an attempt that reached the form check from one that was turned away
    // before it.
    bool validateForm() override {
        ++validations;
        return formValid;
    }
    void showLoginError(const QString& message, std::function<void()> closed) override {
        errors << message;
        closeError = std::move(closed);
    }
    void showInfo(const QString& message) override { infos << message; }
    void setSwitcherLabel(const QString& label, std::uint32_t argb) override {
        switcherLabel = label;
        switcherColour = argb;
    }
};

class LoginControllerTest : public test::ServerFixture {
protected:
    // The base comes first because it provides the stub. The route factory is static and is set,
    // like the replies, before AppProviders is built.
    void SetUp() override {
        ServerFixture::SetUp();
        AppProvider::setRouteFactory([](const AppProvider& app) { return routes::appRoutes(app); });
        AppProvider::setDefaultRoute(QStringLiteral("/"));
        stub->on("POST", "/main/practitioner-user-role-menu/get",
                 test::StubReply::json(R"({"item":[{"title":"Dashboard","path":"/dashboard"}]})"));
        stub->on("GET", "/main/practitioner/u1/full", test::StubReply::json(R"({"id":"u1","code":"DR-7"})"));
        providers = std::make_unique<AppProviders>();
    }
    // The controller holds a pointer to the providers, so it goes before them. The factory is
    // cleared because it is static and would otherwise reach into the tests that follow.
    void TearDown() override {
        controller.reset();
        providers.reset();
        AppProvider::setRouteFactory({});
        ServerFixture::TearDown();
    }
    // Each call destroys the previous controller, so a reference from an earlier open() or typed()
    // must not be used afterwards. The new one is built from what the preferences hold at that
    // moment.
    LoginController& open(std::optional<QString> label = std::nullopt) {
        controller = std::make_unique<LoginController>(view, std::move(label), providers.get());
        return *controller;
    }
    LoginController& typed(const QString& name, const QString& password, std::optional<QString> label = std::nullopt) {
        LoginController& c = open(std::move(label));
        c.setLoginName(name);
        c.setPassword(password);
        return c;
    }
    // The reply's expires_in of 300 differs on purpose from the token's own exp, 3600 seconds
    // ahead, so a test can tell which of the two was stored.
    void replyOk() {
        stub->on("POST", "/oauth/login",
                 test::StubReply::json(Json{{"access_token", token()}, {"refresh_token", "R1"}, {"expires_in", 300}}.dump()));
        stub->on("GET", "/main/user/info",
                 test::StubReply::json(R"({"userId":"u1","username":"doctor1","organization":{"id":"o1","name":"H"}})"));
    }
    // Microseconds divided by 1000000 give whole seconds, the unit of the exp claim.
    std::int64_t now() const { return fixedNow.toEpochMicros() / 1000000; }
    std::string token() const { return loginControllerToken(now() + 3600); }
    // Reads the body of the newest login request, so it also serves a loop with several logins; ""
    // means that none was sent.
    std::string sentUsername() const {
        const auto sent = stub->requestsTo("POST", "/oauth/login");
        return sent.empty() ? std::string() : Json::parse(sent.back().body)["username"].get<std::string>();
    }
    // A session has three traces: the token, the stored user and the signed-in answer. All three
    // are checked, so a half-removed session does not pass.
    void expectNoSession() {
        EXPECT_FALSE(prefs().getToken());
        EXPECT_FALSE(prefs().getLoggedInUser());
        EXPECT_FALSE(prefs().isLoggedIn());
    }

    // The order of these members matters: the zone must be set before fixedNow is built as a local
    // time, and fixedNow must exist before the clock is fixed to it.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    DateTime fixedNow = DateTime::local(2026, 3, 1, 9, 0);
    ScopedClock clock{fixedNow};
    test::RecordingNotifier toasts;
    RecordingLoginView view;
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<LoginController> controller;
};

TEST_F(LoginControllerTest, ALoginStoresTheSessionPreparesTheFrameAndOpensTheStartPathAsTheFirstTab) {
    replyOk();
    // The label stands for the tile chosen before signing in, and it decides the start path
    // checked below.
    LoginController& login = typed("acme-doctor1", "s3cret", QStringLiteral("laboratory"));
    login.onChangeRemember(true);
    QCoro::waitFor(login.tryLogin());

    const auto sent = stub->requestsTo("POST", "/oauth/login");
    ASSERT_EQ(sent.size(), 1u);
    // Only the part after the tenant goes out as the username, while the password is sent as
    // typed.
    EXPECT_EQ(Json::parse(sent[0].body), Json({{"username", "doctor1"}, {"password", "s3cret"}}));
    // The stub reports an empty header here: the login request itself carries no token.
    EXPECT_EQ(sent[0].header("authorization"), "");
    EXPECT_EQ(view.validations, 1);
    // Stored: the tenant, the whole name, the tokens and reply, the organization, the user.
    EXPECT_EQ(prefs().getTenantId(), "acme");
    EXPECT_EQ(prefs().getLoginName(), "acme-doctor1");
    EXPECT_EQ(prefs().getToken(), token());
    const auto user = prefs().getLoggedInUser();
    ASSERT_TRUE(user);
    // The practitioner's id is the userId of the user information reply, whereas exp and name come
    // from the token's claims.
    EXPECT_EQ((*user)["practitionerId"], "u1");
    // The expiry is that of the token, one hour ahead, and not the 300 seconds of expires_in.
    EXPECT_EQ((*user)["exp"], now() + 3600);
    EXPECT_EQ((*user)["name"], "Dr Bat");
    ASSERT_TRUE(prefs().getLoggedOrganization());
    EXPECT_EQ((*prefs().getLoggedOrganization())["id"], "o1");
    EXPECT_TRUE(prefs().isLoggedIn());
    // The first tab is titled "Dashboard" but opens the tile's start path, where the route goes.
    EXPECT_EQ(prefs().getNavigationTabs(),
              Json::parse(R"([{"title":"Dashboard","path":"/lab/dashboard","extra":null,"startTime":null}])"));
    EXPECT_EQ(providers->app().router().state().path, "/lab/dashboard");
    EXPECT_EQ(view.switcherLabel, "Qorvane HIS | acme-doctor1");
    EXPECT_EQ(view.switcherColour, 0xFFAAAAAAu);
    // The frame of the new session, asked with the new token.
    ASSERT_TRUE(his::test::waitFor([&] { return providers->sideBar().menu().size() == 3; }, 5000));
    ASSERT_TRUE(his::test::waitFor([&] { return providers->app().loggedPractitioner() != nullptr; }, 5000));
    EXPECT_EQ(providers->app().loggedPractitioner()->code, "DR-7");
    // The newest menu request is the one that counts, since it must carry the token of the session
    // just opened.
    EXPECT_EQ(stub->requestsTo("POST", "/main/practitioner-user-role-menu/get").back().header("authorization"),
              "Bearer " + token());
    // The attempt is over: not loading, the password not kept.
    EXPECT_FALSE(login.isLoading());
    EXPECT_TRUE(login.password().isEmpty());
    EXPECT_TRUE(view.errors.isEmpty());
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(LoginControllerTest, TheTenantIsSplitOffOnlyWhileTenantsAreOn) {
    struct Case {
        const char* name;
        const char* haveTenant;  // nullptr: absent
        const char* username;
        std::optional<std::string> tenant;
    };
    // Tenants are on when the setting is absent or exactly "true"; "1" turns them off just as
    // "false" does. While on, the name is cut at the hyphens: the first part is the tenant and the
    // second the username, so in "acme-doctor1-x" the "x" is dropped. A name without a hyphen has
    // no tenant.
    const Case cases[] = {
        {"acme-doctor1", nullptr, "doctor1", "acme"},
        {"acme-doctor1", "true", "doctor1", "acme"},
        {"doctor1", nullptr, "doctor1", std::nullopt},
        {"acme-doctor1", "false", "acme-doctor1", std::nullopt},
        {"acme-doctor1", "1", "acme-doctor1", std::nullopt},
        {"acme-doctor1-x", nullptr, "doctor1", "acme"},
    };
    replyOk();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " HAVE_TENANT=" + (c.haveTenant ? c.haveTenant : "absent"));
        // BASE_URL is written into the new text as well, so that the login still goes to the stub.
        std::string env = "BASE_URL=" + url("").toStdString() + "\n";
        if (c.haveTenant) env += std::string("HAVE_TENANT=") + c.haveTenant + "\n";
        Env::loadFromText(env);
        prefs().setTenantId("old");  // the attempt removes the previous tenant first
        // The split depends on the environment, so it is called after loading the text of this
        // case.
        const auto split = loginSplitTenant(c.name);
        EXPECT_EQ(split.first, c.username);
        EXPECT_EQ(split.second, c.tenant);
        QCoro::waitFor(typed(QString::fromUtf8(c.name), "pw").tryLogin());
        EXPECT_EQ(sentUsername(), c.username);
        // Where no tenant is expected, the result is nullopt and not "old": a login without a
        // tenant must not go on under the previous one.
        EXPECT_EQ(prefs().getTenantId(), c.tenant);
        // Without Remember the name is remembered as "".
        EXPECT_EQ(prefs().getLoginName(), "");
    }
}

TEST_F(LoginControllerTest, AnInvalidFormSendsNothingAfterTheOldSessionAndTheTenantAreSettled) {
    prefs().setToken("old-token");
    // The old session would be valid for another 60 seconds, so its absence afterwards is the work
    // of the attempt and not of expiry.
    prefs().setLoggedInUser(Json{{"exp", now() + 60}});
    view.formValid = false;
    LoginController& login = typed("acme-doctor1", "");
    QCoro::waitFor(login.tryLogin());
    EXPECT_EQ(stub->requestCount(), 0u);
    expectNoSession();
    // The tenant is stored although the form was refused, which shows that the split comes before
    // the form check.
    EXPECT_EQ(prefs().getTenantId(), "acme");
    EXPECT_FALSE(login.isLoading());
}

TEST_F(LoginControllerTest, ARefusedLoginShowsTheMessageAndBlocksAttemptsUntilThePopupCloses) {
    stub->on("POST", "/oauth/login", test::StubReply::json(R"({"message":"Wrong password"})", 401));
    LoginController& login = typed("doctor1", "bad");
    QCoro::waitFor(login.tryLogin());
    EXPECT_EQ(view.errors, QStringList{"Wrong password"});
    EXPECT_TRUE(login.isErrorPopupOpen());
    EXPECT_FALSE(login.isLoading());
    expectNoSession();

    // The popup is still open, so this attempt returns without a request; the count below stays at
    // 1.
    QCoro::waitFor(login.tryLogin());
    EXPECT_EQ(stub->requestsTo("POST", "/oauth/login").size(), 1u) << "no attempt while the popup is open";
    ASSERT_TRUE(view.closeError);
    // Plays the user closing the popup. Until this callback runs, the controller refuses further
    // attempts.
    view.closeError();
    EXPECT_FALSE(login.isErrorPopupOpen());
    login.setPassword("again");
    QCoro::waitFor(login.tryLogin());
    EXPECT_EQ(stub->requestsTo("POST", "/oauth/login").size(), 2u);

    // An unreachable server: an empty message, so the popup shows the reply's error text.
    view.closeError();
    stopServer();
    login.setPassword("again");
    QCoro::waitFor(login.tryLogin());
    // Two refusals with "Wrong password" and one unreachable server make three; the attempt made
    // while the popup was open added none.
    ASSERT_EQ(view.errors.size(), 3);
    EXPECT_EQ(view.errors.back().toStdString(), "Error: No response received from the server.");
    expectNoSession();
}

TEST_F(LoginControllerTest, RepliesThatCannotBecomeASessionLeaveNone) {
    struct Case {
        const char* name;
        std::string loginReply;
        std::string infoReply;
        int infoStatus;
        int popups;          // login error popups
        QString popupText;   // the first one's text; empty: any (the pipeline's)
        QStringList infos;
        bool toast;
    };
    // The replies fail at different steps and are reported in different ways. A token one second
    // past its expiry gives a popup, unreadable claims give a toast, a missing refresh token gives
    // no message, and a failed user information call shows its message as an info. None of them
    // may leave a part of a session behind.
    const Case cases[] = {
        {"expired token", Json{{"access_token", loginControllerToken(now() - 1)}, {"refresh_token", "R"}}.dump(),
         R"({"userId":"u1"})", 200, 1, "The session has expired", {}, false},
        {"unreadable claims", R"({"access_token":"abc","refresh_token":"R"})", R"({"userId":"u1"})", 200, 0, "", {}, true},
        {"no refresh token", Json{{"access_token", token()}}.dump(), R"({"userId":"u1"})", 200, 0, "", {}, false},
        // A 200 reply that cannot be read shows why, not the status text "OK".
        {"mistyped reply", R"({"access_token":5,"refresh_token":"R"})", R"({"userId":"u1"})", 200, 1,
         "LoginResponse: \"access_token\" expected text, got integer", {}, false},
        {"reply not JSON", "<html>", R"({"userId":"u1"})", 200, 1, "FormatException: the reply is not JSON", {}, false},
        {"reply a list", "[]", R"({"userId":"u1"})", 200, 1, "Error", {}, false},
        {"no user information", Json{{"access_token", token()}, {"refresh_token", "R"}}.dump(), R"({"message":"nope"})",
         500, 0, "", {"nope"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub->on("POST", "/oauth/login", test::StubReply::json(c.loginReply));
        stub->on("GET", "/main/user/info", test::StubReply::json(c.infoReply, c.infoStatus));
        // The view is reset by assignment and not replaced, because the controllers are given this
        // same object.
        view = RecordingLoginView();
        toasts.entries.clear();
        LoginController& login = typed("doctor1", "pw");
        QCoro::waitFor(login.tryLogin());
        expectNoSession();
        EXPECT_FALSE(prefs().getNavigationTabs().size() > 0);
        // This is an ASSERT because errors[0] is read next, which needs the list to have an entry.
        ASSERT_EQ(view.errors.size(), c.popups);
        if (c.popups && !c.popupText.isEmpty()) {
            EXPECT_EQ(view.errors[0].toStdString(), c.popupText.toStdString());
        }
        EXPECT_EQ(view.infos, c.infos);
        EXPECT_EQ(!toasts.entries.empty(), c.toast);
        EXPECT_FALSE(login.isLoading());
        // The path is still empty: a failed login must not move the router, and the providers are
        // shared by the cases of the loop.
        EXPECT_EQ(providers->app().router().state().path, "");
    }
}

TEST_F(LoginControllerTest, OneAttemptAtATime) {
    const auto calls = std::make_shared<std::atomic<int>>(0);
    // The delay of 100 ms keeps the first attempt waiting for its reply while the second one is
    // made.
    stub->on("POST", "/oauth/login",
             test::slowFirstReply(Json{{"access_token", token()}, {"refresh_token", "R1"}}.dump(), "{}", calls,
                                  std::chrono::milliseconds(100)));
    stub->on("GET", "/main/user/info", test::StubReply::json(R"({"userId":"u1"})"));
    LoginController& login = typed("doctor1", "pw");
    // The call runs up to its first wait before it returns, so isLoading() is already true on the
    // next line.
    auto first = login.tryLogin();
    EXPECT_TRUE(login.isLoading());
    QCoro::waitFor(login.tryLogin());  // refused at once: one is running
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(stub->requestsTo("POST", "/oauth/login").size(), 1u);
    // One validation for two calls: the second was turned away before it reached the form check.
    EXPECT_EQ(view.validations, 1);
    EXPECT_TRUE(prefs().isLoggedIn());
}

TEST_F(LoginControllerTest, AHolderClosedDuringTheAttemptIsLeftAloneAndStoresNoUser) {
    const auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", "/oauth/login",
             test::slowFirstReply(Json{{"access_token", token()}, {"refresh_token", "R1"}}.dump(), "{}", calls,
                                  std::chrono::milliseconds(150)));
    stub->on("GET", "/main/user/info", test::StubReply::json(R"({"userId":"u1"})"));
    auto attempt = typed("doctor1", "pw").tryLogin();
    // Waits until the stub has the request. The controller is then destroyed within the 150 ms
    // before the reply, when the attempt is certain to be under way.
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }, 5000));
    controller.reset();
    // The attempt must run to its end although its controller is gone. It stops after the login
    // reply, so the user information is not requested and neither the view nor the router changes.
    QCoro::waitFor(std::move(attempt));
    expectNoSession();
    EXPECT_TRUE(stub->requestsTo("GET", "/main/user/info").empty());
    EXPECT_TRUE(view.errors.isEmpty());
    EXPECT_TRUE(view.switcherLabel.isEmpty());
    EXPECT_EQ(providers->app().router().state().path, "");
}

TEST_F(LoginControllerTest, ANewLoginDropsThePractitionerOfTheEarlierSession) {
    replyOk();
    // An earlier session, still valid for 60 seconds, names p-old as its practitioner.
    prefs().setLoggedInUser(Json{{"exp", now() + 60}, {"practitionerId", "p-old"}});
    stub->on("GET", "/main/practitioner/p-old/full", test::StubReply::json(R"({"id":"p-old","code":"OLD"})"));
    // Loads that earlier session into the provider, so there is an old practitioner for the login
    // to drop.
    ASSERT_TRUE(QCoro::waitFor(providers->app().getLoggedUser()));
    QCoro::waitFor(typed("doctor1", "pw").tryLogin());
    // Waiting for any practitioner would not do, as the old one could satisfy it at once. The code
    // DR-7 belongs to u1, the user of the new login.
    ASSERT_TRUE(his::test::waitFor(
        [&] { return providers->app().loggedPractitioner() && providers->app().loggedPractitioner()->code == "DR-7"; },
        5000));
}

TEST_F(LoginControllerTest, StartPathsFollowTheTileAndTheClinicalLocation) {
    // A label that is not known, such as "anything", falls back to "/dashboard".
    const std::pair<const char*, const char*> paths[] = {
        {"Dashboard", "/dashboard"},           {"registration", "/register-patient"},
        {"publicHealthPrograms", "/preventive"}, {"radiology", "/radiology-list"},
        {"laboratory", "/lab/dashboard"},      {"finance", "/billing/paymentDashboard"},
        {"OPD", "/outpatient"},                {"Emergency", "/emergency-triage"},
        {"anything", "/dashboard"},
    };
    for (const auto& [label, path] : paths) {
        EXPECT_EQ(loginStartPath(label), path) << label;
        // The same table is checked through a controller, which must give the same path as the
        // free function when the tile is not the clinical one.
        EXPECT_EQ(open(QString::fromUtf8(label)).startPath(), path) << label;
    }
    // Every start path is a route of the table.
    for (const QString& label : {QStringLiteral("divavEduv"), QStringLiteral("IPD"), QStringLiteral("ICU & Critical Care"),
                                 QStringLiteral("Physio therapy"), QStringLiteral("DayService")})
        EXPECT_TRUE(providers->app().router().matchPath(loginStartPath(label))) << label.toStdString();

    EXPECT_EQ(open().startPath(), "/dashboard");
    EXPECT_FALSE(open().isClinical());
    // On the clinical tile the start path follows the chosen location; until one is chosen, and
    // again after it is cleared, it is "/dashboard".
    LoginController& clinical = open(QStringLiteral("Clinical_services"));
    EXPECT_TRUE(clinical.isClinical());
    EXPECT_EQ(clinical.startPath(), "/dashboard");
    EXPECT_EQ(LoginController::locations(),
              (QStringList{"OPD", "IPD", "DayService", "ICU & Critical Care", "Physio therapy", "Emergency"}));
    clinical.chooseLocation(QStringLiteral("Emergency"));
    EXPECT_EQ(clinical.startPath(), "/emergency-triage");
    clinical.chooseLocation(std::nullopt);
    EXPECT_EQ(clinical.startPath(), "/dashboard");
}

TEST_F(LoginControllerTest, TheRememberedNameFillsTheFieldAndTurnsRememberOn) {
    // The name is stored before open(), since the controller fills its field when it is built.
    prefs().setLoginName("acme-doctor1");
    LoginController& remembered = open();
    EXPECT_EQ(remembered.loginName(), "acme-doctor1");
    EXPECT_TRUE(remembered.remember());
    // A checkbox that reports no value counts as off.
    remembered.onChangeRemember(std::nullopt);
    EXPECT_FALSE(remembered.remember());

    // An empty name is what a login without Remember stores, so it must count as nothing
    // remembered and leave the box off.
    prefs().setLoginName("");
    LoginController& fresh = open();
    EXPECT_TRUE(fresh.loginName().isEmpty());
    EXPECT_FALSE(fresh.remember());
    EXPECT_TRUE(fresh.passwordHidden());
    fresh.togglePasswordHidden();
    EXPECT_FALSE(fresh.passwordHidden());
}

TEST_F(LoginControllerTest, AValidStoredSessionLeavesForTheDashboard) {
    // With nothing stored, the call answers false and leaves the router where it was.
    EXPECT_FALSE(open().leaveIfSignedIn());
    EXPECT_EQ(providers->app().router().state().path, "");
    prefs().setToken("token-1");
    // The token alone is not the whole session: the stored user supplies the expiry, here 60
    // seconds ahead of the fixed clock.
    prefs().setLoggedInUser(Json{{"exp", now() + 60}});
    EXPECT_TRUE(open().leaveIfSignedIn());
    EXPECT_EQ(providers->app().router().state().path, "/dashboard");
}

TEST_F(LoginControllerTest, TodayIsWrittenInTheStoredLanguage) {
    prefs().setLanguage("mn");
    // The date comes from the fixed clock, so the text does not depend on the day of the run. The
    // Mongolian form has no weekday, while the English one adds it.
    EXPECT_EQ(open().todayText(), QString::fromUtf8("2026 оны 03-р сарын 01"));
    prefs().setLanguage("en");
    EXPECT_EQ(open().todayText(), "2026-03-01, Sunday");
}

} // namespace
} // namespace his
