// The donation camps and the resource allocation layout, driven through their real widgets: a camp
// registered right after typing, edited in place, viewed read only and deleted by its row; the
// form-fill warning; and the allocation form that keeps and sends nothing.
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/blood_bank/blood_camp.h"
#include "core/store/translator.h"
#include "support/blood_bank_screen_fixture.h"
#include "support/key_typing.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/blood_bank/blood_camps_screen.h"
#include "ui/blood_bank/camp_dialog.h"
#include "ui/blood_bank/resource_allocation_dialog.h"
#include "ui/blood_bank/resource_screen.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_header_search.h"

namespace blood_camps_screen_test {

using P = his::BloodCampDetailsProvider;

// Presses the real buttons, types by key and picks row menu entries, then reads the result from
// the table, the screen's provider and the stub's request log. The helpers build on one another:
// registerCamp opens the form, typeAndSave fills it and presses Save, and dialogGone and showsRows
// tell when the outcome can be read. Dialogs and tables change through the event loop, so a step
// that opens, closes or reloads something is followed by a wait before the next one reads it. Each
// test notes the number of requests once its screen is up and expects the same number at the end.
class BloodCampsScreenTest : public his::test::BloodBankScreenFixture {
protected:
    // The texts of a shown row, one per column.
    static QStringList rowTexts(his::AppTable* table, int row) {
        const his::AppTableModel& m = table->model();
        QStringList texts;
        // Reads the display role, so the texts are the formatted ones a user sees and not the
        // stored values. The position in the list is the column index, which is what the tests use
        // in row.at(2) or row.at(5).
        for (int c = 0; c < m.columnCount(); ++c) texts << m.data(m.index(row, c), Qt::DisplayRole).toString();
        return texts;
    }
    static his::CampDialog* openedCampDialog() { return waitForDialog<his::CampDialog>("campDialog"); }
    // Types into the camp form's name (row 2) and expected donors (row 3, second), then saves at once.
    static void typeAndSave(his::CampDialog* dialog, const QString& name, const QString& donors) {
        QLineEdit* nameLine = lineAt(dialog->form(), 2, 0);
        // Selecting first makes the typed name replace the one already there. In an edit of
        // "Second", typing "Renamed" would otherwise be added to the old text.
        nameLine->selectAll();
        his::test::typeKeys(nameLine, name);
        // A null QString means that the donors field is left alone. The test is for null and not
        // for empty, so callers that have no number pass QString().
        if (!donors.isNull()) his::test::typeKeys(lineAt(dialog->form(), 3, 1), donors);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    }
    // Only a dialog that is shown counts, so a closed one that has not been deleted yet is already
    // gone for this check.
    static bool dialogGone() { return !his::test::shownTopLevel<his::CampDialog>(QStringLiteral("campDialog")); }
    // Gives false as soon as one stage fails: the button stays busy, the form does not open, or it
    // does not close after Save. Callers wrap it in ASSERT_TRUE, because the row numbers they use
    // later depend on every earlier camp being there.
    bool registerCamp(his::BloodCampsScreen* screen, const QString& name) {
        // The button takes a press again once the previous form has closed.
        his::AppSolidButton* button = screen->registerButton();
        if (!his::test::waitFor([&] { return !button->isLoading() && !button->isButtonDisabled(); }, 3000)) return false;
        QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
        his::CampDialog* dialog = openedCampDialog();
        if (!dialog) return false;
        typeAndSave(dialog, name, QString());
        return his::test::waitFor([] { return dialogGone(); }, 3000);
    }
    // Both conditions are needed: during a reload the model may still hold the old rows, and their
    // number could match by chance.
    static bool showsRows(his::BloodCampsScreen* screen, int rows) {
        return his::test::waitFor([&] {
            return !screen->table()->holder().isLoading() && screen->table()->model().rowCount() == rows;
        }, 3000);
    }
};

TEST_F(BloodCampsScreenTest, ARegisteredCampIsListedWithWhatTheFormShowedAndTheNotice) {
    // The fixed time has to be in force before the form opens, since the expected texts come from
    // it: 08:15 in column 1, and 08:15 plus six hours, 14:15, in column 6.
    const his::ScopedClock clock(his::DateTime::local(2026, 5, 4, 8, 15));
    auto* screen = showScreen<his::BloodCampsScreen>(0);
    EXPECT_TRUE(screen->notice()->isVisible());
    EXPECT_EQ(screen->notice()->text(), his::translate("Not_stored"));
    // Counted after the screen is up, so whatever was requested while it opened does not disturb
    // the comparison at the end.
    const std::size_t before = stub->requests().size();

    QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
    his::CampDialog* dialog = openedCampDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->notice()->isVisible());
    EXPECT_FALSE(dialog->clearButton()->isEnabled());

