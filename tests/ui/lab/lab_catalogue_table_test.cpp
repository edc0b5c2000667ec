// The laboratory catalogue page on the stub: the grid with its header add button and row
// buttons, the popups' fields and buttons, and the grid built anew after an answer.
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/lab/lab_catalogue_page.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/lab/settings/lab_catalogue_table.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

// The first row carries an id and its maker twice, as makerId and as a nested make. The second row
// has a name only, so it gives the grid a row that no change or delete request could address.
constexpr const char* kEquipmentPage =
    R"({"data":[{"id":"e1","name":"Cobas","makerId":"m1","make":{"id":"m1","name":"Roche"}},{"name":"No id"}],)"
    R"("totalCount":2,"totalPage":1})";

// Puts the equipment page alone in the window, with its requests answered by the stub. The replies
// are registered before the page is built, because the page searches by itself and the wait at the
// end of SetUp needs that answer. The tests therefore start from a grid that already has both
// rows.
class LabCatalogueTableTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", "/laboratory/equipment/search", StubReply::json(kEquipmentPage));
        stub->on("POST", "/laboratory/equipment/", StubReply::json(R"({"id":"e2"})"));
        stub->on("PUT", "/laboratory/equipment/e1", StubReply::json(R"({"id":"e1"})"));
        showWindow(QSize(1400, 900));
        page = new LabEquipmentTable(window_.get());
        window_->setCentralWidget(page);
        test::settle();
        // The table is read from the page again on each poll and checked for null first, since the
        // page can replace its table when an answer arrives.
        ASSERT_TRUE(test::waitFor([&] { return page->table() && page->table()->model().rowCount() == 2; }, 3000));
    }

    // A popup that was closed but still exists is skipped by the visibility check, so null here
    // means that nothing of that name is on screen.
    static QWidget* shown(const char* name) {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }
    template <class W> static W* in(QWidget* popup, const char* name) { return popup->findChild<W*>(name); }
    // The assertion inside leaves only this helper, not the calling test. A null widget marks the
    // test as failed, but the lines after the call still run.
    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // Typing has to reach the QLineEdit inside the field's editor. Gives null when the popup has
    // no such field, and the callers use the result unchecked.
    static QLineEdit* line(QWidget* popup, const char* name) {
        auto* field = in<AppInputField>(popup, name);
        return field ? field->editor()->lineEdit() : nullptr;
    }
    // The row buttons are index widgets set on the view, not children with names of their own, so
    // they are found by cell. A cell without a widget gives null.
    QWidget* cellButton(int row, int column) const {
        return page->table()->view()->indexWidget(page->table()->model().index(row, column));
    }

    LabEquipmentTable* page = nullptr;
};

TEST_F(LabCatalogueTableTest, TheGridShowsItsButtonsAndARowWithoutIdCannotBeChanged) {
    AppTable* grid = page->table();
    EXPECT_EQ(grid->findChild<QWidget*>("appTableTitle")->property("text").toString(), translate("Equipment_settings"));
    QWidget* add = grid->findChild<QWidget*>("appTableAction");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->size(), QSize(48, 48));
    EXPECT_EQ(page->page().filter()->sort.size(), 1u);
    // The change and delete buttons are the last two columns. With 8 columns, for example, edit is
    // 6 and the delete button stands at 7.
    const int edit = grid->model().columnCount() - 2;
    ASSERT_TRUE(cellButton(0, edit));
    EXPECT_TRUE(cellButton(0, edit)->isEnabled());
    EXPECT_TRUE(cellButton(0, edit + 1)->isEnabled());
    // The row without an id still gets both buttons; they are only disabled, so their presence is
    // asserted before their state.
    ASSERT_TRUE(cellButton(1, edit));
    EXPECT_FALSE(cellButton(1, edit)->isEnabled());
    EXPECT_FALSE(cellButton(1, edit + 1)->isEnabled());
}

TEST_F(LabCatalogueTableTest, TheAddPopupKeepsItsTextAfterCancelAndSendsOnContinue) {
    click(page->table()->findChild<QWidget*>("appTableAction"));
    QWidget* popup = shown("labCataloguePopup");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(in<AppAutoCompleteAsync>(popup, "labCatalogueMaker"));
    QTest::keyClicks(line(popup, "labCatalogueField0"), "Cobas Pro");
    click(in<QWidget>(popup, "popupCancel"));
    EXPECT_FALSE(shown("labCataloguePopup"));
    EXPECT_TRUE(stub->requestsTo("POST", "/laboratory/equipment/").empty());

    click(page->table()->findChild<QWidget*>("appTableAction"));
    popup = shown("labCataloguePopup");
    ASSERT_TRUE(popup);
    EXPECT_EQ(line(popup, "labCatalogueField0")->text(), QStringLiteral("Cobas Pro"));
    // Kept only to compare addresses: the successful answer makes the page build a new table, and
    // a different pointer is the sign that this has happened.
    QWidget* before = page->table();
    click(in<QWidget>(popup, "popupConfirm"));
    EXPECT_FALSE(shown("labCataloguePopup"));  // closed before the answer
    ASSERT_TRUE(test::waitFor([&] { return page->table() != before; }, 3000));
    const auto sent = stub->requestsTo("POST", "/laboratory/equipment/");
    ASSERT_EQ(sent.size(), 1u);
    // No maker was picked, so the body has no makerId at all. Both sides are parsed, which leaves
    // key order and spacing out of the comparison.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"name":"Cobas Pro"})"));
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Successfully_added_equipment"));
}

TEST_F(LabCatalogueTableTest, TheChangePopupStartsFromTheRowAndTheDeletePopupEmpty) {
    const int edit = page->table()->model().columnCount() - 2;
    click(cellButton(0, edit));
    QWidget* popup = shown("labCataloguePopup");
    ASSERT_TRUE(popup);
    EXPECT_EQ(line(popup, "labCatalogueField0")->text(), QStringLiteral("Cobas"));
    EXPECT_EQ(in<AppAutoCompleteAsync>(popup, "labCatalogueMaker")->text(), QStringLiteral("Roche"));
    // The name is emptied before confirming, yet the request below still carries "Cobas": an empty
    // field falls back to the value of the row. The maker, shown as "Roche", is sent by its id
    // "m1".
    line(popup, "labCatalogueField0")->clear();
    click(in<QWidget>(popup, "popupConfirm"));
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("PUT", "/laboratory/equipment/e1").empty(); }, 3000));
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/laboratory/equipment/e1")[0].body),
              Json::parse(R"({"name":"Cobas","makerId":"m1"})"));
    // The answer to the change can rebuild the grid, so the replies are waited for before a button
    // is looked up in it again.
    ASSERT_TRUE(waitForReplies());
    test::settle();

    // Leaves a reason in the page's state. The delete popup has to clear it on opening, otherwise
    // the text would show in labCatalogueReason below.
    page->page().setReason(QStringLiteral("left over"));
    ASSERT_TRUE(test::waitFor([&] { return page->table()->model().rowCount() == 2; }, 3000));
    click(cellButton(0, edit + 1));
    popup = shown("labCataloguePopup");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(line(popup, "labCatalogueReason")->text().isEmpty());
    click(in<QWidget>(popup, "popupCancel"));
    EXPECT_TRUE(stub->requestsTo("DELETE", "/laboratory/equipment/e1").empty());
}

} // namespace
