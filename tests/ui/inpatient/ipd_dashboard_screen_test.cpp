// The inpatient dashboard on the stub (the cards with their unknown figures, the day tiles, today's
// admissions and a click on a stay), and the fixed intensive-care pages with their sample marking.
#include <string>

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/inpatient/icu_dashboard_screen.h"
#include "ui/inpatient/ipd_dashboard_screen.h"

namespace his {
namespace ipd_dashboard_screen_test {

using test::StubReply;

// Loads the inpatient dashboard from two stubbed calls, the counters and the admission search, and
// checks what its cards, day tiles and today's list make of them. The fixture's fixed date decides
// which day each tile stands for, and one flag makes the counter call fail. Each test builds its
// own screen, waits through settleLoad() and then for the tiles or cards it needs. The intensive
// care tests at the end use plain TEST with no stub, because they check fixed content.
class IPDDashboardScreenTest : public test::ServerFixture {
protected:
    // Declared before the clock, whose local time is read in this zone.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // A Saturday. The first tile is this day, so the tile at index n stands for March 1 + n.
    ScopedClock clock{DateTime::local(2025, 3, 1, 10, 30)};
    // Read when the request arrives, so a test sets it before it builds the screen.
    bool countsFail = false;

    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", "/ipd/dashboard/get-counts", [this](const test::RecordedRequest&) {
            if (countsFail) return StubReply::json(R"({"message":"down"})", 500);
            // Transfers in and the bed total are left out on purpose: their cards must show a dash
            // and not a zero.
            return StubReply::json(R"({"patients":12,"discharged":3,"totalAdmissions":4,"totalTransfer":2,"availableBeds":7})");
        });
        stub->on("POST", "/ipd/admission/search", [](const test::RecordedRequest& r) {
            const Json body = Json::parse(r.body);
            // Two searches share this path and are told apart by the first filter's key. The one
            // by discharge date feeds the day tiles, and the other feeds today's admissions.
            if (body["filter"][0][0]["key"] == "dischargeDate")
                return StubReply::json(R"({"data":[{"id":"a2","voided":false,"dischargeDate":"2025-03-03T09:00:00",
                    "patient":{"id":"p2","voided":false,"firstName":"Saraa","lastName":"Bat"},
                    "bed":{"id":"b1","voided":false,"code":"B-1","bedType":{"id":"t","voided":false,"name":"Standard"}}}],"totalCount":1})");
            return StubReply::json(R"({"data":[{"id":"a1","voided":false,"patient":{"id":"p1","voided":false,"firstName":"Dorj"}}],"totalCount":1})");
        });
    }

    // The replies must be in before events are settled, or the widgets built from them could still
    // be missing.
    void settleLoad() {
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
};

TEST_F(IPDDashboardScreenTest, TheCardsDayTilesAndTodaysAdmissionsFollowTheHolder) {
    IPDDashboardScreen screen;
    screen.resize(1280, 800);
    screen.show();
    settleLoad();
    ASSERT_TRUE(test::waitFor([&] { return screen.dayTiles().size() == 7; }));

    // A card that cannot be found reads as "missing", so a wrong name shows up as a failed
    // comparison and not as a crash.
    const auto value = [&](const char* title) {
        auto* card = screen.findChild<InfoCard*>(QStringLiteral("ipdDashboardCard:") + QString::fromLatin1(title));
        return card ? card->valueLabel()->text() : QStringLiteral("missing");
    };
    EXPECT_EQ(value("Admitted_patients"), "12");
    EXPECT_EQ(value("Transferred_to"), "2");
    EXPECT_EQ(value("Transferred_from"), QString::fromUtf8("\u2014"));
    EXPECT_EQ(value("Total_beds"), QString::fromUtf8("\u2014"));
    EXPECT_EQ(screen.cardsBox()->findChildren<InfoCard*>().size(), 7);

    const auto tiles = screen.dayTiles();
    EXPECT_EQ(tiles[0]->titleLabel()->text(), "Saturday, 1");
    EXPECT_EQ(tiles[0]->width(), IPDDashboardScreen::kTileWidth);
    EXPECT_EQ(tiles[0]->entryCount(), 0);  // the header alone
    // The stay is discharged on March 3, which is index 2 when index 0 is March 1.
    ASSERT_EQ(tiles[2]->entryCount(), 1);
    auto* bed = tiles[2]->entry(0)->findChild<QLabel*>(QStringLiteral("titleWithPatientBed"));
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->text(), "Standard - B-1");
    ASSERT_NE(screen.todayList(), nullptr);
    EXPECT_EQ(screen.todayList()->entryCount(), 1);
    EXPECT_EQ(screen.todayBox()->width(), IPDDashboardScreen::kTodayWidth);

    // The sample tables show the codes and say they are samples.
    AppTable* first = screen.sampleTable(0);
    ASSERT_EQ(first->model().rowCount(), 10);
    // The first column holds the code and the next stays blank, so no invented figure is shown.
    EXPECT_EQ(first->model().index(0, 0).data().toString(), "A");
    EXPECT_EQ(first->model().index(0, 1).data().toString(), "");
    EXPECT_EQ(screen.findChildren<QLabel*>(QStringLiteral("ipdDashboardSampleNote")).size(), 3);

    // The page fits the window.
    EXPECT_LE(screen.sizeHint().width(), 1280);
}