    // Without a name: the warning, and the dialog stays.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([] { return warningShown(); }, 3000));
    EXPECT_TRUE(dialog->isVisible());
    closeWarning();

    // Expected donors takes digits only; Save right after typing keeps what was typed.
    typeAndSave(dialog, QStringLiteral("School drive"), QStringLiteral("2a5"));
    ASSERT_TRUE(his::test::waitFor([] { return dialogGone(); }, 3000));
    // Gives a late pop-up the time to appear. Checked right after the dialog closed, its absence
    // would prove little.
    his::test::settle();
    EXPECT_FALSE(warningShown()) << "no success pop-up either";
    ASSERT_TRUE(showsRows(screen, 1));
    const QStringList row = rowTexts(screen->table(), 0);
    const QString shown = row.join(QStringLiteral(" | "));
    EXPECT_EQ(row.at(2), QStringLiteral("School drive")) << shown.toStdString();
    EXPECT_EQ(row.at(5), QStringLiteral("25")) << shown.toStdString();
    EXPECT_TRUE(row.at(1).contains(QStringLiteral("08:15"))) << shown.toStdString();
    EXPECT_TRUE(row.at(6).contains(QStringLiteral("14:15"))) << "opening time + 6 h: " << shown.toStdString();
    EXPECT_EQ(row.at(7), his::translate("APPROVED"));
    EXPECT_TRUE(row.at(4).isEmpty()) << "no one in charge chosen";
    ASSERT_EQ(screen->provider().camps().size(), 1u);
    // The type was not touched in the form, so the stored camp has none and no default was put in
    // its place.
    EXPECT_FALSE(screen->provider().camps()[0].camp.type);
    EXPECT_TRUE(screen->notice()->isVisible());
    EXPECT_EQ(stub->requests().size(), before) << "nothing sent";
}

TEST_F(BloodCampsScreenTest, EditReplacesTheChosenCampViewShowsItReadOnlyAndDeleteRemovesExactlyIt) {
    auto* screen = showScreen<his::BloodCampsScreen>(0);
    const std::size_t before = stub->requests().size();
    ASSERT_TRUE(registerCamp(screen, QStringLiteral("First")));
    ASSERT_TRUE(registerCamp(screen, QStringLiteral("Second")));
    // Takes the name of the first camp again on purpose, so that rows 0 and 2 can be told apart by
    // their key but not by their name.
    ASSERT_TRUE(registerCamp(screen, QStringLiteral("First")));
    ASSERT_TRUE(showsRows(screen, 3));

    // Row numbers count from zero, so 1 is the camp "Second". The choice is matched by its
    // translated label, as the menu shows it.
    screen->table()->handleRowMenuChoice(1, his::translate("Edit"));
    his::CampDialog* edit = openedCampDialog();
    ASSERT_TRUE(edit);
    EXPECT_EQ(lineAt(edit->form(), 2, 0)->text(), QStringLiteral("Second"));
    typeAndSave(edit, QStringLiteral("Renamed"), QString());
    ASSERT_TRUE(his::test::waitFor([] { return dialogGone(); }, 3000));
    // Waits on the cell text and not on the row count, because the count is 3 before and after the
    // edit and would not show that the change has arrived.
    ASSERT_TRUE(his::test::waitFor([&] { return rowTexts(screen->table(), 1).at(2) == QStringLiteral("Renamed"); }, 3000));
    EXPECT_EQ(screen->table()->model().rowCount(), 3) << "replaced, not appended";

    screen->table()->handleRowMenuChoice(1, his::translate("View"));
    his::CampDialog* view = openedCampDialog();
    ASSERT_TRUE(view);
    QLineEdit* name = lineAt(view->form(), 2, 0);
    EXPECT_EQ(name->text(), QStringLiteral("Renamed"));
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(lineAt(view->form(), 0, 0)->isEnabled()) << "dates shown as read-only text";
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // Save is disabled in view mode, so the dialog is closed directly. It has to be gone before
    // Delete opens the next one.
    view->leave();
    ASSERT_TRUE(his::test::waitFor([] { return dialogGone(); }, 3000));

    // The third row holds the same values as the first: the chosen one goes.
    screen->table()->handleRowMenuChoice(2, his::translate("Delete"));
    auto* note = waitForDialog<his::NoteInputDialog>("noteInputDialog");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->title(), his::translate("Delete_camp"));
    // Saved without typing a note, so an empty note is enough to delete.
    note->save();
    ASSERT_TRUE(showsRows(screen, 2));
    ASSERT_EQ(screen->provider().camps().size(), 2u);
    // The count alone does not tell which of the two equal camps went. Had the first been removed,
    // "Renamed" would have moved up to position 0 and key 1 would be missing.
    EXPECT_EQ(screen->provider().camps()[0].key, 1);
    EXPECT_EQ(screen->provider().camps()[1].camp.name, "Renamed");
    EXPECT_EQ(stub->requests().size(), before) << "nothing sent";
}

