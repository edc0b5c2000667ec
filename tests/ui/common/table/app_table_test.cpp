// The table view over its holder against the loopback stub: rows shown with their cells and
// colours, header sort clicks, grouping bands, the row menu's edit and save, inline creation,
// the empty and busy views, the arrow keys and the shared one-second tick of timer cells.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/notification_item.h"
#include "core/app/session_repos.h"
#include "core/app/table/app_table_provider.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/store/asset_root.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_delegate.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_header_view.h"
#include "ui/theme/theme.h"

using namespace his;
using his::test::StubReply;

namespace {

// Serves both to register the stub's reply and to count the requests made, so the two cannot drift
// apart.
constexpr const char* kSearch = "/notification/notification/search";
constexpr const char* kRows =
    R"({"data":[{"id":"n1","title":"First","status":"READ"},{"id":"n2","title":"Second","status":"NEW"}],"totalCount":2,"totalPage":1})";

AppTableColumnMeta column(std::string key, EnumTableColumnType type = EnumTableColumnType::string) {
    AppTableColumnMeta c;
    // The label is copied while the key still holds its text; the next line moves it out.
    c.label = key;
    c.key = std::move(key);
    c.type = type;
    return c;
}

// Each test adjusts meta, and calls fetchFromServer() if it wants server rows, before open()
// builds the table. Tests that pass rows in the options need no server reply. The window and its
// table live until TearDown, longer than the locals captured by callbacks in a test body.
class AppTableTest : public test::ServerFixture {
protected:
    std::shared_ptr<AppTableMeta> meta = std::make_shared<AppTableMeta>();
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    // Not owned here: the window deletes the table, on a further open() or when it is reset.
    AppTable* table = nullptr;

    void SetUp() override {
        ServerFixture::SetUp();
        AppTableColumnMeta title = column("title");
        title.sortable = true;
        title.required = true;
        // The title is sortable and required while the status is neither, which gives the sort and
        // save tests one column of each kind.
        meta->columns = {{1, title}, {2, column("status", EnumTableColumnType::status)}};
        window->resize(1200, 700);
        window->show();
    }
    void TearDown() override {
        // Destroys the table while the stub server of the base fixture is still up, then lets
        // things settle before the base is torn down.
        window.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Has to run before open(), so that the table finds both its page source and a reply waiting
    // for its first request.
    void fetchFromServer() {
        stub->on("POST", kSearch, StubReply::json(kRows));
        meta->fetch = pageSource([](BaseFilter f) { return NotificationRepoImpl::instance().searchNotifications(f); });
    }
    void open(AppTable::Options options = {}) {
        table = new AppTable(meta, std::move(options));
        window->setCentralWidget(table);
        // Runs the pending layout events, so that visibility, widths and cell positions can be
        // read straight after open().
        QApplication::processEvents();
    }
    bool loaded() {
        // Asks for rows as well as for the end of loading, since a table that has not begun to
        // load would pass the first check. A table that stays empty therefore runs into the 5
        // seconds and gives false. The replies are waited for only once the rows are there.
        return his::test::waitFor([&] { return !table->holder().isLoading() && table->model().rowCount() > 0; }, 5000) &&
               waitForReplies();
    }
    // Gives the text as shown, not the stored value: a status "NEW" reads "New". The row counts
    // group bands too.
    QString text(int row, int section) const { return table->model().index(row, section).data().toString(); }
    // In viewport coordinates, so clicks at this point go to view()->viewport().
    QPoint cellCentre(int row, int section) const {
        return table->view()->visualRect(table->model().index(row, section)).center();
    }
};

TEST_F(AppTableTest, FetchedRowsShowAndTheHeaderSortsAscendingThenDescending) {
    fetchFromServer();
    open();
    // Checked before any waiting, while the first request is still unanswered.
    EXPECT_TRUE(table->findChild<AppLoading*>("appTableLoader")->isVisible());
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(table->findChild<AppLoading*>("appTableLoader")->isVisible());
    EXPECT_FALSE(table->findChild<AppNotfound*>("appTableNotFound")->isVisible());
    EXPECT_EQ(text(0, 0), "First");
    EXPECT_EQ(text(1, 0), "Second");
    EXPECT_EQ(table->view()->horizontalHeader()->height(), 35);
    // The first column is as wide as its label needs; the last takes the rest of the rows' width.
    EXPECT_EQ(table->view()->columnWidth(0), TableHeaderView::labelWidth(meta->columns[0].column));
    EXPECT_EQ(table->view()->columnWidth(0) + table->view()->columnWidth(1), table->view()->viewport()->width());

    QHeaderView* header = table->view()->horizontalHeader();
    // Five pixels inside the section's left edge and half-way down, which stays clear of the
    // border to the next column.
    const QPoint titleHeader(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleHeader);
    // Request 0 is the first load, so the first click makes it two. Waiting here before clicking
    // again keeps the requests in click order, which the indexes 1 and 2 below rely on.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() == 2; }, 5000));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleHeader);
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() == 3; }, 5000));
    ASSERT_TRUE(waitForReplies());
    const auto requests = stub->requestsTo("POST", kSearch);
    EXPECT_EQ(Json::parse(requests[1].body)["sort"], Json::parse(R"([{"ascending":true,"name":"title"}])"));
    EXPECT_EQ(Json::parse(requests[2].body)["sort"], Json::parse(R"([{"ascending":false,"name":"title"}])"));
    // A column that is not sortable sends nothing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 10));
    // Gives a request sent by mistake the chance to arrive; without it the count of 3 could hold
    // merely because it was read too early.
    test::settle();
    EXPECT_EQ(stub->requestsTo("POST", kSearch).size(), 3u);
}

