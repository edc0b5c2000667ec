// The laboratory settings screen: ten tabs in the settings pages' order with their labels, the
// views in a stack the window's height less 200, the reload on its own refresh mark only while it
// is the current location, and a late reply to a table of the content before a reload.
#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/narrow_frame.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/lab/lab_admin_screen.h"
#include "ui/lab/settings/lab_analyze_table.h"
#include "ui/lab/settings/lab_catalogue_table.h"

namespace his {
namespace {

using test::RecordedRequest;
using test::StubReply;

// Runs the laboratory settings screen inside a real application state with router, refresh marks
// and a stubbed server. The path below serves both as the route the screen lives on and as the
// mark that makes it reload. The set-up prepares languages, login and providers and goes to that
// route; showScreen then builds the screen and waits for its tables. A reload replaces the tab
// views, so a test has to fetch a view again after it and may use an older pointer only for
// comparison.
constexpr const char* kPath = "/lab/labAdmin";

class LabAdminScreenTest : public test::ServerFixture {
protected:
    // The order matters: languages are loaded before one is selected, and stub replies, token and
    // user are in place before the providers are built and made current. The router needs those
    // providers, so it moves last.
    void SetUp() override {
        ServerFixture::SetUp();
        setAssetRoot({});
        ASSERT_TRUE(UtilsLocalization::initLanguages());
        Translator::instance().setLanguage("en");
        resetStatusTables();
        AppSolidButton::setPauseMs(0);
        // Answers whatever a test has not registered itself. The analysis search returns one row
        // but claims 40 in 3 pages, which gives the paging test a further page to go to; other
        // requests get an empty list.
        stub->onAny([](const RecordedRequest& r) {
            if (r.path == "/laboratory/analyze/search")
                return StubReply::json(R"({"data":[{"id":"a1","nameMn":"Глюкоз","isService":true}],"totalCount":40,"totalPage":3})");
            return StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})");
        });
        prefs().setToken("token-1");
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        AppProvider::setDefaultRoute(QString::fromLatin1(kPath));
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        providers_->app().router().go(QString::fromLatin1(kPath));
        test::settle();
        // A mark is acted on only while its path is the current location, so the reload tests
        // would mean nothing if this navigation had failed.
        ASSERT_EQ(providers_->app().router().state().path, QString::fromLatin1(kPath));
    }
    void TearDown() override {
        // Dialogs of the tables first, then the screen, then the application's holders.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        test::settle();
        // The window owns the screen as its central widget, so this deletes the screen while the
        // providers it works with still exist.
        window_.reset();
        test::settle();
        providers_.reset();
        AppProvider::setDefaultRoute(QStringLiteral("/"));
        AppSolidButton::setPauseMs(1000);
        Translator::instance().setLanguage("en");
        resetStatusTables();
        ServerFixture::TearDown();
    }
    // Returns the screen after its first loading. The first settle lets the tables send their
    // searches, and the one after the replies lets them show the rows. The window keeps ownership
    // of the returned pointer.
    LabAdminScreen* showScreen() {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1400, 900);
        auto* screen = new LabAdminScreen(window_.get());
        window_->setCentralWidget(screen);
        window_->show();
        test::settle();
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return screen;
    }
    // Looks the view up anew on each call, because a reload puts another object at index 6. The
    // cast gives null if a different view stands there.
    static LabAnalyzeTable* analyses(LabAdminScreen* screen) { return qobject_cast<LabAnalyzeTable*>(screen->view(6)); }
    // Polls until the table exists, has finished loading and holds the single row of the stub's
    // reply. The view is fetched inside the loop, so this also works right after a reload.
    static bool analysesShown(LabAdminScreen* screen) {
        return test::waitFor([&] {
            LabAnalyzeTable* t = analyses(screen);
            return t && t->table() && !t->table()->holder().isLoading() && t->table()->model().rowCount() == 1;
        }, 5000);
    }
    AppProvider& app() { return providers_->app(); }

    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<QMainWindow> window_;
    test::RecordingPopupPort popups;
};

