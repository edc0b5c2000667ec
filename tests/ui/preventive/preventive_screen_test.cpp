// The preventive dashboard on the stub: the enrolment count of the day and of a chosen month, a
// failure that keeps it, the fixed cards without figures, the two empty grids and the charts
// with their sample mark; and the enrolment card leading to the enrolled patients.
#include <memory>

#include <QLabel>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/env.h"
#include "support/dialog_window_fixture.h"
#include "support/menu_session.h"
#include "support/mounted_window.h"
#include "support/settle.h"
#include "support/stub_server.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/preventive/preventive_screen.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Runs the preventive dashboard against a stub server, with time zone and clock fixed so that the
// searched dates are known. Building the screen already sends one care plan search, and a calendar
// change sends another; the tests read these requests back by number and compare the enrolment
// card with the replies. A reply must therefore be set on the stub before the action that triggers
// its request. A second fixture mounts the whole application and reaches the same screen through
// the menu.
constexpr const char* kCarePlans = "/main/careplan/search";

} // namespace HIS_LOCAL

class PreventiveScreenTest : public test::DialogWindowFixture {
protected:
    // Members are built in the order of declaration, so the zone is in force before the clock
    // below is given its local time. Swapping the two could shift the fixed moment.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2026, 3, 14, 9, 0)};
    PreventiveScreen* screen = nullptr;

    // The order matters: the server address and the first reply must be in place before the screen
    // is constructed, as its first search goes out then. The window owns the screen once it is the
    // central widget.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        stub->on("POST", HIS_LOCAL::kCarePlans, StubReply::json(R"({"data":[],"totalCount":37})"));
        showWindow(QSize(1280, 800));
        screen = new PreventiveScreen(window_.get());
        window_->setCentralWidget(screen);
        EXPECT_TRUE(waitForReplies());
        test::settle();
    }
    // Gives the body of search number n, counted from 0. It waits until more than n searches have
    // arrived, then for the replies and the repaint, so the card can be read right after the call.
    // If the request does not come within three seconds, at(n) throws.
    Json search(std::size_t n) {
        EXPECT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", HIS_LOCAL::kCarePlans).size() > n; }, 3000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return parseJsonOrThrow(stub->requestsTo("POST", HIS_LOCAL::kCarePlans).at(n).body);
    }
    QString figure(const char* name) const {
        auto* card = screen->findChild<InfoCard*>(QString::fromLatin1(name));
        // A missing card gives a text that no expectation matches, so the test fails with a
        // readable difference and not a crash.
        return card ? card->valueLabel()->text() : QStringLiteral("(none)");
    }
};

TEST_F(PreventiveScreenTest, TheEnrolmentCardCountsTheDayThenTheChosenMonthAndKeepsItsValueOnAFailure) {
    const Json first = search(0);
    EXPECT_EQ(first["filter"][0][0]["value"], "2026-03-14 00:00:00 - 2026-03-14 23:59:59");
    // One row is requested and the stub returns none, yet the card shows 37: the figure is taken
    // from totalCount, not from the number of rows.
    EXPECT_EQ(first["range"], parseJsonOrThrow(R"({"count":1,"page":0})"));
    EXPECT_EQ(figure("preventiveEnrolledCard"), "37");
    for (const char* fixed : {"preventiveAppointmentsCard", "preventiveWaitingCard", "preventiveElapsedCard"}) {
        EXPECT_EQ(figure(fixed), QStringLiteral("—")) << fixed;
    }

    // The new reply replaces the 37 for the same path and has to be set before the option is
    // chosen.
    stub->on("POST", HIS_LOCAL::kCarePlans, StubReply::json(R"({"data":[],"totalCount":4})"));
    (void)screen->calendar()->chooseOption(CalendarOption::month);
    // The range runs from the first to the last second of the month that holds the fixed day, 14
    // March.
    EXPECT_EQ(search(1)["filter"][0][0]["value"], "2026-03-01 00:00:00 - 2026-03-31 23:59:59");
    EXPECT_EQ(figure("preventiveEnrolledCard"), "4");

    stub->on("POST", HIS_LOCAL::kCarePlans, StubReply::json(R"({"message":"down"})", 500));
    screen->calendar()->stepForward();
    // In month mode a step moves by a whole month, and the end follows its length: 30 April after
    // 31 March. The request proves that the search was sent, so the unchanged 4 below comes from
    // the failure and not from a step that did nothing.
    EXPECT_EQ(search(2)["filter"][0][0]["value"], "2026-04-01 00:00:00 - 2026-04-30 23:59:59");
    EXPECT_EQ(figure("preventiveEnrolledCard"), "4");
}