TEST_F(AppTableTest, RowColoursFollowSelectionThenChecksThenRules) {
    AppTableRowColorCondition rule;
    rule.key = "status";
    rule.value = "NEW";
    rule.operation = "eq";
    rule.selectedColor = 0xFF00AA00u;
    rule.label = "Fresh";
    meta->conditions = std::vector<AppTableRowColorCondition>{rule};
    AppTable::Options options;
    options.rows = {TableRow(Json::parse(R"({"id":"a","title":"A","status":"NEW"})")),
                    TableRow(Json::parse(R"({"id":"b","title":"B","status":"OLD"})"))};
    open(options);
    // Asks the model anew on each call, so the same row can be checked after every change of
    // state.
    const auto background = [&](int row) { return table->model().index(row, 0).data(Qt::BackgroundRole); };
    EXPECT_EQ(background(0).value<QColor>(), QColor::fromRgba(0xFF00AA00u));
    // A row without selection, check or matching rule gives an invalid value, not a colour, and so
    // leaves the view's own background.
    EXPECT_FALSE(background(1).isValid());
    EXPECT_TRUE(table->findChild<QWidget*>("appTableLegend")->isVisible());

    table->holder().onChangeCheckedRow(table->model().rowAt(0));
    // The row still matches the green rule, but its check now decides the colour.
    EXPECT_EQ(background(0).value<QColor>(), theme::withAlpha(theme::current().primary, 26));
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    EXPECT_EQ(table->holder().selectedRow(), table->model().rowAt(0));
    // The row is now selected, checked and matched by the rule all at once; the selection's
    // stronger tint, 51 against 26, wins.
    EXPECT_EQ(background(0).value<QColor>(), theme::withAlpha(theme::current().primary, 51));
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));  // tap again: none
    EXPECT_FALSE(table->holder().selectedRow());
    // Without a selection to move from, Up starts at the end: row 1 of two.
    QTest::keyClick(table->view(), Qt::Key_Up);  // no selection: up selects the last row
    EXPECT_EQ(table->holder().selectedRow(), table->model().rowAt(1));
}