TEST_F(LabAdminScreenTest, TenTabsInTheSettingsPagesOrderOverTheirViews) {
    LabAdminScreen* screen = showScreen();
    QTabBar* tabs = screen->tabBar();
    ASSERT_TRUE(tabs);
    const auto& pages = labSettingsPages().rows();
    ASSERT_EQ(tabs->count(), 10);
    // The expected labels come from the same list the settings pages use, so a changed order or
    // name there has to show up on the tabs as well.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(tabs->tabText(i), pages[static_cast<std::size_t>(i)].second) << i;
    EXPECT_EQ(tabs->tabText(6), translate("Lab_setting_tab_analyze"));
    EXPECT_TRUE(tabs->usesScrollButtons());
    ASSERT_EQ(screen->pages()->count(), 10);
    // The pages fill the screen under the tab band.
    EXPECT_EQ(screen->pages()->mapTo(screen, QPoint(0, screen->pages()->height())).y(), screen->height());
    EXPECT_TRUE(qobject_cast<LabTypeTable*>(screen->view(0)));
    EXPECT_TRUE(qobject_cast<LabEquipmentTable*>(screen->view(3)));
    EXPECT_TRUE(qobject_cast<LabMakerTable*>(screen->view(5)));
    EXPECT_TRUE(qobject_cast<LabAntibioticTable*>(screen->view(9)));
    for (int i = 0; i < 10; ++i) {
        // A carded view has an AppCard as its direct parent widget.
        const bool carded = qobject_cast<AppCard*>(screen->view(i)->parentWidget()) != nullptr;
        EXPECT_EQ(carded, i != 6) << i;  // the analysis table stands without a card
    }
    tabs->setCurrentIndex(6);
    test::settle();
    EXPECT_EQ(screen->currentTab(), 6);
    EXPECT_EQ(screen->pages()->currentIndex(), 6);
}

// Every tab of the settings at the smallest window beside the open sidebar: the window keeps
// its size.
TEST_F(LabAdminScreenTest, EveryTabFitsTheSmallestWindow) {
    // Builds the window itself, since showScreen would give it 1400 by 900 and hide a tab that
    // needs too much room.
    window_ = std::make_unique<QMainWindow>();
    auto* screen = new LabAdminScreen(window_.get());
    test::placeInNarrowFrame(*window_, screen);
    EXPECT_TRUE(waitForReplies());
    for (int tab = 0; tab < screen->tabBar()->count(); ++tab) {
        screen->tabBar()->setCurrentIndex(tab);
        EXPECT_TRUE(waitForReplies());
        test::settleLayout(window_.get());
        // A page whose minimum size exceeds the space would push the window larger, so an
        // unchanged size shows that the tab fits.
        EXPECT_EQ(window_->size(), test::kSmallestWindow) << tab;
    }
}

TEST_F(LabAdminScreenTest, ItsMarkWhileCurrentReloadsEveryTableToItsFirstPageAndKeepsTheTab) {
    LabAdminScreen* screen = showScreen();
    screen->tabBar()->setCurrentIndex(6);
    ASSERT_TRUE(analysesShown(screen));
    LabAnalyzeTable* before = analyses(screen);
    // Pages count from zero, so 2 is the last of the three pages. Leaving the first page makes the
    // return to page 0 after the reload visible.
    before->table()->pagination()->goToPage(2);
    ASSERT_TRUE(test::waitFor([&] { return before->page() == 2 && !before->table()->holder().isLoading(); }, 5000));
    // Kept for its address alone, to show later that index 0 holds another widget.
    QWidget* firstBefore = screen->view(0);

    // Another path's mark reloads nothing.
    app().setRefreshPath(QStringLiteral("/lab/process"));
    test::settle();
    EXPECT_EQ(screen->reloadCounter(), 0);

    app().setRefreshPath(QString::fromLatin1(kPath));
    test::settle();
    EXPECT_EQ(screen->reloadCounter(), 1);
    // The screen takes its own mark out of the set once it has acted on it; otherwise the mark
    // would remain pending.
    EXPECT_FALSE(app().refreshPaths().contains(QString::fromLatin1(kPath)));
    EXPECT_TRUE(app().refreshPaths().contains(QStringLiteral("/lab/process")));  // another screen's mark stays
    EXPECT_EQ(screen->currentTab(), 6);
    EXPECT_EQ(screen->tabBar()->currentIndex(), 6);
    EXPECT_EQ(screen->pages()->currentIndex(), 6);
    EXPECT_NE(screen->view(0), firstBefore);
    ASSERT_TRUE(analysesShown(screen));
    LabAnalyzeTable* after = analyses(screen);
    EXPECT_EQ(after->page(), 0);
    EXPECT_EQ(after->filter().range.page, 0);
    ASSERT_EQ(after->filter().filter.size(), 1u);
    EXPECT_EQ(after->filter().filter[0].size(), 2u);  // the two terms, no search
    test::settle();
    EXPECT_EQ(screen->reloadCounter(), 1);  // taking the mark out builds nothing again
}

