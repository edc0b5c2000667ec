// The preventive report screen driven through its widgets: three tabs with their number cards,
// the same six report buttons on each, a period change that changes no figure, and a report
// button that opens the report of its title.
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/preventive_dialogs.h"
#include "core/base/clock.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/widget_fixture.h"
#include "ui/common/app_buttons.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/preventive/preventive_report_screen.h"

namespace {
namespace preventive_report_screen_test {

// Builds the report screen in a plain window under a fixed clock and works it through its tab bar,
// period chooser and buttons. Each test makes its own screen, then settles after an action before
// it reads labels. Figures are expected as a dash, never a number, and the chart as a note that
// there is no data. For the report buttons a scripted port stands in for the dialogs and records
// what would have opened.
class PreventiveReportScreenTest : public his::test::WidgetFixture {
protected:
    // setCentralWidget passes ownership of the screen to the window, so tests use the pointer
    // without deleting it. The settle lets the layout take the new size before anything is read.
    his::PreventiveReportScreen* makeScreen() {
        auto* screen = new his::PreventiveReportScreen(window_.get());
        window_->setCentralWidget(screen);
        window_->resize(1280, 800);
        his::test::settle();
        return screen;
    }
    // Collects the texts in card order, so one comparison checks both the number of cards and each
    // figure.
    static QStringList figures(const his::PreventiveReportScreen& screen, int tab) {
        QStringList out;
        for (his::InfoCard* card : screen.cards(tab)) out << card->valueLabel()->text();
        return out;
    }
    // Fixes the current time, so the period the screen starts with does not depend on the day the
    // test runs.
    his::ScopedClock clock_{his::DateTime::local(2026, 3, 9, 10, 30)};
};

TEST_F(PreventiveReportScreenTest, EachTabListsTheSameSixReportsAndNoFigureAsReal) {
    his::PreventiveReportScreen* screen = makeScreen();
    ASSERT_EQ(screen->tabBar()->count(), 3);
    EXPECT_EQ(screen->tabBar()->tabText(0), "Public_health_screening_package");
    EXPECT_EQ(screen->tabBar()->tabText(1), "Private_health_check-up_package");
    EXPECT_EQ(screen->tabBar()->tabText(2), "Occupational_health");

    // The number of cards on each tab. For the third tab the expected list is built with length 0
    // and is empty, which also proves that it has no cards.
    const int counts[] = {9, 2, 0};
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        screen->tabBar()->setCurrentIndex(tab);
        his::test::settle();
        EXPECT_EQ(screen->pages()->currentIndex(), tab);
        EXPECT_EQ(figures(*screen, tab), QStringList(counts[tab], QStringLiteral("—")));
        his::PreventiveReportsCard* reports = screen->reportsCard(tab);
        ASSERT_NE(reports, nullptr);
        ASSERT_EQ(reports->buttons().size(), 6u);
        // Button i belongs to report name i on every tab. The button test below relies on this
        // order when it presses the fourth button.
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(reports->buttons()[i]->text(), screen->provider().reportNames()[i]);
    }
    // The card titles in order, the second risk-assessment title repeated.
    const auto first = screen->cards(0);
    const auto title = [](his::InfoCard* card) {
        // The label is found by object name inside the card. Renaming it gives null here, which is
        // dereferenced at once and not reported as a failed check.
        return card->findChild<QLabel*>(QStringLiteral("infoCardTitle"))->text();
    };
    EXPECT_EQ(title(first[0]), QStringLiteral("Эрт илрүүлэгт хамрагдах хүний тоо"));
    // Positions 2 and 7 carry the same title, so a card cannot be looked up by its title alone.
    EXPECT_EQ(title(first[7]), title(first[2]));
    EXPECT_EQ(title(first[8]), QStringLiteral("Хассан дүн"));
    // The sample reasons are not drawn as data.
    ASSERT_NE(screen->chart(), nullptr);
    EXPECT_NE(screen->chart()->findChild<QLabel*>(QStringLiteral("preventiveReportNoData")), nullptr);
    // A window grows when its content needs more room than it was given, so this catches a layout
    // whose minimum width exceeds 1280.
    EXPECT_LE(window_->width(), 1280);
}

TEST_F(PreventiveReportScreenTest, AChangedPeriodLeavesEveryCardAndTheChartAsTheyAre) {
    his::PreventiveReportScreen* screen = makeScreen();
    QWidget* chart = screen->chart();
    const QString before = screen->periodChooser()->labelText();
    // One step forward and two back end one period before the start, so the label must differ from
    // the first one. Both directions are exercised on the way.
    screen->periodChooser()->stepForward();
    screen->periodChooser()->stepBack();
    screen->periodChooser()->stepBack();
    his::test::settle();
    EXPECT_NE(screen->periodChooser()->labelText(), before);
    // Compares pointers: the chart has to be the same widget, not an equal one rebuilt after the
    // change.
    EXPECT_EQ(screen->chart(), chart);
    EXPECT_NE(chart->findChild<QLabel*>(QStringLiteral("preventiveReportNoData")), nullptr);
    // Tabs 0 and 1 only, as the third has no cards to look at.
    for (int tab = 0; tab < 2; ++tab)
        for (const QString& figure : figures(*screen, tab)) EXPECT_EQ(figure, QStringLiteral("—"));
    EXPECT_FALSE(screen->findChild<QLabel*>(QStringLiteral("preventiveReportPeriodNote"))->text().isEmpty());
}

TEST_F(PreventiveReportScreenTest, AReportButtonOpensTheReportOfItsTitle) {
    // Created before the screen and kept to the end of the test, so the click is recorded here and
    // no dialog opens.
    his::test::ScriptedDialogPort dialogs;
    his::PreventiveReportScreen* screen = makeScreen();
    screen->tabBar()->setCurrentIndex(2);
    his::test::settle();
    his::AppOutlinedButton* button = screen->reportsCard(2)->buttons()[3];
    QTest::mouseClick(button, Qt::LeftButton);
    his::test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, his::preventive_dialogs::kPreventiveReport.name);
    // The argument is the Mongolian name of the fourth report, whatever the button shows. The
    // extra parentheses are required: the commas inside the braces would otherwise split the
    // macro's arguments.
    EXPECT_EQ(dialogs.opened[0].arguments, (his::Json{{"name", "Дархлаажуулалтын тайлан /0-5 хүртэлх нас/"}}));
}

TEST_F(PreventiveReportScreenTest, APictureOfTheScreen) {
    his::test::usePictureTexts();
    his::PreventiveReportScreen* screen = makeScreen();
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    for (int tab : {0, 1}) {
        screen->tabBar()->setCurrentIndex(tab);
        his::test::settle();
        const QImage image = window_->grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (!folder.isEmpty()) {
            // arg binds to the literal before the folder is joined on, so a percent sign in the
            // folder path is left alone. The files end in 0 and 1, the tab indexes.
            EXPECT_TRUE(image.save(folder + QStringLiteral("/preventive-report-%1.png").arg(tab)));
        }
    }
}

} // namespace preventive_report_screen_test
} // namespace