TEST_F(BloodCampsScreenTest, ResourceAllocationShowsNoRowAndItsFormSendsNothing) {
    auto* screen = showScreen<his::ResourceScreen>(0);
    EXPECT_TRUE(screen->notice()->isVisible());
    const std::size_t before = stub->requests().size();
    const his::AppTableColumnMeta& action = screen->table()->holder().meta().columns.back().column;
    ASSERT_TRUE(action.actions);
    // An empty handler converts to false, so this checks that no entry of the action column can
    // start anything.
    for (const his::AppTableCellActionMeta& a : *action.actions) EXPECT_FALSE(a.onTap);
    // In a narrow window the ten columns are wider than the view: its header search stays whole
    // above the sideways bar.
    window_->resize(900, 800);
    // The new size reaches the columns, the viewport and the scroll bar through the event loop, so
    // the geometry below is read after it has run.
    his::test::settle();
    QTableView* view = screen->table()->view();
    ASSERT_TRUE(screen->table()->headerSearch());
    const QWidget* search = screen->table()->headerSearch();
    // Makes sure that the case really occurs: if the columns fitted into the view, there would be
    // no sideways bar and the position check below would say nothing.
    EXPECT_GT(view->horizontalHeader()->length(), view->viewport()->width());
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    // Both points are mapped to the screen widget, since coordinates of different parents cannot
    // be compared. The lower edge of the search row may touch the top of the bar but not pass it.
    EXPECT_LE(search->mapTo(screen, QPoint(0, search->height())).y(),
              view->horizontalScrollBar()->mapTo(screen, QPoint(0, 0)).y()) << "the search row is not cut";
    window_->resize(1280, 800);
    his::test::settle();

    QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
    auto* dialog = waitForDialog<his::ResourceAllocationDialog>("resourceAllocationDialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->notice()->isVisible());
    // The casts give the braced list one element type, without which the loop could not deduce it
    // from different button classes.
    for (QWidget* b : {static_cast<QWidget*>(dialog->cancelButton()), static_cast<QWidget*>(dialog->clearButton()),
                       static_cast<QWidget*>(dialog->saveButton())}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(b->toolTip(), his::translate("Not_available")) << b->objectName().toStdString();
    }
    // A register-number-like name typed into the employee field starts no look-up.
    his::test::typeKeys(lineAt(dialog->allocationForm(), 0, 0), QStringLiteral("abcdefghijkl"));
    // A disabled widget ignores mouse presses, so both clicks must leave the dialog open and the
    // request count unchanged.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Keeps the event loop running long enough for a delayed look-up to show itself in the request
    // count. A check right after the typing could pass too early.
    QTest::qWait(1600);
    EXPECT_TRUE(dialog->isVisible()) << "only a tap outside closes it";
    EXPECT_EQ(stub->requests().size(), before) << "nothing sent";
    EXPECT_EQ(screen->table()->model().rowCount(), 0);
    dialog->leave();
}

} // namespace blood_camps_screen_test
