// The signed-in frame: tabs restored after a restart, chips, shortcuts and the offline banner.
#include <gtest/gtest.h>

#include <QLabel>
#include <QAbstractButton>

#include "core/base/delay_timer.h"
#include "support/app_fixture.h"
#include "support/wait_for.h"
#include "ui/frame/my_app.h"
#include "ui/frame/router_view.h"
#include "ui/frame/tab_navigation.h"
#include "ui/frame/quick_action_dialog.h"
#include "core/app/context_extensions.h"
#include "ui/billing/payment_invoice_list.h"
#include "ui/patient/patient_payment_info.h"

#include <QApplication>
#include <string>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include "core/store/connectivity.h"
#include "core/store/connectivity_monitor.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"

using namespace his;

namespace {

// Runs the signed-in frame with a fake network monitor. Tests write a session and tabs to the
// preferences, mount the app, then act on the TabNavigation widget and check the router, the
// stored tabs or the chips.
class TabNavigationTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        auto fake = std::make_unique<FakeConnectivityMonitor>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // Tests use it to change the network while the app holds the monitor.
        network = fake.get();
        setConnectivityMonitor(std::move(fake));
    }
    void TearDown() override {
        AppFixture::TearDown();
        setConnectivityMonitor(nullptr);
    }
    // Stores three tabs at indexes 0 to 2. The second has a query string and the third has extra
    // data, so a restore has to carry more than plain paths.
    void storeTabs() {
        pref_->setNavigationTabs(Json::parse(
            R"([{"title":"Dashboard","path":"/dashboard","extra":null,"startTime":null},)"
            R"({"title":"Queue","path":"/emergency-triage?x=1","extra":null,"startTime":null},)"
            R"({"title":"C","path":"/icu-queue","extra":{"a":1},"startTime":null}])"));
    }
    // A stored session with the three tabs, the given one current, mounted on the dashboard.
    void mountWithTabs(int current) {
        storeSession(nowSeconds() + 3600);
        storeTabs();
        pref_->setNavigationCurrentTab(current);
        // The session, tabs and current index are all written before mounting, because the restore
        // happens while the frame is being built.
        mount(QStringLiteral("/dashboard"));
        test::settle();
    }
    TabNavigation* nav() { return TabNavigation::current(); }
    FakeConnectivityMonitor* network = nullptr;
};

TEST_F(TabNavigationTest, RestartRestoresTheTabsAndTheCurrentOne) {
    ScopedClock clock(test::appFixtureNow());
    mountWithTabs(1);
    ASSERT_TRUE(nav());
    EXPECT_EQ(nav()->tabs().tabs().size(), 3u);
    EXPECT_EQ(nav()->tabs().currentIndex(), 1);
    // The app was mounted on "/dashboard", yet the stored index 1 decides the route, and the tab's
    // query string comes back with it.
    EXPECT_EQ(router().state().uri, "/emergency-triage?x=1");
    EXPECT_TRUE(window_->windowTitle().startsWith("Qorvane HIS | "));
    // The refresh button sits on the current chip only.
    EXPECT_TRUE(nav()->findChild<QWidget*>("tabChip_1")->findChild<QAbstractButton*>("tabChipRefresh"));
    EXPECT_FALSE(nav()->findChild<QWidget*>("tabChip_0")->findChild<QAbstractButton*>("tabChipRefresh"));

    // Selecting stores the index; a restart selects it again.
    nav()->tabs().navigate(0);
    test::settle();
    // Dropping the window and then the providers imitates a restart. Only what was written to the
    // preferences can bring back the tabs and the newly selected index 0.
    window_.reset();
    providers_.reset();
    test::settle();
    mount(QStringLiteral("/dashboard"));
    test::settle();
    ASSERT_TRUE(nav());
    EXPECT_EQ(nav()->tabs().currentIndex(), 0);
    EXPECT_EQ(nav()->tabs().tabs().size(), 3u);
}