TEST_F(LabAdminScreenTest, ItsMarkWhileAnotherTabIsCurrentDoesNothingAndStays) {
    LabAdminScreen* screen = showScreen();
    // Leaves the settings route while the screen object stays alive, so it still hears of the mark
    // but is not the current location.
    app().router().go(QStringLiteral("/lab/process"));
    test::settle();
    app().setRefreshPath(QString::fromLatin1(kPath));
    test::settle();
    EXPECT_EQ(screen->reloadCounter(), 0);
    EXPECT_TRUE(app().refreshPaths().contains(QString::fromLatin1(kPath)));
}

TEST_F(LabAdminScreenTest, TheLabelsDoNotFollowALaterLanguageSwitch) {
    LabAdminScreen* screen = showScreen();
    QStringList shown;
    for (int i = 0; i < screen->tabBar()->count(); ++i) shown << screen->tabBar()->tabText(i);
    Translator::instance().setLanguage("mn");
    // Calls the reload directly, without a mark, to rebuild the content under the new language.
    // The labels must still be those of the first build.
    screen->reload();
    test::settle();
    QStringList again;
    for (int i = 0; i < screen->tabBar()->count(); ++i) again << screen->tabBar()->tabText(i);
    EXPECT_EQ(again, shown);
    EXPECT_EQ(screen->provider().tabs(), shown);
}

TEST_F(LabAdminScreenTest, AReplyToATableOfTheContentBeforeAReloadShowsNoPopup) {
    StubReply slow = StubReply::json("{}");
    // The delay keeps the delete unanswered long enough for the reload to replace the table that
    // sent it.
    slow.delay = std::chrono::milliseconds(600);
    stub->on("DELETE", "/laboratory/analyze/a1", slow);
    LabAdminScreen* screen = showScreen();
    screen->tabBar()->setCurrentIndex(6);
    ASSERT_TRUE(analysesShown(screen));
    AppTable* grid = analyses(screen)->table();
    // The delete control is the widget set into the last column of the row.
    QWidget* remove = grid->view()->indexWidget(grid->model().index(0, grid->model().columnCount() - 1));
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    test::settle();
    QWidget* popup = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("confirmDeletePopUp") && w->isVisible()) popup = w;
    ASSERT_TRUE(popup);
    QTest::mouseClick(popup->findChild<QWidget*>("popupConfirm"), Qt::LeftButton);
    // The request must have reached the stub before the reload; otherwise there would be no late
    // reply to test.
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("DELETE", "/laboratory/analyze/a1").empty(); }, 5000));
    app().setRefreshPath(QString::fromLatin1(kPath));
    test::settle();
    ASSERT_EQ(screen->reloadCounter(), 1);
    // Waits out the 600 ms delay, so the empty popup list is checked after the reply has arrived
    // and not before it.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(LabAdminScreenTest, APictureOfTheAnalysisTab) {
    // Comes before the screen is built, because the tab labels are fixed at that moment.
    test::usePictureTexts();
    LabAdminScreen* screen = showScreen();
    screen->tabBar()->setCurrentIndex(6);
    ASSERT_TRUE(analysesShown(screen));
    test::settle();
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Without this variable the test still builds and grabs the picture, but writes no file.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/lab-settings-analyses.png")));
    }
}

} // namespace
} // namespace his
