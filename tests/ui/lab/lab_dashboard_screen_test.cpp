// The laboratory dashboard on the stub: the day bar and its steps, the three count columns with
// their cards and pies, a failed count keeping its cards, and the urgent orders with their
// count-down; a picture of the screen.
#include <chrono>
#include <string>

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QImage>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/store/env.h"
#include "core/store/number_extensions.h"
#include "support/dialog_window_fixture.h"
#include "support/chart_probe.h"
#include "support/filter_line.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/chart/chart_pane.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/lab/lab_dashboard_date_filter.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/lab/lab_dashboard_screen.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// Runs the dashboard screen in a real window against a stubbed server, with the clock and the time
// zone fixed so that days and count-downs have one right answer. The fixture registers a reply for
// each count path and for the order search before the screen exists; open() then builds the screen
// and waits until the provider, the urgent table and the pending replies have settled. The tests
// click the day bar or advance timers, and compare the widgets' texts with the request bodies the
// stub recorded. A test that needs other replies registers them before open(), where they take the
// place of the fixture's.
constexpr const char* kType = "/laboratory/dashboard/specimenCountByType";
constexpr const char* kPriority = "/laboratory/dashboard/specimenCountByPriority";
constexpr const char* kService = "/laboratory/dashboard/countOrderCountByService";
constexpr const char* kOrders = "/laboratory/main_order/search";

// Parses without exceptions, so a body that is not JSON becomes a discarded value, fails
// is_object() and gives "" like a body without a string date. A missing day then shows up as a
// readable mismatch in the test.
std::string dayOf(const RecordedRequest& r) {
    const Json body = Json::parse(r.body, nullptr, false);
    return body.is_object() && body.contains("date") && body["date"].is_string() ? body["date"].get<std::string>() : "";
}

// Two urgent orders of a ten-minute service: one made 5 minutes ago, one 20 minutes ago.
std::string orders(const DateTime& now) {
    // The service's duration is 10 minutes, so the time left is 600 seconds less the order's age.
    const auto order = [](const char* id, const DateTime& made) {
        return std::string(R"({"id":")") + id + R"(","dateCreated":")" + made.toIsoString() +
               R"(","urgent":true,"service":{"id":"s1","name":"CBC","duration":10},)"
               R"("patient":{"id":"p1","code":"P-100"},"specimen":{"id":"sp1","status":{"id":"c","nameMn":"Сорьц авсан"}}})";
    };
    // With the clock fixed at now, o1 is 300 seconds old and has 300 left, while o2 is 1200
    // seconds old and ran out 600 seconds ago.
    return std::string(R"({"data":[)") + order("o1", now.addSeconds(-300)) + "," + order("o2", now.addSeconds(-1200)) +
           R"(],"totalCount":2,"totalPage":1})";
}

} // namespace HIS_LOCAL

class LabDashboardScreenTest : public test::DialogWindowFixture {
protected:
    // Members are built in this order: the zone first, because the local time of the next line
    // depends on it, then now, which the clock takes. At 00:30 in Ulaanbaatar, eight hours ahead
    // of UTC, it is still 16:30 on February 28 in UTC, so a day computed in UTC would fail the
    // tests.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    DateTime now = DateTime::local(2025, 3, 1, 0, 30);
    ScopedClock clock{now};
    // Null until open(); the window owns the screen once it is the central widget, so the fixture
    // must not delete it.
    LabDashboardScreen* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // Points the requests of the program at the stub's address; this has to happen before a
        // screen is built and starts asking.
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        stub->on("POST", HIS_LOCAL::kType,
                 StubReply::json(R"([{"id":"1","type":"Blood","count":5},{"id":"2","type":"Urine","count":3}])"));
        stub->on("POST", HIS_LOCAL::kPriority, StubReply::json(R"([{"id":"1","priority":"Urgent","count":2}])"));
        stub->on("POST", HIS_LOCAL::kService, StubReply::json("[]"));
        stub->on("POST", HIS_LOCAL::kOrders, StubReply::json(HIS_LOCAL::orders(now)));
        showWindow(QSize(1400, 1000));
    }
    // The assertion needs a void function, and its failure leaves only open(), not the test that
    // called it.
    void open() {
        screen = new LabDashboardScreen(window_.get());
        window_->setCentralWidget(screen);
        test::settle();
        ASSERT_TRUE(loaded());
    }
    // The row count is tied to the two orders the fixture serves; a reply with another number of
    // orders would run into the timeout of loaded().
    bool urgentShown() { return !screen->urgentTable()->holder().isLoading() && screen->urgentTable()->model().rowCount() == 2; }
    // Polls for up to 5 seconds, then waits for requests still under way, so that a later count of
    // requests is stable. If the poll times out, the second wait is skipped.
    bool loaded() {
        return test::waitFor([&] { return !screen->provider().isLoading() && urgentShown(); }, 5000) && waitForReplies();
    }
    QString dateText() const { return screen->dateFilter()->dateChange()->dateLabel()->text(); }
    // Gives one entry for each request in the order the stub recorded them, so repeated days stay
    // visible.
    std::vector<std::string> daysSent(const char* path) const {
        std::vector<std::string> days;
        for (const RecordedRequest& r : stub->requestsTo("POST", path)) days.push_back(HIS_LOCAL::dayOf(r));
        return days;
    }
    QString urgentText(int row, int section) { return screen->urgentTable()->model().index(row, section).data().toString(); }
};