// "/patientPaymentInfo" and "/patientInvoiceList" share a branch: each tab shows its own screen,
// opened from the menu or chosen again.
TEST_F(TabNavigationTest, TheTabsOfOneBranchsTwoRoutesEachShowTheirOwnScreen) {
    storeSession(nowSeconds() + 3600);
    mount(QStringLiteral("/dashboard"));
    test::settle();
    ASSERT_TRUE(nav());
    // The first argument is the title and the second is the path. Each addTab has to open its tab
    // and move the router to it.
    addTab("Visit_invoice_list", "/patientInvoiceList");
    test::settle();
    EXPECT_EQ(router().state().path, "/patientInvoiceList");
    EXPECT_TRUE(qobject_cast<PaymentInvoiceList*>(page()));
    addTab("Patient_payment", "/patientPaymentInfo");
    test::settle();
    EXPECT_EQ(router().state().path, "/patientPaymentInfo");
    EXPECT_TRUE(qobject_cast<PatientPaymentInfo*>(page()));
    // Looks a tab up by its exact path, so the test does not assume where addTab places it. The
    // result is the first match, or -1 if there is none.
    const auto indexOf = [&](const std::string& path) {
        const auto& tabs = nav()->tabs().tabs();
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i].path == path) return int(i);
        return -1;
    };
    // Stops the test here if the tab is missing, so that navigate does not receive -1.
    ASSERT_GE(indexOf("/patientInvoiceList"), 0);
    nav()->tabs().navigate(indexOf("/patientInvoiceList"));
    test::settle();
    EXPECT_EQ(router().state().path, "/patientInvoiceList");
    EXPECT_TRUE(qobject_cast<PaymentInvoiceList*>(page()));
    // Opened again from the menu, the tab shows its screen and the branch's other route stays
    // behind its own tab.
    addTab("Patient_payment", "/patientPaymentInfo");
    test::settle();
    // The lookup returns the first tab with this path. Had the second opening appended a
    // duplicate, the current index would lie beyond that first match and the check would fail.
    EXPECT_EQ(nav()->tabs().currentIndex(), indexOf("/patientPaymentInfo"));
    EXPECT_EQ(router().state().path, "/patientPaymentInfo");
}

TEST_F(TabNavigationTest, CtrlWClosesTheCurrentTabAndTheBannerFollowsTheNetwork) {
    ScopedClock clock(test::appFixtureNow());
    mountWithTabs(2);
    ASSERT_TRUE(nav());
    // The shortcut is sent to the navigation widget itself, so that widget is given the focus
    // first.
    nav()->setFocus();
    QTest::keyClick(nav(), Qt::Key_W, Qt::ControlModifier);
    test::settle();
    // Closing index 2 of three tabs leaves indexes 0 and 1, and the selection falls back to 1, the
    // new last tab. The stored list shrinks as well, so a restart would not bring the closed tab
    // back.
    EXPECT_EQ(nav()->tabs().tabs().size(), 2u);
    EXPECT_EQ(nav()->tabs().currentIndex(), 1);
    EXPECT_EQ(pref_->getNavigationTabs().size(), 2u);

    // A "none" entry makes the frame offline even with "wifi" beside it; with "wifi" alone it is
    // online again.
    network->setKinds({QStringLiteral("wifi"), QStringLiteral("none")});
    test::settle();
    EXPECT_TRUE(nav()->isOffline());
    network->setKinds({QStringLiteral("wifi")});
    test::settle();
    EXPECT_FALSE(nav()->isOffline());
}

