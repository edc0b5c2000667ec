// The theatre room board, the theatre dashboard and the staff time table offscreen against the
// stub: a room state sent and taken back when refused, the options only once they came, the
// tile's press opening its history, and the dashboard's cards, tables and time tables.
#include <chrono>
#include <string>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/lookup/history_providers.h"
#include "core/base/date_time.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/history/audit_history_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/theatre/ot_dashboard_screen.h"
#include "ui/theatre/ot_room_status_screen.h"
#include "ui/theatre/practitioner_time_table.h"

using namespace his;
using his::test::StubReply;

namespace ot_room_board_test {

constexpr const char* kTheatres = "/ot/operation-theatre/search";

// Builds a reply whose ids and names count from 1 while the states repeat every three: t1 is
// occupied, t2 ready, t3 in cleaning, t4 occupied again. With 20 theatres the last is t20, ready,
// since 19 % 3 is 1.
std::string theatres(int count) {
    Json data = Json::array();
    const char* states[] = {"OCCUPIED", "READY_AVAILABLE", "TURNOVER_CLEANING"};
    for (int i = 0; i < count; ++i)
        data.push_back({{"id", "t" + std::to_string(i + 1)}, {"name", "OR " + std::to_string(i + 1)}, {"status", states[i % 3]}});
    return Json{{"data", data}, {"total", count}}.dump();
}

// Chooses an option the way a user would, through the open menu, matching the translated text
// exactly. It returns void because ASSERT and FAIL need that, and a failure ends only this helper.
void pick(AppDropdown* dropdown, const QString& text) {
    dropdown->openMenu();
    ASSERT_TRUE(dropdown->menu());
    for (QAction* action : dropdown->menu()->actions())
        if (action->text() == text) {
            // Returning straight after the trigger keeps FAIL for the case where no option
            // matched.
            action->trigger();
            return;
        }
    FAIL() << "no option " << text.toStdString();
}

class OtRoomBoardTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        stub->on("POST", kTheatres, StubReply::json(theatres(20)));
        StubReply enums = StubReply::json(R"({"operationTheatreStatus":["READY_AVAILABLE","OCCUPIED","TURNOVER_CLEANING","STERILE_FIELD"]})");
        // The options come 400 ms late while the theatres are not held back, which gives the tiles
        // time to appear without any options.
        enums.delay = std::chrono::milliseconds(400);
        stub->on("GET", "/ot/enums/all", enums);
        stub->on("PUT", "/ot/operation-theatre/t1/status", StubReply::json(R"({"id":"t1","status":"STERILE_FIELD"})"));
        // t1 accepts a new state and t2 refuses it with 409, so one board shows both outcomes. The
        // message in the reply is the text the user should see.
        stub->on("PUT", "/ot/operation-theatre/t2/status", StubReply::json(R"({"message":"Room is locked"})", 409));
        stub->on("GET", "/ot/operation-theatre-audit/entity/audit/t2", StubReply::json("[]"));
        showWindow({1280, 800});
    }
    // Waits for the 20 tiles only, not for the late options. A test that picks a state has to wait
    // for the status options itself.
    OTRoomStatusScreen* open() {
        auto* screen = new OTRoomStatusScreen(window_.get());
        window_->setCentralWidget(screen);
        EXPECT_TRUE(test::waitFor([screen] { return screen->tiles().size() == 20; }, 5000));
        test::settle();
        return screen;
    }
    test::RecordingNotifier notes;
};

TEST_F(OtRoomBoardTest, TilesFlowInReplyOrderAndOfferOnlyTheServersStatesOnceTheyCame) {
    OTRoomStatusScreen* screen = open();
    // Before the options: no selection, even for the occupied theatre.
    if (screen->provider().statusOptions().empty()) {
        EXPECT_TRUE(screen->tiles()[0]->dropdown()->showsHint());
    }
    ASSERT_TRUE(test::waitFor([screen] { return !screen->provider().statusOptions().empty(); }, 5000));
    test::settle();
    const auto& tiles = screen->tiles();
    ASSERT_EQ(tiles.size(), 20u);
    // Tile i belongs to theatre i + 1, which shows that the reply's order is kept.
    for (std::size_t i = 0; i < tiles.size(); ++i) EXPECT_EQ(tiles[i]->theatre().id, "t" + std::to_string(i + 1));
    // At 300 pixels each, no more than four tiles fit across a 1280 pixel window, so 20 tiles need
    // at least five rows. That is why the last tile must lie below the first.
    EXPECT_EQ(tiles[0]->size(), QSize(300, 300));
    EXPECT_EQ(tiles[0]->dropdown()->shownText(), translate("Occupied"));
    // Several rows, the next tile beside or below the one before.
    EXPECT_GT(tiles[19]->mapTo(screen, QPoint()).y(), tiles[0]->mapTo(screen, QPoint()).y());
    EXPECT_GT(tiles[1]->mapTo(screen, QPoint()).x(), tiles[0]->mapTo(screen, QPoint()).x());
    tiles[0]->dropdown()->openMenu();
    ASSERT_TRUE(tiles[0]->dropdown()->menu());
    QStringList offered;
    for (QAction* action : tiles[0]->dropdown()->menu()->actions())
        if (!action->text().isEmpty()) offered << action->text();
    // The options follow the order of the enum reply, not that of the theatres' states. The
    // sterile field is offered although no theatre is in that state.
    EXPECT_EQ(offered, (QStringList{translate("Ready_available"), translate("Occupied"), translate("Turnover_cleaning"),
                                    translate("Sterile_field")}));
    // The menu is a popup and would otherwise still be open when the fixture is torn down.
    tiles[0]->dropdown()->menu()->close();
    ASSERT_TRUE(waitForReplies());
}