TEST_F(AppTableTest, WithoutRowsTheNotFoundViewShowsAndTheColumnsFitTheirLabels) {
    meta->type = EnumTableType::basic;
    // Gives one column a width of its own; the others have none and are measured by their labels,
    // since there are no cells to measure.
    meta->columns[0].column.width = 90;
    meta->columns.push_back({3, column("note")});
    meta->columns.push_back({4, column("done", EnumTableColumnType::checkbox)});
    open();
    EXPECT_TRUE(table->findChild<AppNotfound*>("appTableNotFound")->isVisible());
    EXPECT_FALSE(table->findChild<AppLoading*>("appTableLoader")->isVisible());
    EXPECT_EQ(table->view()->columnWidth(0), 90);  // its own width
    EXPECT_EQ(table->view()->columnWidth(1), TableHeaderView::labelWidth(meta->columns[1].column));
    EXPECT_EQ(table->view()->columnWidth(2), TableHeaderView::labelWidth(meta->columns[2].column));
    // The checkbox column comes last and gets what remains after the 90 px and the two label
    // widths.
    EXPECT_EQ(table->view()->viewport()->width() - 90 - table->view()->columnWidth(1) - table->view()->columnWidth(2),
              table->view()->columnWidth(3))
        << "the last takes the rest";
    // The loader and the not-found view exclude each other: with no rows in either state, loading
    // decides which one is seen.
    table->setLoading(true);
    EXPECT_TRUE(table->findChild<AppLoading*>("appTableLoader")->isVisible());
    EXPECT_FALSE(table->findChild<AppNotfound*>("appTableNotFound")->isVisible());
}

// Columns take their longest cell (at most 320 px, a longer text is cut), the last the rest of
// the rows' width; too many for the width scroll sideways rather than being squeezed.
TEST_F(AppTableTest, ColumnsFitTheirLongestCellAndTheLastStretches) {
    const std::string longTitle = "A title longer than its label";
    // Long enough that its full width would pass the 320 px limit, so the note column is certain
    // to be cut.
    const std::string endless(200, 'x');
    meta->columns.push_back({3, column("note")});
    AppTable::Options options;
    options.rows = {TableRow(Json{{"id", "a"}, {"title", "A"}, {"status", "NEW"}, {"note", endless}}),
                    TableRow(Json{{"id", "b"}, {"title", longTitle}, {"status", "OLD"}, {"note", "n"}})};
    open(options);
    QTableView* view = table->view();
    const int title = AppTableDelegate::contentWidth(meta->columns[0].column, QString::fromStdString(longTitle));
    // Measured on the shown words, not the stored codes, and over both rows, since either word may
    // be the longer one.
    const int status = std::max(AppTableDelegate::contentWidth(meta->columns[1].column, text(0, 1)),
                                AppTableDelegate::contentWidth(meta->columns[1].column, text(1, 1)));
    // Makes sure that the cell and not the label sets the width; otherwise the next check would
    // pass without a long title having any effect.
    ASSERT_GT(title, TableHeaderView::labelWidth(meta->columns[0].column));
    EXPECT_EQ(view->columnWidth(0), title);
    EXPECT_EQ(view->columnWidth(1), std::max(status, TableHeaderView::labelWidth(meta->columns[1].column)));
    EXPECT_EQ(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2), view->viewport()->width())
        << "the note column, capped at 320, takes the rest";

    // Too narrow for the columns' wanted widths: the last one has no rest to take and falls back
    // to its limit of 320, and the sum runs over into the scroll bar.
    window->resize(500, 700);
    QApplication::processEvents();
    EXPECT_EQ(view->columnWidth(0), title) << "never squeezed";
    EXPECT_EQ(view->columnWidth(2), 320);
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
}

// A column given a width too small for its days, times or status words still shows them whole,
// in either language; a text column keeps the width it was given.
TEST_F(AppTableTest, AColumnGivenAWidthShowsItsDaysTimesAndStatusWordsWhole) {
    using K = EnumTableColumnType;
    // The values are kept as stored; what counts is the width of the text each type shows. The
    // flag marks the one text column that shows a label in place of its value.
    const struct {
        K type;
        const char* value;
        bool labelled = false;  // shown by its label ("MALE" → "Male" / "Эрэгтэй")
    } cases[] = {
        {K::date, "2026-12-28T09:00:00"},  {K::datetime, "2026-12-28T09:00:00"}, {K::time, "2026-12-28T23:59:00"},
        {K::status, "FINISHED"},           {K::statusText, "CANCELLED"},          {K::category, "Emergency care"},
        {K::string, "MALE", true},
    };
    setAssetRoot({});
    ASSERT_TRUE(UtilsLocalization::initLanguages());
    for (const char* language : {"en", "mn"}) {
        Translator::instance().setLanguage(language);
        // Repeated after every change of language, here and at the end, before any text or label
        // table is read for that language.
        resetStatusTables();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.value);
            AppTableColumnMeta given = column("value", c.type);
            given.width = 50;
            // Fetched inside the loop, after the language is set, so that the labels belong to the
            // language under test.
            if (c.labelled) given.labels = genderMap();
            AppTableColumnMeta text = column("note");
            text.width = 50;
            meta = std::make_shared<AppTableMeta>();
            meta->type = EnumTableType::basic;
            // The third column is there to be the last and take the rest of the width; otherwise
            // the note column would be stretched and its check would show nothing.
            meta->columns = {{1, given}, {2, text}, {3, column("rest")}};
            AppTable::Options options;
            options.rows = {TableRow(Json{{"id", "a"}, {"value", c.value}, {"note", "a note longer than fifty pixels"}})};
            open(options);
            // The local column named text hides the fixture's method, which is why this-> is
            // needed here and below.
            const QString shown = this->text(0, 0);
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_GE(table->view()->columnWidth(0), AppTableDelegate::contentWidth(meta->columns[0].column, shown)) << shown.toStdString();
            // With room in the rows, a text column given a width shows its text whole too.
            EXPECT_GE(table->view()->columnWidth(1),
                      AppTableDelegate::contentWidth(meta->columns[1].column, this->text(0, 1)));
        }
    }
    // The translator is shared by the whole process, so it is emptied and set back to English for
    // the tests that run after this one.
    Translator::instance().clear();
    Translator::instance().setLanguage("en");
    resetStatusTables();
}

