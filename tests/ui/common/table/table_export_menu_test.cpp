// The export menu in a table's toolbar: hidden without rows, the notice when asked without
// rows, the field dialog's plus, arrow, delete and drag, and the workbook written where the
// user picked, read back; a folder that cannot be written gets the error popup and no file.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/scripted_file_picker.h"
#include "support/settle.h"
#include "support/widget_fixture.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_export_menu.h"

using namespace his;

namespace {

// Drives the export from the toolbar button to the saved workbook with mouse clicks on widgets
// found by object name. openDialog() puts a table with rows in the window and opens the field
// dialog; line() and click() then work on the fields in it. The save path comes from a scripted
// picker instead of a system dialog. Results are awaited with waitFor() or settle(), because they
// need not be there when a click returns.
TableRows exportMenuRows() {
    return {TableRow(Json::parse(R"({"id":"r1","patient":{"fullName":"Dorj","phone":"9911"},"total":12.5})")),
            TableRow(Json::parse(R"({"id":"r2","total":7})"))};
}

// The table has just the id column, yet the dialog also offers "patient" and "total": the fields
// on offer follow the rows' data, not the columns.
std::shared_ptr<AppTableMeta> exportMenuTable() {
    auto meta = std::make_shared<AppTableMeta>();
    AppTableColumnMeta id;
    id.key = "id";
    id.label = "id";
    meta->columns = {{1, id}};
    return meta;
}

class TableExportMenuTest : public test::WidgetFixture {
protected:
    // A pick takes its answer from savePaths and records the proposed name in suggestedNames; with
    // savePaths left empty it acts as a cancel.
    test::ScopedFilePicker picker;
    // The folder is removed with its contents when the fixture is destroyed, so written workbooks
    // do not outlive their test.
    QTemporaryDir dir;

