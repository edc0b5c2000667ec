// The registry's layout screens on screen: the search by orders (five new rows per search, "Clear"
// keeps them, the row's icon tells there is no visit), the summary dialog's empty tables and the
// wallet screens, none of which sends a request; a top-up changes neither balance nor entries.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/screen_names.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/default_table.h"
#include "ui/common/tabs_widget.h"
#include "ui/common/text_controller.h"
#include "ui/frame/screen_registry.h"
#include "ui/patient/patient_search_order.h"
#include "ui/patient/patient_summary_dialog.h"
#include "ui/patient/patient_wallet_screen.h"

namespace his {
namespace {

// The screens are shown one per test as the window's central widget, over a stub server whose
// request list proves that they send nothing.
class RegistryLayoutsScreensTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        // The pause is a static setting shared by the buttons of the process, so TearDown puts
        // 1000 back for the tests that run later.
        AppSolidButton::setPauseMs(0);
        window.resize(1600, 900);
        window.show();
    }
    void TearDown() override {
        window.setCentralWidget(nullptr);
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }
    template <class W> W* show(W* widget) {
        window.setCentralWidget(widget);
        test::settle();
        return widget;
    }
    // Settles first, so a caller can ask right after a click. Null means that no visible window
    // has the name, which the wallet test also uses to prove that a dialog has closed.
    static ModalSurface* shownModal(const char* name) {
        test::settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<ModalSurface*>(w);
        return nullptr;
    }
    QMainWindow window;
};