TEST_F(OtRoomBoardTest, AChosenStateIsSentAndARefusedOneTakenBackWithTheServersMessage) {
    OTRoomStatusScreen* screen = open();
    ASSERT_TRUE(test::waitFor([screen] { return !screen->provider().statusOptions().empty(); }, 5000));
    test::settle();
    OTRoomWidget* first = screen->tiles()[0];
    pick(first->dropdown(), translate("Sterile_field"));
    // The request is awaited first, then its reply, then the screen's own update. Checking the
    // tile any earlier could see the state before the server answered.
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("PUT", "/ot/operation-theatre/t1/status").empty(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/ot/operation-theatre/t1/status")[0].body), Json::parse(R"({"status":"STERILE_FIELD"})"));
    EXPECT_EQ(first->status(), "STERILE_FIELD");
    EXPECT_EQ(first->dropdown()->shownText(), translate("Sterile_field"));
    // An accepted state leaves no message. It also means that the first entry read below must
    // belong to the refusal.
    EXPECT_TRUE(notes.entries.empty());

    OTRoomWidget* second = screen->tiles()[1];
    pick(second->dropdown(), translate("Sterile_field"));
    // The message comes only once the refusal has been handled, so it is a surer signal than the
    // request having been sent.
    ASSERT_TRUE(test::waitFor([&] { return !notes.entries.empty(); }, 5000));
    test::settle();
    EXPECT_EQ(notes.entries[0].kind, "error");
    EXPECT_EQ(notes.entries[0].description, "Room is locked");
    // t2 began as ready, and that state has to be back in three places: the tile, the dropdown's
    // text and the provider's record. Restoring just one of them would leave the board at odds
    // with itself.
    EXPECT_EQ(second->status(), "READY_AVAILABLE");
    EXPECT_EQ(second->dropdown()->shownText(), translate("Ready_available"));
    EXPECT_EQ(screen->provider().theatres()[1].status, "READY_AVAILABLE");
}

TEST_F(OtRoomBoardTest, APressOnThePictureOpensTheTheatresHistoryAndOnTheDropdownItsOptions) {
    OTRoomStatusScreen* screen = open();
    ASSERT_TRUE(test::waitFor([screen] { return !screen->provider().statusOptions().empty(); }, 5000));
    test::settle();
    OTRoomWidget* tile = screen->tiles()[1];
    QTest::mouseClick(tile->dropdown(), Qt::LeftButton, {}, tile->dropdown()->rect().center());
    test::settle();
    // A click on the dropdown must not pass through to the tile, or the history would be requested
    // as well. Settling first gives a stray request time to show up.
    EXPECT_TRUE(stub->requestsTo("GET", "/ot/operation-theatre-audit/entity/audit/t2").empty());
    // The menu is closed before the next press, so that the press is not made with a popup open.
    if (tile->dropdown()->menu()) tile->dropdown()->menu()->close();
    test::settle();
    // Only a press is sent, without a release, so the history has to open on the press itself.
    QTest::mousePress(tile->picture(), Qt::LeftButton, {}, tile->picture()->rect().center());
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("GET", "/ot/operation-theatre-audit/entity/audit/t2").empty(); }, 5000));
    DialogAuditHistory* dialog = nullptr;
    // The dialog is a window of its own, so it is looked for among the top-level widgets, and only
    // a visible one counts.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<DialogAuditHistory*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->holder().auditPath(), "ot/operation-theatre-audit/entity/audit/t2");
    ASSERT_TRUE(waitForReplies());
}

