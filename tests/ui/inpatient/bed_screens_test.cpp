// The bed screens on the stub: the ward chooser, the board's room blocks with their grids and
// cards, the status menu through a scripted menu, and the booking page's calendar and list.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/scripted_menu.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_menu_port.h"
#include "ui/common/frozen_grid_view.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/dashboard/hover_card.h"
#include "ui/inpatient/bed_dashboard.h"
#include "ui/inpatient/bed_kpi_cards.h"
#include "ui/inpatient/bed_list.h"
#include "ui/inpatient/bed_screens.h"
#include "ui/inpatient/er_bed_management.h"
#include "ui/inpatient/ipd_bed_book.h"
#include "ui/theme/theme.h"

namespace bed_screens_test {

using his::test::StubReply;

// Wards and rooms are both searched on this one path, so the handler in SetUp has to tell the two
// requests apart by their body.
constexpr const char* kLocations = "/main/location/search";
constexpr const char* kWards = R"({"data":[{"id":"w1","name":"Ward 1","type":"WARD","voided":false}],"totalCount":1})";
// The names come deliberately unsorted (10, 2, B, 1), so a board that kept the order of the reply
// would fail the order check. Rooms r10 and rB get no bed in kBeds and serve as the empty rooms.
constexpr const char* kRooms = R"({"data":[{"id":"r10","name":"10","voided":false},{"id":"r2","name":"2","voided":false},
    {"id":"rB","name":"B","voided":false},{"id":"r1","name":"1","voided":false}],"totalCount":4})";
// Room r2 holds beds at row 1, column 1 and at row 2, column 3, which leaves gaps in its grid; r1
// holds the one occupied bed. Each of the three statuses occurs once, so a counter that moves by
// one can be traced to a single bed.
constexpr const char* kBeds = R"({"data":[
    {"id":"b1","voided":false,"locationId":"r2","code":"201","locationRow":1,"locationColumn":1,"status":"AVAILABLE"},
    {"id":"b2","voided":false,"locationId":"r2","code":"202","locationRow":2,"locationColumn":3,"status":"MAINTENANCE"},
    {"id":"b3","voided":false,"locationId":"r1","code":"101","locationRow":1,"locationColumn":1,"status":"OCCUPIED",
     "patient":{"id":"p1","voided":false,"lastName":"Bat","firstName":"Anu"},
     "bedPatient":{"id":"a1","voided":false,"patient":{"id":"p1","voided":false,"name":[{"given":"Anu"}],"age":42}}}],
    "totalCount":3})";

using his::test::ScriptedMenu;

// Base of the fixtures below: the stubbed server, the recorders and one window. A derived fixture
// calls this SetUp first and then adds its own replies. The screens belong to the window, so a
// test keeps plain pointers and deletes nothing.
class BedScreensTest : public his::test::ServerFixture {
protected:
    // The tests hand none of these recorders to a screen; they only script the answers and read
    // back what was collected.
    his::test::RecordingNotifier notes;
    his::test::RecordingPopupPort popups;
    his::test::ScriptedDialogPort dialogs;
    // Set answer before the menu is opened. It takes the entry's id, not its label: "CLEANING"
    // picks the entry shown as "To cleaning". The labels of the menu end up in offered.
    ScriptedMenu menu;
    std::unique_ptr<QWidget> window;

