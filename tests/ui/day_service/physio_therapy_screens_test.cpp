// The physiotherapy dashboard and appointment planner driven through their widgets: the cards'
// sample figures, the empty grid and its columns, the tabs and the day stepper; the planner's slot grids,
// day cards, service tabs and removal; "Save" and a planner opened without a plan, through the
// router.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/router.h"
#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/day_service/physio_therapy.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "support/app_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/day_service/physio_therapy_appointment_screen.h"
#include "ui/day_service/physio_therapy_dashboard_screen.h"

namespace his {
namespace {
namespace physio_screens_test {

// Drives the physiotherapy dashboard and the appointment planner with real mouse clicks and reads
// the outcome back from labels, slots and providers. The first fixture puts a screen straight into
// a test window, while the second mounts routes with a stored session, because Save and the
// missing plan show their effect through the router. In the planner a clicked slot places the
// selected service on the plan's days; the slot cards then mark its time and the day cards list
// it. Clicks are followed by a settle or a bounded wait before anything is read.
class PhysioTherapyScreensTest : public test::WidgetFixture {
protected:
    // Setting a parent hides a Qt widget, so show() has to come after setParent(). The window then
    // owns the widget, which is why tests can pass a bare new. The fixed size gives each screen
    // the same room for its layout.
    template <class W> W* show(W* widget) {
        widget->setParent(window());
        widget->resize(1280, 760);
        widget->show();
        test::settle();
        return widget;
    }
    // The click lands in the middle of the tab's own rectangle, so the tab has to be laid out
    // first. A null bar ends just this helper; the calling test goes on with the failure recorded.
    static void clickTab(QTabBar* bar, int index) {
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        test::settle();
    }
    // Keeps the order of slotButtons(), on which the tests rely when they read front(), back() or
    // an index as times of the day.
    static QStringList slotTexts(const PhysioTherapyAppointmentQueueListTile* tile) {
        QStringList out;
        for (const PhysioTherapySlot* slot : tile->slotButtons()) out << slot->text();
        return out;
    }
    // The marked subset in slot order. An empty list means that the selected service has no time
    // on this day.
    static QStringList marked(const PhysioTherapyAppointmentQueueListTile* tile) {
        QStringList out;
        for (const PhysioTherapySlot* slot : tile->slotButtons())
            if (slot->isMarked()) out << slot->text();
        return out;
    }
    // Matches the slot's whole text, such as "09:00", and gives nullptr when no slot has it.
    // Callers hand the result straight to a click, so they must ask for a time that the grid
    // offers.
    static PhysioTherapySlot* slotAt(const PhysioTherapyAppointmentQueueListTile* tile, const QString& text) {
        for (PhysioTherapySlot* slot : tile->slotButtons())
            if (slot->text() == text) return slot;
        return nullptr;
    }
    // A plan of seven days from `start`; the sample plan's services (4, 1 and 7 days).
    static PhysioTherapyModelDemoModel plan(const DateTime& start) { return samplePlan(std::nullopt, start); }
};

TEST_F(PhysioTherapyScreensTest, TheDashboardShowsDashesForItsFiguresAnEmptyGridAndStepsItsDayBy24Hours) {
    const DateTime now = DateTime::local(2026, 3, 2, 10, 15);
    // The clock is fixed before the screen is built, because the later checks measure the
    // provider's date from this exact moment.
    const ScopedClock clock(now);
    auto* screen = show(new PhysioTherapyDashboardScreen);
    // Called after each interaction, so that a figure appearing on any of the three cards is
    // reported with the step and the card that caused it.
    const auto expectDashes = [&](const char* when) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(screen->card(i)->valueLabel()->text(), QStringLiteral("—")) << when << " card " << i;
    };
    expectDashes("opened");
    EXPECT_EQ(screen->table()->model().rowCount(), 0);
    // The note says the server gives no figures.
    auto* sample = screen->findChild<QLabel*>(QStringLiteral("physioTherapySampleData"));
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->isVisible());
    EXPECT_EQ(sample->text(), translate("Physio_sample_figures"));

