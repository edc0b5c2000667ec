// The e-receipt list on the stub with a fixed clock: the grid's first search and its cells, a new
// period's new grid, the cancellation from the row menu that fetches the same page again, and the
// sidebar's billing group that opens the screen.
#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/billing/billing_records.h"
#include "core/store/color_tables.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/menu_session.h"
#include "support/mounted_window.h"
#include "support/period_filter.h"
#include "support/recording_ports.h"
#include "support/grid_screen_fixture.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/table_cells.h"
#include "support/wait_for.h"
#include "ui/billing/ebarimt_list_screen.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/frame/menu_tiles.h"

namespace his {
namespace ebarimt_list_screen_test {

using test::StubReply;

// Drives the list screen from outside and reads its effects in two places: the table model for
// what is shown, and the stub's recorded bodies for what was asked. The first fixture mounts the
// screen alone, so its tests can step the calendar, change pages and run row actions; the second
// starts from the signed-in menu and reaches the same screen by clicks. Searches are counted in
// order, so an index in searches() names the step that caused it. Stubbed routes have to be in
// place before a screen is shown, as showing it sends the first search.
constexpr const char* kSearch = "/billing/ebarimt/search";
// The whole day of the fixed clock, from its first second to its last, in the text form that the
// period filter takes.
constexpr const char* kToday = "2024-05-01 00:00:00 - 2024-05-01 23:59:59";

// A person's receipt with its lottery, sent, and an organisation's, cancelled.
constexpr const char* kPage = R"({"data":[
    {"id":"eb/1 a","ddtd":"000123456789012345678901234567890","lottery":"ЖЖ 12345678","qrData":"1234567890123456",
     "patientId":"pat-001","invoiceId":1001,"totalAmount":85000.0,"vatAmount":7727.27,"status":"sent",
     "dateCreated":"2024-05-01T09:10:00",
     "patient":{"id":"pat-001","code":"P-100001","name":[{"lastName":"Дорж","firstName":"Бат"}]}},
    {"id":"eb-2","ddtd":"000987654321098765432109876543210","qrData":"6543210987654321","merchantRegno":"5012345",
     "merchantName":"Qorvane Trade LLC","patientId":"pat-002","invoiceId":1002,"totalAmount":25000.0,
     "vatAmount":2272.73,"status":"cancelled","dateCreated":"2024-05-01T08:05:00",
     "patient":{"id":"pat-002","code":"P-100002","name":[{"lastName":"Бат","firstName":"Номин"}]}}
  ],"totalCount":40,"totalPage":3})";

// A flat copy of the column fields under test. The defaulted comparison lets a whole list be
// checked with one EXPECT_EQ, order included.
struct Column {
    int number;
    std::string key;
    std::string label;
    EnumTableColumnType type;
    bool operator==(const Column&) const = default;
};

class EBarimtListScreenTest : public test::GridScreenFixture<EBarimtListScreen> {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The same page answers each search whatever page or period it asks for, so tests tell
        // searches apart by their bodies and not by the rows.
        stub->on("POST", kSearch, StubReply::json(kPage));
        // The id holds a slash and a space, so the cancellation has to bring both through to the
        // stub for this route to match.
        stub->on("DELETE", "/billing/ebarimt/eb/1 a", StubReply::json(R"({"id":"eb/1 a","status":"cancelled"})"));
        showScreen(QSize(1400, 900));
        settleLoad();
    }
    // Two is the number of records in kPage, whose totalCount of 40 covers further pages.
    void settleLoad() { waitForRows(2); }
    std::vector<Json> searches() const { return bodiesPostedTo(kSearch); }

    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    // Holds the answers given to pop-ups and records the ones shown, so no real dialog has to be
    // operated.
    test::RecordingPopupPort popups;
};

TEST_F(EBarimtListScreenTest, TheFirstSearchAsksForTodaySixteenRowsAPage) {
    const auto sent = searches();
    // Exactly one: the mounting must not search twice, and sent[0] is read next.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["filter"], test::dateCreatedBetween(kToday));
    EXPECT_EQ(sent[0]["range"], Json({{"count", 16}, {"page", 0}}));
    // No sort may be expressed by leaving the key out or by an empty list; both pass.
    EXPECT_TRUE(!sent[0].contains("sort") || sent[0]["sort"].empty()) << sent[0].dump();

    const AppTableMeta& meta = table()->holder().meta();
    EXPECT_EQ(meta.type, EnumTableType::full);
    EXPECT_EQ(meta.rowHeight, 34);
    EXPECT_EQ(meta.itemCount, 16);
    using K = EnumTableColumnType;
    // The number is the column's key in the meta and the list is in display order. The row number
    // column has no field behind it, hence its empty key, which cell() also uses to read it.
    const std::vector<Column> expected{
        {10, "", "№", K::rowIndex},
        {20, "dateCreated", "Date_created", K::datetime},
        {30, "lottery", "Lottery", K::string},
        {40, "patient/code", "Patient_ID", K::string},
        {50, "patient/fullName", "Full_name", K::string},
        {70, "type", "Type", K::string},
        {80, "merchantRegno", "Merchant_regno", K::string},
        {90, "merchantName", "Merchant_name", K::string},
        {100, "status", "Status", K::status},
    };
    std::vector<Column> columns;
    for (const auto& [number, c] : meta.columns) columns.push_back({number, c.key, c.label, c.type});
    EXPECT_EQ(columns, expected);
    // The width is not part of Column, so the narrow number column is checked by itself.
    EXPECT_EQ(meta.columns.front().column.width, 50);
}

TEST_F(EBarimtListScreenTest, TheRowsShowThePersonAndTheOrganisation) {
    // The stubbed page is parsed again to build the expected name and type from the same records
    // that the grid received.
    const Json page = parseJsonOrThrow(kPage);
    struct Row {
        const char* what;
        int row;
        const char* date;
        const char* lottery;
        const char* code;
        const char* type;
        const char* regno;
        const char* merchant;
        const char* status;
        Argb color;
    };
    // The merchant fields decide the type: the first record has none and reads "Individual", the
    // second has a merchantRegno and reads "Organization". Values that a record lacks, such as the
    // second one's lottery, are empty cells. Dates lose their seconds, so 09:10:00 shows as 09:10.
    const Row cases[] = {
        {"a person", 0, "2024-05-01 09:10", "ЖЖ 12345678", "P-100001", "Individual", "", "", "SENT", material::kBlue},
        {"an organisation", 1, "2024-05-01 08:05", "", "P-100002", "Organization", "5012345", "Qorvane Trade LLC",
         "CANCELLED", material::kRed},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cell(c.row, "").toString(), QString::number(c.row + 1));
        EXPECT_EQ(cell(c.row, "dateCreated").toString(), QString::fromUtf8(c.date));
        EXPECT_EQ(cell(c.row, "lottery").toString(), QString::fromUtf8(c.lottery));
        EXPECT_EQ(cell(c.row, "patient/code").toString(), QString::fromUtf8(c.code));
        const EBarimt record = EBarimt::fromJson(page["data"][std::size_t(c.row)]);
        // The expectation comes from fullName(), so this test does not fix the order of first and
        // last name.
        EXPECT_EQ(cell(c.row, "patient/fullName").toString(), QString::fromStdString(record.patient->fullName()));
        // The writer's kind in the interface's language (English here), not the record's Mongolian.
        ASSERT_EQ(Translator::instance().language(), QStringLiteral("en"));
        EXPECT_EQ(cell(c.row, "type").toString(), QString::fromUtf8(c.type));
        // Checked twice on purpose: the literal fixes the English word, and this line ties it to
        // the record's own key.
        EXPECT_EQ(cell(c.row, "type").toString(), translate(record.typeKey()));
        EXPECT_EQ(cell(c.row, "merchantRegno").toString(), QString::fromUtf8(c.regno));
        EXPECT_EQ(cell(c.row, "merchantName").toString(), QString::fromUtf8(c.merchant));
        // The label is taken from the status map. A status without a label would make the expected
        // text empty.
        EXPECT_EQ(cell(c.row, "status").toString(), statusMap().label(c.status).value_or(QString()));
        EXPECT_EQ(cell(c.row, "status", AppTableModel::ColorRole).value<QColor>().rgba(), c.color);
    }
}

TEST_F(EBarimtListScreenTest, ANewPeriodBuildsANewGridThatSearchesIt) {
    // Kept just for comparing addresses; it is not used as a widget once the period has changed.
    QWidget* before = table();
    // One step moves the period by a day, from 1 May to 2 May, and the search starts again from
    // page 0.
    screen->calendar()->stepForward();
    settleLoad();
    EXPECT_NE(table(), before);
    EXPECT_EQ(screen->holder().filterValue(), "2024-05-02 00:00:00 - 2024-05-02 23:59:59");
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["filter"], test::dateCreatedBetween("2024-05-02 00:00:00 - 2024-05-02 23:59:59"));
    EXPECT_EQ(sent[1]["range"], Json({{"count", 16}, {"page", 0}}));

    // The same period again keeps the grid.
    before = table();
    // Both ends are midnight of 2 May, which is the period already shown after widening to whole
    // days.
    screen->holder().onChangeDateValue(DateTime::local(2024, 5, 2, 0, 0), DateTime::local(2024, 5, 2, 0, 0));
    // Gives an unwanted search the chance to go out before the count is compared.
    test::settle();
    EXPECT_EQ(table(), before);
    EXPECT_EQ(searches().size(), 2u);
}

TEST_F(EBarimtListScreenTest, CancelFromTheRowMenuSendsTheDeleteAndFetchesTheSamePageAgain) {
    // Pages count from 0, so this is the second one. With 40 records at 16 a page there are three
    // pages (16, 16 and 8), so it exists.
    table()->pagination()->goToPage(1);
    settleLoad();
    ASSERT_EQ(searches().size(), 2u);
    EXPECT_EQ(searches().back()["range"]["page"], 1);

    const TableRow row = table()->model().rowAt(0);
    // The actions are worked out for each row, so they are asked for with the row that will be
    // cancelled.
    const auto actions = table()->holder().meta().rowActions(row);
    ASSERT_EQ(actions.size(), 1u);
    const AppTableCellActionMeta& cancel = actions.front();
    EXPECT_EQ(cancel.label, "Cancel");
    EXPECT_EQ(cancel.width, 40);
    EXPECT_EQ(cancel.height, 40);
    EXPECT_EQ(cancel.iconSize, 20);
    EXPECT_FALSE(cancel.icon);
    ASSERT_TRUE(cancel.onTap);

    QWidget* grid = table();
    // Set before the tap, because the confirmation asks for its answer while the action runs.
    popups.answers = {true};
    cancel.onTap(row);
    // Waits for the third search and not for rows, since the grid holds two rows before and after
    // the reload alike.
    ASSERT_TRUE(test::waitFor([&] { return searches().size() == 3u; }, 5000));
    settleLoad();
    ASSERT_EQ(stub->requestsTo("DELETE", "/billing/ebarimt/eb/1 a").size(), 1u);
    // The order matters: the question comes first and the success message follows the DELETE.
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[0].kind, "confirmation");
    EXPECT_EQ(popups.shown[1].kind, "success");
    EXPECT_EQ(popups.shown[1].text, QStringLiteral("Амжилттай."));
    // The same grid fetched its page again, with the same period.
    EXPECT_EQ(table(), grid);
    const auto sent = searches();
    EXPECT_EQ(sent[2]["filter"], test::dateCreatedBetween(kToday));
    // Page 1 again; a reload that fell back to page 0 would lose the user's place.
    EXPECT_EQ(sent[2]["range"], Json({{"count", 16}, {"page", 1}}));

    // The row menu's entry asks again; "No" sends nothing and fetches nothing.
    popups.answers = {false};
    // The second way to the same action: the menu finds it by row and label instead of calling
    // onTap directly.
    table()->handleRowMenuChoice(0, QStringLiteral("Cancel"));
    test::settle();
    // The recorder keeps the two earlier pop-ups, so the new question is the third.
    ASSERT_EQ(popups.shown.size(), 3u);
    EXPECT_EQ(popups.shown[2].kind, "confirmation");
    // Outstanding replies are awaited first, so the unchanged counts below are final.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("DELETE", "/billing/ebarimt/eb/1 a").size(), 1u);
    EXPECT_EQ(searches().size(), 3u);
}

// The sample menu's billing group: its entry has its icon and opens the list.
class EBarimtListRouteTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The session and its menu come first and the window last, as the window builds its tiles
        // from them.
        test::signInWithMenu(prefs(), *stub, R"([{"title":"Dashboard","path":"/dashboard"},
            {"title":"Billing","path":"/billing","subMenu":[{"title":"ebarimt_list","path":"/ebarimtList"}]}])");
        stub->on("POST", kSearch, StubReply::json(kPage));
        mounted = std::make_unique<test::MountedWindow>();
    }
    void TearDown() override {
        // The window goes before the stub: its pending deletions run and open requests are
        // answered while the server fixture still stands.
        mounted.reset();
        test::settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // Tiles are found by object name, made of a prefix and the path. The result is null until the
    // menu has been built, which the first wait relies on.
    MenuListItemTile* tile(const char* path) {
        return mounted->window().findChild<MenuListItemTile*>(QStringLiteral("menuTile:") + QLatin1String(path));
    }
    void tap(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        test::settle();
    }

    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    std::unique_ptr<test::MountedWindow> mounted;
};

TEST_F(EBarimtListRouteTest, TheBillingGroupOpensTheList) {
    // The child tile exists while its group is still closed, so its icon can be checked before
    // anything is clicked.
    ASSERT_TRUE(test::waitFor([&] { return tile("/billing") && tile("/ebarimtList"); }, 5000));
    EXPECT_EQ(tile("/ebarimtList")->icon()->asset(), QStringLiteral("assets/svg/ebarimt_list.svg"));
    tap(tile("/billing"));
    // Opening the group makes the child visible, and a click needs it visible.
    ASSERT_TRUE(test::waitFor([&] { return tile("/ebarimtList")->isVisible(); }, 5000));
    tap(tile("/ebarimtList"));
    // The cast gives null for any other page, so the wait ends when the list is the current one.
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<EBarimtListScreen*>(mounted->currentPage()); }, 5000));
    auto* screen = qobject_cast<EBarimtListScreen*>(mounted->currentPage());
    ASSERT_TRUE(test::waitFor([&] { return screen->table() && screen->table()->model().rowCount() == 2; }, 5000));
    // Opening the screen through the menu must also search just once, as mounting it directly
    // does.
    ASSERT_EQ(stub->requestsTo("POST", kSearch).size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(stub->requestsTo("POST", kSearch)[0].body)["filter"], test::dateCreatedBetween(kToday));
}

} // namespace ebarimt_list_screen_test
} // namespace his
