// The welcome, recovery, one-time-code and new-password screens, driven through their widgets.
#include <gtest/gtest.h>

#include <map>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <set>
#include <QTest>

#include "core/app/screen_names.h"
#include "core/app/url_opener.h"
#include "core/store/env.h"
#include "support/app_fixture.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/password_screens.h"
#include "ui/frame/screen_registry.h"
#include "ui/frame/welcome_screen.h"

using namespace his;
using his::test::StubReply;

namespace {

// Popups are top-level windows outside the page's widget tree, so they are found by object name
// among the visible ones. The result is null when none is open.
QWidget* visiblePopup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "customSmallPopUp" && w->isVisible()) return w;
    return nullptr;
}

void closePopups() {
    // The loop ends only when no popup is visible, so it relies on Escape closing each one.
    // Settling after the key lets a popup disappear before the next lookup.
    while (QWidget* popup = visiblePopup()) {
        QTest::keyClick(popup, Qt::Key_Escape);
        test::settle();
    }
}

QString popupText(QWidget* popup) {
    // A missing popup or label gives an empty string, so a text comparison fails normally instead
    // of dereferencing null.
    auto* label = popup ? popup->findChild<QLabel*>("popupText") : nullptr;
    return label ? label->text() : QString();
}

// Mounts the app with two known site addresses, a small English table and an opener that only
// records links, so a tile's tap can be checked without starting a browser.
class WelcomeScreensTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Env::loadFromText("BASE_URL=https://his.example\nERP_URL=https://erp.example\n");
        Translator::instance().install("en", {{"inventory", "Inventory"}, {"Resource_management", "ERP"}});
        Translator::instance().setLanguage("en");
        auto recorder = std::make_unique<RecordingUrlOpener>();
        // The pointer is taken before ownership moves to the app, and it is usable until TearDown
        // replaces the opener.
        opener = recorder.get();
        setUrlOpener(std::move(recorder));
        // With no pause, the button presses in these tests do not have to wait it out.
        AppSolidButton::setPauseMs(0);
    }
    void TearDown() override {
        // Popups are closed while the app still exists, before the base fixture takes it down.
        closePopups();
        setUrlOpener(nullptr);
        Env::reset();
        AppFixture::TearDown();
    }
    // Finds a tile by its own text, which need not be the label on screen: "inventory" matches a
    // tile that displays "Inventory". It returns null when no tile matches.
    IconTextContainer* tile(const QString& text) {
        for (auto* t : page()->findChildren<IconTextContainer*>())
            if (t->text() == text) return t;
        return nullptr;
    }
    RecordingUrlOpener* opener = nullptr;
};