TEST_F(TabNavigationTest, AClosedTabEndsItsScreenAndARouteOutsideTheShellOpensInTheFrame) {
    ScopedClock clock(test::appFixtureNow());
    mountWithTabs(1);
    ASSERT_TRUE(nav());
    // A QPointer turns null when its widget is destroyed, so the test can later ask whether the
    // screen still exists without touching a dead pointer.
    QPointer<QWidget> triage = window_->routerView()->currentPage();
    nav()->tabs().navigate(2);
    test::settle();
    QPointer<QWidget> icu = window_->routerView()->currentPage();
    // Both screens must exist and differ before the close; otherwise the checks after it would
    // prove nothing.
    ASSERT_TRUE(triage && icu);
    ASSERT_NE(triage, icu);
    nav()->closeTabNow(2);
    test::settle();
    // Qt holds back deleteLater() until control returns to a suitable event loop, so pending
    // deletions are delivered by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(icu) << "the closed tab's screen is gone with it";
    EXPECT_TRUE(triage) << "an open tab's screen stays";

    // The theatre queue lies outside the shell: it opens with the sidebar, header and tabs around it.
    router().go(QStringLiteral("/ot-queue"));
    test::settle();
    QWidget* page = window_->routerView()->currentPage();
    ASSERT_TRUE(page);
    for (const char* part : {"sideBar", "header", "tabNavigation"}) {
        auto* w = window_->findChild<QWidget*>(QLatin1String(part));
        ASSERT_TRUE(w) << part;
        EXPECT_TRUE(w->isVisible()) << part;
    }
    // Visible frame parts alone would not show that the page is inside the frame, so its place
    // under the shell view is checked too.
    EXPECT_TRUE(window_->findChild<QWidget*>("shellView")->isAncestorOf(page));
    router().go(QStringLiteral("/dashboard"));
    test::settle();
    EXPECT_TRUE(window_->findChild<QWidget*>("sideBar")->isVisible());
}

TEST_F(TabNavigationTest, ChipCountsTheElapsedTime) {
    TabModel tab;
    tab.title = "Visit";
    tab.path = "/emr";
    // The start is 09:58:30 and the chip first shows 00:01:30, which puts the fixed clock at
    // 10:00:00.
    tab.startTime = DateTime::local(2024, 5, 1, 9, 58, 30);
    ScopedClock clock(test::appFixtureNow());
    ManualTimers timers;  // the one-second timer runs on stepped time
    // The chip is built after the clock and the manual timers are in place, so its first text and
    // its ticks both come under the test's control.
    TabChip chip(tab, 0, true, false);
    EXPECT_EQ(chip.elapsedText(), "00:01:30");
    // The chip counts a second per tick of its one-second timer.
    timers.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(chip.elapsedText(), "00:01:30");
    // Together with the 999 ms before it, this completes the first full second, so the text moves
    // from 00:01:30 to 00:01:31 and not earlier.
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(chip.elapsedText(), "00:01:31");
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(chip.elapsedText(), "00:01:32");
    EXPECT_FALSE(chip.findChild<QAbstractButton*>("tabChipClose"));
}

} // namespace

