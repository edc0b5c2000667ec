// The table's header search, pagination, summary row and group menu, driven through their
// widgets against the loopback stub: what is typed, picked or paged reaches the server as the
// filter and the range it asks for; the summaries match the rows; grouping follows the menu and
// the description's initial grouping.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/app/notification_item.h"
#include "core/app/session_repos.h"
#include "core/app/table/app_table_provider.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_group_menu.h"
#include "ui/common/table/table_header_search.h"
#include "ui/common/table/table_pagination.h"
#include "ui/common/table/table_summary_row.h"
#include "ui/common/table/table_header_view.h"
#include <QHelpEvent>
#include <QToolTip>

using namespace his;
using his::test::StubReply;

namespace {

// Drives a shown AppTable through mouse and key events, then reads the outcome from the request
// bodies the stub server recorded and from the texts, states and geometry of the table's widgets.
// The fixture prepares a description with two columns, a test adjusts it, and open() builds the
// table over it. Tests that load pages then wait for the n-th request with fetched(). Tests that
// search install ManualTimers before open(), so that the delays pass when the test advances them,
// and check each change with searchFetched().
constexpr const char* kPagedSearch = "/notification/notification/search";
// The stub gives this same text for whatever range is asked, so paging checks rest on the totals
// and not on the two rows. With 10 rows a page, 45 records make 5 pages, the last one holding
// records 41 to 45.
constexpr const char* kPagedRows =
    R"({"data":[{"id":"n1","title":"First","status":"READ"},{"id":"n2","title":"Second","status":"NEW"}],"totalCount":45,"totalPage":5})";

AppTableColumnMeta searchColumn(std::string key, EnumTableColumnType type = EnumTableColumnType::string) {
    AppTableColumnMeta c;
    // The label is copied before the key is moved away on the next line. In the other order the
    // label would be read from a moved-from string.
    c.label = key;
    c.key = std::move(key);
    c.type = type;
    return c;
}

// The terms of a filter group without the empty obj entries.
Json plainSearchTerms(const Json& group) {
    Json out = Json::array();
    for (const auto& term : group) {
        Json plain = Json::object();
        // Copies just these four fields, so anything else in a term goes unchecked. A missing,
        // null or empty field is left out in the same way, which lets the expected literals name
        // just the fields that carry something.
        for (const char* key : {"key", "operation", "value", "obj"})
            if (term.contains(key) && !term[key].is_null() && term[key] != "") plain[key] = term[key];
        out.push_back(plain);
    }
    return out;
}

// Finds an entry by the value it carries, whatever its text says. The result is null when no entry
// matches, and the tests trigger it directly, so the value must be one the menu offers.
QAction* menuActionWithData(QMenu* menu, const QString& value) {
    for (QAction* action : menu->actions())
        if (action->data().toString() == value) return action;
    return nullptr;
}

// The counterpart for menus whose entries the tests know by their visible text, such as a
// dropdown's labels or the page sizes. It has the same null result when nothing matches.
QAction* menuActionWithText(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

// Owns the window and the description for one test. The order is set-up, changes to the
// description, fetchFromServer() if rows come from the stub, open(), then the checks.
class TableSearchPagingTest : public test::ServerFixture {
protected:
    // Shared with the table, so a test can read back what the table changes in it, for example the
    // item count after a page size is picked.
    std::shared_ptr<AppTableMeta> meta = std::make_shared<AppTableMeta>();
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    // Not owned here: the window takes the table over in open() and deletes it, so the pointer
    // must not be used once the central widget is replaced or the window is gone.
    AppTable* table = nullptr;

    void SetUp() override {
        ServerFixture::SetUp();
        AppTableColumnMeta status = searchColumn("status", EnumTableColumnType::status);
        // The code on the left is what the filter sends and the text on the right is what the
        // dropdown shows: picking "Finished" sends DONE.
        status.labels = TextCodeTable({{"NEW", "Fresh"}, {"DONE", "Finished"}});
        // The columns are numbered from 1, but cells and header sections are addressed from 0, so
        // title is section 0 and status is section 1.
        meta->columns = {{1, searchColumn("title")}, {2, status}};
        window->resize(1200, 700);
        window->show();
    }
    void TearDown() override {
        // The window goes first and takes the table with it. Work still queued is then settled
        // while the server fixture is up, before the base class tears it down.
        window.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Call it before open(), because the table asks for its first page when it is opened. The
    // fetch goes through the notification repository, whose search posts to the path that
    // requests() counts.
    void fetchFromServer(const char* rows = kPagedRows) {
        stub->on("POST", kPagedSearch, StubReply::json(rows));
        meta->fetch = pageSource([](BaseFilter f) { return NotificationRepoImpl::instance().searchNotifications(f); });
    }
    void open(AppTable::Options options = {}) {
        table = new AppTable(meta, std::move(options));
        window->setCentralWidget(table);
        // Handles the posted show and layout events, so that widget positions and sizes can be
        // read straight after open().
        QApplication::processEvents();
    }
    // Counts from the start of the test, so the numbers given to fetched() run on: 1 is the load
    // on opening and the first change after it is 2.
    std::size_t requests() const { return stub->requestsTo("POST", kPagedSearch).size(); }
    // Needs at least one recorded request, as back() on an empty list is undefined. Tests call it
    // after a successful fetched().
    Json lastBody() const { return Json::parse(stub->requestsTo("POST", kPagedSearch).back().body); }
    // Waits for the n-th page request and its reply.
    bool fetched(std::size_t n) {
        // The count must equal n exactly, so a surplus request makes the wait run out after 5
        // seconds and return false. The loading flag is checked again once the replies are in,
        // because the first check alone does not show that the last reply has been taken up.
        return his::test::waitFor([&] { return requests() == n && !table->holder().isLoading(); }, 5000) &&
               waitForReplies() && his::test::waitFor([&] { return !table->holder().isLoading(); }, 5000);
    }
    // The holder applies a header change kSearchDelay after it and not before; then the n-th page
    // request goes out.
    bool searchFetched(ManualTimers& timers, std::size_t n) {
        test::settle();  // the change and what it queued
        // Stops one millisecond short of the delay. The search must still be pending there with n
        // - 1 requests sent, and the last millisecond then has to release request n.
        timers.advance(AppTableProvider::kSearchDelay - std::chrono::milliseconds(1));
        test::settle();
        // These are EXPECT checks because the ASSERT macros return without a value and cannot be
        // used in a function that returns bool.
        EXPECT_TRUE(table->holder().isSearchPending());
        EXPECT_EQ(requests(), n - 1);
        timers.advance(std::chrono::milliseconds(1));
        return fetched(n);
    }
    TableSearchCell* searchCell(int section) const { return table->headerSearch()->cell(section); }
    Json sentTerms() const {
        const Json body = lastBody();
        // An unfiltered request has an empty filter, which becomes an empty array so that tests
        // can compare a cleared search with Json::array(). Otherwise the terms of the first group
        // are returned.
        return body["filter"].empty() ? Json::array() : plainSearchTerms(body["filter"][0]);
    }
};

TEST_F(TableSearchPagingTest, TypingInAHeaderCellSendsTheTermOnceAfterTheDelays) {
    fetchFromServer();
    ManualTimers timers;
    open();
    ASSERT_TRUE(fetched(1));
    TableSearchCell* title = searchCell(0);
    ASSERT_NE(title, nullptr);
    // The text cell starts with the contains operator, shown as (~) and sent as "li" with percent
    // signs around the text.
    EXPECT_EQ(title->operatorButton()->text(), "(~)");
    QTest::keyClicks(title->editor()->lineEdit(), "abc");
    // Two delays follow each other. The cell holds typed text back for 400 ms, so at 399 ms the
    // holder knows nothing of it; at 400 ms the search becomes pending and the holder's own
    // kSearchDelay begins.
    timers.advance(std::chrono::milliseconds(399));
    EXPECT_FALSE(table->holder().isSearchPending());
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(table->holder().isSearchPending());
    ASSERT_TRUE(searchFetched(timers, 2));
    EXPECT_EQ(sentTerms(), Json::parse(R"([{"key":"title","operation":"li","value":"%abc%"}])"));
    // The search asks for the first page again, pages being counted from 0 in the request.
    EXPECT_EQ(lastBody()["range"], Json::parse(R"({"count":10,"page":0})"));
    EXPECT_EQ(title->value(), "abc");

    // Moving the cursor alone hands the same text on again.
    QTest::keyClick(title->editor()->lineEdit(), Qt::Key_Left);
    timers.advance(std::chrono::milliseconds(400));
    // A third request is expected although the term is unchanged: neither the cell nor the holder
    // drops a repeated text.
    ASSERT_TRUE(searchFetched(timers, 3));
    EXPECT_EQ(sentTerms(), Json::parse(R"([{"key":"title","operation":"li","value":"%abc%"}])"));

    // A new operator from the menu goes at once with the stored text.
    QTest::mouseClick(title->operatorButton(), Qt::LeftButton);
    QMenu* menu = title->operatorMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 7);
    EXPECT_EQ(menu->actions()[2]->text(), "(!=) Not Equals");
    // The stored text has no wildcards of its own: under "li" the word abc went out as %abc%,
    // under "eq" it goes out bare. The timers are not advanced by the 400 ms of typing here, since
    // an operator change does not wait for them.
    menuActionWithData(menu, "eq")->trigger();
    EXPECT_EQ(title->operatorButton()->text(), "(==)");
    ASSERT_TRUE(searchFetched(timers, 4));
    EXPECT_EQ(sentTerms(), Json::parse(R"([{"key":"title","operation":"eq","value":"abc"}])"));
}

TEST_F(TableSearchPagingTest, ACellFilledFromTheInitialFilterKeepsItsTermWhenItsOperatorChanges) {
    fetchFromServer();
    meta->filter = std::make_shared<BaseFilter>();
    meta->filter->setFilterAnd("title", "li", Json("%Bat%"));
    // No column has the key "type", so no cell shows this term. It has to survive a change in the
    // title cell, with its operation still in capitals.
    meta->filter->setFilterAnd("type", "EQ", Json("OPD"));
    ManualTimers timers;
    open();
    ASSERT_TRUE(fetched(1));
    TableSearchCell* title = searchCell(0);
    EXPECT_EQ(title->editor()->text(), "Bat");  // shown without its wildcards
    // Longer than the 400 ms text delay, so if filling the cell had counted as typing, the pending
    // flag or the request count would show it.
    timers.advance(std::chrono::milliseconds(1000));
    test::settle();
    EXPECT_FALSE(table->holder().isSearchPending());  // nothing is sent until the user acts
    EXPECT_EQ(requests(), 1u);

    title->openOperatorMenu();
    menuActionWithData(title->operatorMenu(), "eq")->trigger();
    ASSERT_TRUE(searchFetched(timers, 2));
    // The text taken from the initial filter is sent though nobody typed it. The changed title
    // term is expected behind the type term, although title was set first.
    EXPECT_EQ(sentTerms(), Json::parse(R"([{"key":"type","operation":"EQ","value":"OPD"},
                                           {"key":"title","operation":"eq","value":"Bat"}])"));
}

TEST_F(TableSearchPagingTest, ADropdownSendsItsChoiceAtOnceAndClearingItRemovesOnlyItsTerm) {
    fetchFromServer();
    ManualTimers timers;
    open();
    ASSERT_TRUE(fetched(1));
    QTest::keyClicks(searchCell(0)->editor()->lineEdit(), "Bo");
    // Lets the text delay run out so that the typed term is already in the filter before the
    // dropdown adds its own.
    timers.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(searchFetched(timers, 2));

    auto* status = qobject_cast<AppDropdown*>(searchCell(1)->picker());
    ASSERT_NE(status, nullptr);
    // A cell with a picker for a status column has no operator button, so its term keeps the "li"
    // operation seen in the requests below.
    EXPECT_EQ(searchCell(1)->operatorButton(), nullptr);
    // The items come from the two labels given to the status column in SetUp(), in the same order.
    ASSERT_EQ(status->items().size(), 2u);
    EXPECT_EQ(status->items()[1].label, "Finished");
    status->openMenu();
    menuActionWithText(status->menu(), "Finished")->trigger();
    ASSERT_TRUE(searchFetched(timers, 3));  // no text delay for a choice
    // The menu shows "Finished" but the filter carries its code, wrapped like typed text: %DONE%.
    // The title term stays in front of it.
    EXPECT_EQ(sentTerms(), Json::parse(R"([{"key":"title","operation":"li","value":"%Bo%"},
                                           {"key":"status","operation":"li","value":"%DONE%"}])"));

    QTest::mouseClick(status->clearButton(), Qt::LeftButton);
    // Clearing the choice takes the same path as making it, without the 400 ms text delay.
    ASSERT_TRUE(searchFetched(timers, 4));
    EXPECT_EQ(sentTerms(), Json::parse(R"([{"key":"title","operation":"li","value":"%Bo%"}])"));

    // Clearing the text removes the text's term alone.
    searchCell(0)->editor()->lineEdit()->clear();
    // An emptied text field goes through the typing delay like any other edit.
    timers.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(searchFetched(timers, 5));
    EXPECT_EQ(sentTerms(), Json::array());
}

TEST_F(TableSearchPagingTest, EachColumnKindGetsItsControlUnderItsSection) {
    AppTableColumnMeta locked = searchColumn("code");
    // Such a column keeps its cell, so the sections behind it still line up, but the cell holds
    // neither an editor nor a picker.
    locked.disableSearch = true;
    AppTableColumnMeta hidden = searchColumn("note");
    // A hidden column keeps its section number: note stays section 7, amount is 8 and done is 9.
    hidden.show = false;
    AppTableColumnMeta emptyStatus = searchColumn("state", EnumTableColumnType::status);
    meta->columns = {{1, searchColumn("title")}, {2, searchColumn("day", EnumTableColumnType::date)},
                     {3, searchColumn("at", EnumTableColumnType::time)}, {4, searchColumn("when", EnumTableColumnType::datetime)},
                     {5, searchColumn("kind", EnumTableColumnType::dropdown)}, {6, emptyStatus}, {7, locked},
                     {8, hidden}, {9, searchColumn("amount", EnumTableColumnType::currency)},
                     {10, searchColumn("done", EnumTableColumnType::checkbox)}};
    open();
    QHeaderView* header = table->view()->horizontalHeader();
    EXPECT_EQ(header->height(), 35);
    ASSERT_NE(table->headerSearch(), nullptr);
    EXPECT_EQ(table->headerSearch()->height(), TableHeaderSearch::kHeight);
    // The header, the search row and the rows are stacked without a gap. QRect::bottom() is top +
    // height - 1, hence the + 1: a header at 0 with height 35 has its bottom at 34, and the search
    // row begins at 35.
    EXPECT_EQ(table->headerSearch()->geometry().top(), header->geometry().bottom() + 1);
    EXPECT_EQ(table->view()->viewport()->geometry().top(), table->headerSearch()->geometry().bottom() + 1);

    EXPECT_NE(searchCell(0)->editor(), nullptr);
    EXPECT_NE(qobject_cast<AppDatePicker*>(searchCell(1)->picker()), nullptr);
    EXPECT_NE(qobject_cast<AppTimePicker*>(searchCell(2)->picker()), nullptr);
    EXPECT_NE(qobject_cast<AppFullDatePicker*>(searchCell(3)->picker()), nullptr);
    // The cast result is used without a null check, so both of these cells must hold an
    // AppDropdown even when they have nothing to offer.
    EXPECT_TRUE(qobject_cast<AppDropdown*>(searchCell(4)->picker())->items().empty());  // no options
    EXPECT_TRUE(qobject_cast<AppDropdown*>(searchCell(5)->picker())->items().empty());  // no labels
    EXPECT_EQ(searchCell(6)->picker(), nullptr);
    EXPECT_EQ(searchCell(6)->editor(), nullptr);
    // A currency column is searched as text, while the checkbox column after it gets no editor.
    EXPECT_NE(searchCell(8)->editor(), nullptr);
    EXPECT_EQ(searchCell(9)->editor(), nullptr);
    // Every shown cell sits under its section, 6 px short of its right end; a hidden one is hidden.
    for (int section : {0, 1, 4, 6, 8}) {
        const QWidget* cell = searchCell(section);
        EXPECT_TRUE(cell->isVisible()) << section;
        // The viewport position is the one to compare with, because it takes sideways scrolling
        // into account, whereas sectionPosition() does not.
        EXPECT_EQ(cell->x(), header->sectionViewportPosition(section)) << section;
        EXPECT_EQ(cell->width(), header->sectionSize(section) - 6) << section;
    }
    EXPECT_FALSE(searchCell(7)->isVisible());
}

TEST_F(TableSearchPagingTest, WithoutRowsTheSearchRowStaysShown) {
    // An empty page with zero totals, which is different from a table that has not loaded: the
    // request is still made and answered.
    stub->on("POST", kPagedSearch, StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})"));
    meta->fetch = pageSource([](BaseFilter f) { return NotificationRepoImpl::instance().searchNotifications(f); });
    open();
    ASSERT_TRUE(fetched(1));
    QApplication::processEvents();
    // With no rows to give it height, the view must still leave room for the header and the search
    // row beneath it, or the user could not change a filter that matched nothing.
    EXPECT_GE(table->view()->height(), table->view()->horizontalHeader()->height() + TableHeaderSearch::kHeight);
    EXPECT_TRUE(searchCell(0)->isVisible());

    // No records, no pages: 1 - 0, one current page button, both arrows idle.
    TablePagination* pagination = table->pagination();
    EXPECT_EQ(pagination->rangeText(), "1 - 0, Total 0");
    EXPECT_EQ(pagination->buttonTexts(), QStringList{"1"});
    EXPECT_FALSE(pagination->previousButton()->isEnabled());
    EXPECT_FALSE(pagination->nextButton()->isEnabled());
}

TEST_F(TableSearchPagingTest, PagingAndPageSizesRefetchWithTheirRange) {
    fetchFromServer();
    std::vector<int> pagesTold, sizesTold;
    // Records the pages told to the callback, to be compared at the end with the clicks made. They
    // are counted from 0, like the page in the request.
    meta->onChangePage = [&](int page) { pagesTold.push_back(page); };
    meta->onChangeItemCount = [&](int size) { sizesTold.push_back(size); };
    open();
    ASSERT_TRUE(fetched(1));
    TablePagination* pagination = table->pagination();
    ASSERT_NE(pagination, nullptr);
    EXPECT_EQ(pagination->rangeText(), "1 - 10, Total 45");
    // A gap in the page numbers is shown as "...". On the first page the buttons run from the
    // start, 1 2 3, then the last page; on the last page they mirror this as 1, then 3 4 5.
    EXPECT_EQ(pagination->buttonTexts(), (QStringList{"1", "2", "3", "...", "5"}));
    EXPECT_FALSE(pagination->previousButton()->isEnabled());

    QTest::mouseClick(pagination->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(fetched(2));
    EXPECT_EQ(lastBody()["range"], Json::parse(R"({"count":10,"page":1})"));
    // Page 1 with 10 rows gives 1 * 10 + 1 = 11 up to 20.
    EXPECT_EQ(pagination->rangeText(), "11 - 20, Total 45");
    EXPECT_TRUE(pagination->previousButton()->isEnabled());

    // The last page's button.
    QToolButton* last = nullptr;
    // Looks the button up by object name and text, and leaves out buttons that are not visible,
    // since a click is meant for one the user could reach.
    for (auto* button : pagination->findChildren<QToolButton*>("tablePageButton"))
        if (button->isVisible() && button->text() == "5") last = button;
    ASSERT_NE(last, nullptr);
    QTest::mouseClick(last, Qt::LeftButton);
    ASSERT_TRUE(fetched(3));
    EXPECT_EQ(lastBody()["range"], Json::parse(R"({"count":10,"page":4})"));
    // Page 4 starts at 4 * 10 + 1 = 41. A full page would end at 50, but the end is capped at the
    // total of 45.
    EXPECT_EQ(pagination->rangeText(), "41 - 45, Total 45");
    EXPECT_EQ(pagination->buttonTexts(), (QStringList{"1", "...", "3", "4", "5"}));
    EXPECT_FALSE(pagination->nextButton()->isEnabled());
    QTest::mouseClick(pagination->nextButton(), Qt::LeftButton);  // nothing past the last page
    // Gives a request that was sent by mistake the time to arrive before the count is checked.
    test::settle();
    EXPECT_EQ(requests(), 3u);

    // A page size goes back to the first page with that count.
    AppDropdown* sizes = pagination->pageSizeChoice();
    ASSERT_NE(sizes, nullptr);
    // No size counts as chosen at first, so the dropdown shows its hint although pages of 10 are
    // in use.
    EXPECT_TRUE(sizes->showsHint());
    sizes->openMenu();
    ASSERT_EQ(sizes->menu()->actions().size(), 4);
    menuActionWithText(sizes->menu(), "20")->trigger();
    ASSERT_TRUE(fetched(4));
    // The table was on page 4, which does not exist with 20 rows a page: 45 records then make 3
    // pages.
    EXPECT_EQ(lastBody()["range"], Json::parse(R"({"count":20,"page":0})"));
    EXPECT_EQ(meta->itemCount, 20);
    EXPECT_EQ(pagination->rangeText(), "1 - 20, Total 45");
    // The return to the first page caused by the new size is not told to onChangePage; just the
    // two clicks, to pages 1 and 4, are.
    EXPECT_EQ(pagesTold, (std::vector<int>{1, 4}));
    EXPECT_EQ(sizesTold, std::vector<int>{20});
}

TEST_F(TableSearchPagingTest, TheDescriptionsPagingValuesWinOverTheHolders) {
    // Counted from 0, so this is the second page and the range reads 11 - 20 with 10 rows a page.
    // There is no fetch here, so these totals can come from nowhere but the description.
    meta->page = 1;
    meta->totalPage = 3;
    meta->totalCount = 25;
    std::vector<int> pagesTold;
    meta->onChangePage = [&](int page) { pagesTold.push_back(page); };
    open();
    TablePagination* pagination = table->pagination();
    EXPECT_EQ(pagination->rangeText(), "11 - 20, Total 25");
    EXPECT_EQ(pagination->pageSizeChoice(), nullptr);  // neither a fetch nor onChangeItemCount
    QTest::mouseClick(pagination->nextButton(), Qt::LeftButton);
    EXPECT_EQ(pagesTold, std::vector<int>{2});
    // The click moves the holder's own page as well as telling the callback, from 1 to 2.
    EXPECT_EQ(table->holder().page(), 2);
}

// At the common window sizes a short header label shows whole, a long one is cut and tells its
// full text in a tooltip, and each summary fits its cell.
TEST_F(TableSearchPagingTest, HeadersAndSummariesFitAtCommonWindowSizes) {
    const QString longLabel = QStringLiteral("Registration number of the patient and the visit");
    AppTableColumnMeta flag = searchColumn("flag");
    flag.label = "Flag";
    // A narrow width is asked for on purpose; the section must still come out at least as wide as
    // the minimum that its label needs.
    flag.width = 41;
    AppTableColumnMeta weight = searchColumn("weight");
    weight.label = "Weight";
    weight.width = 60;
    weight.summary = TableSummaryFunction::avg;
    AppTableColumnMeta wide = searchColumn("number");
    wide.label = longLabel.toStdString();
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        // Set anew for each size, so that a round does not depend on what the previous table left
        // in the shared description.
        meta->columns = {{1, flag}, {2, weight}, {3, wide}};
        meta->showSummary = true;
        window->resize(size);
        AppTable::Options options;
        options.rows = {TableRow(Json::parse(R"({"id":"a","flag":"x","weight":45.125,"number":"1"})")),
                        TableRow(Json::parse(R"({"id":"b","flag":"y","weight":45.5,"number":"2"})"))};
        open(options);
        test::settle();
        auto* header = qobject_cast<TableHeaderView*>(table->findChild<QHeaderView*>("appTableHeader"));
        ASSERT_TRUE(header);
        const QFontMetrics metrics(header->font());
        EXPECT_GE(header->sectionSize(0), TableHeaderView::minimumWidth(meta->columns[0].column)) << size.width();
        EXPECT_EQ(header->sectionToolTip(0), QString()) << size.width();  // "Flag" is not cut
        EXPECT_EQ(header->sectionToolTip(1), QString()) << size.width();
        // Squeezes the column to its minimum, because in a wide window the long label might fit
        // and would then have no tooltip.
        header->resizeSection(2, TableHeaderView::minimumWidth(meta->columns[2].column));
        EXPECT_EQ(header->sectionToolTip(2), longLabel) << size.width();
        // The tooltip event over the cut label shows the whole text.
        const QPoint over(header->sectionViewportPosition(2) + 20, header->height() / 2);
        // The event is built by hand and sent to the viewport, which avoids waiting for a real
        // hover. It needs the position both inside the viewport and on the screen.
        QHelpEvent help(QEvent::ToolTip, over, header->viewport()->mapToGlobal(over));
        QApplication::sendEvent(header->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), longLabel) << size.width();
        // Otherwise the next size could read the tooltip left from this one and pass without
        // showing its own.
        QToolTip::hideText();

        TableSummaryCell* summary = table->summaryRow()->cell(1);
        ASSERT_TRUE(summary);
        // The average of 45.125 and 45.5 is 45.3125, shown with two decimals.
        EXPECT_EQ(summary->valueText(), "45.31");
        EXPECT_LE(summary->sizeHint().width(), summary->width()) << size.width();
        EXPECT_LE(summary->sizeHint().height(), summary->height()) << size.width();
        EXPECT_GE(summary->mapTo(table->summaryRow(), QPoint(0, 0)).x(), 0) << size.width();
        // The window drops the old table, and settling lets its deletion run before the next size
        // opens a new one.
        window->setCentralWidget(nullptr);
        test::settle();
    }
}

TEST_F(TableSearchPagingTest, SummariesMatchTheRowsAndTheirFunctionCanBeChosen) {
    // Fixes the local zone, so the expected date text does not depend on the machine running the
    // test.
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    AppTableColumnMeta amount = searchColumn("amount", EnumTableColumnType::currency);
    amount.summary = TableSummaryFunction::sum;
    // The slash in the key leads into a nested object: the value is read from "weight" inside
    // "vitals".
    AppTableColumnMeta weight = searchColumn("vitals/weight");
    weight.summary = TableSummaryFunction::avg;
    AppTableColumnMeta seen = searchColumn("seenAt", EnumTableColumnType::datetime);
    seen.summary = TableSummaryFunction::max;
    AppTableColumnMeta note = searchColumn("note");
    note.summary = TableSummaryFunction::sum;  // text values: empty
    meta->columns = {{1, searchColumn("title")}, {2, amount}, {3, weight}, {4, seen}, {5, note}};
    meta->showSummary = true;
    AppTable::Options options;
    options.rows = {
        TableRow(Json::parse(R"({"id":"a","title":"A","amount":1250000.5,"vitals":{"weight":1},"seenAt":"2024-03-01T10:00:00.000","note":"x"})")),
        TableRow(Json::parse(R"({"id":"b","title":"B","amount":200,"vitals":{"weight":2},"seenAt":"2024-03-03T12:00:00.000","note":"y"})")),
        TableRow(Json::parse(R"({"id":"c","title":"C","amount":"bad","vitals":{"weight":2},"seenAt":"2024-03-02T08:00:00.000"})")),
    };
    open(options);
    TableSummaryRow* summary = table->summaryRow();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->height(), TableSummaryRow::kHeight);
    EXPECT_EQ(summary->cell(0), nullptr);  // no summary: neither button nor value
    EXPECT_EQ(summary->cell(1)->functionButton()->text(), "(Sum) :");
    // 1250000.5 + 200 + 0 for the unreadable "bad" is 1250200.5, shown rounded to a whole amount
    // with thousands separators.
    EXPECT_EQ(summary->cell(1)->valueText(), "1,250,201₮");
    EXPECT_EQ(summary->cell(2)->functionButton()->text(), "(Average) :");
    // (1 + 2 + 2) / 3 is 1.666..., rounded to two decimals.
    EXPECT_EQ(summary->cell(2)->valueText(), "1.67");
    // The expected text is the mean of the three moments: they lie 10, 60 and 32 hours after
    // midnight on 1 March, which averages to 34 hours, or 10:00 on 2 March.
    EXPECT_EQ(summary->cell(3)->valueText(), "2024-03-02 10:00:00.000");
    EXPECT_EQ(summary->cell(4)->valueText(), "");
    QHeaderView* header = table->view()->horizontalHeader();
    EXPECT_EQ(summary->cell(2)->width(), header->sectionSize(2));
    // The cell and the header have different parents, so both positions are mapped to the window
    // before they are compared.
    EXPECT_EQ(summary->cell(2)->mapTo(window.get(), QPoint()).x(),
              header->viewport()->mapTo(window.get(), QPoint(header->sectionViewportPosition(2), 0)).x());

    // The function menu: five entries, "Min" as written; a choice redraws that cell alone.
    QTest::mouseClick(summary->cell(2)->functionButton(), Qt::LeftButton);
    QMenu* menu = summary->cell(2)->functionMenu();
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (QAction* action : menu->actions()) labels << action->text();
    EXPECT_EQ(labels, (QStringList{"Sum", "Average", "Count", "Max", "Min"}));
    menuActionWithData(menu, "count")->trigger();
    EXPECT_EQ(summary->cell(2)->functionButton()->text(), "(Count) :");
    EXPECT_EQ(summary->cell(2)->valueText(), "3");
    // Chooses by code without going through the menu. The largest of the weights 1, 2 and 2 is 2.
    summary->cell(2)->chooseFunction("max");
    EXPECT_EQ(summary->cell(2)->valueText(), "2");
    summary->cell(1)->chooseFunction("min");
    EXPECT_EQ(summary->cell(1)->valueText(), "0₮");  // the unreadable amount counts as 0
    EXPECT_EQ(summary->cell(2)->valueText(), "2");
}

TEST_F(TableSearchPagingTest, TheSummaryFollowsEveryFetchedPage) {
    AppTableColumnMeta count = searchColumn("retryCount");
    count.summary = TableSummaryFunction::sum;
    meta->columns = {{1, searchColumn("title")}, {2, count}};
    meta->showSummary = true;
    fetchFromServer(R"({"data":[{"id":"a","retryCount":3},{"id":"b","retryCount":4}],"totalCount":4,"totalPage":2})");
    open();
    ASSERT_TRUE(fetched(1));
    EXPECT_EQ(table->summaryRow()->cell(1)->valueText(), "7");
    // The reply is replaced before the click, so the second page brings a different row. The sum
    // must then be 10 and not 17, as it covers the current page and does not add up earlier ones.
    stub->on("POST", kPagedSearch, StubReply::json(R"({"data":[{"id":"c","retryCount":10}],"totalCount":4,"totalPage":2})"));
    QTest::mouseClick(table->pagination()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(fetched(2));
    EXPECT_EQ(table->summaryRow()->cell(1)->valueText(), "10");
}

TEST_F(TableSearchPagingTest, TheSummaryFollowsRowsHandedToTheTable) {
    AppTableColumnMeta count = searchColumn("retryCount");
    count.summary = TableSummaryFunction::sum;
    meta->columns = {{1, searchColumn("title")}, {2, count}};
    meta->showSummary = true;
    AppTable::Options options;
    options.rows = {TableRow(Json::parse(R"({"id":"a","retryCount":3})")),
                    TableRow(Json::parse(R"({"id":"b","retryCount":4})"))};
    open(options);
    EXPECT_EQ(table->summaryRow()->cell(1)->valueText(), "7");
    table->setRows({TableRow(Json::parse(R"({"id":"c","retryCount":10})"))});
    EXPECT_EQ(table->summaryRow()->cell(1)->valueText(), "10");
    // The chosen function works on the rows handed over last, so the count is 1 and not 2 or 3.
    table->summaryRow()->cell(1)->chooseFunction("count");
    EXPECT_EQ(table->summaryRow()->cell(1)->valueText(), "1");
}

TEST_F(TableSearchPagingTest, TheGroupMenuGroupsByAColumnAndTheSameEntryEndsIt) {
    // A datetime column is added to show that the menu leaves it out: three columns, two entries.
    meta->columns.push_back({3, searchColumn("when", EnumTableColumnType::datetime)});
    AppTable::Options options;
    options.rows = {TableRow(Json::parse(R"({"id":"a","title":"A","status":"NEW"})")),
                    TableRow(Json::parse(R"({"id":"b","title":"B","status":"OLD"})")),
                    TableRow(Json::parse(R"({"id":"c","title":"C","status":"NEW"})"))};
    open(options);
    TableGroupMenu* groups = table->groupMenu();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->toolTip(), "Group by");
    QTest::mouseClick(groups, Qt::LeftButton);
    QMenu* menu = groups->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);  // string and status columns only
    EXPECT_EQ(menu->actions()[1]->text(), "status");
    menu->actions()[1]->trigger();
    EXPECT_EQ(table->holder().groupBy(), QString("status"));
    // Three rows plus one heading for each of the two groups, NEW and OLD.
    ASSERT_EQ(table->model().rowCount(), 5);
    // The heading follows the stored value NEW and not its label "Fresh" from SetUp(), with the
    // number of rows in the group behind it.
    EXPECT_EQ(table->model().index(0, 0).data().toString(), "New (2)");
    EXPECT_TRUE(groups->isChecked(groups->entries()[1]));
    EXPECT_FALSE(groups->isChecked(groups->entries()[0]));

    groups->openMenu();
    groups->menu()->actions()[1]->trigger();  // the active grouping again
    // With grouping ended the holder has no key at all, and the model is back to the three plain
    // rows without headings.
    EXPECT_FALSE(table->holder().groupBy());
    EXPECT_EQ(table->model().rowCount(), 3);
}

TEST_F(TableSearchPagingTest, TheInitialGroupingComesBackWithEveryPage) {
    fetchFromServer();
    meta->groupBy = DropdownItem("status", QStringLiteral("status"));
    open();
    ASSERT_TRUE(fetched(1));
    // The end of loading does not guarantee that the rows are grouped yet, so the test waits for
    // the groups separately.
    ASSERT_TRUE(his::test::waitFor([&] { return !table->holder().groupedRows().empty(); }, 2000));
    // The two rows from the stub have the states READ and NEW, hence one group each.
    EXPECT_EQ(table->holder().groupedRows().size(), 2u);

    // The user ends it from the menu; the next page is grouped again.
    table->groupMenu()->choose(*meta->groupBy);
    // Choosing the active entry switches grouping off, and the description keeps its initial
    // grouping for the next page.
    EXPECT_TRUE(table->holder().groupedRows().empty());
    QTest::mouseClick(table->pagination()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(fetched(2));
    ASSERT_TRUE(his::test::waitFor([&] { return !table->holder().groupedRows().empty(); }, 2000));
    EXPECT_EQ(table->holder().groupBy(), QString("status"));
}

TEST_F(TableSearchPagingTest, AHiddenToolbarHasNoPaginationOrGroupMenuAndSwitchesLeaveOutTheirRows) {
    meta->hideToolbar = true;
    meta->showSearch = false;
    open();
    EXPECT_EQ(table->pagination(), nullptr);
    EXPECT_EQ(table->groupMenu(), nullptr);
    EXPECT_EQ(table->headerSearch(), nullptr);
    EXPECT_EQ(table->summaryRow(), nullptr);
    // Searches the widget tree too, so a search row that was built but not handed out by the
    // accessor would be noticed.
    EXPECT_EQ(table->findChild<TableHeaderSearch*>(), nullptr);
}

TEST_F(TableSearchPagingTest, APickedDateIsSentAtOnceAsIsoTextAndADismissalRemovesIt) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // The picker opens on the current month, so the clock is fixed in May 2024 to make the button
    // for day 3 mean 3 May 2024.
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30));
    meta->columns = {{1, searchColumn("title")}, {2, searchColumn("readAt", EnumTableColumnType::date)}};
    fetchFromServer();
    ManualTimers timers;
    open();
    ASSERT_TRUE(fetched(1));
    auto* day = qobject_cast<AppDatePicker*>(searchCell(1)->picker());
    ASSERT_NE(day, nullptr);
    // The calendar is a top-level widget and not a child of the table, so it is looked up by
    // object name among the visible windows, after the click has settled.
    const auto surface = [] {
        test::settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "datePickerSurface" && w->isVisible()) return w;
        // The cast gives both return statements the type QWidget*, which the lambda's deduced
        // return type requires.
        return static_cast<QWidget*>(nullptr);
    };
    QTest::mouseClick(day->box(), Qt::LeftButton);
    QWidget* grid = surface();
    ASSERT_NE(grid, nullptr);
    QAbstractButton* third = nullptr;
    for (auto* button : grid->findChildren<QAbstractButton*>("datePickerDay"))
        if (button->property("value").toInt() == 3) third = button;
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(third, Qt::LeftButton);
    ASSERT_TRUE(searchFetched(timers, 2));
    // The picked day is sent as local midnight without a zone suffix, and wrapped in percent signs
    // like typed text.
    EXPECT_EQ(sentTerms(), Json::parse(R"([{"key":"readAt","operation":"li","value":"%2024-05-03T00:00:00.000%"}])"));

    QTest::mouseClick(day->box(), Qt::LeftButton);
    grid = surface();
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(3, 3));  // dismissed: the field clears
    ASSERT_TRUE(searchFetched(timers, 3));
    EXPECT_EQ(sentTerms(), Json::array());
}

TEST_F(TableSearchPagingTest, SearchAndSummaryCellsScrollSidewaysWithTheHeader) {
    meta->type = EnumTableType::basic;
    meta->showSummary = true;
    meta->columns.clear();
    // Eight columns of 300 px make 2400 px in a window 1200 px wide, so the table has to scroll
    // sideways.
    for (int i = 0; i < 8; ++i) {
        AppTableColumnMeta wide = searchColumn("c" + std::to_string(i));
        wide.width = 300;
        wide.summary = TableSummaryFunction::sum;
        meta->columns.push_back({i + 1, wide});
    }
    AppTable::Options options;
    options.rows = {TableRow(Json::parse(R"({"id":"a","c0":1,"c5":2})"))};
    open(options);
    QHeaderView* header = table->view()->horizontalHeader();
    const auto xIn = [&](QWidget* widget) { return widget->mapTo(window.get(), QPoint()).x(); };
    const auto sectionX = [&](int section) {
        return header->viewport()->mapTo(window.get(), QPoint(header->sectionViewportPosition(section), 0)).x();
    };
    table->view()->horizontalScrollBar()->setValue(table->view()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    // These two conditions make the test meaningful: after scrolling fully to the right, section 5
    // must start before the window's width ends and section 0 must lie to the left of the view.
    ASSERT_LT(header->sectionViewportPosition(5), 1200);
    ASSERT_LT(header->sectionViewportPosition(0), 0);
    for (int section : {0, 5}) EXPECT_EQ(xIn(searchCell(section)), sectionX(section)) << section;
    EXPECT_EQ(xIn(table->summaryRow()->cell(5)), sectionX(5));
    EXPECT_EQ(table->summaryRow()->cell(5)->valueText(), "2");
    // A summary never reaches past the row: the one scrolled out is hidden, the others lie inside.
    EXPECT_FALSE(table->summaryRow()->cell(0)->isVisible());
    for (int section = 0; section < 8; ++section) {
        TableSummaryCell* cell = table->summaryRow()->cell(section);
        if (cell->isVisible()) {
            // Checks the whole rectangle, so a cell that is partly scrolled out has to be trimmed
            // to the row.
            EXPECT_TRUE(table->summaryRow()->rect().contains(cell->geometry())) << section;
        }
    }
}

} // namespace