    ConfigFieldDialog* dialog() const { return window_->findChild<ConfigFieldDialog*>(); }
    // Looked up afresh on each call, since adding, removing and expanding change the lines. The
    // result is null without a dialog and for a field inside a collapsed group.
    QWidget* line(const QString& key) const {
        return dialog() ? dialog()->findChild<QWidget*>(QStringLiteral("exportField:") + key) : nullptr;
    }
    // A failed ASSERT leaves only this helper, and the calling test carries on. Settling
    // afterwards lets the dialog catch up before the next lookup.
    void click(QWidget* lineWidget, const QString& button) {
        ASSERT_NE(lineWidget, nullptr);
        auto* target = lineWidget->findChild<QWidget*>(button);
        ASSERT_NE(target, nullptr) << button.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        test::settle();
    }
    bool shows(const QString& text) const {
        for (auto* label : window_->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(text)) return true;
        return false;
    }
    // ASSERT needs a function returning void, so failures here are EXPECTs with a null result, and
    // callers must assert on the pointer.
    ConfigFieldDialog* openDialog() {
        auto* table = new AppTable(exportMenuTable(), AppTable::Options{.rows = exportMenuRows()});
        window_->setCentralWidget(table);
        // Pending events are handled first so that the toolbar is laid out before the button's
        // visibility is checked.
        QApplication::processEvents();
        auto* button = table->findChild<QWidget*>(QStringLiteral("appTableExport"));
        EXPECT_TRUE(button && button->isVisible());
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(his::test::waitFor([&] { return dialog() && dialog()->isVisible(); }, 2000));
        return dialog();
    }
};

TEST_F(TableExportMenuTest, WithoutRowsTheMenuTakesNoRoomAndTellsThereIsNothing) {
    Translator::instance().install("en", {{"No_data_to_export", "No data to export"}});
    auto* table = new AppTable(exportMenuTable(), AppTable::Options{});
    window_->setCentralWidget(table);
    QApplication::processEvents();
    auto* menu = table->findChild<AppTableExportMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    (void)menu->activate();
    EXPECT_TRUE(his::test::waitFor([&] { return shows(QStringLiteral("No data to export")); }, 2000));
    EXPECT_TRUE(shows(QStringLiteral("No data to export")));
    EXPECT_EQ(dialog(), nullptr);
    // Rows handed to the table show the menu.
    table->setRows(exportMenuRows());
    // isVisibleTo() asks whether the menu would show along with the window, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_TRUE(menu->isVisibleTo(window_.get()));
}

TEST_F(TableExportMenuTest, ChosenFieldsExportInTheirOrderAndReadBack) {
    ConfigFieldDialog* fields = openDialog();
    ASSERT_NE(fields, nullptr);
    EXPECT_NE(line("id"), nullptr);
    EXPECT_EQ(line("patient/fullName"), nullptr);  // the group is collapsed
    // The group has to be expanded first, because the line for "patient/fullName" does not exist
    // until then.
    click(line("patient"), QStringLiteral("exportExpand"));
    click(line("total"), QStringLiteral("exportAdd"));
    click(line("patient/fullName"), QStringLiteral("exportAdd"));
    click(line("id"), QStringLiteral("exportAdd"));
    // An added field shows no plus; removing it brings it back.
    EXPECT_EQ(line("id")->findChild<QWidget*>(QStringLiteral("exportAdd")), nullptr);
    QListWidget* chosen = fields->chosenList();
    ASSERT_EQ(chosen->count(), 3);
    click(fields->findChild<QWidget*>(QStringLiteral("exportChosen:id")), QStringLiteral("exportRemove"));
    EXPECT_TRUE(his::test::waitFor([&] { return chosen->count() == 2; }, 2000));
    EXPECT_NE(line("id")->findChild<QWidget*>(QStringLiteral("exportAdd")), nullptr);
    // Drag "total" below "fullName".
    ASSERT_TRUE(chosen->model()->moveRow(QModelIndex(), 0, QModelIndex(), 2));
    // Qt counts the move's destination before the row is taken out, so with two rows a destination
    // of 2 means the end, and "total" moves from index 0 to 1. The holder learns the new order
    // from the list, hence the wait.
    EXPECT_TRUE(his::test::waitFor([&] { return fields->holder().addedFields().front().key == "patient/fullName"; }, 2000));

    // The picked path has no extension; the export adds .xlsx, which is why the later checks
    // append it.
    const QString path = dir.filePath(QStringLiteral("exportMenuRows"));
    picker->savePaths.push_back(path);
    QTest::mouseClick(fields->exportButton(), Qt::LeftButton);
    EXPECT_TRUE(his::test::waitFor([&] { return QFile::exists(path + QStringLiteral(".xlsx")); }, 3000));
    const XlsxBook book = readXlsx(path + QStringLiteral(".xlsx"));
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    // Headings use the last part of the key, so "patient/fullName" becomes "fullName". The second
    // row has no patient and must keep an empty cell there, or its total would slide into the
    // wrong column. 12.5 reads back as a real number and 7 as an integer.
    EXPECT_EQ(book.sheets.at(0).rows,
              (std::vector<XlsxRow>{XlsxRow{"fullName", "total"}, XlsxRow{"Dorj", 12.5}, XlsxRow{XlsxCell(), std::int64_t(7)}}));
    EXPECT_TRUE(fields->isVisible());  // the dialog stays open
}

TEST_F(TableExportMenuTest, AFolderThatCannotBeWrittenShowsTheErrorAndLeavesNoFile) {
    ConfigFieldDialog* fields = openDialog();
    ASSERT_NE(fields, nullptr);
    click(line("id"), QStringLiteral("exportAdd"));
    // The "missing" subfolder is never created, so the file cannot be opened for writing.
    const QString path = dir.filePath(QStringLiteral("missing/exportMenuRows.xlsx"));
    picker->savePaths.push_back(path);
    // Popups already in the window would satisfy a plain search, so a rise in their number is what
    // proves a new one.
    const int popupsBefore = int(window_->findChildren<CustomSmallPopUp*>().size());
    QTest::mouseClick(fields->exportButton(), Qt::LeftButton);
    EXPECT_TRUE(his::test::waitFor([&] { return int(window_->findChildren<CustomSmallPopUp*>().size()) > popupsBefore; }, 3000));
    EXPECT_GT(int(window_->findChildren<CustomSmallPopUp*>().size()), popupsBefore);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TableExportMenuTest, CancelOfThePathPickWritesNothing) {
    ConfigFieldDialog* fields = openDialog();
    ASSERT_NE(fields, nullptr);
    click(line("id"), QStringLiteral("exportAdd"));
    QTest::mouseClick(fields->exportButton(), Qt::LeftButton);
    test::settle();
    // One recorded name proves the picker was really asked; without this, an empty folder could
    // just mean that the click did nothing.
    EXPECT_EQ(picker->suggestedNames.size(), 1u);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