TEST_F(LabDashboardScreenTest, TheDayBarShowsTheDayAndItsStepsAskTheCountsOfTheirDay) {
    open();
    EXPECT_EQ(dateText(), "Mar 01, 2025");
    EXPECT_EQ(screen->body()->currentIndex(), 1);
    const auto order = stub->requests();
    std::vector<std::string> paths;
    // The order search is left out, so this pins the sequence of the three counts wherever the
    // search falls among them.
    for (const RecordedRequest& r : order)
        if (r.path != HIS_LOCAL::kOrders) paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{HIS_LOCAL::kType, HIS_LOCAL::kPriority, HIS_LOCAL::kService}));

    // A step back from March 1 crosses the month; 2025 is no leap year, so it lands on February
    // 28.
    QTest::mouseClick(screen->dateFilter()->dateChange()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(dateText(), "Feb 28, 2025");
    // Two steps forward go from February 28 over March 1 to March 2. Waiting after each click
    // keeps the recorded days in the order of the clicks.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(screen->dateFilter()->dateChange()->onButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    EXPECT_EQ(dateText(), "Mar 02, 2025");
    // The load and three clicks make four requests for each count. March 1 stands twice because
    // returning to a day asks for it again.
    const std::vector<std::string> days{"2025-03-01", "2025-02-28", "2025-03-01", "2025-03-02"};
    EXPECT_EQ(daysSent(HIS_LOCAL::kType), days);
    EXPECT_EQ(daysSent(HIS_LOCAL::kPriority), days);
    EXPECT_EQ(daysSent(HIS_LOCAL::kService), days);
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kOrders).size(), 1u) << "the urgent orders do not follow the day";
}

TEST_F(LabDashboardScreenTest, EachColumnShowsItsTotalItsRowsAndItsPie) {
    open();
    LabDashboardCountColumn* type = screen->typeColumn();
    // The total is the number of rows, here 2, not the sum of their counts, which would be 8.
    EXPECT_EQ(type->totalCard()->valueLabel()->text(), "2");
    ASSERT_EQ(type->rowCards().size(), 2u);
    EXPECT_EQ(type->rowCards()[0]->findChild<QLabel*>("infoCardLittleTitle")->text(), "Blood");
    EXPECT_EQ(type->rowCards()[0]->valueLabel()->text(), "5");
    EXPECT_EQ(type->rowCards()[1]->findChild<QLabel*>("infoCardLittleTitle")->text(), "Urine");
    EXPECT_EQ(type->rowCards()[1]->valueLabel()->text(), "3");
    ASSERT_NE(test::pieOf(type->chartPane()), nullptr);
    // The slices follow the order of the reply, and each label is the bare count.
    const QList<QPieSlice*> slices = test::pieOf(type->chartPane())->slices();
    ASSERT_EQ(slices.size(), 2);
    EXPECT_EQ(slices[0]->value(), 5);
    EXPECT_EQ(slices[0]->label(), "5");
    EXPECT_TRUE(slices[0]->isLabelVisible());
    EXPECT_EQ(slices[1]->value(), 3);
    EXPECT_EQ(slices[1]->label(), "3");
    EXPECT_TRUE(test::chartOf(type->chartPane())->legend()->isVisible());
    EXPECT_TRUE(test::chartOf(type->chartPane())->title().isEmpty());

    // An empty list gives a total of 0 and no cards, but the pie series still exists and holds no
    // slices.
    LabDashboardCountColumn* service = screen->serviceColumn();
    EXPECT_EQ(service->totalCard()->valueLabel()->text(), "0");
    EXPECT_TRUE(service->rowCards().empty());
    ASSERT_NE(test::pieOf(service->chartPane()), nullptr);
    EXPECT_EQ(test::pieOf(service->chartPane())->count(), 0);
    EXPECT_EQ(screen->priorityColumn()->rowCards().size(), 1u);
}