TEST_F(RegistryLayoutsScreensTest, ASearchByOrdersGivesFiveNewRowsAndTheIconFindsNoVisit) {
    auto* screen = show(new PatientSearchOrder);
    AppTable* table = screen->table();
    EXPECT_TRUE(table->model().bodyRows().empty());

    screen->columnChoice()->openMenu();
    // The third entry of the menu, whose value is the string "3".
    screen->columnChoice()->menu()->actions()[2]->trigger();
    QTest::keyClicks(screen->searchField()->editor()->input(), QStringLiteral("Bat"));
    EXPECT_EQ(screen->state().chosenColumn(), "3");
    EXPECT_EQ(screen->state().searchText(), "Bat");
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(table->model().bodyRows().size(), 5u);
    // A copy, because the second search replaces the rows in the model and the first set is needed
    // for the comparison.
    const TableRows first = table->model().bodyRows();
    // The first column counts from 1, so the row with index 4 reads "5".
    EXPECT_EQ(table->model().data(table->model().index(4, 0), Qt::DisplayRole).toString(), "5");
    // These cells are widgets set on the view, so their text is read from the label and not from
    // the model.
    auto* cell = qobject_cast<QLabel*>(table->view()->indexWidget(table->model().index(0, 2)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(), "Register number");
    auto* gender = qobject_cast<QLabel*>(table->view()->indexWidget(table->model().index(3, 4)));
    ASSERT_TRUE(gender);
    EXPECT_EQ(gender->text(), "MALE");

    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    test::settle();
    // Still five and not ten: a search replaces the rows instead of adding to them.
    ASSERT_EQ(table->model().bodyRows().size(), 5u);
    EXPECT_FALSE(table->model().bodyRows()[0] == first[0]);

    // Clearing resets the column choice and the text, both in the state and on screen, and leaves
    // the rows of the last search in the table.
    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(screen->state().chosenColumn());
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_TRUE(screen->columnChoice()->showsHint());
    EXPECT_EQ(table->model().bodyRows().size(), 5u);

    // The last thing tried is the icon in column 7 of the second row. It answers with a notice and
    // not with a visit.
    QWidget* open = table->view()->indexWidget(table->model().index(1, 7));
    ASSERT_TRUE(open);
    QTest::mouseClick(open, Qt::LeftButton);
    ModalSurface* notice = shownModal("customSmallPopUp");
    ASSERT_TRUE(notice);
    auto* text = notice->findChild<QLabel*>("popupText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Not_found_visit");
    notice->leave();
    test::settle();
    // Covers the whole test: two searches, the clearing and the icon.
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(RegistryLayoutsScreensTest, TheSummaryDialogShowsThreeEmptyTablesAndSendsNothing) {
    auto* dialog = new PatientSummaryDialog(&window, Patient(std::string("p1")));
    (void)showModal(dialog);
    test::settle();
    EXPECT_EQ(dialog->title(), "Summary");
    ASSERT_EQ(dialog->tables().size(), 3u);
    QStringList headings;
    for (auto* label : dialog->findChildren<QLabel*>("patientSummaryHeading")) headings << label->text();
    // The extra parentheses keep the macro from splitting the list at the commas inside the
    // braces.
    EXPECT_EQ(headings, (QStringList{"Prescription/Medication", "Prescription/Investigation", "Prescription/Immunization"}));
    for (AppTable* table : dialog->tables()) {
        EXPECT_EQ(table->height(), PatientSummaryDialog::kTableHeight);
        EXPECT_EQ(table->model().rowCount(), 0);
        // The header is there even with no rows, so an empty table still shows its columns.
        EXPECT_EQ(table->model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "№");
    }
    EXPECT_EQ(dialog->tables()[2]->model().columnCount(), 8);
    dialog->leave();
    test::settle();
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(RegistryLayoutsScreensTest, ATopUpChangesNeitherBalanceNorEntriesAndKeepsTheAmount) {
    auto* wallet = show(new PatientWalletScreen);
    // Taken before the top-up and compared at the end as text, so the wallet's own formatting does
    // not matter.
    const QString balance = wallet->balanceLabel()->text();
    ASSERT_EQ(wallet->table()->rowCount(), 4);
    auto* amount = qobject_cast<QLabel*>(wallet->table()->cellAt(0, 8));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), "100000₮");
    auto* badge = qobject_cast<WalletBadge*>(wallet->table()->cellAt(0, 6));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "QPAY");
    EXPECT_EQ(badge->size(), QSize(81, 20));

    // The order of the two buttons matters. The first round types 5000 and confirms; the second
    // finds 5000 still in the field of the newly opened dialog and cancels.
    for (const char* button : {"popupConfirm", "popupCancel"}) {
        QTest::mouseClick(wallet->topUpButton(), Qt::LeftButton);
        ModalSurface* dialog = shownModal("walletTopUpDialog");
        ASSERT_TRUE(dialog) << button;
        auto* field = dialog->findChild<AppInputField*>("walletTopUpAmount");
        ASSERT_TRUE(field);
        if (QLatin1String(button) == QLatin1String("popupConfirm"))
            QTest::keyClicks(field->editor()->input(), QStringLiteral("5000"));
        else
            EXPECT_EQ(field->text(), "5000");  // the amount typed before stays
        QWidget* press = dialog->findChild<QWidget*>(QString::fromLatin1(button));
        ASSERT_TRUE(press) << button;
        QTest::mouseClick(press, Qt::LeftButton);
        test::settle();
        // Confirming and cancelling both have to close the dialog.
        EXPECT_FALSE(shownModal("walletTopUpDialog")) << button;
    }
    // The amount is held by the wallet screen and not by the dialog, so it can be read after both
    // dialogs have closed.
    EXPECT_EQ(wallet->amount()->text(), "5000");
    EXPECT_EQ(wallet->balanceLabel()->text(), balance);
    EXPECT_EQ(wallet->table()->rowCount(), 4);
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(RegistryLayoutsScreensTest, TheWalletTabsShowThePatientListFirstAndSwitchWithoutRequests) {
    // The first tab shows the patient list if a screen is registered for it, and a PendingScreen
    // if not. The test accepts both and checks the second case further down.
    const bool listRegistered = ScreenRegistry::instance().has(Screen::PatientSearch);
    auto* screen = show(new WalletTabScreen);
    TabsWidget* tabs = screen->tabs();
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_TRUE(tabs->page(0));
    if (!listRegistered) { EXPECT_TRUE(qobject_cast<PendingScreen*>(tabs->page(0))); }
    // The header's own requests have to be finished before the list is cleared; a late one would
    // be counted against the tab switches.
    ASSERT_TRUE(waitForReplies());  // what the application header loads for itself
    stub->clearRequests();
    // Starts at 1, since page 0 is the patient list; the other four tabs are wallet screens.
    for (int index = 1; index < 5; ++index) {
        tabs->setCurrentIndex(index);
        test::settle();
        EXPECT_TRUE(qobject_cast<PatientWalletScreen*>(tabs->page(index))) << index;
    }
    // Joined into one text so that a failure prints which requests were sent.
    std::string sent;
    for (const auto& request : stub->requests()) sent += request.method + " " + request.path + "\n";
    EXPECT_TRUE(sent.empty()) << sent;
}

} // namespace
} // namespace his