TEST_F(PreventiveScreenTest, TheGridsAreEmptyAndTheChartsCarryTheirSampleMark) {
    AppTable* packages = screen->packageTable();
    AppTable* organizations = screen->organizationTable();
    ASSERT_NE(packages, nullptr);
    ASSERT_NE(organizations, nullptr);
    EXPECT_EQ(packages->model().rowCount(), 0);
    EXPECT_EQ(organizations->model().rowCount(), 0);
    EXPECT_EQ(packages->model().columnCount(), 4);
    EXPECT_EQ(organizations->model().columnCount(), 5);

    ASSERT_NE(screen->sampleMark(), nullptr);
    EXPECT_TRUE(screen->sampleMark()->isVisible());
    EXPECT_EQ(screen->sampleMark()->text(), "Sample data: these rows are built-in examples, not figures from the server");
    GraphCard* packageChart = screen->packageChart();
    ASSERT_NE(packageChart, nullptr);
    // Fatal, because the next line reads series 0.
    ASSERT_EQ(packageChart->model().series().size(), 1u);
    EXPECT_EQ(packageChart->model().series()[0].data.size(), 6u);
    EXPECT_EQ(packageChart->model().type(), ChartType::column);
    // The pies have no accessor in use here and are found by object name, so these strings must
    // match the names set on the charts.
    for (const char* pie : {"preventiveAtherosclerosisChart", "preventiveRiskLevelChart", "preventiveDiabetesChart",
                            "preventiveMetabolicSyndromeChart"}) {
        auto* chart = screen->findChild<GraphCard*>(QString::fromLatin1(pie));
        ASSERT_NE(chart, nullptr) << pie;
        EXPECT_EQ(chart->model().type(), ChartType::pie) << pie;
    }
    EXPECT_LE(window_->width(), 1280);
}

TEST_F(PreventiveScreenTest, APictureOfTheWholeDashboard) {
    // Taller than the usual 800, to bring the lower parts of the dashboard into the picture
    // without scrolling.
    window_->resize(1280, 2000);
    test::settle();
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/preventive-dashboard.png"))); }
}

// Covers the way in and out of the dashboard in the mounted application. The session, its menu and
// the replies are set before the window is created, because the menu tile is built from them.
class PreventiveRouteTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        test::signInWithMenu(prefs(), *stub, R"([{"title":"Dashboard","path":"/dashboard"},
            {"title":"Preventive","path":"/preventive"}])");
        // One answer serves whatever the pages request, so both the dashboard and the patient list
        // load. The totalCount of 2 is what the card shows below.
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[],"totalCount":2})"); });
        mounted_ = std::make_unique<test::MountedWindow>();
    }
    // The window goes first, while the server is still there for requests it may have running.
    void TearDown() override {
        mounted_.reset();
        ServerFixture::TearDown();
    }
    std::unique_ptr<test::MountedWindow> mounted_;
};

TEST_F(PreventiveRouteTest, TheMenuOpensTheDashboardAndTheEnrolmentCardTheEnrolledPatients) {
    // Looked up anew on each call, since the tile does not exist until the menu has loaded and an
    // early result would stay null.
    const auto tile = [&] {
        return mounted_->window().findChild<QWidget*>(QStringLiteral("menuTile:/preventive"));
    };
    ASSERT_TRUE(test::waitFor([&] { return tile() != nullptr; }, 5000));
    QTest::mouseClick(tile(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<PreventiveScreen*>(mounted_->currentPage()); }, 5000));
    auto* screen = qobject_cast<PreventiveScreen*>(mounted_->currentPage());
    // The card is clicked only after its count has arrived, which also shows that the page has
    // finished its first search.
    ASSERT_TRUE(test::waitFor([&] { return screen->enrolledCard()->valueLabel()->text() == u"2"; }, 5000));
    QTest::mouseClick(screen->enrolledCard(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return mounted_->app().router().state().path == u"/enrolled-patients"; }, 5000));
    // The patient list sends requests of its own on opening; they are let finish before the window
    // is torn down.
    EXPECT_TRUE(waitForReplies());
    test::settle();
}

} // namespace
} // namespace his