    void SetUp() override {
        ServerFixture::SetUp();
        his::setAssetRoot({});
        // A fatal failure here leaves SetUp, and gtest then skips the test body but still runs
        // TearDown, where resetting a window that was never made does nothing.
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        // The expected texts below, such as "Available" and "To cleaning", are the English ones.
        his::Translator::instance().setLanguage("en");
        // A body that mentions WARD gets the single ward; any other search on the path gets the
        // four rooms, whatever ward it names.
        stub->on("POST", kLocations, [](const his::test::RecordedRequest& r) {
            return StubReply::json(r.body.find("WARD") != std::string::npos ? kWards : kRooms);
        });
        // The same three beds come back for any filter or range, and also after a status change,
        // so a new search would still report b1 as AVAILABLE.
        stub->on("POST", "/ipd/bed-patient/search", StubReply::json(kBeds));
        // One tag is the least that works: loaded() waits until the tag list is not empty.
        stub->on("POST", "/ipd/bed-tag/search", StubReply::json(R"({"data":[{"id":"t1","name":"VIP","voided":false}],"totalCount":1})"));
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
    }
    void TearDown() override {
        // The widgets go first, while the stub they talk to is still up.
        window.reset();
        ServerFixture::TearDown();
    }

    // Shows the page of that tab (the board unless told).
    template <class Screen> Screen* openWithWard(int page = his::BedScreen::kBoardPage) {
        // The window becomes the parent and so the owner; the returned pointer is good until
        // TearDown resets the window.
        auto* screen = new Screen(window.get());
        screen->resize(1280, 800);
        window->show();
        // The ward list arrives with a server reply and front() below needs an entry in it. EXPECT
        // is used because gtest's fatal assertions only compile in functions returning void.
        EXPECT_TRUE(his::test::waitFor([&] { return screen->header()->wardList().size() == 1; }, 5000));
        screen->header()->wardChooser()->setSelectedValue(QStringLiteral("w1"));
        // The ward is chosen by a direct call as well as set in the chooser, so the helper does
        // not depend on setSelectedValue reporting the change.
        screen->chooseWard(screen->header()->wardList().front());
        // A page's number is also the index of its tab, so the page constants serve for both.
        screen->header()->tabs()[page]->click();
        return screen;
    }
    // Gives null when the page is not a board, which loaded() accepts; waits therefore call this
    // afresh on each try instead of holding an early pointer.
    static his::ErBedManagement* board(his::BedScreen* screen) { return qobject_cast<his::ErBedManagement*>(screen->page(his::BedScreen::kBoardPage)); }
    // Not loading is not enough by itself, as that can also hold before anything was asked for.
    // Beds and tags must both have arrived, so a stub that returned no tags would make the waits
    // time out.
    static bool loaded(his::ErBedManagement* b) {
        return b && !b->provider().isLoading() && !b->provider().roomBeds().empty() && !b->provider().bedTags().empty();
    }
    // Only direct children are taken, in the order in which they were added to the container; the
    // test of the room order relies on that.
    static QList<his::BedLocationSimple*> blocks(his::ErBedManagement* b) {
        return b->findChild<QWidget*>(QStringLiteral("bedRoomBlocks"))->findChildren<his::BedLocationSimple*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

TEST_F(BedScreensTest, TheBoardShowsTheRoomsInOrderWithTheirGridsAndCards) {
    auto* screen = openWithWard<his::IPDBedScreen>();
    his::ErBedManagement* b = board(screen);
    ASSERT_TRUE(his::test::waitFor([&] { return loaded(board(screen)); }, 5000));
    b = board(screen);
    // The wait above looks at the provider's data, while the checks below read widgets and their
    // widths, which follow from it.
    his::test::settle();
    const auto shown = blocks(b);
    // One block for each room in kRooms, although only r1 and r2 have beds.
    ASSERT_EQ(shown.size(), 4);
    QStringList names;
    for (auto* block : shown) names << block->property("roomName").toString();
    // The letter comes before the numbers, and the numbers go by value: compared as text, "10"
    // would land before "2".
    EXPECT_EQ(names, (QStringList{"B", "1", "2", "10"}));
    // The grid reaches to the highest row and the highest column in use: beds at (1,1) and (2,3)
    // give 2 rows and 3 columns.
    EXPECT_EQ(shown[2]->grid().rows, 2);
    EXPECT_EQ(shown[2]->grid().columns, 3);
    // Two rows of three make 6 cells; 2 hold beds, so 4 are filled with placeholders.
    EXPECT_EQ(shown[2]->findChildren<QWidget*>(QStringLiteral("bedPlaceholder")).size(), 4);
    EXPECT_EQ(shown[2]->width(), 510);
    EXPECT_GE(shown[0]->width(), 200) << "a room without beds is still a block";

    // An occupied bed shows its patient and the red dot; one under maintenance its own status.
    auto cards = b->findChildren<his::BedLocationCard*>();
    // One card for each bed in kBeds. The placeholders are not of the card type, or the count
    // would be higher.
    ASSERT_EQ(cards.size(), 3);
    for (auto* card : cards) {
        const QString id = card->property("bedId").toString();
        // The given name stands both in the bed's patient and in the patient of its admission, so
        // the check holds whichever of the two the card reads.
        if (id == "b3") {
            EXPECT_TRUE(card->nameText().contains(QStringLiteral("Anu"))) << card->nameText().toStdString();
            EXPECT_TRUE(card->showsPatientDot());
        }
        // Without a patient the card falls back to the translated status.
        if (id == "b2") { EXPECT_EQ(card->nameText(), QStringLiteral("Maintenance")); }
        if (id == "b1") { EXPECT_EQ(card->nameText(), QStringLiteral("Available")); }
    }
    // Tab 1 counts the available beds, here b1 alone, and tab 0 counts the three beds of the ward.
    EXPECT_EQ(b->tabs()[1]->count(), 1);
    EXPECT_EQ(b->tabs()[0]->count(), 3);
}

TEST_F(BedScreensTest, ToCleaningFromTheMenuSendsTheStatusAndMovesTheCounters) {
    // The reply carries just the id and the new status, with no room, code or grid position.
    stub->on("PUT", "/ipd/bed/b1", StubReply::json(R"({"id":"b1","voided":false,"status":"CLEANING"})"));
    auto* screen = openWithWard<his::ErBedScreen>();
    ASSERT_TRUE(his::test::waitFor([&] { return loaded(board(screen)); }, 5000));
    his::ErBedManagement* b = board(screen);
    his::BedLocationCard* free = nullptr;
    for (auto* card : b->findChildren<his::BedLocationCard*>())
        if (card->property("bedId").toString() == "b1") free = card;
    ASSERT_NE(free, nullptr);
    // Has to be set before the menu opens, because the menu is answered from it.
    menu.answer = QStringLiteral("CLEANING");
    free->showTableMenu(QPoint(10, 10));
    // The labels can be read straight after the call, while the update goes through the server and
    // needs the wait below.
    EXPECT_EQ(menu.offered, (QStringList{"Admit", "To maintenance", "To cleaning", "Reserve"}));
    // Tab 4 counts the beds being cleaned. The bed search still answers AVAILABLE for b1, so the
    // move from tab 1 to tab 4 must come from the update itself, not from a fresh search.
    ASSERT_TRUE(his::test::waitFor([&] { return b->tabs()[4]->count() == 1; }, 5000));
    EXPECT_EQ(b->tabs()[1]->count(), 0);
    const auto sent = stub->requestsTo("PUT", "/ipd/bed/b1");
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so a missing field or an extra one, such as the rest of the bed,
    // fails the test.
    EXPECT_EQ(his::Json::parse(sent[0].body), his::Json::parse(R"({"requestType":"bedUpdate","status":"CLEANING"})"));
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "success");

    // An occupied bed opens no menu.
    menu.offered.clear();
    for (auto* card : b->findChildren<his::BedLocationCard*>())
        if (card->property("bedId").toString() == "b3") card->showTableMenu(QPoint(10, 10));
    // The list was emptied first; otherwise the labels of the earlier menu would still be there
    // and hide whether a new one opened.
    EXPECT_TRUE(menu.offered.isEmpty());
}

TEST_F(BedScreensTest, AdmitOnTheIntensiveCareBoardOpensTheDialogWithTheIcuKind) {
    // The one service offered belongs to r2, the room of bed b1, which is admitted below.
    stub->on("POST", "/main/location-service/search",
             StubReply::json(R"({"data":[{"id":"ls1","voided":false,"locationId":"r2"}],"totalCount":1})"));
    auto* screen = openWithWard<his::ICUBedScreen>();
    ASSERT_TRUE(his::test::waitFor([&] { return loaded(board(screen)); }, 5000));
    EXPECT_EQ(screen->header()->tabs().size(), 3u) << "no booking tab on the intensive-care board";
    for (auto* card : board(screen)->findChildren<his::BedLocationCard*>())
        if (card->property("bedId").toString() == "b1") {
            // This is the id of the entry; its label is "Admit" with a capital.
            menu.answer = QStringLiteral("admit");
            card->showTableMenu(QPoint(10, 10));
        }
    // The dialog does not have to be open when showTableMenu returns, hence the wait.
    ASSERT_TRUE(his::test::waitFor([&] { return dialogs.opened.size() == 1; }, 5000));
    // The kind comes from the screen, since the bed data is the same as in the other tests. If the
    // argument were missing, at() would throw and fail the test.
    EXPECT_EQ(dialogs.opened[0].arguments.at("baseType"), his::Json("ICU"));
}

// Adds a fixed time and bookings placed around it. Bed b1 has two bookings and b2 none, which
// covers both the choice of one booking and the empty case.
class BedBookTest : public BedScreensTest {
protected:
    // As a member it is set when the fixture is constructed, before SetUp and before any screen
    // asks for the time. The calendar positions below are counted from 1 March, 10:00.
    his::ScopedClock clock{his::DateTime::local(2025, 3, 1, 10, 0)};
    void SetUp() override {
        BedScreensTest::SetUp();
        // Bed b2 has no bedType on purpose, to show what its label looks like without one.
        stub->on("POST", "/ipd/bed/search", StubReply::json(R"({"data":[
            {"id":"b1","voided":false,"code":"1","bedType":{"id":"t","voided":false,"name":"Standard"},"status":"AVAILABLE"},
            {"id":"b2","voided":false,"code":"2","status":"OCCUPIED"}],"totalCount":2})"));
        // Booking s2 starts two calendar days after the fixed date and s1 two days before it, so
        // one card falls inside the calendar's window and the other starts to the left of it.
        stub->on("POST", "/ipd/bed-patient-assignment-map/search", StubReply::json(R"({"data":[
            {"id":"s2","voided":false,"bedId":"b1","status":"PENDING","startDatetime":"2025-03-03T09:00:00","endDateTime":"2025-03-07T09:00:00",
             "patient":{"id":"p1","voided":false,"fullName":"Bold"}},
            {"id":"s1","voided":false,"bedId":"b1","status":"OCCUPIED","startDatetime":"2025-02-27T08:00:00","endDateTime":"2025-03-02T08:00:00"}],
            "totalCount":2,"totalPage":1})"));
    }
};

