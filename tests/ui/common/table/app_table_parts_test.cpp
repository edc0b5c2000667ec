// The table's parts beyond its plain cells: the autocomplete editor of a row being edited, avatar
// pictures from the server, the painted header (two levels, the check-all box, the sort arrow),
// a press held on a row, the expanded row, the divider and the status card.
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/net/picture_cache.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/scripted_search.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_delegate.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/status_card.h"
#include "ui/common/table/table_header_view.h"
#include "ui/common/table/table_pictures.h"
#include "ui/theme/theme.h"

using namespace his;
using his::test::StubReply;

namespace {

AppTableColumnMeta partColumn(std::string key, EnumTableColumnType type = EnumTableColumnType::string) {
    AppTableColumnMeta c;
    // Copied before the key is moved out on the next line; in the other order the label would be
    // read from a moved-from string.
    c.label = key;
    c.key = std::move(key);
    c.type = type;
    return c;
}

// Parses each text as one row and keeps their order, so the position in the list is the model row
// the tests use until an expanded view pushes later rows down.
TableRows partRows(std::initializer_list<const char*> maps) {
    TableRows rows;
    for (const char* map : maps) rows.emplace_back(Json::parse(map));
    return rows;
}

// Tests fill in the shared meta first and call open() afterwards; the table built there holds the
// same meta object. The window owns the table, and both outlive the test body, up to TearDown.
// Callbacks in meta that capture a test's locals must therefore not be triggered once the body has
// returned.
class AppTablePartsTest : public test::ServerFixture {
protected:
    std::shared_ptr<AppTableMeta> meta = std::make_shared<AppTableMeta>();
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    // Borrowed: the window owns the table as its central widget. The pointer is null before
    // open(), is replaced by a further open(), and dangles once the window is reset.
    AppTable* table = nullptr;
    // A fresh folder for each test, so a picture cached by one test cannot answer for the server
    // in another.
    QTemporaryDir pictures;

    void SetUp() override {
        ServerFixture::SetUp();
        PictureCache::setFolder(pictures.path());
        meta->showSearch = false;
        meta->showPagination = false;
        window->resize(1200, 700);
        window->show();
    }
    void TearDown() override {
        // The window goes first and takes the table with it while the stub server and the picture
        // folder are still in place. The folder is then reset before the base fixture ends, as the
        // temporary one is removed with this object.
        window.reset();
        test::settle();
        PictureCache::setFolder({});
        ServerFixture::TearDown();
    }
    void open(AppTable::Options options = {}) {
        table = new AppTable(meta, std::move(options));
        // Hands the table to the window and disposes of the one from an earlier open(), so
        // pointers into that older table must not be used after this call.
        window->setCentralWidget(table);
        // Lets the pending layout and resize events run; without it the column widths and cell
        // rectangles read by the tests would not yet fit the window.
        QApplication::processEvents();
    }
    // Looked up on every call, so it follows a reopened table. The cast gives null if the view has
    // some other kind of header.
    TableHeaderView* header() const { return qobject_cast<TableHeaderView*>(table->view()->horizontalHeader()); }
    // The point is in the coordinates of the view's viewport, so mouse events have to be sent
    // there and not to the view. The row is a model row, which counts an expanded view as a row of
    // its own.
    QPoint cellCentre(int row, int section) const {
        return table->view()->visualRect(table->model().index(row, section)).center();
    }
    QImage headerImage() const { return header()->viewport()->grab().toImage(); }
};

// A single flat colour in a lossless format: however the cell scales or crops the picture, a pixel
// from its middle keeps exactly this colour and can be compared for equality.
QByteArray picturePng(const QColor& color) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(AppTablePartsTest, TheAutocompleteEditorStoresTheChosenRecordUnderTheKeysFirstPart) {
    // The column's search function keeps a pointer to this object, which ends with the test body
    // while the table lives on until TearDown. No search may start after the body returns.
    test::ScriptedSearch<AutocompleteItem> search;
    std::vector<Json> updates;
    // The key is a path: the cell shows "name" inside "owner", and saving replaces the whole
    // record under "owner".
    AppTableColumnMeta owner = partColumn("owner/name", EnumTableColumnType::autoComplete);
    owner.search = search.function();
    meta->columns = {{1, partColumn("title")}, {2, owner}};
    meta->editable = true;
    meta->onUpdate = [&](const std::string&, const Json& values) { updates.push_back(values); };
    AppTable::Options options;
    options.rows = partRows({R"({"id":"a","title":"A","owner":{"id":"p0","name":"Old"}})"});
    open(options);
    EXPECT_EQ(table->model().index(0, 1).data().toString(), "Old");

    table->handleRowMenuChoice(0, QStringLiteral("Edit"));
    test::settle();  // the editors of the redrawn row
    auto* field = table->view()->findChild<AppAutoCompleteAsync*>("appTableEditor:owner/name");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Old");  // starts with the value's text, without a search
    EXPECT_TRUE(search.calls.empty());
    // Selects "Old" so that the typing replaces it; otherwise the keys would be added to the old
    // text and the search would not be asked for "Sa".
    field->input()->selectAll();
    QTest::keyClicks(field->input(), "Sa");
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 1; }, 3000));  // once, after the typing stops
    EXPECT_EQ(search.calls[0]->text, "Sa");
    // The first string is the suggestion's text, the second the JSON record that is stored when it
    // is chosen.
    search.answer(0, {AutocompleteItem{QStringLiteral("Saraa"), QStringLiteral(R"({"id":"p7","name":"Saraa"})")}});
    ASSERT_TRUE(his::test::waitFor([&] { return field->suggestions().size() == 1; }, 3000));
    field->choose(field->suggestions()[0]);
    table->handleRowMenuChoice(0, QStringLiteral("Save"));
    ASSERT_EQ(updates.size(), 1u);
    // The owner's id changes from p0 to p7 along with the name, which shows that the record was
    // swapped as a whole. The row's id and the untouched title come along in the same update.
    EXPECT_EQ(updates[0], Json::parse(R"({"id":"a","title":"A","owner":{"id":"p7","name":"Saraa"}})"));
}

TEST_F(AppTablePartsTest, AvatarCellsPaintThePictureTheServerSends) {
    // The json() helper is used here just to carry the raw PNG bytes, so the content type has to
    // be corrected before the reply is registered.
    auto picture = StubReply::json(picturePng(Qt::black).toStdString());
    picture.contentType = "image/png";
    stub->on("GET", "/file/file/me.png", picture);
    meta->columns = {{1, partColumn("photo", EnumTableColumnType::avatar)}, {2, partColumn("missing", EnumTableColumnType::avatar)}};
    AppTable::Options options;
    options.rows = partRows({R"({"id":"a","photo":"me.png","missing":"gone.png"})"});
    open(options);
    TablePictures* pictures = table->findChild<TablePictures*>();
    ASSERT_NE(pictures, nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return pictures->picture(QStringLiteral("me.png")) != nullptr; }, 5000));
    // Needed before the check on gone.png: a null picture proves nothing while its request might
    // still be under way.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(pictures->picture(QStringLiteral("gone.png")), nullptr);  // a 404 keeps the silhouette
    EXPECT_EQ(stub->requestsTo("GET", "/file/file/me.png").size(), 1u);  // loaded once
    test::settle();
    const QImage shown = table->view()->viewport()->grab().toImage();
    const QRect cell = table->view()->visualRect(table->model().index(0, 0));
    const QPoint centre(cell.left() + 10 + 15, cell.center().y());  // the 30 px circle after the padding
    // The grabbed image is measured in device pixels and the cell rectangles in logical ones,
    // hence the factor on the point.
    EXPECT_EQ(shown.pixelColor(centre * shown.devicePixelRatio()), QColor(Qt::black));
    const QRect other = table->view()->visualRect(table->model().index(0, 1));
    // The same 25 px from the cell's left edge as above, where a loaded black picture would have
    // shown; 4 px above the middle.
    EXPECT_NE(shown.pixelColor(QPoint(other.left() + 25, other.center().y() - 4) * shown.devicePixelRatio()),
              QColor(Qt::black));
}

TEST_F(AppTablePartsTest, AColumnWithSubColumnsSpansTheirWidthsUnderItsLabel) {
    AppTableColumnMeta dose = partColumn("dose");
    // Only "morning" gets a width below. "evening" keeps none and counts as 150, so the parent
    // column must come to 80 + 150 = 230.
    dose.children = std::vector<AppTableColumnMeta>{partColumn("morning"), partColumn("evening")};
    (*dose.children)[0].width = 80;
    meta->type = EnumTableType::basic;
    meta->columns = {{1, partColumn("drug")}, {2, dose}};
    open();
    EXPECT_EQ(header()->height(), TableHeaderView::kTwoLevelHeight);
    EXPECT_EQ(table->view()->columnWidth(0), TableHeaderView::labelWidth(meta->columns[0].column));
    EXPECT_EQ(table->view()->columnWidth(1), 80 + 150) << "the sub-columns' widths, not stretched";
    const auto cells = header()->childRects(1);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].width(), 80);
    // QRect::right() is the last pixel inside the rectangle, so the + 1 means that the two cells
    // touch without a gap or an overlap.
    EXPECT_EQ(cells[1].left(), cells[0].right() + 1);
    EXPECT_EQ(cells[0].bottom(), header()->height() - 1);
    EXPECT_TRUE(header()->childRects(0).empty());

    // An empty list of sub-columns still raises the header but draws a plain cell.
    meta->columns[1].column.children = std::vector<AppTableColumnMeta>{};
    // Opens a second table on the changed meta; header() and table refer to the new one from here
    // on.
    open();
    EXPECT_EQ(header()->height(), TableHeaderView::kTwoLevelHeight);
    EXPECT_TRUE(header()->childRects(1).empty());
    EXPECT_EQ(table->view()->columnWidth(0), TableHeaderView::labelWidth(meta->columns[0].column));
    EXPECT_EQ(table->view()->columnWidth(0) + table->view()->columnWidth(1), table->view()->viewport()->width())
        << "a plain last column takes the rest";
}

TEST_F(AppTablePartsTest, TheHeaderDrawsTheCheckAllBoxAndTurnsTheSortArrow) {
    AppTableColumnMeta title = partColumn("title");
    title.sortable = true;
    meta->columns = {{1, partColumn("", EnumTableColumnType::checkbox)}, {2, title}};
    AppTable::Options options;
    options.rows = partRows({R"({"id":"a","title":"A"})", R"({"id":"b","title":"B"})"});
    open(options);
    // The full table's shares follow the shown width.
    EXPECT_EQ(header()->sectionSize(0) + header()->sectionSize(1), table->view()->viewport()->width());
    // Both rectangles are in the header viewport's coordinates, which is also what headerImage()
    // grabs, so they serve for the clicks and for cutting out the parts to compare.
    const QRect box = header()->checkBoxRect(0);
    const QRect arrow = header()->sortArrowRect(1);
    EXPECT_EQ(arrow.size(), QSize(20, 20));
    EXPECT_LE(arrow.right(), header()->sectionViewportPosition(1) + header()->sectionSize(1));
    const QImage before = headerImage();

    QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(table->holder().isAllChecked());
    test::settle();
    const QImage checked = headerImage();
    // Comparing the two cut-outs separately shows that the click changed the box and left the
    // arrow alone; a comparison of whole headers could not tell them apart.
    EXPECT_NE(checked.copy(box), before.copy(box));
    EXPECT_EQ(checked.copy(arrow), before.copy(arrow));

    QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, arrow.center());  // ascending; the arrow turns up
    test::settle();
    const QImage turned = headerImage();
    EXPECT_NE(turned.copy(arrow), checked.copy(arrow));
    QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, arrow.center());  // descending; down again
    test::settle();
    // The descending arrow is drawn exactly like the one of the unsorted column, so the picture
    // after the second click must equal the one taken before the first.
    EXPECT_EQ(headerImage().copy(arrow), checked.copy(arrow));
}

TEST_F(AppTablePartsTest, APressHeldOnARowIsALongPressAndNotATap) {
    // Stands before open() so that the table's timers run on it from the start; time then passes
    // only through advance(), and the hold can be checked to the millisecond.
    ManualTimers timers;
    std::vector<std::string> longPressed, tapped;
    meta->columns = {{1, partColumn("title")}};
    meta->onLongPress = [&](const TableRow& row) { longPressed.push_back(row.idText()); };
    meta->onTap = [&](const TableRow& row) { tapped.push_back(row.idText()); };
    AppTable::Options options;
    options.rows = partRows({R"({"id":"a","title":"A"})", R"({"id":"b","title":"B"})"});
    open(options);
    QWidget* rows = table->view()->viewport();
    QTest::mousePress(rows, Qt::LeftButton, {}, cellCentre(1, 0));
    // Stops one millisecond short of the platform's hold interval. With an interval of 800 ms that
    // is 799, where nothing may have fired; the next millisecond completes the hold.
    timers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval() - 1));
    EXPECT_TRUE(longPressed.empty());
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(longPressed, std::vector<std::string>{"b"});
    QTest::mouseRelease(rows, Qt::LeftButton, {}, cellCentre(1, 0));
    // The release that ends a hold must not count as a tap as well, or one press would run both
    // callbacks.
    EXPECT_TRUE(tapped.empty());

    QTest::mouseClick(rows, Qt::LeftButton, {}, cellCentre(0, 0));  // a short press is a tap
    // Runs well past the hold interval to show that the released press left no timer behind that
    // could still report a long press on row "a".
    timers.advance(std::chrono::seconds(2));
    EXPECT_EQ(tapped, std::vector<std::string>{"a"});
    EXPECT_EQ(longPressed.size(), 1u);
}

TEST_F(AppTablePartsTest, ATapOpensAndClosesTheRowsExpandedView) {
    meta->columns = {{1, partColumn("title")}, {2, partColumn("status")}};
    // Called with the tapped row and returns a new, parentless widget. Its minimum height of 80 is
    // what the row height is checked against below.
    meta->expandedBuilder = [](const TableRow& row) -> QObject* {
        auto* details = new QLabel(QStringLiteral("Details of ") + QString::fromStdString(row.idText()));
        details->setObjectName(QStringLiteral("rowDetails"));
        details->setMinimumHeight(80);
        return details;
    };
    AppTable::Options options;
    options.rows = partRows({R"({"id":"a","title":"A"})", R"({"id":"b","title":"B"})"});
    open(options);
    ASSERT_EQ(table->model().rowCount(), 2);
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    // The expanded view takes a model row of its own: "a" stays at 0, its details are at 1 and "b"
    // moves from 1 to 2. Code that maps model rows to records has to allow for that shift.
    ASSERT_EQ(table->model().rowCount(), 3);
    EXPECT_TRUE(table->model().isExpanded(0));
    EXPECT_EQ(table->model().entryKind(1), AppTableModel::EntryKind::expanded);
    EXPECT_EQ(table->model().rowAt(2).idText(), "b");
    // The widget sits at column 0, the first cell of the span that covers both columns.
    auto* details = qobject_cast<QLabel*>(table->view()->indexWidget(table->model().index(1, 0)));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->text(), "Details of a");
    EXPECT_EQ(table->view()->columnSpan(1, 0), 2);
    EXPECT_GE(table->view()->rowHeight(1), 80);
    // The selection the tap made redraws the rows; the expanded view stays.
    EXPECT_EQ(table->holder().selectedRow(), table->model().rowAt(0));
    // Looked up again instead of trusting the earlier pointer, since the redraw could have dropped
    // the widget from its cell.
    EXPECT_NE(table->view()->indexWidget(table->model().index(1, 0)), nullptr);
    // A tap on the expanded view itself changes nothing.
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    EXPECT_EQ(table->model().rowCount(), 3);
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    EXPECT_EQ(table->model().rowCount(), 2);
    EXPECT_FALSE(table->model().isExpanded(0));
}

TEST_F(AppTablePartsTest, TheDividerShowsAboveTheHeaderOfAFullTableOnly) {
    meta->columns = {{1, partColumn("title")}};
    AppTable::Options options;
    options.showDivider = true;
    open(options);
    auto* divider = table->findChild<QWidget*>("appTableDivider");
    ASSERT_NE(divider, nullptr);
    // QRect::bottom() is the last row of pixels inside the divider, so the test lets it reach the
    // view's first row but not go below it.
    EXPECT_LT(divider->geometry().bottom(), table->view()->geometry().top() + 1);
    // The meta is changed before the second open(), which builds a new table; the search for the
    // divider then runs in that one. The options were copied into the first call and can be passed
    // again.
    meta->type = EnumTableType::basic;
    open(options);
    EXPECT_EQ(table->findChild<QWidget*>("appTableDivider"), nullptr);
}

TEST(StatusCardTest, TheTextSitsInsideABorderOfItsColour) {
    const QColor tone(0xF4, 0x52, 0x52);
    StatusCard card(QStringLiteral("Cancelled"), tone, {QMargins(8, 4, 8, 4), 14});
    EXPECT_EQ(card.textFont().pointSizeF(), 14);
    const QFontMetrics metrics(card.textFont());
    // The width adds 8 + 8 of padding and 1 + 1 of border to the text, making 18; the height adds
    // 4 + 4 and 1 + 1, making 10.
    EXPECT_EQ(card.sizeHint(), QSize(metrics.horizontalAdvance("Cancelled") + 18, metrics.height() + 10));
    card.resize(card.sizeHint());
    const QImage image = card.grab().toImage();
    // Half-way down, the row of pixels crosses the left border at x = 0 and the 8 px padding after
    // it, so x = 4 lies before the first letter.
    const int mid = image.height() / 2;
    EXPECT_EQ(image.pixelColor(0, mid).rgb(), tone.rgb());  // the border
    EXPECT_NE(image.pixelColor(4, mid).rgb(), tone.rgb());  // the padding
    card.setText(QStringLiteral("A"));
    // Shows that the size hint follows the new text: "A" with its 18 px of frame is narrower than
    // the old word without any.
    EXPECT_LT(card.sizeHint().width(), metrics.horizontalAdvance("Cancelled"));
}

// Every cell kind on one table of a ward's list, saved for scripts/snapshot.
TEST_F(AppTablePartsTest, APictureOfEveryCellKind) {
    ManualTimers timers;
    const DateTime now = *DateTime::parseIso("2024-05-01T10:32:05");
    // Holds the time at now, so that the lengths of stay computed from the rows come out exact.
    // The clock does not move when the manual timers are advanced.
    ScopedClock clock(now);
    auto picture = StubReply::json(picturePng(QColor(0x4A, 0x7B, 0xB7)).toStdString());
    picture.contentType = "image/png";
    stub->on("GET", "/file/file/p1.png", picture);
    // Adds a label that differs from the key and a fixed width to partColumn(), which would use
    // the key for both purposes.
    const auto sized = [](std::string key, std::string label, EnumTableColumnType type, double width) {
        AppTableColumnMeta c = partColumn(std::move(key), type);
        c.label = std::move(label);
        c.width = width;
        return c;
    };
    AppTableColumnMeta name = sized("name", "Name", EnumTableColumnType::string, 150);
    name.sortable = true;
    AppTableColumnMeta registerNumber = sized("register", "Register", EnumTableColumnType::string, 110);
    registerNumber.obscureText = true;
    AppTableColumnMeta status = sized("status", "Status", EnumTableColumnType::status, 120);
    status.labels = TextCodeTable({{"IN_PROGRESS", QStringLiteral("In progress")}, {"DONE", QStringLiteral("Done")},
                                   {"ON_HOLD", QStringLiteral("On hold")}});
    status.colors = ColorTable({{"in_progress", 0xFF2B4399u}, {"done", 0xFF00A396u}, {"on_hold", 0xFFF45252u}});
    AppTableColumnMeta priority = sized("priority", "Priority", EnumTableColumnType::statusText, 90);
    priority.labels = TextCodeTable({{"HIGH", QStringLiteral("High")}, {"LOW", QStringLiteral("Low")}});
    priority.colors = ColorTable({{"high", 0xFFF45252u}, {"low", 0xFF00A396u}});
    AppTableColumnMeta ward = sized("ward", "Ward", EnumTableColumnType::category, 120);
    ward.colors = ColorTable({{"Surgery", 0xFF6699FFu}, {"Cardiology", 0xFF21C7F1u}});
    AppTableColumnMeta diet = sized("diet", "Diet", EnumTableColumnType::dropdown, 80);
    diet.labels = TextCodeTable({{"SOFT", QStringLiteral("Soft")}, {"NORMAL", QStringLiteral("Normal")}});
    AppTableColumnMeta actions = sized("", "", EnumTableColumnType::action, 90);
    AppTableCellActionMeta edit;
    AppTableCellActionMeta print;
    print.label = "Print";
    actions.actions = std::vector<AppTableCellActionMeta>{edit, print};
    meta->type = EnumTableType::basic;
    meta->rowHeight = 44;
    meta->columns = {{1, sized("", "", EnumTableColumnType::checkbox, 44)},
                     {2, sized("no", "No", EnumTableColumnType::rowIndex, 50)},
                     {3, sized("photo", "", EnumTableColumnType::avatar, 50)},
                     {4, name},
                     {5, registerNumber},
                     {6, sized("born", "Born", EnumTableColumnType::date, 110)},
                     {7, sized("admitted", "Admitted", EnumTableColumnType::datetime, 170)},
                     {8, sized("round", "Round", EnumTableColumnType::time, 80)},
                     {9, status},
                     {10, priority},
                     {11, ward},
                     {12, diet},
                     {13, sized("doctor/name", "Doctor", EnumTableColumnType::autoComplete, 100)},
                     {14, sized("balance", "Balance", EnumTableColumnType::currency, 95)},
                     {15, sized("stay", "Stay", EnumTableColumnType::admitTime, 90)},
                     {16, sized("nextDose", "Next dose", EnumTableColumnType::countDown, 190)},
                     {17, sized("bed", "Bed", EnumTableColumnType::barcode, 110)},
                     {18, sized("note", "Note", EnumTableColumnType::html, 150)},
                     {19, actions}};
    AppTableRowColorCondition urgent;
    urgent.key = "priority";
    urgent.value = "HIGH";
    urgent.operation = "eq";
    // Alpha comes first in the colour: 0x1F is 31 of 255, a tint of about 12 % over the row.
    urgent.selectedColor = 0x1FF45252u;
    urgent.label = "High priority";
    meta->conditions = std::vector<AppTableRowColorCondition>{urgent};
    // The admission and the stay are both counted back from now by stayMinutes, so the two cells
    // of a row agree; dose is in seconds. The picture is given to "r1" alone, and the other rows
    // have an empty avatar value.
    const auto row = [&](const char* id, const char* name, const char* status, const char* priority,
                         const char* ward, int stayMinutes, int dose, const char* bed, const char* note) {
        return TableRow(Json{{"id", id}, {"photo", std::string(id) == "r1" ? "p1.png" : ""}, {"name", name},
                             {"register", "УБ90031512"}, {"born", "1990-03-15"},
                             {"admitted", now.addSeconds(-stayMinutes * 60).toIsoString()},
                             {"round", "2024-05-01T14:00:00"}, {"status", status}, {"priority", priority},
                             {"ward", ward}, {"diet", "SOFT"}, {"doctor", Json{{"name", "Dr. Saraa"}}},
                             {"balance", 125400.5}, {"stay", now.addSeconds(-stayMinutes * 60).toIsoString()},
                             {"nextDose", dose}, {"bed", bed}, {"note", note}});
    };
    AppTable::Options options;
    options.title = QStringLiteral("Ward 3 patients");
    options.rows = {row("r1", "Anu Bat", "IN_PROGRESS", "HIGH", "Surgery", 185, 5400, "BED-3-01", "<b>NPO</b> after 22:00"),
                    row("r2", "Bold Dorj", "DONE", "LOW", "Cardiology", 1510, 900, "BED-3-02", "Walks <i>twice</i> a day"),
                    row("r3", "Saraa Gan", "ON_HOLD", "LOW", "Surgery", 62, 120, "BED-3-03", "Allergy: penicillin"),
                    row("r4", "Temuujin Erdene", "IN_PROGRESS", "LOW", "Cardiology", 4320, 3600, "BED-3-04", "")};
    open(options);
    // Framed as a screen frames its table.
    auto* page = new QWidget();
    auto* frame = new QVBoxLayout(page);
    frame->setContentsMargins(theme::margins(theme::current().space.lg));
    // Moving the table into the page takes it out of the window. This has to come before the page
    // becomes the central widget, because the window disposes of the central widget it replaces
    // and would take the table with it.
    frame->addWidget(table);
    window->setCentralWidget(page);
    window->resize(2120, 380);
    // Row 1 is checked and row 2 selected, while row 0 meets the urgent rule, so the picture holds
    // all three row colours at once.
    table->holder().onChangeCheckedRow(table->model().rowAt(1));
    table->holder().onChangeSelectedRow(table->model().rowAt(2));
    TablePictures* pictures = table->findChild<TablePictures*>();
    (void)table->view()->viewport()->grab();  // paints once, which asks for the pictures
    ASSERT_TRUE(his::test::waitFor([&] { return pictures->picture(QStringLiteral("p1.png")) != nullptr; }, 5000));
    // The stay cell gets its text on a tick of the one-second timer, so one tick must pass before
    // the texts are read and the picture is taken.
    timers.advance(std::chrono::seconds(1));
    test::settle();
    // Sections count from 0, so 14 is the column with order 15, the stay: 185 minutes are 3:05:00.
    // Section 4 is the register number, of whose ten characters the first and the last stay
    // readable.
    EXPECT_EQ(table->model().index(0, 14).data().toString(), "3:05:00");
    EXPECT_EQ(table->model().index(0, 4).data().toString(), "У********2");
    // The ward's pale chips are drawn in shades of their colour that their white text reads on.
    const QImage cells = table->view()->viewport()->grab().toImage();
    // One row for each ward, Surgery in row 0 and Cardiology in row 3, so both chip colours are
    // measured.
    for (int row : {0, 3}) {
        const QRect cell = table->view()->visualRect(table->model().index(row, 10));
        // Sampled one pixel inside the cell's corner, outside the chip, and taken afresh for each
        // row because row 0 carries the urgent tint. Alpha is forced to full so that equal colours
        // compare equal.
        const QRgb ground = cells.pixel(cell.topLeft() + QPoint(1, 1)) | 0xFF000000u;
        QHash<QRgb, int> counts;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QRgb pixel = cells.pixel(x, y) | 0xFF000000u;
                if (pixel != ground) ++counts[pixel];
            }
        ASSERT_FALSE(counts.isEmpty()) << row;
        // The commonest colour that is not the ground is taken as the chip's fill; the letters and
        // their smoothed edges cover fewer pixels, spread over many shades.
        QRgb fill = counts.begin().key();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value() > counts.value(fill)) fill = it.key();
        // 4.5 is the contrast that WCAG asks for between normal-sized text and its background.
        EXPECT_GE(theme::contrastRatio(Qt::white, QColor(fill)), 4.5) << row << " " << QColor(fill).name().toStdString();
    }
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/data-table.png"))); }
}

} // namespace