TEST_F(LabDashboardScreenTest, AFailedCountKeepsItsCardsWhileTheOthersShowTheNewDay) {
    // The replies depend on the day in the request: March 1 succeeds, and another day fails with
    // status 500 for this count only.
    stub->on("POST", HIS_LOCAL::kPriority, [](const RecordedRequest& r) {
        if (HIS_LOCAL::dayOf(r) == "2025-03-01") return StubReply::json(R"([{"id":"1","priority":"Urgent","count":2}])");
        return StubReply::json(R"({"message":"down"})", 500);
    });
    stub->on("POST", HIS_LOCAL::kType, [](const RecordedRequest& r) {
        if (HIS_LOCAL::dayOf(r) == "2025-03-01") return StubReply::json(R"([{"id":"1","type":"Blood","count":5}])");
        return StubReply::json(R"([{"id":"1","type":"Serum","count":1},{"id":"2","type":"Urine","count":4},{"id":"3","type":"Stool","count":2}])");
    });
    open();
    QTest::mouseClick(screen->dateFilter()->dateChange()->onButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(dateText(), "Mar 02, 2025");
    // The new day's type reply has three rows, so its column moved on although the priority
    // request of the same click failed.
    EXPECT_EQ(screen->typeColumn()->totalCard()->valueLabel()->text(), "3");
    // The card and the slice of March 1 remain, both with the value 2.
    ASSERT_EQ(screen->priorityColumn()->rowCards().size(), 1u);
    EXPECT_EQ(screen->priorityColumn()->rowCards()[0]->valueLabel()->text(), "2");
    ASSERT_NE(test::pieOf(screen->priorityColumn()->chartPane()), nullptr);
    ASSERT_EQ(test::pieOf(screen->priorityColumn()->chartPane())->count(), 1);
    EXPECT_EQ(test::pieOf(screen->priorityColumn()->chartPane())->slices()[0]->value(), 2);
}

TEST_F(LabDashboardScreenTest, TheUrgentOrdersAskOnlyTheirTermAndCountDownTheTimeLeft) {
    // Made before open(), so that it is in place when the screen starts its count-down.
    ManualTimers timers;
    open();
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kOrders);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(test::filterLine(body), "urgent EQ true #10");
    EXPECT_EQ(body["range"]["page"], 0);
    // Columns: ordered date, time left, name, patient, patient id, status.
    ASSERT_EQ(screen->urgentTable()->model().columnCount(), 6);
    // 600 seconds less an age of 300 leaves 300. The expected text comes from the same formatter,
    // so the check does not depend on its wording.
    EXPECT_EQ(urgentText(0, 1), QString::fromStdString(DurationExt::getWithLabel(std::chrono::seconds(300))));
    EXPECT_EQ(urgentText(1, 1), "Overdue");
    EXPECT_TRUE(screen->urgentTable()->model().data(screen->urgentTable()->model().index(1, 1), AppTableModel::ColorRole).isValid());
    EXPECT_EQ(urgentText(0, 2), "CBC");
    EXPECT_EQ(urgentText(0, 4), "P-100");
    // The status is shown in capitals, and the Cyrillic name shows that the conversion is not
    // limited to ASCII.
    EXPECT_EQ(urgentText(0, 5), "СОРЬЦ АВСАН");
    EXPECT_TRUE(screen->urgentTable()->model().data(screen->urgentTable()->model().index(0, 5), AppTableModel::ColorRole).isValid());
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(urgentText(0, 1), QString::fromStdString(DurationExt::getWithLabel(std::chrono::seconds(299))));
    // 1 and 299 seconds add up to the 300 that were left, so exactly zero already counts as
    // overdue.
    timers.advance(std::chrono::seconds(299));
    EXPECT_EQ(urgentText(0, 1), "Overdue");
}

TEST_F(LabDashboardScreenTest, APictureOfTheDashboard) {
    open();
    test::settle();
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Without the variable the test only checks that the window can be drawn. The folder must
    // exist, since saving an image does not create it.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/lab-dashboard.png"))); }
}

} // namespace