TEST_F(BedBookTest, TheBookTabShowsTheLatestBookingInTheListAndEveryBookingOnTheCalendar) {
    auto* screen = openWithWard<his::IPDBedScreen>();
    ASSERT_EQ(screen->header()->tabs().size(), 4u);
    screen->header()->tabs()[his::BedScreen::kBookingPage]->click();
    EXPECT_EQ(screen->pages()->currentIndex(), his::BedScreen::kBookingPage);
    auto* book = qobject_cast<his::IPDBedBook*>(screen->page(his::BedScreen::kBookingPage));
    ASSERT_NE(book, nullptr);
    // Both beds are expected here, b2 included although it has no booking. The loading flag is
    // checked too, as the beds could be there before their bookings.
    ASSERT_TRUE(his::test::waitFor([&] { return book->provider().bedsWithSlots().size() == 2 && !book->provider().isLoading(); }, 5000));
    his::test::settle();
    // One tab for each room of the ward, with no extra tab for the ward as a whole.
    EXPECT_EQ(book->roomTabs()->count(), 4);
    // The button names the view it leads to, so "View calendar" means that the list is showing.
    EXPECT_EQ(book->viewSwitch()->text(), QStringLiteral("View calendar"));

    his::AppTable* table = book->table();
    ASSERT_NE(table, nullptr);
    // One row for each bed, not for each booking: b1 has two bookings and still takes one row.
    ASSERT_TRUE(his::test::waitFor([&] { return table->model().rowCount() == 2; }, 5000));
    const auto cell = [&](int row, int column) { return table->model().data(table->model().index(row, column), Qt::DisplayRole).toString(); };
    EXPECT_EQ(cell(0, 1), QStringLiteral("Standard - 1"));
    // The start of s2. The earlier booking s1, from 27 February, is left out of the list.
    EXPECT_EQ(cell(0, 2), QStringLiteral("2025-03-03"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("Bold"));
    // The type is empty but the separator stays, so the label starts with a space.
    EXPECT_EQ(cell(1, 1), QStringLiteral(" - 2"));
    // A bed without a booking keeps its row and leaves the date blank.
    EXPECT_EQ(cell(1, 2), QString());

    book->viewSwitch()->click();
    his::FrozenGridView* calendar = book->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(book->viewSwitch()->text(), QStringLiteral("View list"));
    // The bed column of 130 plus 30 days of 70 each: 130 + 2100 = 2230. The header area checked
    // next spans the days only, hence 2100.
    EXPECT_EQ(calendar->property("calendarWidth").toInt(), 2230);
    EXPECT_EQ(calendar->headerArea()->widget()->width(), 30 * 70);
    // The cards sit in the scrolled body, which begins after the bed column; adding 130 turns
    // their x into a position in the whole calendar.
    std::map<QString, int> xs;
    for (QWidget* card : calendar->bodyArea()->widget()->findChildren<QWidget*>(QStringLiteral("slotPatientCard")))
        xs[card->property("bookingId").toString()] = card->x() + 130;
    // Checked before the lookups, because operator[] on a map would add a missing booking with
    // position 0.
    EXPECT_EQ(xs.size(), 2u);
    // From 1 March 10:00 to 3 March 09:00 is less than two full days, yet the card moves by two
    // columns, to 270: dates are counted, not spans of 24 hours.
    EXPECT_EQ(xs["s2"], 130 + 2 * 70) << "47 hours after the window's start: two calendar days on";
    // The start is not clamped to the window: 130 - 140 gives -10, so the card itself lies at -140
    // in the body.
    EXPECT_EQ(xs["s1"], 130 - 2 * 70) << "two whole days before the window: over the bed column";
}

// Serves the figures of the dashboard one by one, with one of them failing, so a test can see that
// a failure stays within its own card.
class BedDashboardTest : public BedScreensTest {
protected:
    void SetUp() override {
        BedScreensTest::SetUp();
        // Only two statuses are reported; a counter for another status has to manage without an
        // entry.
        stub->on("POST", "/ipd/bed/bedSlotCountById", StubReply::json(R"({"data":[{"count":3,"status":"AVAILABLE"},
            {"count":2,"status":"OCCUPIED"}],"totalCount":2})"));
        stub->on("POST", "/ipd/dashboard/bed-turnover-rate", StubReply::json("4"));
        stub->on("POST", "/ipd/dashboard/bed-turnover-interval", StubReply::json("2.5"));
        stub->on("POST", "/ipd/dashboard/average-length-of-stay", StubReply::json("6"));
        // Fails on purpose, while the counts above still arrive.
        stub->on("POST", "/ipd/dashboard/bed-occupancy-rate", StubReply::json(R"({"message":"down"})", 500));
        // The second admission has no bed, and the two ages lie far apart so that they fall into
        // different age groups.
        stub->on("POST", "/ipd/admission/search", StubReply::json(R"({"data":[
            {"id":"a1","voided":false,"patient":{"id":"p1","voided":false,"fullName":"Bold","gender":"MALE","age":45},
             "bed":{"id":"b1","voided":false,"code":"201","bedType":{"id":"t","voided":false,"name":"Standard"}}},
            {"id":"a2","voided":false,"patient":{"id":"p2","voided":false,"fullName":"Saraa","gender":"FEMALE","age":17}}],
            "totalCount":2})"));
    }
    static his::BedDashboard* dashboard(his::BedScreen* screen) {
        return qobject_cast<his::BedDashboard*>(screen->page(his::BedScreen::kDashboardPage));
    }
};