class OtDashboardScreenTest : public test::DialogWindowFixture {
protected:
    // The zone comes before the clock, whose 10:15 is a local time. The bookings in the replies
    // are on that same day.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 5, 10, 15)};
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        stub->on("POST", "/ot/dashboard/totals", StubReply::json(R"({"total":9,"queued":3,"scheduled":2,"inProgress":1,"completed":3})"));
        stub->on("POST", "/ot/dashboard/procedures", StubReply::json(R"({"data":[{"name":"Appendectomy","id":1,"count":4,"icd9Code":"47.09"}]})"));
        stub->on("POST", "/ot/dashboard/periods", StubReply::json(R"({"data":[{"count":2,"periodStart":"2025-03-03T00:00:00"}]})"));
        // One doctor has a booking from 09:30 to 11:00 and the other has none, so the time table
        // can be checked for a filled and an empty row.
        stub->on("POST", "/ot/dashboard/schedule/doctors", StubReply::json(R"({"data":[
            {"practitioner":{"id":"p1","firstName":"Bat","lastName":"Dorj"},"operationTheatreSchedule":[
              {"theatre":{"id":"t1","name":"OR 1"},"surgery":{"id":"s1","plannedStartDateTime":"2025-03-05T09:30:00","plannedEndDateTime":"2025-03-05T11:00:00"}}]},
            {"practitioner":{"id":"p2","firstName":"Anu"},"operationTheatreSchedule":[]}]})"));
        stub->on("POST", "/ot/dashboard/schedule/nurses", StubReply::json(R"({"data":[]})"));
        stub->on("POST", kTheatres, StubReply::json(R"({"data":[{"id":"t1","name":"OR 1","status":"OCCUPIED"},{"id":"t2","name":"OR 2","status":"READY_AVAILABLE"}],"total":2})"));
        // No surgery is returned even though OR 1 is reported as occupied, so the theatre table
        // has a state to show but nothing to describe.
        stub->on("POST", "/ot/surgery/search", StubReply::json(R"({"data":[],"total":0})"));
        showWindow({1280, 800});
    }
};

TEST_F(OtDashboardScreenTest, CardsTablesAndTimeTablesShowTheRepliesAndAChosenPeriodAsksOnlyForTheChart) {
    auto* screen = new OTDashboardScreen(window_.get());
    window_->setCentralWidget(screen);
    // The dashboard fills from several separate requests that may finish in any order, so each
    // part is waited for before anything is compared.
    ASSERT_TRUE(test::waitFor([screen] {
        return screen->provider().theatreRows().size() == 2 && screen->provider().totals() &&
               !screen->provider().doctorSchedule().empty() && !screen->provider().procedures().empty() &&
               !screen->provider().chartPoints().empty();
    }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const QString dash = QStringLiteral("\u2014");
    // The cards stand in a fixed order. The second and third show a dash, as the totals reply
    // carries no figure for them, while the others show total, queued, scheduled, in progress and
    // completed.
    const QStringList cards{"9", dash, dash, "3", "2", "1", "3"};
    for (int i = 0; i < cards.size(); ++i) EXPECT_EQ(screen->cardValue(i), cards[i]) << i;

    AppTableModel& theatres = screen->theatreTable()->model();
    ASSERT_EQ(theatres.rowCount(), 2);
    EXPECT_EQ(theatres.data(theatres.index(0, 0), Qt::DisplayRole).toString(), "OR 1");
    // Occupied without a surgery under way: the information column stays empty.
    EXPECT_EQ(theatres.data(theatres.index(0, 2), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(screen->theatreTable()->height(), OTDashboardScreen::kTableHeight);
    AppTableModel& procedures = screen->procedureTable()->model();
    ASSERT_EQ(procedures.rowCount(), 1);
    EXPECT_EQ(procedures.data(procedures.index(0, 1), Qt::DisplayRole).toString(), "47.09");
    EXPECT_EQ(procedures.data(procedures.index(0, 2), Qt::DisplayRole).toString(), "4");

    PractitionerTimeTable* doctors = screen->doctorTable();
    EXPECT_EQ(doctors->provider().hourHeaders().size(), 24u);
    // Each hour is 120 pixels wide, so the whole day takes 2880 pixels and has to scroll inside
    // the window.
    EXPECT_EQ(doctors->canvas()->width(), 24 * 120);
    ASSERT_EQ(doctors->canvas()->rows().size(), 2u);
    // The box is placed by time: 09:30 is 9.5 hours, and 9.5 × 120 gives 1140 for its left edge.
    // Its hour and a half gives a width of 180.
    EXPECT_EQ(doctors->canvas()->rows()[0], (std::vector<TimeTableBox>{{1140, 180, 15, "OR 1"}}));
    // A doctor without bookings keeps an empty row, so the rows stay level with the two names
    // beside them.
    EXPECT_TRUE(doctors->canvas()->rows()[1].empty());
    // Opened at the first booking.
    EXPECT_EQ(doctors->scroll()->horizontalScrollBar()->value(), 1140 - 60);
    EXPECT_EQ(doctors->names()->names().size(), 2u);
    EXPECT_TRUE(screen->nurseTable()->canvas()->rows().empty());
    // The 2880 pixel canvas must not push the window beyond its set width.
    EXPECT_LE(window_->width(), 1280);

    // Forgets the requests made while loading, so whatever is counted from here on comes from the
    // change of period. This is only sound because all replies were awaited above.
    stub->clearRequests();
    screen->chart()->model().changeFilter("Month");
    ASSERT_TRUE(test::waitFor([&] { return stub->requestCount() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // The wait above ends at the first request. Counting again after settling catches a second one
    // sent later, such as a reload of the whole dashboard.
    ASSERT_EQ(stub->requests().size(), 1u);
    EXPECT_EQ(stub->requests()[0].path, "/ot/dashboard/periods");
    // The chart's word "Month" is translated to "MONTHLY" for the server, while the provider keeps
    // the chart's own word.
    EXPECT_EQ(Json::parse(stub->requests()[0].body)["period"], "MONTHLY");
    EXPECT_EQ(screen->provider().period(), "Month");
}

} // namespace ot_room_board_test
