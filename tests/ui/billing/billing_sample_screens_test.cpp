// The billing sample screens and cards: their fixed rows and the chips' colours, with no request
// on the stub; the sample buttons change nothing, and the deposit pop-up's "Pay" opens no tab.
#include <memory>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/table_cells.h"
#include "support/wait_for.h"
#include "ui/billing/billing_prototype_cards.h"
#include "ui/billing/billing_sample_screens.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/default_table.h"
#include "ui/theme/billing_sample_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace billing_sample_screens_test {

// Mounts one billing sample widget at a time in the fixture's window and checks what it displays.
// Each test obtains its widget through place(), reads grids by column key through cell() or labels
// and chips directly, then clicks whatever could have an effect. That the clicks have no effect is
// shown by two recorders: the tab port's opened list and the stub's request count, both expected
// to stay empty to the end of a test. Clicks are followed by a settle before those recorders are
// read, so that queued work has had its turn.
class BillingSampleScreensTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1280, 800));
    }
    // Builds the widget with the window as its parent and makes it the central widget, so the
    // returned pointer is not the caller's to delete. The settle lets the first layout and queued
    // loading run before a test looks at it.
    template <class T> T* place() {
        auto* widget = new T(window_.get());
        window_->setCentralWidget(widget);
        test::settle();
        return widget;
    }
    // Looks the column up by key, not by position, so a change in column order does not disturb
    // the expectations.
    QString cell(AppTable* table, int row, const std::string& key) const {
        return test::cellOf(table->model(), row, key).toString();
    }

    // A member, so the time is already fixed when SetUp() creates the window.
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    test::RecordingTabPort tabs;
};

