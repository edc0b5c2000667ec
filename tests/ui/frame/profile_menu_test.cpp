// The header's profile menu against the stub: the practitioner and picture, the language
// choice, clearing the cache and the order of a logout.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/net/picture_cache.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_widgets.h"
#include "ui/frame/header.h"
#include "ui/frame/header_panel.h"
#include "ui/frame/profile_menu.h"

namespace his {
namespace {

// Drives the header's profile menu with mouse clicks in a shown window, while the fixture's stub
// answers the requests. SetUp stores a token and a user, registers the replies for practitioner
// p-17 and the picture, and only then builds the providers and the header, so that what they ask
// for has an answer waiting. The tests open the panel through openPanel(), reach rows and popups
// by object name, and read the outcome from the preferences, the menu's holder or the providers.
// TearDown removes the window before the providers and resets the language and picture folder,
// which are shared beyond one test.
class ProfileMenuTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // A new temporary folder for each test, so a picture cached earlier cannot stand in for
        // the stub's reply.
        PictureCache::setFolder(pictures_.path());
        prefs().setToken("tok-1");
        // "exp" counts seconds since 1970; 4102444800 is the start of 2100 in UTC, so the session
        // does not run out during a test.
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        stub->on("GET", "/main/practitioner/p-17/full",
                 test::StubReply::json(R"({"id":"p-17","code":"DR7","firstName":"Сараа","lastName":"Бат","imagePath":"me.png"})"));
        QImage image(8, 8, QImage::Format_ARGB32);
        // QImage leaves new pixels uninitialised, so they are filled before encoding.
        image.fill(Qt::black);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The json() helper only carries the PNG bytes here; the content type is replaced on the
        // next line.
        auto picture = test::StubReply::json(bytes.toStdString());
        picture.contentType = "image/png";
        stub->on("GET", "/file/file/me.png", picture);
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 800);
        header_ = new Header(window_.get());
        header_->setGeometry(0, 0, 1200, 56);
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        // Deletes the header with its window, then settles while the providers still exist, so
        // late events do not run against deleted ones.
        window_.reset();
        test::settle();
        // The translator is one instance for the process; left in Mongolian it would change the
        // texts later tests compare.
        if (Translator::instance().language() != u"en") Translator::instance().setLanguage(QStringLiteral("en"));
        providers_.reset();
        PictureCache::setFolder({});
        ServerFixture::TearDown();
    }
    ProfileMenuWidget& menu() { return *header_->profileMenu(); }
    QWidget* row(const char* name) { return menu().panel()->panel()->findChild<QWidget*>(QString::fromLatin1(name)); }
    // A failed ASSERT leaves only this helper, not the calling test, so a missing widget is
    // reported here and the test runs on.
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    void openPanel() {
        click(window_->findChild<QWidget*>("profileMenuButton"));
        ASSERT_TRUE(his::test::waitFor([&] { return menu().panel()->isOpen(); }, 2000));
    }
    // Popups are windows of their own, so they are sought among the top-level widgets rather than
    // under window_. The visibility test passes over a popup that is closed but not yet deleted;
    // null means none is showing.
    static QWidget* shown(const char* name) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }

    QTemporaryDir pictures_;
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ through Qt's parent link, so it must not be used after window_.reset().
    Header* header_ = nullptr;
};

TEST_F(ProfileMenuTest, ShowsThePractitionerAndPictureAndOpensItsPanelAfterTheTap) {
    ASSERT_TRUE(his::test::waitFor([&] { return menu().avatar()->hasPicture(); }, 5000));
    EXPECT_TRUE(menu().holder().headline().endsWith(" (DR7)"));
    openPanel();
    QWidget* card = menu().panel()->panel();
    EXPECT_EQ(card->width(), 180);
    EXPECT_EQ(card->geometry().top(), 60);
    // QRect::right() is left + width - 1, hence the added 1: the outer edge is at 1170, and a
    // width of 180 puts the left edge at 990.
    EXPECT_EQ(card->geometry().right() + 1, 1200 - 30);
    EXPECT_EQ(card->findChild<QLabel*>("profileHeadline")->text(), menu().holder().headline());
    EXPECT_FALSE(row("profileLanguageList")->isVisible());
}

TEST_F(ProfileMenuTest, ChoosingMongolianSwitchesAndStoresTheLanguage) {
    openPanel();
    click(row("profileLanguage"));
    ASSERT_TRUE(row("profileLanguageList")->isVisible());
    // The arrow turns a quarter over one second.
    TurningArrow* arrow = menu().languageArrow();
    EXPECT_EQ(arrow->animation()->duration(), 1000);
    // Jumps to the end of the turn instead of waiting a second for it.
    arrow->animation()->setCurrentTime(1000);
    EXPECT_DOUBLE_EQ(arrow->angle(), 90.0);
    click(row("profileLanguage_mn"));
    EXPECT_EQ(providers_->app().languageCode(), "mn");
    EXPECT_EQ(prefs().getLanguage(), "mn");
    EXPECT_EQ(menu().holder().currentLanguage(), "mn");
    auto* flag = row("profileLanguage")->findChild<AppSvg*>("languageFlag");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->asset(), "assets/svg/language/mn.svg");
    EXPECT_EQ(flag->size(), QSize(20, 9));
    menu().holder().chooseLanguage(QStringLiteral("en"));
}

TEST_F(ProfileMenuTest, ClearCacheAsksAndOnlyAYesClearsEveryPreference) {
    openPanel();
    click(row("profileClearCache"));
    QWidget* question = shown("customSmallPopUp");
    ASSERT_TRUE(question);
    click(question->findChild<QWidget*>("popupCancel"));
    EXPECT_TRUE(prefs().getToken());

    openPanel();
    click(row("profileClearCache"));
    question = shown("customSmallPopUp");
    ASSERT_TRUE(question);
    click(question->findChild<QWidget*>("popupConfirm"));
    EXPECT_FALSE(prefs().getToken());
    EXPECT_FALSE(prefs().getLoggedInUser());
    // The success message has the same object name as the question, so this lookup relies on the
    // confirmed question being hidden by now.
    QWidget* success = shown("customSmallPopUp");
    ASSERT_TRUE(success);
    click(success->findChild<QWidget*>("popupConfirm"));
}

TEST_F(ProfileMenuTest, LogoutDeletesTheDeviceTokenBeforeTheSessionEndsThenShowsTheWelcomeScreen) {
    prefs().set(pref::kFcmToken, "dev-1");
    // A start value no request would send: if it is still "none" at the end, the DELETE handler
    // never ran.
    std::string authorization = "none";
    stub->on("DELETE", "/notification/device-token/dev-1", [&](const test::RecordedRequest& r) {
        authorization = r.header("Authorization");
        return test::StubReply::json("{}");
    });
    openPanel();
    click(row("profileLogout"));
    // The token's removal marks the end of the session. A bearer header with tok-1 in the recorded
    // DELETE then shows that the request was made while the token was still stored.
    ASSERT_TRUE(his::test::waitFor([&] { return !prefs().getToken(); }, 5000));
    EXPECT_EQ(authorization, "Bearer tok-1");
    EXPECT_FALSE(prefs().getLoggedInUser());
    EXPECT_FALSE(providers_->app().loginState());
    EXPECT_EQ(providers_->app().router().state().uri, "/auth/welcome_screen");
}

} // namespace
} // namespace his