TEST_F(AppTableTest, GroupedRowsShowUnderCountedBands) {
    AppTable::Options options;
    options.rows = {TableRow(Json::parse(R"({"id":"a","title":"A","status":"NEW"})")),
                    TableRow(Json::parse(R"({"id":"b","title":"B","status":"OLD"})")),
                    TableRow(Json::parse(R"({"id":"c","title":"C","status":"NEW"})"))};
    open(options);
    table->holder().onChangeGroupBy(DropdownItem("status", QStringLiteral("status")), options.rows, true);
    // Two bands and three rows. The rows keep their order within a band: "a" and "c" under New,
    // although "b" stood between them, then "b" under Old.
    ASSERT_EQ(table->model().rowCount(), 5);
    EXPECT_EQ(text(0, 0), "New (2)");
    EXPECT_EQ(text(1, 0), "A");
    EXPECT_EQ(text(2, 0), "C");
    EXPECT_EQ(text(3, 0), "Old (1)");
    // The band covers both columns, so its text is read from section 0.
    EXPECT_EQ(table->view()->columnSpan(0, 0), 2);
}

TEST_F(AppTableTest, TheRowMenuEditsAndSavesOnlyWithTheRequiredValues) {
    std::vector<std::pair<std::string, Json>> updates;
    std::vector<std::string> tapped;
    meta->editable = true;
    meta->onUpdate = [&](const std::string& id, const Json& values) { updates.emplace_back(id, values); };
    // Asked with the row whenever its menu is built; the actions returned here follow the table's
    // own Edit entry, as the order of the items below shows.
    meta->rowActions = [&](const TableRow&) {
        AppTableCellActionMeta print;
        print.label = "Print";
        print.onTap = [&](const TableRow& row) { tapped.push_back(row.idText()); };
        return std::vector<AppTableCellActionMeta>{print};
    };
    AppTable::Options options;
    options.rows = {TableRow(Json::parse(R"({"id":"a","title":"A","status":"NEW"})"))};
    open(options);
    ASSERT_EQ(table->rowMenuItems(0).size(), 2u);
    EXPECT_EQ(table->rowMenuItems(0)[0].value, QStringLiteral("Edit"));
    EXPECT_EQ(table->rowMenuItems(0)[1].value, QStringLiteral("Print"));

    table->handleRowMenuChoice(0, QStringLiteral("Edit"));
    ASSERT_TRUE(table->model().isEditing(0));
    // While the row is being edited, the first entry offers Save in place of Edit.
    EXPECT_EQ(table->rowMenuItems(0)[0].value, QStringLiteral("Save"));
    auto* editor = table->view()->findChild<AppFormField*>("appTableEditor:title");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "A");
    editor->editor()->lineEdit()->selectAll();
    QTest::keyClick(editor->editor()->lineEdit(), Qt::Key_Delete);
    // The refused save leaves the row in editing with its editor in place, so the same editor
    // pointer can be typed into again below.
    table->handleRowMenuChoice(0, QStringLiteral("Save"));  // required title is empty
    EXPECT_TRUE(updates.empty());
    EXPECT_TRUE(table->model().isEditing(0));
    QTest::keyClicks(editor->editor()->lineEdit(), "Renamed");
    table->handleRowMenuChoice(0, QStringLiteral("Save"));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].first, "a");
    // The update holds the whole row with its id, and the untouched status goes back as the code
    // "NEW", not as the word shown.
    EXPECT_EQ(updates[0].second, Json::parse(R"({"id":"a","title":"Renamed","status":"NEW"})"));
    EXPECT_FALSE(table->model().isEditing(0));
    table->handleRowMenuChoice(0, QStringLiteral("Print"));
    EXPECT_EQ(tapped, std::vector<std::string>{"a"});
}

TEST_F(AppTableTest, ANewRowIsCreatedInline) {
    std::vector<Json> created;
    meta->onCreate = [&](const Json& values) { created.push_back(values); };
    AppTable::Options options;
    // The template for the new row: it has no id yet, and its values fill the editors when the row
    // is opened.
    options.newRow = TableRow(Json::parse(R"({"title":"","status":"NEW"})"));
    open(options);
    auto* add = table->findChild<QAbstractButton*>("appTableAdd");
    ASSERT_TRUE(add && add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(table->model().rowCount(), 1);
    // The add button is hidden while a new row is open, so a second one cannot be started before
    // this one is saved.
    EXPECT_FALSE(add->isVisible());
    // The editor exists only once the row has been opened, so it has to be looked up after the
    // click.
    auto* editor = table->view()->findChild<AppFormField*>("appTableEditor:title");
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->editor()->lineEdit(), "Made here");
    QTest::mouseClick(table->findChild<QAbstractButton*>("appTableSaveNew"), Qt::LeftButton);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["title"], "Made here");
}

TEST_F(AppTableTest, TimerCellsTickOnTheSharedSecond) {
    // Created before the table, so that its one-second tick is driven by advance() instead of real
    // time.
    ManualTimers timers;
    const DateTime now = *DateTime::parseIso("2024-03-05T14:07:00");
    ScopedClock clock(now);
    meta->columns = {{1, column("admittedAt", EnumTableColumnType::admitTime)},
                     {2, column("left", EnumTableColumnType::countDown)}};
    AppTable::Options options;
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, which gives "1:02:03". The clock is held
    // at now, so the tick adds nothing to it.
    options.rows = {TableRow(Json{{"id", "a"}, {"admittedAt", now.addSeconds(-3723).toIsoString()}, {"left", 90}})};
    open(options);
    // The admission time stays blank until the first tick, while the count-down has a text from
    // the start.
    EXPECT_EQ(text(0, 0), "");
    const QString first = text(0, 1);
    EXPECT_FALSE(first.isEmpty());
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(text(0, 0), "1:02:03");
    EXPECT_NE(text(0, 1), first);
    // Together with the second before, this makes 90, exactly the count-down's length, so it is
    // overdue on reaching zero and not one second later.
    timers.advance(std::chrono::seconds(89));
    EXPECT_EQ(text(0, 1), "Overdue") << "a count-down that ran out says so";
    EXPECT_TRUE(table->model().data(table->model().index(0, 1), AppTableModel::ColorRole).isValid());
}

TEST_F(AppTableTest, ACountDownWithoutSecondsStaysBlankAndOnePastIsOverdueAtOnce) {
    ManualTimers timers;
    meta->columns = {{1, column("left", EnumTableColumnType::countDown)}};
    AppTable::Options options;
    // Three edges without a tick: no value at all, a time already 30 seconds past, and exactly
    // zero, which counts as run out.
    options.rows = {TableRow(Json{{"id", "a"}}), TableRow(Json{{"id", "b"}, {"left", -30}}),
                    TableRow(Json{{"id", "c"}, {"left", 0}})};
    open(options);
    EXPECT_EQ(text(0, 0), "");
    EXPECT_EQ(text(1, 0), "Overdue");
    EXPECT_EQ(text(2, 0), "Overdue");
    // The blank cell has no colour either; a missing value must not look like a count-down that
    // ran out.
    EXPECT_FALSE(table->model().data(table->model().index(0, 0), AppTableModel::ColorRole).isValid());
}

} // namespace