    std::vector<std::string> keys;
    for (const NumberedColumn& c : screen->table()->holder().meta().columns) keys.push_back(c.column.key);
    // Order counts here, and so does the repeated "status": two columns share that key, so a key
    // alone does not identify a column of this grid.
    EXPECT_EQ(keys, (std::vector<std::string>{"appointment/dateTime", "patient/rdNumber", "patient/fullName",
                                              "patient/age", "patient/gender", "status", "status"}));

    // Neither tab draws figures: both show dashes, however often they are switched.
    EXPECT_EQ(screen->tabBar()->count(), 2);
    // The sequence ends on tab 1, and the last checks of this test depend on that.
    for (int tab : {0, 1, 0, 1}) {
        clickTab(screen->tabBar(), tab);
        EXPECT_EQ(screen->provider().tab(), tab);
        expectDashes(tab ? "second tab" : "first tab");
    }

    DateChange* stepper = screen->dateFilter()->dateChange();
    const QString shownBefore = stepper->dateLabel()->text();
    QTest::mouseClick(stepper->onButton(), Qt::LeftButton);
    test::settle();
    // One step adds 86400 seconds and keeps the time of day: 2 March 10:15 becomes 3 March 10:15.
    EXPECT_EQ(screen->provider().date(), now.addSeconds(86400));
    EXPECT_NE(stepper->dateLabel()->text(), shownBefore);
    // Two steps back from one day ahead end one day before the start: +86400 - 2 * 86400 = -86400
    // seconds.
    QTest::mouseClick(stepper->backButton(), Qt::LeftButton);
    QTest::mouseClick(stepper->backButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(screen->provider().date(), now.addSeconds(-86400));
    // Stepping the day must leave the chosen tab alone; 1 is where the loop above stopped.
    EXPECT_EQ(screen->provider().tab(), 1);
    expectDashes("stepped");
}

TEST_F(PhysioTherapyScreensTest, TheWardTabsCapitaliseEveryWordInBothLanguages) {
    struct Case {
        const char* language;
        QString first;
        QString second;
    };
    const Case cases[] = {
        {"en", QStringLiteral("Rehabilitation"), QStringLiteral("Traditional Medicine")},
        {"mn", QString::fromUtf8("Сэргээн Засах"), QString::fromUtf8("Уламжлалт Анагаах")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The shipped texts; the tab bar reads nothing else of the language.
        ASSERT_TRUE(UtilsLocalization::initLanguages());
        // The language is set before the bar is built, so each pass reads the labels of a new bar
        // in its own language.
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        std::vector<int> tapped;
        // The bar lives on the stack although it has a parent: it is destroyed at the end of the
        // pass and detaches itself from the window. The vector is declared first so that it
        // outlives the callback writing to it.
        PhysioTherapyTabBar bar([&](int index) { tapped.push_back(index); }, window());
        bar.show();
        test::settle();
        ASSERT_EQ(bar.count(), 2);
        EXPECT_EQ(bar.tabText(0), c.first);
        EXPECT_EQ(bar.tabText(1), c.second);
        EXPECT_EQ(bar.currentIndex(), 0);
        clickTab(&bar, 1);
        // Exactly one entry: building the bar with tab 0 current reported nothing, and the click
        // reported its index once.
        EXPECT_EQ(tapped, std::vector<int>{1});
    }
}

TEST_F(PhysioTherapyScreensTest, ASlotPlacesTheSelectedServiceOverItsDaysAndMarksOnlyItsTime) {
    auto* screen = show(new PhysioTherapyAppointmentScreen(plan(DateTime::local(2026, 3, 2, 8, 0))));
    ASSERT_EQ(screen->slotCards().size(), 7u);
    ASSERT_EQ(screen->dayCards().size(), 7u);
    const QStringList day1 = slotTexts(screen->slotCards()[0]);
    // Thirty slots of 20 minutes from the plan's start: the last begins 29 * 20 = 580 minutes
    // after 08:00, which is 17:40.
    ASSERT_EQ(day1.size(), 30);
    EXPECT_EQ(day1.front(), "08:00");
    EXPECT_EQ(day1[1], "08:20");
    EXPECT_EQ(day1.back(), "17:40");
    EXPECT_TRUE(marked(screen->slotCards()[0]).isEmpty());
    // Card 1 is the day after the start, so 3 March. The text is compared exactly, separators
    // included.
    auto* date = screen->slotCards()[1]->findChild<QLabel*>(QStringLiteral("queueListTileDate"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->text(), "2026//03/03");

    QTest::mouseClick(slotAt(screen->slotCards()[0], "09:00"), Qt::LeftButton);
    test::settle();
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE(day);
        // The selected service runs for four days, so a click on the first day fills days 0 to 3
        // and leaves 4 to 6 empty.
        const bool held = day < 4;
        EXPECT_EQ(marked(screen->slotCards()[std::size_t(day)]), held ? QStringList{"09:00"} : QStringList{});
        EXPECT_EQ(screen->dayCards()[std::size_t(day)]->timeLines(),
                  held ? QStringList{"09:00 Physiotherapy"} : QStringList{});
    }
    // A marked slot takes no tap.
    QTest::mouseClick(slotAt(screen->slotCards()[0], "09:00"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(screen->dayCards()[0]->timeLines(), QStringList{"09:00 Physiotherapy"});

    // The second service's tab shows its own (none) times; its slot places it on one day only.
    clickTab(screen->serviceTabs(), 1);
    // Service ids are strings counted from "1" while tabs count from 0, so tab 1 selects "2".
    EXPECT_EQ(screen->provider()->selectedServiceId(), "2");
    EXPECT_TRUE(marked(screen->slotCards()[0]).isEmpty());
    QTest::mouseClick(slotAt(screen->slotCards()[1], "10:20"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(marked(screen->slotCards()[1]), QStringList{"10:20"});
    EXPECT_TRUE(marked(screen->slotCards()[2]).isEmpty());
    // The day card lists entries of both services, whereas the slots mark just the selected one's:
    // 10:20 now, and 09:00 again once the first tab is back.
    EXPECT_EQ(screen->dayCards()[1]->timeLines(), (QStringList{"09:00 Physiotherapy", "10:20 Occupational Therapy"}));
    clickTab(screen->serviceTabs(), 0);
    EXPECT_EQ(marked(screen->slotCards()[1]), QStringList{"09:00"});

    // The cancel button of a line removes that service's entry from its day only.
    auto buttons = screen->dayCards()[1]->findChildren<AppIconButton*>(QStringLiteral("physioRemoveEntry"));
    // One button for each line, in line order: the first belongs to the 09:00 entry. The count is
    // asserted before indexing.
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return screen->dayCards()[1]->timeLines().size() == 1; }));
    EXPECT_EQ(screen->dayCards()[1]->timeLines(), QStringList{"10:20 Occupational Therapy"});
    EXPECT_EQ(screen->dayCards()[0]->timeLines(), QStringList{"09:00 Physiotherapy"});
    // The tab bar follows the selected service however it was chosen.
    screen->provider()->onChangeService("3");
    test::settle();
    // Id "3" was set on the provider without touching the bar, so index 2 shows that the bar
    // listens to the provider.
    EXPECT_EQ(screen->serviceTabs()->currentIndex(), 2);
}

TEST_F(PhysioTherapyScreensTest, AMidnightStartOffersSlotsFromMidnightToTwentyToTen) {
    // Without a time the date starts at midnight. The same thirty steps then end at 580 minutes,
    // or 09:40, so the slots follow the plan's start and not fixed opening hours.
    auto* screen = show(new PhysioTherapyAppointmentScreen(plan(DateTime::local(2026, 3, 2))));
    const QStringList texts = slotTexts(screen->slotCards()[0]);
    EXPECT_EQ(texts.front(), "00:00");
    EXPECT_EQ(texts.back(), "09:40");
    // The seventh card is six days after 2 March.
    EXPECT_EQ(screen->dayCards()[6]->findChild<QLabel*>(QStringLiteral("listTileDayDate"))->text(), "2026/03/08");
}

TEST_F(PhysioTherapyScreensTest, APlanWithoutServicesShowsNoTabsAndIgnoresSlots) {
    PhysioTherapyModelDemoModel bare = plan(DateTime::local(2026, 3, 2, 8, 0));
    // Just the services go; the days stay, so there are still slot cards to click, but no service
    // that a slot could place.
    bare.services.clear();
    auto* screen = show(new PhysioTherapyAppointmentScreen(bare));
    EXPECT_EQ(screen->serviceTabs()->count(), 0);
    QTest::mouseClick(slotAt(screen->slotCards()[0], "08:00"), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(marked(screen->slotCards()[0]).isEmpty());
    EXPECT_TRUE(screen->dayCards()[0]->timeLines().isEmpty());
}

// Runs the planner inside the mounted application, where leaving the page and opening it without
// its argument can be observed.
class PhysioTherapyRouteTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setAssetRoot({});
        ASSERT_TRUE(UtilsLocalization::initLanguages());
        Translator::instance().setLanguage(QStringLiteral("en"));
        // The pause is a static setting shared by the solid buttons and outlives the test, so
        // TearDown() has to put 1000 back for the tests that follow.
        AppSolidButton::setPauseMs(0);
    }
    // Googletest also calls this after a fatal failure in SetUp(), so the pause is restored in
    // that case too.
    void TearDown() override {
        AppSolidButton::setPauseMs(1000);
        AppFixture::TearDown();
    }
};

TEST_F(PhysioTherapyRouteTest, SaveGoesToThePatientListAndSaysThePlanStaysOnTheScreen) {
    // A session that ends an hour from now, stored before the mount so that the routes start with
    // a signed-in user.
    storeSession(nowSeconds() + 3600);
    mount("/dashboard");
    test::settle();
    test::RecordingPopupPort popups;  // over the window's own
    go(QStringLiteral("/physio-therapy-appointment"),
       physioPlanArgument(samplePlan(std::nullopt, DateTime::local(2024, 5, 1, 8, 0))));
    // findChild() looks at descendants and not at the page itself, so the cast below covers the
    // case where the page is the screen.
    auto* screen = page() ? page()->findChild<PhysioTherapyAppointmentScreen*>() : nullptr;
    if (!screen) screen = qobject_cast<PhysioTherapyAppointmentScreen*>(page());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->dayCards().size(), 7u);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    // The change of route and the popup are awaited separately, so the test does not depend on
    // which comes first.
    ASSERT_TRUE(test::waitFor([&] { return router().state().path == u"/physio-therapy-patient-list"; }));
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }));
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, "Kept_on_this_screen_only");
}

TEST_F(PhysioTherapyRouteTest, ThePlannerOpenedWithoutAPlanSaysItCouldNotBeOpened) {
    storeSession(nowSeconds() + 3600);
    // Mounting the path directly gives the route no plan argument, unlike go() in the test above.
    mount("/physio-therapy-appointment");
    test::settle();
    QWidget* shown = page();
    ASSERT_NE(shown, nullptr);
    auto* notFound = shown->findChild<AppNotfound*>();
    ASSERT_NE(notFound, nullptr);
    // An explanatory page stands in place of the planner, with no redirect and no empty screen.
    EXPECT_EQ(notFound->title(), translate("Page_could_not_be_opened"));
}

} // namespace physio_screens_test
} // namespace
} // namespace his