// The counters and indicators show the fetched figures, a failed one a dash; the lists and the
// age-group chart show the admitted patients.
TEST_F(BedDashboardTest, TheDashboardShowsTheFetchedFiguresAndADashForAFailedOne) {
    auto* screen = openWithWard<his::IPDBedScreen>(his::BedScreen::kDashboardPage);
    his::BedDashboard* page = dashboard(screen);
    ASSERT_NE(page, nullptr);
    // The total is 3 + 2 = 5. Waiting for the replies as well makes sure the failed one is in
    // before its dash is checked.
    ASSERT_TRUE(his::test::waitFor([&] { return ServerFixture::waitForReplies() && page->counter(0)->valueLabel()->text() == "5"; }, 5000));
    EXPECT_EQ(page->counter(1)->valueLabel()->text(), QStringLiteral("3"));
    // A status missing from the reply counts as 0; the dash is kept for a figure that could not be
    // fetched.
    EXPECT_EQ(page->counter(4)->valueLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(page->indicatorCard(his::BedIndicator::TurnoverRate)->valueLabel()->text(), QStringLiteral("4"));
    EXPECT_EQ(page->indicatorCard(his::BedIndicator::TurnoverInterval)->valueLabel()->text(), QStringLiteral("2.5 day(s)"));
    // The rate is not worked out from the 2 occupied beds out of 5, which are known and shown
    // beside it; without the server's figure it stays a dash.
    EXPECT_EQ(page->occupancyCard()->rateLabel()->text(), QStringLiteral("—"));
    EXPECT_EQ(page->occupancyCard()->occupiedLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(page->occupancyCard()->bedsLabel()->text(), QStringLiteral("5"));
    // The last request is the one that counts, as earlier ones may have gone out before the ward
    // was chosen. The counters already show figures, so at least one exists.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("POST", "/ipd/bed/bedSlotCountById").back().body).at("locationId"), "w1");

    ASSERT_TRUE(his::test::waitFor([&] { return page->admittedTable()->model().rowCount() == 2; }, 5000));
    const auto& model = page->admittedTable()->model();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Bold"));
    // Type and code are joined by a space here, unlike the " - " of the booking list.
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("Standard 201"));
    // The stub gives the same two admissions to any search on that path, so this table has two
    // rows as well.
    EXPECT_EQ(page->dischargedTable()->model().rowCount(), 2);
    // Ages 45 and 17 make two groups.
    EXPECT_EQ(page->provider().ageGroups().size(), 2u);
    EXPECT_NE(page->ageGroupChart(), nullptr);
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("bedWeeklySampleNote")), nullptr);

    // The counter's picture, a white line drawing, stands out from its card.
    his::InfoCard* counter = page->counter(0);
    auto* picture = counter->findChild<his::AppSvg*>();
    ASSERT_NE(picture, nullptr);
    // The whole card is grabbed, so the picture is drawn over the card's real background.
    const QImage drawn = counter->grab().toImage();
    // The picture may sit inside inner widgets, so its corner is converted to the card's
    // coordinates, the ones the image uses.
    const QRect area(picture->mapTo(counter, QPoint(0, 0)), picture->size());
    // 1 is the lowest contrast ratio there is, that of two equal colours.
    double most = 1;
    // QRect's bottom() and right() are the last row and column inside the area, hence the <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            most = std::max(most, his::theme::contrastRatio(drawn.pixelColor(x, y), his::theme::current().card));
    // Most pixels of a line drawing are background, so the best pixel decides, not an average.
    EXPECT_GE(most, 3.0) << "the counter's picture on its card";
}