TEST_F(WelcomeScreensTest, TilesLeadToSignInWithTheirLabelOrOpenTheSite) {
    mount("/auth/welcome_screen");
    auto* welcome = qobject_cast<LoginWelcomeScreen*>(page());
    ASSERT_NE(welcome, nullptr);
    const auto tiles = welcome->findChildren<IconTextContainer*>();
    ASSERT_EQ(tiles.size(), 12);
    EXPECT_EQ(tiles.front()->text(), "Clinical_services");
    EXPECT_EQ(tiles.back()->text(), "ERP");
    EXPECT_EQ(tile("inventory")->findChild<QLabel*>("welcomeTileText")->text(), "Inventory");
    EXPECT_EQ(tiles.front()->size(), QSize(230, 120));

    QTest::mouseClick(tile("inventory"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(router().state().path, "/auth/sign_in");
    auto* login = qobject_cast<LoginScreen*>(page());
    ASSERT_NE(login, nullptr);
    // Sign-in receives the tile's untranslated text, not the "Inventory" shown on it, along with
    // the path to open after signing in.
    EXPECT_EQ(login->controller().labelText(), "inventory");
    EXPECT_EQ(login->controller().startPath(), "/dashboard");

    go("/auth/welcome_screen");
    QTest::mouseClick(tile("administration"), Qt::LeftButton);
    QTest::mouseClick(tile("ERP"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(router().state().path, "/auth/welcome_screen");
    // The administration link is BASE_URL with "/adminui" added, and the ERP link is ERP_URL as it
    // stands. Both leave the router on the welcome screen.
    EXPECT_EQ(opener->opened(), (QList<QUrl>{QUrl("https://his.example/adminui"), QUrl("https://erp.example")}));
}

// At the common window sizes every tile is in view without scrolling: the picture gives way and
// the tiles wrap to the width.
TEST_F(WelcomeScreensTest, TilesReflowAndStayInViewAtCommonWindowSizes) {
    std::map<int, std::size_t> rowsAtWidth;
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        // Each size gets a window of its own, which owns the welcome screen and deletes it at the
        // end of the pass.
        QMainWindow window;
        window.resize(size);
        auto* welcome = new LoginWelcomeScreen;
        window.setCentralWidget(welcome);
        window.show();
        test::settle();
        auto* scroll = welcome->findChild<QScrollArea*>("welcomeScroll");
        ASSERT_TRUE(scroll);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << size.width();
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << size.width();
        const auto tiles = welcome->findChildren<IconTextContainer*>();
        ASSERT_EQ(tiles.size(), 12);
        std::set<int> rows;
        for (IconTextContainer* t : tiles) {
            // The tile's position is converted to viewport coordinates, so containment in the
            // viewport's rectangle means that the whole tile can be seen.
            const QRect at(t->mapTo(scroll->viewport(), QPoint(0, 0)), t->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(at)) << size.width() << " " << t->text().toStdString();
            // Tiles in one row share the same top, so the number of distinct tops is the number of
            // rows. Twelve tiles placed six to a row, for example, would leave two values in the
            // set.
            rows.insert(at.top());
        }
        rowsAtWidth[size.width()] = rows.size();
    }
    EXPECT_GT(rowsAtWidth[1280], rowsAtWidth[1920]);  // the narrower window wraps into more rows
}

TEST_F(WelcomeScreensTest, TheLanguageSwitchRebuildsTheTiles) {
    Translator::instance().install("mn", {{"inventory", "Агуулах"}, {"Resource_management", "Нөөц"}});
    mount("/auth/welcome_screen");
    app().changeLanguage("mn");
    test::settle();
    // The resource tile's own text changes with the language, so finding it under its Mongolian
    // name shows that the tiles were built again.
    ASSERT_NE(tile("Нөөц"), nullptr);
    EXPECT_EQ(tile("inventory")->findChild<QLabel*>("welcomeTileText")->text(), "Агуулах");
    QTest::mouseClick(tile("Нөөц"), Qt::LeftButton);
    test::settle();
    // Under the English label "ERP" this tile opens a site. Under the Mongolian label it leads to
    // sign-in and passes that label in the query, so the opener stays unused.
    EXPECT_EQ(router().state().queryParameters.value("labelText"), "Нөөц");
    EXPECT_TRUE(opener->opened().isEmpty());
}

TEST_F(WelcomeScreensTest, RecoveryLeadsToTheNewPasswordWithoutCodeOrBackToSignIn) {
    mount("/auth/recovery_pass");
    auto* recover = qobject_cast<RecoverScreen*>(page());
    ASSERT_NE(recover, nullptr);
    QLineEdit* number = recover->findChild<AppFormField*>("recoverRegisterNumber")->editor()->lineEdit();
    // The field drops letters as they are typed: "12ab3" leaves "123".
    QTest::keyClicks(number, "12ab3");
    EXPECT_EQ(number->text(), "123");

    // The press returns a task, and waitFor runs the event loop until it is done, so its effects
    // are in place before the lookups below.
    QCoro::waitFor(recover->findChild<AppSolidButton*>("recoverRequest")->press());
    test::settle();
    auto* pushed = recover->findChild<CreateNewPassword*>();
    ASSERT_NE(pushed, nullptr);
    EXPECT_TRUE(pushed->isVisible());
    // The new-password page is a child laid over the whole recovery screen and not a route of its
    // own, which is why the path stays the same.
    EXPECT_EQ(pushed->geometry(), recover->rect());
    EXPECT_FALSE(pushed->controller().code());
    EXPECT_EQ(router().state().path, "/auth/recovery_pass");

    // QTest sends the click straight to the back button, so the page lying over it does not
    // intercept it.
    QTest::mouseClick(recover->findChild<AppTextButton*>("recoverBack"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(router().state().path, "/auth/sign_in");
}

TEST_F(WelcomeScreensTest, TheCodePageIsFixed) {
    mount("/auth/otp_screen");
    auto* otp = qobject_cast<OtpCodeScreen*>(page());
    ASSERT_NE(otp, nullptr);
    EXPECT_EQ(otp->findChild<QLabel*>("otpCountdown")->text(), "00:59");
    // Neither continuing nor going back leaves the page, so one check of the path after both
    // actions is enough.
    QCoro::waitFor(otp->findChild<AppSolidButton*>("otpContinue")->press());
    QTest::mouseClick(otp->findChild<AppTextButton*>("otpBack"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(router().state().path, "/auth/otp_screen");
}

TEST_F(WelcomeScreensTest, TheRouteGivesAnEmptyCode) {
    PageSpec spec;
    spec.screen = Screen::CreateNewPassword;
    // The page is built directly from a spec, without mounting the app; the value under "code" has
    // to reach the controller.
    spec.args.insert(QStringLiteral("code"), QString(""));
    std::unique_ptr<QWidget> screen(ScreenRegistry::instance().create(spec, RouterState{}));
    auto* created = qobject_cast<CreateNewPassword*>(screen.get());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->controller().code(), QString(""));
}

// Shows the new-password screen in a plain window against a stub server, so tests can read exactly
// which requests it sent.
class NewPasswordScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Clearing the tables leaves one known translation. Any other text appears as its key,
        // which lets a later test expect "Password_code_missing".
        Translator::instance().clear();
        Translator::instance().install("en", {{"Password_successfully_created", "Created"}});
        Translator::instance().setLanguage("en");
        AppSolidButton::setPauseMs(0);
        window.resize(1200, 900);
        window.show();
    }
    void TearDown() override {
        closePopups();
        // The window is a member and outlives TearDown, so the screen is taken out of it before
        // the server fixture is torn down.
        window.setCentralWidget(nullptr);
        ServerFixture::TearDown();
    }
    // Opens the screen with a code, or without one when given nullopt. The window owns the
    // returned pointer, so callers must not delete it.
    CreateNewPassword* open(std::optional<QString> code) {
        auto* screen = new CreateNewPassword(std::move(code));
        window.setCentralWidget(screen);
        QApplication::processEvents();
        return screen;
    }
    static void type(CreateNewPassword* s, const char* field, const QString& text) {
        s->findChild<AppFormField*>(field)->editor()->setText(text);
    }
    static void create(CreateNewPassword* s) {
        // Waits for the press to finish and then settles, so the request and any popup can be
        // checked straight after the call.
        QCoro::waitFor(s->findChild<AppSolidButton*>("createPasswordButton")->press());
        test::settle();
    }
    // Each rule widget carries its state in a property named "met"; an unset property reads as
    // false.
    static bool met(CreateNewPassword* s, const char* rule) { return s->findChild<QWidget*>(rule)->property("met").toBool(); }
    QMainWindow window;
};

TEST_F(NewPasswordScreenTest, MarksRepeatFieldMismatchAndTheSentPassword) {
    stub->on("POST", "/main/patient/auth/password", StubReply::json("{}", 200));
    auto* s = open(QStringLiteral("4821"));
    // While the first field is empty, a placeholder takes the place of the repeat field. Typing a
    // password below swaps the two.
    EXPECT_TRUE(s->findChild<QWidget*>("repeatPasswordWaiting")->isVisible());
    EXPECT_FALSE(s->findChild<QWidget*>("repeatPasswordField")->isVisible());
    for (const char* rule : {"ruleUpper", "ruleLower", "ruleDigit", "ruleLength"}) EXPECT_FALSE(met(s, rule));

    type(s, "newPasswordField", "abc");
    EXPECT_TRUE(met(s, "ruleLower"));
    EXPECT_FALSE(met(s, "ruleUpper"));
    EXPECT_TRUE(s->findChild<QWidget*>("repeatPasswordField")->isVisible());
    EXPECT_FALSE(s->findChild<QWidget*>("repeatPasswordWaiting")->isVisible());

    // This value meets all four rules at once: "A" is upper case, "bcdef" lower case, "12" are
    // digits, and it is eight characters long.
    type(s, "newPasswordField", "Abcdef12");
    for (const char* rule : {"ruleUpper", "ruleLower", "ruleDigit", "ruleLength"}) EXPECT_TRUE(met(s, rule));
    // The repeat differs only in its last digit. The mismatch must show and stop the screen from
    // sending anything.
    type(s, "repeatPasswordField", "Abcdef13");
    create(s);
    EXPECT_TRUE(s->findChild<QLabel*>("passwordMismatch")->isVisible());
    EXPECT_EQ(s->findChild<QWidget*>("authCard")->height(), 517);
    EXPECT_TRUE(stub->requestsTo("POST", "/main/patient/auth/password").empty());

    type(s, "repeatPasswordField", "Abcdef12");
    create(s);
    const auto sent = stub->requestsTo("POST", "/main/patient/auth/password");
    ASSERT_EQ(sent.size(), 1u);
    // The body holds the code the screen was opened with and the password once; the repeated entry
    // is not sent.
    EXPECT_EQ(Json::parse(sent[0].body), Json({{"code", "4821"}, {"pass", "Abcdef12"}}));
    EXPECT_TRUE(s->findChild<QLabel*>("passwordMismatch")->isVisible());

    QWidget* popup = visiblePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupText(popup), "Created");
    QCoro::waitFor(popup->findChild<AppSolidButton*>()->press());
    test::settle();
    // Confirming the popup places the sign-in screen inside this one. It has no label text, unlike
    // a sign-in reached from a welcome tile.
    auto* login = s->findChild<LoginScreen*>();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(login->controller().labelText());
}

TEST_F(NewPasswordScreenTest, TheEyeShowsBothFields) {
    auto* s = open(QStringLiteral("4821"));
    // One character is enough to bring up the repeat field, so both fields are in use when the eye
    // is clicked.
    type(s, "newPasswordField", "x");
    QLineEdit* first = s->findChild<AppFormField*>("newPasswordField")->editor()->lineEdit();
    QLineEdit* second = s->findChild<AppFormField*>("repeatPasswordField")->editor()->lineEdit();
    EXPECT_EQ(first->echoMode(), QLineEdit::Password);
    EXPECT_EQ(second->echoMode(), QLineEdit::Password);
    QTest::mouseClick(s->findChild<AppIconButton*>("newPasswordVisibility"), Qt::LeftButton);
    EXPECT_EQ(first->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(second->echoMode(), QLineEdit::Normal);
}

TEST_F(NewPasswordScreenTest, WithoutACodeNothingIsSent) {
    auto* s = open(std::nullopt);
    // Both passwords are valid and equal, so the missing code is the only reason left for the
    // screen to refuse.
    type(s, "newPasswordField", "Abcdef12");
    type(s, "repeatPasswordField", "Abcdef12");
    create(s);
    EXPECT_EQ(popupText(visiblePopup()), "Password_code_missing");
    // The count covers every request to the stub, so a call to some other path would fail the test
    // too.
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace
