// The order-detail list on the stub with a fixed clock: the grid's first search and its columns,
// the cells of booked and unbooked lines, "Book" only on an unbooked line and what it opens, and a
// new grid for every chosen period, the same days too.
#include <memory>
#include <string>
#include <vector>

#include <QColor>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/orders/order_records.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "support/period_filter.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/grid_screen_fixture.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/table_cells.h"
#include "support/wait_for.h"
#include "ui/billing/order_detail_list_screen.h"
#include "ui/common/app_glyph.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace his {
namespace order_detail_list_screen_test {

using test::StubReply;

// The stub gives the same four order lines to every search, and the tests look at what the screen
// makes of them and at what it sends. The shared grid fixture supplies the screen, its table and
// the posted bodies, while scripted dialog and notifier ports record what a row action causes.
// SetUp registers the reply, shows the screen and waits for the rows, so each test starts after
// exactly one search. Since a reload brings identical rows, a test tells it apart by the number of
// searches and by the grid object itself.
constexpr const char* kSearch = "/main/order-detail/search";

// An unbooked insured line, one on a slot, one in a queue and on a slot, and one without patient.
constexpr const char* kPage = R"({"data":[
    {"id":"od-1","dateCreated":"2024-05-01T09:10:00","patientId":"p1","serviceId":"s1","totalAmount":15000.0,
     "paymentStatus":"UNPAID","orderDetailStatus":"ACTIVE","emd":true,
     "patient":{"id":"p1","phone":"99112233","name":[{"lastName":"Дорж","firstName":"Бат"}]},
     "service":{"id":"s1","name":"Дотрын эмчийн үзлэг","baseType":"OPD"},
     "creatorUser":{"id":"u1","fullName":"Сараа"}},
    {"id":"od-2","dateCreated":"2024-05-01T09:00:00","patientId":"p1","appointmentSlotId":"slot-1",
     "paymentStatus":"PAID","patient":{"id":"p1","name":[{"lastName":"Дорж","firstName":"Бат"}]}},
    {"id":"od-3","dateCreated":"2024-05-01T08:50:00","patientId":"p1","appointmentSlotId":"slot-2",
     "queueEntryId":"qe-1","patient":{"id":"p1","name":[{"lastName":"Дорж","firstName":"Бат"}]}},
    {"id":"od-4","dateCreated":"2024-05-01T08:40:00","paymentStatus":"UNPAID"}
  ],"totalCount":4,"totalPage":1})";

// Reduces a column's settings to the parts worth comparing. The defaulted equality lets two whole
// vectors be compared at once, order included.
struct Column {
    int number;
    std::string key;
    std::string label;
    EnumTableColumnType type;
    bool operator==(const Column&) const = default;
};

class OrderDetailListScreenTest : public test::GridScreenFixture<OrderDetailListScreen> {
protected:
    // The reply has to be registered before the screen is shown, because showing it starts the
    // first search.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPage));
        showScreen();
        settleLoad();
    }
    // Four is the row count of every reply here, so this tells that a load is finished but not
    // which one.
    void settleLoad() { waitForRows(4); }
    // Asks the table's own settings for the actions of one row, so the result depends on that
    // row's values just as in the running grid.
    std::vector<AppTableCellActionMeta> actionsOf(int row) const {
        return table()->holder().meta().rowActions(table()->model().rowAt(row));
    }
    std::vector<Json> searches() const { return bodiesPostedTo(kSearch); }

    // Half past nine on 1 May 2024; "today" in the first search follows from it.
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    test::ScriptedDialogPort dialogs;
    test::RecordingNotifier notices;
};

TEST_F(OrderDetailListScreenTest, TheFirstSearchAsksForTodayNewestFirstFifteenRowsAPage) {
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    // The period covers the whole day up to its last second, not just up to the fixed 09:30.
    EXPECT_EQ(sent[0]["filter"], test::dateCreatedBetween("2024-05-01 00:00:00 - 2024-05-01 23:59:59"));
    // Pages count from zero, and the count equals the grid's itemCount checked below.
    EXPECT_EQ(sent[0]["range"], Json({{"count", 15}, {"page", 0}}));
    ASSERT_EQ(sent[0]["sort"].size(), 1u);
    EXPECT_EQ(sent[0]["sort"][0]["name"], "dateCreated");
    EXPECT_EQ(sent[0]["sort"][0]["ascending"], false);

    const AppTableMeta& meta = table()->holder().meta();
    EXPECT_EQ(meta.type, EnumTableType::full);
    EXPECT_EQ(meta.rowHeight, 34);
    EXPECT_EQ(meta.itemCount, 15);
    EXPECT_TRUE(meta.showSearch);
    EXPECT_TRUE(meta.showPagination);
    EXPECT_FALSE(meta.showSummary);
    using K = EnumTableColumnType;
    // The leading number identifies a column and is no position: 15 follows 1 and 12 follows 15.
    // The vector lists the columns in the order the settings hold them, so a reordering fails the
    // test as well as a changed key, label or type.
    const std::vector<Column> expected{
        {1, "id", "№", K::rowIndex},
        {15, "dateCreated", "Date_created", K::datetime},
        {12, "creatorUser/fullName", "Creator", K::string},
        {4, "patient/fullName", "Patient", K::string},
        {6, "patient/phone", "Phone", K::string},
        {7, "service/name", "Service", K::string},
        {19, "emd", "EMD", K::string},
        {8, "service/baseType", "Type", K::status},
        {9, "totalAmount", "Amount", K::currency},
        {11, "paymentStatus", "Payment_status", K::status},
        {16, "examination_type", "Examination_type", K::status},
        {17, "orderDetailStatus", "Status", K::status},
    };
    std::vector<Column> columns;
    for (const auto& [number, c] : meta.columns) columns.push_back({number, c.key, c.label, c.type});
    EXPECT_EQ(columns, expected);
    // From here columns are looked up by number, which stays valid wherever the column stands.
    EXPECT_EQ(findColumn(meta.columns, 1)->width, 60);
    EXPECT_EQ(findColumn(meta.columns, 19)->width, 40);
    EXPECT_TRUE(findColumn(meta.columns, 15)->disableSearch);
    EXPECT_TRUE(findColumn(meta.columns, 19)->disableSearch);
}

TEST_F(OrderDetailListScreenTest, TheCellsShowTheLineAndHowItWasBooked) {
    EXPECT_EQ(cell(0, "creatorUser/fullName").toString(), QStringLiteral("Сараа"));
    EXPECT_EQ(cell(0, "patient/phone").toString(), QStringLiteral("99112233"));
    EXPECT_EQ(cell(0, "service/name").toString(), QStringLiteral("Дотрын эмчийн үзлэг"));
    // The first line has neither a slot nor a queue entry, so its booking cell is blank.
    EXPECT_EQ(cell(0, "examination_type").toString(), QString());
    struct Booked {
        int row;
        const char* type;
        Argb color;
    };
    // Row 2 has both a slot and a queue entry and must count as "queue"; row 1 has only a slot and
    // is an "appointment". The queue entry therefore takes precedence.
    for (const Booked& b : {Booked{1, "appointment", 0xFF2979FFu}, Booked{2, "queue", 0xFFB39DDBu}}) {
        SCOPED_TRACE(b.type);
        // The reply holds no such field: the value is worked out from the slot and queue ids. The
        // row keeps the plain word, and the colour is asked for separately through the model's
        // colour role.
        EXPECT_EQ(table()->model().rowAt(b.row).values().value("examination_type", Json()), Json(b.type));
        EXPECT_EQ(cell(b.row, "examination_type", AppTableModel::ColorRole).value<QColor>().rgba(), b.color);
    }
}

TEST_F(OrderDetailListScreenTest, OnlyAnInsuredLineShowsTheShield) {
    const AppTableColumnMeta* insured = findColumn(table()->holder().meta().columns, 19);
    ASSERT_TRUE(insured && insured->cellBuilder);
    // Called directly, the builder hands over a mark that belongs to no grid here, so the test
    // holds it and deletes it.
    std::unique_ptr<QObject> mark(insured->cellBuilder(table()->model().rowAt(0)));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->property("codePoint").toUInt(), Glyph::healthAndSafety);
    EXPECT_EQ(qobject_cast<QWidget*>(mark.get())->toolTip(), QStringLiteral("Даатгалтай"));
    // A line without the flag gets no widget at all, not an empty one.
    EXPECT_EQ(insured->cellBuilder(table()->model().rowAt(1)), nullptr);
}

TEST_F(OrderDetailListScreenTest, BookIsOfferedOnlyWithoutABookingAndOpensTheTypeChoiceForThePatient) {
    // Rows 1 and 2 are the slot and queue lines. Either kind of booking takes the action away.
    EXPECT_TRUE(actionsOf(1).empty());
    EXPECT_TRUE(actionsOf(2).empty());
    const auto actions = actionsOf(0);
    ASSERT_EQ(actions.size(), 1u);
    const AppTableCellActionMeta& book = actions.front();
    EXPECT_EQ(book.label, "Book");
    EXPECT_EQ(book.width, 35);
    EXPECT_EQ(book.height, 35);
    EXPECT_EQ(book.iconSize, 15);
    ASSERT_TRUE(book.onTap);

    // Goes through the table's menu handling with the action's label, so the path from a menu
    // choice to the action is covered and not just the callback.
    table()->handleRowMenuChoice(0, QStringLiteral("Book"));
    ASSERT_TRUE(test::waitFor([&] { return dialogs.opened.size() == 1u; }, 2000));
    EXPECT_EQ(dialogs.opened[0].name, "DialogChooseAppointmentType");
    // The dialog takes a list of patients; here it holds the line's one patient, p1.
    ASSERT_EQ(dialogs.opened[0].arguments["patients"].size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["patients"][0]["id"], "p1");
    // Gives a reload the chance to start before the searches are counted.
    test::settle();
    // The list is not loaded again.
    EXPECT_EQ(searches().size(), 1u);
    EXPECT_TRUE(notices.entries.empty());
}

TEST_F(OrderDetailListScreenTest, BookOnALineWithoutPatientWarnsAndOpensNothing) {
    // The last line has no patient but no booking either, so the action is still offered. The
    // patient is checked only when it is tapped.
    const auto actions = actionsOf(3);
    ASSERT_EQ(actions.size(), 1u);
    actions.front().onTap(table()->model().rowAt(3));
    test::settle();
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(notices.entries.size(), 1u);
    EXPECT_EQ(notices.entries[0].kind, "warning");
    EXPECT_EQ(notices.entries[0].description, translate("Patient_not_found"));
}

TEST_F(OrderDetailListScreenTest, EveryChosenPeriodBuildsANewGridTheSameDaysToo) {
    // Kept only to compare addresses; it must not be dereferenced once the period has changed,
    // since the grid is replaced.
    QWidget* before = table();
    // One step moves the single-day period from 1 May to 2 May.
    screen->calendar()->stepForward();
    settleLoad();
    EXPECT_NE(table(), before);
    EXPECT_EQ(screen->holder().reloadCounter(), 1);
    auto sent = searches();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["filter"], test::dateCreatedBetween("2024-05-02 00:00:00 - 2024-05-02 23:59:59"));
    // The new grid starts at its first page again.
    EXPECT_EQ(sent[1]["range"], Json({{"count", 15}, {"page", 0}}));

    before = table();
    // Picks 2 May again, which is already chosen. The counter must still rise to 2 and a third
    // search must go out, so a shortcut that skips equal dates would break this. Both ends are
    // given as midnight, yet the search runs to 23:59:59.
    screen->holder().onChangeDateValue(DateTime::local(2024, 5, 2, 0, 0), DateTime::local(2024, 5, 2, 0, 0));
    settleLoad();
    EXPECT_NE(table(), before);
    EXPECT_EQ(screen->holder().reloadCounter(), 2);
    sent = searches();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2]["filter"], test::dateCreatedBetween("2024-05-02 00:00:00 - 2024-05-02 23:59:59"));
}

} // namespace order_detail_list_screen_test
} // namespace his