// The two grids share one box because each test has a single central widget. They are created
// after place() has settled, so the wait below has to run the event loop again for them.
TEST_F(BillingSampleScreensTest, TheDepositAndBalanceGridsShowTheirSampleRowsOnOnePage) {
    auto* box = place<QWidget>();
    auto* layout = new QHBoxLayout(box);
    auto* deposits = new AppDeposit(box);
    auto* balances = new OutstandingBalance(box);
    layout->addWidget(deposits);
    layout->addWidget(balances);
    // An ASSERT, since the cell checks index rows up to 2 and 1 and mean nothing before the rows
    // are there.
    ASSERT_TRUE(test::waitFor([&] {
        return deposits->table()->model().rowCount() == 3 && balances->table()->model().rowCount() == 2;
    }));
    EXPECT_EQ(deposits->table()->holder().meta().tableKey, std::optional<std::string>("add_deposit"));
    EXPECT_EQ(balances->table()->holder().meta().tableKey, std::optional<std::string>("outstanding_balance_table"));
    // Ten rows fit on a page and the grid has three, so all of them are on the first page.
    EXPECT_EQ(deposits->table()->holder().meta().itemCount, 10);
    struct Row {
        int row;
        const char* date;
        const char* type;
        const char* amount;
        const char* use;
    };
    // The keys do not describe their contents here: "name" holds the type, "phoneNumber" the
    // amount and "email" the use. The third row has an empty type, which must stay an empty cell.
    const Row rows[] = {{0, "2024-12-23", "Payment", "100’000", "Payment"},
                        {1, "2014-12-23", "Deposit", "500’000", "All services"},
                        {2, "2026-12-23", "", "400’000", "Remainder"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(cell(deposits->table(), r.row, "dateCreated"), QString::fromUtf8(r.date));
        EXPECT_EQ(cell(deposits->table(), r.row, "name"), QString::fromUtf8(r.type));
        EXPECT_EQ(cell(deposits->table(), r.row, "phoneNumber"), QString::fromUtf8(r.amount));
        EXPECT_EQ(cell(deposits->table(), r.row, "email"), QString::fromUtf8(r.use));
    }
    EXPECT_EQ(cell(balances->table(), 0, "name"), "Unpaid balance");
    // The balance grid keeps its amount under "id", so 0 and 500 are sums and not record numbers.
    EXPECT_EQ(cell(balances->table(), 0, "id"), "0");
    EXPECT_EQ(cell(balances->table(), 1, "name"), "Receivables balance");
    EXPECT_EQ(cell(balances->table(), 1, "id"), "500");

    QTest::mouseClick(balances->receivablesButton(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(tabs.opened.empty());
    EXPECT_EQ(stub->requestCount(), 0u);
}

// Both pop-up buttons are clicked, and the pop-up is expected to be still open afterwards: Cancel
// does not close it either.
TEST_F(BillingSampleScreensTest, TheDepositPopUpsPayIsDisabledAndOpensNoDesk) {
    auto* deposits = place<AppDeposit>();
    QTest::mouseClick(deposits->addButton(), Qt::LeftButton);
    ModalSurface* popup = nullptr;
    // The pop-up is found by object name below any top-level widget, as it need not be a child of
    // the deposit card. Requiring isVisible() keeps a surface that exists but is not yet shown
    // from ending the wait.
    ASSERT_TRUE(test::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = w->findChild<ModalSurface*>(QStringLiteral("addDepositPopUp")); found && found->isVisible())
                popup = found;
        return popup != nullptr;
    }));
    auto* pay = popup->findChild<AppSolidButton*>(QStringLiteral("addDepositPay"));
    ASSERT_TRUE(pay);
    EXPECT_TRUE(pay->isButtonDisabled());
    // Clicked although disabled, so the empty tab list below covers the press itself and not just
    // the button's state.
    QTest::mouseClick(pay, Qt::LeftButton);
    QTest::mouseClick(popup->findChild<AppOutlinedButton*>(QStringLiteral("addDepositCancel")), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(tabs.opened.empty());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(BillingSampleScreensTest, TheBillingTableShowsEightRowsWithTheirChipColours) {
    auto* screen = place<BillingPaymentDetailUserScreen>();
    FixedTable* table = screen->table();
    // An ASSERT, because the loop further down reads cells up to row index 7.
    ASSERT_EQ(table->rowCount(), 8);
    // The chip sits somewhere inside the cell widget, so it is searched for among the children.
    // Columns 1 and 7, membership and payment state, are the ones asked for.
    const auto chip = [&](int row, int column) { return table->cellAt(row, column)->findChild<SampleChip*>(); };
    namespace palette = theme::billingSample;
    // The palette has a light and a dark value for each colour; taking the flag from the current
    // theme makes the expected colours follow whichever theme is active.
    const bool dark = theme::current().dark;
    // Row 1 in red on both chips, row 2 green and cyan.
    EXPECT_EQ(chip(0, 1)->text(), QStringLiteral("Дараа"));
    EXPECT_EQ(chip(0, 1)->ink(), QColor::fromRgba(palette::membershipLater.in(dark)));
    EXPECT_EQ(chip(0, 7)->text(), QStringLiteral("Төлөгдөөгүй"));
    EXPECT_EQ(chip(0, 7)->fill(), QColor::fromRgba(palette::unpaidFill.in(dark)));
    EXPECT_EQ(chip(0, 7)->dot(), QColor::fromRgba(palette::unpaidDot.in(dark)));
    EXPECT_EQ(chip(0, 7)->ink(), QColor::fromRgba(palette::unpaidText.in(dark)));
    EXPECT_EQ(chip(1, 1)->ink(), QColor::fromRgba(palette::membershipPlain.in(dark)));
    EXPECT_EQ(chip(1, 7)->text(), QStringLiteral("Төлөгдсөн"));
    EXPECT_EQ(chip(1, 7)->fill(), QColor::fromRgba(palette::paidFill.in(dark)));
    EXPECT_EQ(chip(1, 7)->ink(), QColor::fromRgba(palette::paidText.in(dark)));
    // The two lists are independent and neither can be derived from the other: the last row has
    // the plain membership of rows 2, 6 and 7, yet it is unpaid while those are paid.
    const char* membership[] = {"Дараа", "Энгийн", "Дараа", "Дараа", "Дараа", "Энгийн", "Энгийн", "Энгийн"};
    const char* state[] = {"Төлөгдөөгүй", "Төлөгдсөн", "Төлөгдөөгүй", "Төлөгдөөгүй",
                           "Төлөгдөөгүй", "Төлөгдсөн", "Төлөгдсөн",   "Төлөгдөөгүй"};
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(chip(row, 1)->text(), QString::fromUtf8(membership[row]));
        EXPECT_EQ(chip(row, 7)->text(), QString::fromUtf8(state[row]));
        // The number cell may be a container with a label inside or the label itself, so both
        // forms are accepted. Numbers start at 1: row index 7 shows "8".
        EXPECT_EQ(table->cellAt(row, 0)->findChild<QLabel*>() ? table->cellAt(row, 0)->findChild<QLabel*>()->text()
                                                              : qobject_cast<QLabel*>(table->cellAt(row, 0))->text(),
                  QString::number(row + 1));
    }
    // In this column the cell is itself the label. The two leading spaces belong to the expected
    // text.
    EXPECT_EQ(qobject_cast<QLabel*>(table->cellAt(0, 8))->text(), QStringLiteral("  0 / 1’550’000₮"));

    // The currency choice stays in the strip.
    AppDropdown* currency = screen->profile()->currency();
    // Showing the hint means that no currency is chosen, so the text is the placeholder and not a
    // selected item.
    EXPECT_TRUE(currency->showsHint());
    EXPECT_EQ(currency->shownText(), QStringLiteral("Select currency"));
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(BillingSampleScreensTest, ThePaymentSummaryShowsItsSampleValuesAndItsButtonsDoNothing) {
    auto* screen = place<PaymentScreen>();
    QStringList texts;
    // findChildren() descends through the whole tree, so labels in nested cards are collected too.
    for (QLabel* l : screen->findChildren<QLabel*>()) texts << l->text();
    // The list is searched for whole texts, not parts: "Payment" needs a label of its own and is
    // not satisfied by "Payment information".
    for (const char* text : {"Payment", "Payment information", "Amount:", "50'000", "Tax:", "5'000", "Type:",
                             "Membership:", "VIP", "Discount percentage:", "20%",
                             "Discount account:", "10000", "SCAN QR"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // The Mongolian text is the translation key, so the expected label depends on the current
    // language.
    EXPECT_TRUE(texts.contains(translate("Хувь/Байгууллага")));
    // The button is enabled, so the click below does reach it and the lack of any effect comes
    // from the screen, not from a blocked button.
    EXPECT_FALSE(screen->printButton()->isButtonDisabled());
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    QTest::mouseClick(screen->addServiceButton(), Qt::LeftButton);
    // The key is sent to the screen itself and must be as inert as the buttons.
    QTest::keyClick(screen, Qt::Key_F9);
    test::settle();
    EXPECT_TRUE(tabs.opened.empty());
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace billing_sample_screens_test
} // namespace his
