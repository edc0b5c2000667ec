// The laboratory report: the sample notice, the 17 built-in rows on pages of 15 and 2 (or the
// stored page size), the loader while a new period loads and the same rows after it; a picture.
#include <chrono>

#include <QImage>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/base/clock.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "support/dialog_window_fixture.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/lab/lab_report_screen.h"

using namespace his;
using his::test::StubReply;

namespace {

// Opens the laboratory report with the clock fixed at 2 March 2025 in Ulaanbaatar and checks its
// rows, paging and loader. The stubbed specimen search answers with an empty list, so the rows in
// the grid cannot come from it; it only drives the loading state. SetUp prepares the server and
// the window but leaves the screen unbuilt. Each test calls open() when its own preparations are
// done.
constexpr const char* kSpecimens = "/laboratory/specimen/search";

class LabReportScreenTest : public test::DialogWindowFixture {
protected:
    // Declared before the clock because members are initialised in that order, and the clock's
    // local time must be computed in this zone.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 2, 9, 0)};
    LabReportScreen* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // Points the application at the stub, which has an address only after the base SetUp has
        // run.
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        stub->on("POST", kSpecimens, StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})"));
        showWindow(QSize(1400, 900));
    }
    // Kept apart from SetUp so that a test can store preferences first. It returns once loading
    // has ended and at least one row is shown.
    void open() {
        screen = new LabReportScreen(window_.get());
        window_->setCentralWidget(screen);
        test::settle();
        ASSERT_TRUE(test::waitFor([&] { return !screen->provider().isLoading() && rows() > 0; }, 5000));
    }
    AppTable* grid() const { return screen->reportTable()->table(); }
    // Rows on the current page, not the total: 15 of the 17 at first.
    int rows() const { return grid()->model().rowCount(); }
    QString cell(int row, int section) const { return grid()->model().index(row, section).data().toString(); }
};

TEST_F(LabReportScreenTest, TheSampleRowsShowOnPagesOfFifteenAndTwoUnderTheNotice) {
    open();
    EXPECT_TRUE(screen->notice()->isVisibleTo(screen));
    EXPECT_EQ(screen->notice()->text(), translate("Sample_data"));
    EXPECT_EQ(screen->body()->currentIndex(), 1);
    EXPECT_EQ(rows(), 15);
    EXPECT_EQ(grid()->holder().totalCount(), 17);
    // 17 rows at 15 to a page need a second page for the remaining 2.
    EXPECT_EQ(grid()->holder().totalPage(), 2);
    ASSERT_EQ(grid()->model().columnCount(), 12);
    // Row 8: "Ca", quantity 28, total and amount to pay 0.
    EXPECT_EQ(cell(7, 7), "Ca");
    EXPECT_EQ(cell(7, 8), "28");
    EXPECT_EQ(cell(7, 9), "0");
    EXPECT_EQ(cell(7, 11), "0");
    for (int row = 0; row < rows(); ++row) {
        EXPECT_EQ(cell(row, 0), "1");
        // The fixed clock's day, written day first and without leading zeros.
        EXPECT_EQ(cell(row, 1), "2/3/2025");
        EXPECT_EQ(cell(row, 3), "");
        EXPECT_EQ(cell(row, 4), "");
        EXPECT_EQ(cell(row, 10), "0");
    }
    // Pages count from 0, so 1 is the second page.
    grid()->holder().onChangePage(1);
    ASSERT_TRUE(test::waitFor([&] { return !grid()->holder().isLoading() && rows() == 2; }, 5000));
    EXPECT_EQ(cell(1, 7), "Триглицерид");
    EXPECT_EQ(cell(1, 9), "66000");
    // The report address is never asked, which confirms that the rows are built in.
    EXPECT_TRUE(stub->requestsTo("POST", "/laboratory/report").empty());
}

TEST_F(LabReportScreenTest, ANewPeriodShowsTheLoaderThenTheSameRows) {
    open();
    // Opening has already made requests, so the test compares against this count instead of a
    // fixed number.
    const std::size_t before = stub->requestsTo("POST", kSpecimens).size();
    StubReply slow = StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})");
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", kSpecimens, slow);
    screen->calendar()->stepForward();
    // Checked right after the step, with the reply held back 200 ms, so the loading state is still
    // in place.
    EXPECT_TRUE(screen->provider().isLoading());
    EXPECT_EQ(screen->body()->currentIndex(), 0) << "the loader while the new period loads";
    // One step forward moves the start from 2 March to 3 March.
    EXPECT_EQ(screen->provider().startDate().startOfDay(), DateTime::local(2025, 3, 3));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(stub->requestsTo("POST", kSpecimens).size(), before + 1);
    EXPECT_FALSE(screen->provider().isLoading());
    EXPECT_EQ(screen->body()->currentIndex(), 1);
    EXPECT_EQ(rows(), 15);
    EXPECT_EQ(cell(0, 7), "CA-125 ӨНДГӨВЧНИЙ МАРКЕР");
}

TEST_F(LabReportScreenTest, AStoredPageSizeTakesThePlaceOfFifteen) {
    {
        // The temporary table exists only to supply the default settings; they are copied because
        // it is gone at the end of this statement.
        AppTableMeta stored = *LabReportTable(nullptr).table()->holder().sharedMeta();
        stored.itemCount = 20;
        // Must be saved before open(), since the table picks up its stored page size when it is
        // built.
        ASSERT_TRUE(prefs().saveTableConfig("lab_receive_table", stored.toJson()));
    }
    open();
    // A page size of 20 holds all 17 rows, so one page is left.
    ASSERT_TRUE(test::waitFor([&] { return rows() == 17; }, 5000));
    EXPECT_EQ(grid()->holder().totalPage(), 1);
}

TEST_F(LabReportScreenTest, APictureOfTheReport) {
    open();
    test::settle();
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is written only when this variable names a folder, which must already exist
    // because QImage::save does not create one. Otherwise the test just checks that the window can
    // be grabbed.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/lab-report.png"))); }
}

} // namespace