TEST_F(IPDDashboardScreenTest, ClickingAStayOpensItsDetailsTab) {
    test::RecordingTabPort tabs;
    IPDDashboardScreen screen;
    screen.resize(1280, 800);
    screen.show();
    settleLoad();
    // Waits for the stay as well as the tiles, since the next line takes the tile's first entry.
    ASSERT_TRUE(test::waitFor([&] { return screen.dayTiles().size() == 7 && screen.dayTiles()[2]->entryCount() == 1; }));
    QWidget* entry = screen.dayTiles()[2]->entry(0);
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(tabs.opened.size(), 1u);
    // rfind from position 0 matches at the start alone, so this is a test for the prefix.
    EXPECT_EQ(tabs.opened[0].title.rfind("IPD (", 0), 0u);
    EXPECT_NE(tabs.opened[0].title.find("Saraa"), std::string::npos);
    // The id is the admission's, a2, and not the patient's, p2.
    EXPECT_EQ(tabs.opened[0].path, "/idp-details?id=a2");
    EXPECT_EQ(tabs.opened[0].extra, std::optional<Json>(Json("a2")));
}

TEST_F(IPDDashboardScreenTest, AFailedCounterCallShowsADashAndNoFigures) {
    countsFail = true;
    IPDDashboardScreen screen;
    screen.show();
    settleLoad();
    ASSERT_TRUE(test::waitFor([&] { return screen.findChild<QLabel*>(QStringLiteral("ipdDashboardCardsFailed")) != nullptr; }));
    // With no counters there are no cards at all, unlike a single unknown figure, which keeps its
    // card and shows a dash.
    EXPECT_TRUE(screen.cardsBox()->findChildren<InfoCard*>().empty());
    // The tiles come from the admission search, so a failed counter call must not take them away.
    EXPECT_EQ(screen.dayTiles().size(), 7u);
}

TEST_F(IPDDashboardScreenTest, APictureOfTheDashboard) {
    test::usePictureTexts();
    IPDDashboardScreen screen;
    screen.resize(1280, 800);
    screen.show();
    settleLoad();
    ASSERT_TRUE(test::waitFor([&] { return screen.dayTiles().size() == 7; }));
    // The layout has to be final before the picture is taken.
    test::settleLayout(&screen);
    auto* scroll = screen.findChild<QScrollArea*>(QStringLiteral("ipdDashboardScroll"));
    ASSERT_NE(scroll, nullptr);
    // Grabs the widget inside the scroll area, so the picture also holds what lies below the
    // visible part.
    const QImage picture = scroll->widget()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Without this variable the test just checks that a picture can be made. When it is set, the
    // folder must already exist, because saving does not create it.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/ipd-dashboard.png")));
    }
}

TEST(IcuPagesTest, TheSurgicalListShowsTenSampleRowsDatedTodayAndTheOthersNone) {
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // The date column is filled from the current day, so it is fixed here to give 2025-03-01 in
    // each row.
    ScopedClock clock{DateTime::local(2025, 3, 1, 10, 30)};
    SurgicalTraumaIntensiveList surgical;
    ASSERT_EQ(surgical.table()->model().rowCount(), 10);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(surgical.table()->model().index(row, 0).data().toString(), QString::number(row + 1));
        EXPECT_EQ(surgical.table()->model().index(row, 1).data().toString(), "2025-03-01");
        EXPECT_EQ(surgical.table()->model().index(row, 2).data().toString(), "");
    }
    EXPECT_NE(surgical.findChild<QLabel*>(QStringLiteral("icuUnitListSampleNote")), nullptr);
    // The row actions are offered and do nothing.
    const auto actions = surgical.table()->rowMenuItems(0);
    EXPECT_EQ(actions.size(), 4u);

    CardiacIntensiveCUList cardiac;
    PediatricIntensiveList pediatric;
    // These two lists have no sample rows, yet the cardiac one still carries the sample note.
    EXPECT_EQ(cardiac.table()->model().rowCount(), 0);
    EXPECT_EQ(pediatric.table()->model().rowCount(), 0);
    EXPECT_NE(cardiac.findChild<QLabel*>(QStringLiteral("icuUnitListSampleNote")), nullptr);
}

TEST(IcuPagesTest, TheDashboardHoldsItsFixedFiguresAndSeventeenScheduleRowsThatScroll) {
    ICUDashboardScreen screen;
    screen.resize(1280, 800);
    screen.show();
    test::settle();
    ASSERT_EQ(screen.counterCards().size(), 5u);
    EXPECT_EQ(screen.counterCards()[0]->valueLabel()->text(), "0");
    // The width is a share of the window, cut to a whole number: 1280 / 6.1 is 209.8, so 209.
    EXPECT_EQ(screen.counterCards()[0]->width(), int(1280 / 6.1));
    EXPECT_NE(screen.findChild<QLabel*>(QStringLiteral("icuDashboardSampleNote")), nullptr);
    // The flag picks one of two schedule boxes, and both must meet the same checks.
    for (bool doctors : {true, false}) {
        QScrollArea* box = screen.scheduleBox(doctors);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->height(), ICUDashboardScreen::kScheduleHeight);
        EXPECT_EQ(box->widget()->findChildren<QWidget*>(QStringLiteral("scheduleRow")).size(), 17);
        // A maximum above zero means that the 17 rows are taller than the fixed box, so it can
        // scroll.
        EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
    }
}

} // namespace ipd_dashboard_screen_test
} // namespace his
