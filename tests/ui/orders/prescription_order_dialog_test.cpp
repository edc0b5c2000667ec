// The prescription order dialog offscreen over the stub: view mode keeps everything but Cancel
// and Save, the count follows the lines, the stock mark shows only on a line asking more than the
// stock, the library follows the templates and a double click on a mark only takes it out.
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/delay_timer.h"
#include "core/store/shared_pref.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_hover.h"
#include "ui/common/screen_ports.h"
#include "ui/orders/prescription_create_dialog.h"
#include "ui/orders/prescription_order_dialog.h"

namespace his {
namespace {

using test::StubReply;

// Builds a record in the shape of the drug search reply. The stock argument becomes qty_available,
// the number the shortage rule works with, while virtual_available is the same for all drugs here.
Json drugRecord(int id, const std::string& name, int stock) {
    return {{"id", id}, {"name", name}, {"dose", "500mg"}, {"qty_available", stock}, {"virtual_available", 7},
            {"drug_sell_condition", "rx-red"}};
}

// Opens the dialog through the registry, as the application's callers do, and keeps the registry
// and the pending answer as members so that both last as long as the dialog is in use. Tests act
// through the widgets and read the outcome from the dialog's holder, which keeps the drugs, the
// order lines and the groups.
class PrescriptionOrderDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        prefs().setLoggedInUser(Json{{"practitionerId", "pr-1"}, {"exp", 4102444800}});
        // Aspirin has 4 in stock and Ibuprofen 50, so an order of 10 is too much for the first and
        // fine for the second. The stub sends both drugs back for any search text.
        const Json drugs = {{"records", Json::array({drugRecord(1, "Aspirin", 4), drugRecord(2, "Ibuprofen", 50)})},
                            {"length", 2}};
        stub->on("POST", "/odoo/jsonrpc", StubReply::json(drugs.dump()));
        // The default is no templates. A test that needs some calls setPackages again before
        // open().
        setPackages(Json::array());
        showWindow(QSize(1400, 1000));
    }
    void setPackages(const Json& packages) {
        const Json page = {{"data", packages}, {"totalCount", packages.size()}, {"totalPage", 1}};
        stub->on("POST", "/pharmacy/prescription-package/search", StubReply::json(page.dump()));
    }
    // Opens the dialog in the given mode and returns once both drugs are loaded and no reply is
    // outstanding. Clicks on rows made before that would find an empty list.
    PrescriptionOrderDialog* open(const char* mode) {
        dialogs = std::make_unique<DialogRegistry>(window_.get());
        registerPrescriptionOrderDialog(*dialogs);
        answer.emplace(dialogs->open(orders_dialogs::kPrescriptionOrder.dialogName(),
                                     Json{{"patientId", "p1"}, {"visitId", "v1"}, {"dialogType", mode}}));
        test::settle();
        dialog = window_->findChild<PrescriptionOrderDialog*>();
        // EXPECT is used here and below because the function returns a value, which rules out
        // ASSERT.
        EXPECT_TRUE(dialog);
        EXPECT_TRUE(test::waitFor([&] { return dialog->holder().drugs().size() == 2u && !dialog->holder().isLoading(); }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog;
    }
    // The rows are painted by the view and are not widgets, so the click goes to the viewport at
    // the centre of the row's rectangle. The row must be in the visible part of the list, which
    // two rows in this window are.
    void clickDrug(int row) {
        QListView* list = dialog->drugList();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        test::settle();
    }
    QString title() const { return dialog->selectedTitle()->text(); }
    // Takes a copy of a line and returns it with frequency, duration and quantity set. The line
    // inside the holder stays as it was until the copy is handed to updateOrderItem() or to the
    // dosing dialog.
    static FormValues dosed(FormValues line, double quantity) {
        line.set("frequency", "TID");
        line.set("duration", "7 days");
        line.set("quantity", Json(quantity));
        return line;
    }

    // The search delay and the hover card step without waiting.
    ManualTimers timers;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    std::unique_ptr<DialogRegistry> dialogs;
    // The answer stays pending while the dialog is open and is empty when it was cancelled. Moving
    // it out consumes it.
    std::optional<QCoro::Task<std::optional<Json>>> answer;
    PrescriptionOrderDialog* dialog = nullptr;
};

TEST_F(PrescriptionOrderDialogTest, ViewModeHasNoCancelOrSaveButSearchAddAndDosingWork) {
    open("view");
    EXPECT_EQ(dialog->title(), "Prescription");
    EXPECT_EQ(dialog->cancelButton(), nullptr);
    EXPECT_EQ(dialog->findChild<QWidget*>("prescriptionSave"), nullptr);
    EXPECT_EQ(dialog->searchField()->width(), 250);
    EXPECT_EQ(dialog->drugList()->model()->rowCount(), 2);
    EXPECT_EQ(title(), "Selected drugs (0)");

    // Typing starts the delayed search.
    stub->clearRequests();
    dialog->searchField()->setText("asp");
    // The holder knows the new text at once, while the request waits for the delay.
    EXPECT_EQ(dialog->holder().searchText(), "asp");
    timers.advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(waitForReplies());
    // The requests from opening were cleared before, so this one comes from the typing alone.
    EXPECT_EQ(stub->requestsTo("POST", "/odoo/jsonrpc").size(), 1u);
    test::settle();

    // A row click adds a line; the plus goes for that drug, a second click adds another line.
    EXPECT_FALSE(dialog->drugModel()->index(0).data(DrugListModel::hasLineRole).toBool());
    // The clicks go to rows 0, 0 and 1, which gives the lines Aspirin, Aspirin and Ibuprofen. A
    // drug that already has a line can be added again.
    clickDrug(0);
    EXPECT_TRUE(dialog->drugModel()->index(0).data(DrugListModel::hasLineRole).toBool());
    clickDrug(0);
    clickDrug(1);
    EXPECT_EQ(title(), "Selected drugs (3)");
    ASSERT_EQ(dialog->lineTiles().size(), 3u);
    // No dosing has been entered yet, so the button is not filled. The same property is checked
    // again once the dosing answer is stored.
    EXPECT_FALSE(dialog->lineTiles()[0]->detailButton()->property("filled").toBool());

    // "Detail" opens the dosing dialog; its answer is stored and fills the button.
    (void)dialog->lineTiles()[0]->openDetail();
    test::settle();
    // The dosing dialog is a window of its own, so it is searched for among the visible top-level
    // widgets.
    PrescriptionCreateDialog* dosing = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<PrescriptionCreateDialog*>(w); d && d->isVisible()) dosing = d;
    ASSERT_NE(dosing, nullptr);
    // Ends the dosing dialog with the finished line as its answer, which stands in for filling in
    // the form and pressing Save. The quantity 21 is three times a day for 7 days.
    dosing->leave(QVariant::fromValue(dosed(dialog->holder().orderItems()[0], 21)));
    // The answer is stored by the code that awaited the dialog, which runs after leave() has
    // returned.
    ASSERT_TRUE(test::waitFor([&] { return dialog->holder().hasFilledRequiredFields(0); }, 2000));
    test::settle();
    EXPECT_TRUE(dialog->lineTiles()[0]->detailButton()->property("filled").toBool());

    // The delete icon takes the line away.
    QTest::mouseClick(dialog->lineTiles()[2]->deleteButton(), Qt::LeftButton);
    test::settle();
    // The last line went first, and the tiles are read afresh for the next click. A tile pointer
    // kept from before a deletion might no longer be valid.
    EXPECT_EQ(title(), "Selected drugs (2)");
    QTest::mouseClick(dialog->lineTiles()[1]->deleteButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(title(), "Selected drugs (1)");
}

TEST_F(PrescriptionOrderDialogTest, CreateModeHasCancelAndSave) {
    open("create");
    ASSERT_NE(dialog->cancelButton(), nullptr);
    ASSERT_NE(dialog->saveButton(), nullptr);
    EXPECT_TRUE(dialog->saveButton()->isVisibleTo(dialog));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    test::settle();
    // Checked before the wait below, so a dialog that failed to close fails the test and does not
    // block it.
    ASSERT_TRUE(answer->isReady());
    EXPECT_FALSE(QCoro::waitFor(std::move(*answer)).has_value());
}

TEST_F(PrescriptionOrderDialogTest, TheStockMarkShowsOnlyForALineAskingMoreThanTheStock) {
    open("create");
    clickDrug(0);  // Aspirin, 4 in stock
    clickDrug(1);  // Ibuprofen, 50 in stock
    // Both lines ask for 10. Aspirin has 4, so its tile is marked short, and Ibuprofen has 50, so
    // its tile is not. The update goes straight to the holder, and the tiles follow it.
    dialog->holder().updateOrderItem(0, dosed(dialog->holder().orderItems()[0], 10));
    dialog->holder().updateOrderItem(1, dosed(dialog->holder().orderItems()[1], 10));
    test::settle();
    const auto tiles = dialog->lineTiles();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_TRUE(tiles[0]->drugTile()->isShort());
    ASSERT_NE(tiles[0]->drugTile()->hover(), nullptr);
    EXPECT_FALSE(tiles[1]->drugTile()->isShort());
    // The hover card belongs to the shortage mark, so a tile without the mark has no hover object.
    EXPECT_EQ(tiles[1]->drugTile()->hover(), nullptr);
    // Never in the search list, which has no quantity.
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(dialog->drugModel()->index(row).data(DrugListModel::stockShortRole).toBool());
    // The table of the rule: absent stock counts 0.
    const Drug none = Drug::fromJson(Json{{"id", 5}, {"name", "X"}});
    // With absent stock counted as 0, asking for 1 is already short. No quantity at all is not
    // short, even with no stock. Asking for exactly the stock, 4 of 4, is not short either.
    EXPECT_TRUE(DrugListTile::stockShort(1.0, none));
    EXPECT_FALSE(DrugListTile::stockShort(std::nullopt, none));
    EXPECT_FALSE(DrugListTile::stockShort(4.0, Drug::fromJson(drugRecord(1, "A", 4))));
    // The hover card after 100 ms.
    AppHover* hover = tiles[0]->drugTile()->hover();
    // Sent by hand, because offscreen there is no real pointer to enter the widget.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(hover, &enter);
    timers.advance(std::chrono::milliseconds(100));
    test::settle();
    // Asserted first, since the next line looks inside the popup.
    ASSERT_NE(hover->popup(), nullptr);
    EXPECT_NE(hover->popup()->findChild<QWidget*>("quantityInfoAvailable"), nullptr);
}

TEST_F(PrescriptionOrderDialogTest, WithoutTemplatesNoDropdownAndSaveAsTemplateNeedsALine) {
    open("create");
    EXPECT_EQ(dialog->library()->dropdown(), nullptr);
    // With no lines there is nothing to store as a template, so the button is hidden until the
    // click below adds one.
    EXPECT_FALSE(dialog->library()->saveAsTemplate()->isVisibleTo(dialog));
    clickDrug(0);
    EXPECT_TRUE(dialog->library()->saveAsTemplate()->isVisibleTo(dialog));
}

TEST_F(PrescriptionOrderDialogTest, AfterATemplateLoadTheLibraryShowsItAndSaveAsTemplateStaysAway) {
    Json lines = Json::array();
    // A template line names its drug twice, by the number in odooId and by a nested record with a
    // text id.
    lines.push_back({{"id", "t1"}, {"odooId", 1}, {"frequency", "QD"}, {"duration", "3_days"},
                     {"drug", {{"id", "1"}, {"name", "Aspirin"}}}});
    // Must come before open(), because the dialog asks for the templates while it opens.
    setPackages(Json::array({{{"id", "pk1"}, {"name", "Flu"}, {"details", lines}}}));
    open("view");
    AppDropdown* library = dialog->library()->dropdown();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->items().size(), 1u);
    EXPECT_EQ(library->items()[0].label, "Flu");
    library->openMenu();
    ASSERT_TRUE(library->menu());
    for (QAction* action : library->menu()->actions())
        if (action->text() == "Flu") {
            action->trigger();
            break;
        }
    // Loading the template adds its one line to the order, so the line count tells when the load
    // is done.
    ASSERT_TRUE(test::waitFor([&] { return dialog->holder().orderItems().size() == 1u; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // Read again from the library and not taken from the earlier pointer, as the library may have
    // been rebuilt after the load.
    ASSERT_NE(dialog->library()->dropdown(), nullptr);
    EXPECT_EQ(dialog->library()->dropdown()->shownText(), "Flu");
    // There is a line now, which alone would show the button, as the test before this one proves.
    // Having a loaded template keeps it hidden.
    EXPECT_FALSE(dialog->library()->saveAsTemplate()->isVisibleTo(dialog));
    EXPECT_EQ(title(), "Selected drugs (1)");
}

TEST_F(PrescriptionOrderDialogTest, ADoubleClickOnAGroupedMarkOnlyTakesItOutOfTheGroup) {
    open("view");
    // Rows 0, 1 and 0 give three lines: Aspirin, Ibuprofen and Aspirin.
    for (int i = 0; i < 3; ++i) clickDrug(i % 2);
    auto& holder = dialog->holder();
    // A single tap acts after the double-click interval: two taps group lines 1 and 2.
    QTest::mouseClick(dialog->lineTiles()[0]->groupMark(), Qt::LeftButton);
    // Right after the click nothing is pending, because the mark still waits to see whether a
    // second click follows.
    EXPECT_FALSE(holder.pendingGroupIndex());
    // The first tap marks its line as the start of a group. It has to take effect before the
    // second mark is clicked, or there would be no group to join.
    ASSERT_TRUE(test::waitFor([&] { return holder.pendingGroupIndex().has_value(); }, 3000));
    test::settle();
    QTest::mouseClick(dialog->lineTiles()[1]->groupMark(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return holder.drugGroups().size() == 1u; }, 3000));
    test::settle();
    // The group holds positions counted from zero, so {0, 1} are the first two lines.
    ASSERT_EQ(holder.drugGroups()[0], (std::vector<int>{0, 1}));

    // A double click on the second mark: out of the group, nothing started or extended first.
    const QPointer<PrescriptionGroupMark> mark = dialog->lineTiles()[1]->groupMark();
    QTest::mouseDClick(mark.data(), Qt::LeftButton);
    // The tap the first press started was cancelled, not left to run.
    if (mark) { EXPECT_FALSE(mark->tapPending()); }
    test::settle();
    // A tap that had slipped through would have left a pending group start here.
    EXPECT_FALSE(holder.pendingGroupIndex());
    ASSERT_EQ(holder.drugGroups().size(), 1u);
    // The group stays with its first line as the single member, since the double click removed
    // position 1 and nothing else.
    EXPECT_EQ(holder.drugGroups()[0], (std::vector<int>{0}));
}

// The dialog with two lines, one short of stock; with HIS_SNAPSHOT_DIR set it is saved as
// prescription-order-dialog.png.
TEST_F(PrescriptionOrderDialogTest, APictureOfTheDialog) {
    open("create");
    clickDrug(0);
    clickDrug(1);
    // Asking for 10 of the 4 Aspirin in stock puts the shortage mark in the picture. The second
    // line keeps no dosing, so both looks are shown.
    dialog->holder().updateOrderItem(0, dosed(dialog->holder().orderItems()[0], 10));
    test::settle();
    const QPixmap picture = dialog->panel()->grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable the test still proves that the panel can be drawn, and writes no file.
    // The folder must already exist, as QPixmap::save does not create it and would return false.
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/prescription-order-dialog.png"))); }
}

} // namespace
} // namespace his