namespace {

TEST_F(TabNavigationTest, RefreshAsksTheScreenToReloadAndCloseAllKeepsTheCurrentTab) {
    ScopedClock clock(test::appFixtureNow());
    mountWithTabs(1);
    ASSERT_TRUE(nav());
    // The button is looked up on chip 1 because tab 1 is the current one, and only the current
    // chip has a refresh button.
    auto* refresh = nav()->findChild<QWidget*>("tabChip_1")->findChild<QAbstractButton*>("tabChipRefresh");
    ASSERT_TRUE(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The refresh is recorded under the path without its query: the tab "/emergency-triage?x=1"
    // gives "/emergency-triage".
    EXPECT_TRUE(app().refreshPaths().contains(QStringLiteral("/emergency-triage")));
    // A tap on the close-all button keeps the current tab alone.
    QTest::mouseClick(nav()->findChild<QAbstractButton*>("closeAllTabs"), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(nav()->tabs().tabs().size(), 1u);
    EXPECT_EQ(nav()->tabs().tabs()[0].path, "/emergency-triage?x=1");
    // The kept tab has moved from index 1 to index 0. As the only tab left, it has no close
    // button.
    EXPECT_FALSE(nav()->findChild<QWidget*>("tabChip_0")->findChild<QAbstractButton*>("tabChipClose"));
}

// Three tabs stored as "Dashboard" (the first tab of a sign-in and two menu entries of that title)
// show their screens' own titles; a switch of the language retitles the chips and the banner.
TEST_F(TabNavigationTest, EachScreensTabHasATitleOfItsOwnThatFollowsALanguageSwitch) {
    ScopedClock clock(test::appFixtureNow());
    setAssetRoot({});
    // The real language tables are loaded before mounting, since the titles expected below come
    // from them.
    ASSERT_TRUE(UtilsLocalization::initLanguages());
    pref_->setLanguage("en");
    storeSession(nowSeconds() + 3600);
    // The raw string needs its own delimiter, because the text "EMR (Bat)" followed by a quote
    // contains the sequence that would end a plain raw literal.
    pref_->setNavigationTabs(Json::parse(R"j([{"title":"Dashboard","path":"/outpatient"},
                                              {"title":"Dashboard","path":"/appointment-dashboard"},
                                              {"title":"Dashboard","path":"/dashboard"},
                                              {"title":"EMR (Bat)","path":"/emr-home?visitId=1"}])j"));
    pref_->setNavigationCurrentTab(2);
    mount(QStringLiteral("/dashboard"));
    test::settle();
    ASSERT_TRUE(nav());
    // Collects the titles from the label tooltips of chips 0 to 3, in the order the tabs were
    // stored. All four chips must exist, as the lookups are not checked for null.
    const auto titles = [&] {
        QStringList out;
        for (int i = 0; i < 4; ++i) out << nav()->findChild<QWidget*>(QStringLiteral("tabChip_%1").arg(i))
                                               ->findChild<QLabel*>("tabChipTitle")->toolTip();
        return out;
    };
    auto* banner = nav()->findChild<QLabel*>("offlineBanner");
    auto* closeAll = nav()->findChild<QWidget*>("closeAllTabs");
    ASSERT_TRUE(banner && closeAll);
    // The first three tabs share one stored title and are told apart by their paths. The last
    // keeps its stored title, patient name included, in both languages.
    EXPECT_EQ(titles(), (QStringList{"Outpatient", "Appointment dashboard", "Dashboard", "EMR (Bat)"}));
    EXPECT_EQ(banner->text(), "Online");
    EXPECT_EQ(closeAll->toolTip(), Translator::instance().tr("Close_all_tabs"));

    app().changeLanguage(QStringLiteral("mn"));
    test::settle();
    EXPECT_EQ(titles(), (QStringList{"Амбулатори", "Цаг захиалгын самбар", "Хянах самбар", "EMR (Bat)"}));
    EXPECT_EQ(banner->text(), "Сүлжээнд холбогдсон");
    EXPECT_EQ(closeAll->toolTip(), Translator::instance().table("mn").value("Close_all_tabs"));
    // The network changes while Mongolian is active and the language changes while offline, so the
    // banner must follow each without losing the other.
    network->setKinds({QStringLiteral("none")});
    test::settle();
    EXPECT_EQ(banner->text(), "Сүлжээгүй");
    app().changeLanguage(QStringLiteral("en"));
    test::settle();
    EXPECT_EQ(banner->text(), "Offline");
}

TEST_F(TabNavigationTest, CtrlKOpensThePaletteWhoseRegistrationActionOpensItsTab) {
    ScopedClock clock(test::appFixtureNow());
    mountWithTabs(0);
    ASSERT_TRUE(nav());
    nav()->setFocus();
    QTest::keyClick(nav(), Qt::Key_K, Qt::ControlModifier);
    test::settle();
    QuickActionDialog* palette = nullptr;
    // The palette is a top-level window and not a child of the navigation. The loop keeps the
    // first visible one; the cast gives null for other windows, so the search goes on past them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) palette = palette ? palette : qobject_cast<QuickActionDialog*>(w);
    ASSERT_TRUE(palette);
    EXPECT_TRUE(palette->searchField()->hasFocus());
    // Typing "reg" keeps the registration action and filters out the log-out action.
    QTest::keyClicks(palette->searchField(), QStringLiteral("reg"));
    test::settle();
    auto* action = palette->findChild<QAbstractButton*>(QStringLiteral("paletteAction_Full_registration"));
    ASSERT_TRUE(action);
    EXPECT_FALSE(palette->findChild<QAbstractButton*>(QStringLiteral("paletteAction_Log_out")));
    // The click may delete the palette, so it is watched through a QPointer; the check below
    // accepts either a deleted or a hidden dialog.
    QPointer<QuickActionDialog> open(palette);
    QTest::mouseClick(action, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(!open || !open->isVisible());
    EXPECT_EQ(nav()->tabs().tabs()[nav()->tabs().currentIndex()].path, "/register-patient");
}

} // namespace
