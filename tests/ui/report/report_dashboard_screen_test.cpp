// The insurance statistics screen on the stub: the three calls of its opening, the six cards and
// the five charts drawn from the claims, the hourly axis of one day and the automatic one of a
// week, the progress indicator and the inert doctor field.
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/insurance_claims.h"
#include "support/settle.h"
#include "support/stub_server.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_loading.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/report/report_dashboard_screen.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

using namespace test::insurance_stats;

QStringList namesOf(const GraphCard* chart) {
    QStringList out;
    // A missing chart gives an empty list, so a comparison of names fails with a readable message
    // instead of crashing the run.
    if (!chart) return out;
    for (const GraphChartSeries& series : chart->model().series()) out << series.shownName();
    return out;
}

} // namespace HIS_LOCAL

// Every test starts from a screen that has finished its opening load, since SetUp builds it and
// waits. A test that wants another reply therefore changes the stub and makes the screen load
// again.
class ReportDashboardScreenTest : public test::DialogWindowFixture {
protected:
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2026, 3, 15, 9, 0)};
    ReportDashboardScreen* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        // All three replies are set before the screen is built, as building it starts the calls.
        stub->on("GET", HIS_LOCAL::kSubTypes, StubReply::json(HIS_LOCAL::kSubTypeReply));
        stub->on("POST", HIS_LOCAL::kLocations, StubReply::json(HIS_LOCAL::kWardReply));
        stub->on("POST", HIS_LOCAL::kClaims, StubReply::json(HIS_LOCAL::kThreeClaims));
        showWindow(QSize(1280, 800));
        screen = new ReportDashboardScreen(window_.get());
        window_->setCentralWidget(screen);
        // The load has begun by itself and cannot have ended, as no events were handled since.
        // Without this check the wait below could pass on a screen that never loaded.
        EXPECT_TRUE(screen->model().loading());
        EXPECT_TRUE(test::waitFor([&] { return !screen->model().loading(); }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
    }
    // The texts of all cards in their order, so that one comparison covers every card and a
    // failure prints the whole row.
    QStringList values() const {
        QStringList out;
        for (int i = 0; i < ReportDashboardScreen::kCards; ++i) out << screen->card(i)->valueLabel()->text();
        return out;
    }
};

TEST_F(ReportDashboardScreenTest, TheCardsAndChartsShowTheClaimsOfTheDay) {
    // The opening asks each of the three once; the next test relies on these counts to tell what a
    // new period reloads.
    EXPECT_EQ(stub->requestsTo("GET", HIS_LOCAL::kSubTypes).size(), 1u);
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kLocations).size(), 1u);
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kClaims).size(), 1u);
    // The last figure is the sum of the two before it: 1,500 and 1,204,500 make 1,206,000.
    EXPECT_EQ(values(), (QStringList{"2", "1", "1", QStringLiteral("1,500₮"), QStringLiteral("1,204,500₮"),
                                     QStringLiteral("1,206,000₮")}));
    EXPECT_FALSE(screen->progress()->isVisible());

    // namesOf() bears a null chart, but the direct reads of the series below do not, so the test
    // stops here without one.
    ASSERT_NE(screen->subTypeChart(), nullptr);
    EXPECT_EQ(HIS_LOCAL::namesOf(screen->subTypeChart()),
              (QStringList{QStringLiteral("Хэвтэн Эмчлүүлэх"), QStringLiteral("Өдрийн Эмчилгээ")}));
    ASSERT_EQ(screen->subTypeChart()->model().series()[0].data.size(), 1u);
    EXPECT_EQ(screen->subTypeChart()->model().series()[0].data[0].y, 2);
    EXPECT_EQ(HIS_LOCAL::namesOf(screen->wardChart()), QStringList{"Ward 1"});
    // Eleven lines for three claims: the chart's lines do not depend on the claims alone.
    EXPECT_EQ(HIS_LOCAL::namesOf(screen->ageChart()).size(), 11);
    EXPECT_EQ(HIS_LOCAL::namesOf(screen->drgChart()), (QStringList{"D1", translate("Unknown")})) << "the claims without a DRG";
    ASSERT_NE(screen->icdChart(), nullptr);
    const auto& icd = screen->icdChart()->model().series();
    ASSERT_EQ(icd.size(), 1u);
    // The claims are gathered into points of one series, 2 in the first and 1 in the second, which
    // accounts for all three.
    ASSERT_EQ(icd[0].data.size(), 2u);
    EXPECT_EQ(icd[0].data[0].y, 2);
    EXPECT_EQ(icd[0].data[1].y, 1);
    // The point lies on the 14th although the clock stands on the 15th, so the date comes from the
    // claims. It is compared as local time, for which the fixture fixes the zone.
    EXPECT_EQ(icd[0].data[0].dateValue, DateTime::local(2026, 3, 14));

    // One day: the axis by the hour.
    EXPECT_EQ(screen->icdChart()->model().datePattern(), QStringLiteral("MM-dd HH:mm"));
    EXPECT_EQ(screen->doctorField()->toolTip(), "Not available yet");
}

TEST_F(ReportDashboardScreenTest, AWeekReloadsOnlyTheClaimsAndLabelsTheAxisByDay) {
    // Set before the week is chosen, so that the reload and not the opening meets the failure.
    stub->on("POST", HIS_LOCAL::kClaims, StubReply::json(R"({"message":"down"})", 500));
    (void)screen->calendar()->chooseOption(CalendarOption::week);
    // The second request is awaited before the loading flag, because the flag is already false
    // from the opening and the next wait could otherwise end before the reload had begun.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", HIS_LOCAL::kClaims).size() == 2u; }, 3000));
    ASSERT_TRUE(test::waitFor([&] { return !screen->model().loading(); }, 3000));
    EXPECT_TRUE(waitForReplies());
    test::settle();
    // Still the single calls of the opening: the sub-types and the wards are kept when the period
    // changes.
    EXPECT_EQ(stub->requestsTo("GET", HIS_LOCAL::kSubTypes).size(), 1u);
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kLocations).size(), 1u);
    // The failed load empties the figures; the sub-type lines stay without points.
    EXPECT_EQ(values(), (QStringList{"0", "0", "0", QStringLiteral("0₮"), QStringLiteral("0₮"), QStringLiteral("0₮")}));
    // These lines are made from the claims and vanish with them, while the sub-type lines below
    // come from their own reply and remain.
    EXPECT_TRUE(HIS_LOCAL::namesOf(screen->drgChart()).isEmpty());
    EXPECT_EQ(HIS_LOCAL::namesOf(screen->subTypeChart()).size(), 2);
    // No pattern is set for a week, which leaves the labels of the axis to the chart.
    EXPECT_FALSE(screen->subTypeChart()->model().datePattern());
    EXPECT_LE(window_->width(), 1280);
}

TEST_F(ReportDashboardScreenTest, APictureOfTheWholeDashboard) {
    // Tall enough for the charts below the cards to come into the picture; the layout must settle
    // at the new size before the grab.
    window_->resize(1280, 2000);
    test::settle();
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Without the variable nothing is written, and a named folder must already exist.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/report-dashboard.png"))); }
}

} // namespace
} // namespace his