class BedListTest : public BedScreensTest {
protected:
    static his::BedList* list(his::BedScreen* screen) { return qobject_cast<his::BedList*>(screen->page(his::BedScreen::kListPage)); }
};

TEST_F(BedListTest, TheListShowsTheWardsBedsAndATagChoiceSendsTheBed) {
    stub->on("PUT", "/ipd/bed/b1", StubReply::json(R"({"id":"b1","voided":false})"));
    auto* screen = openWithWard<his::ErBedScreen>(his::BedScreen::kListPage);
    his::BedList* page = list(screen);
    ASSERT_NE(page, nullptr);
    // The rows and the tags come from separate requests; the chooser used below needs both.
    ASSERT_TRUE(his::test::waitFor([&] { return page->table()->model().rowCount() == 3 && !page->provider().bedTags().empty(); }, 5000));
    EXPECT_EQ(page->table()->holder().meta().tableKey, std::optional<std::string>("er_bed_list"));
    const auto& model = page->table()->model();
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("201"));
    // Row 1 is b2: the rows keep the order of the reply, and the status is shown translated.
    EXPECT_EQ(model.data(model.index(1, 8), Qt::DisplayRole).toString(), QStringLiteral("Maintenance"));
    // The board asks for its hundred beds too; the list asks for its first sixteen.
    bool listPage = false;
    // The board's and the list's requests may come in either order, so the loop looks through them
    // instead of taking the last.
    for (const auto& sent : stub->requestsTo("POST", "/ipd/bed-patient/search"))
        listPage = listPage || his::Json::parse(sent.body).at("range") == his::Json::parse(R"({"count":16,"page":0})");
    EXPECT_TRUE(listPage);

    his::test::settle();
    // Each bed can have such a chooser and findChild returns just one, with no promise about its
    // row. That is why the wait below accepts an update of any of the three beds.
    auto* chooser = page->table()->findChild<QAbstractButton*>(QStringLiteral("bedTagChooser"));
    ASSERT_NE(chooser, nullptr);
    // The id of the tag; the menu shows its name, "VIP".
    menu.answer = QStringLiteral("t1");
    chooser->click();
    EXPECT_EQ(menu.offered, (QStringList{"VIP"}));
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("PUT", "/ipd/bed/b1").empty() || !stub->requestsTo("PUT", "/ipd/bed/b2").empty()
                                                || !stub->requestsTo("PUT", "/ipd/bed/b3").empty(); }, 5000));
    // The outcome is told in a popup, which can follow only after the update was sent, so it gets
    // its own wait.
    ASSERT_TRUE(his::test::waitFor([&] { return popups.shown.size() == 1; }, 5000));
}

// The intensive-care screen's list follows no ward: it asks for no beds.
TEST_F(BedListTest, TheIntensiveCareListAsksForNoBeds) {
    auto* screen = openWithWard<his::ICUBedScreen>(his::BedScreen::kListPage);
    his::BedList* page = list(screen);
    ASSERT_NE(page, nullptr);
    // The table is empty from the start, so the zero below means something only once the
    // outstanding replies are in.
    ASSERT_TRUE(ServerFixture::waitForReplies());
    his::test::settle();
    EXPECT_EQ(page->table()->model().rowCount(), 0);
    // The helper did choose ward w1 on the screen, but the choice does not reach this list.
    EXPECT_FALSE(page->provider().ward().has_value());
}

} // namespace bed_screens_test
