// The billing tab's prototype layout: fixed rows that no request fills and nothing changes, the
// status chips, the insurance check that only marks itself, add pop-ups that cannot save, and
// the two buttons under the cards.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include "core/app/screen_names.h"
#include "core/base/clock.h"
#include "core/billing/patient_payment_prototype.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/billing/billing_prototype_cards.h"
#include "ui/common/app_buttons.h"
#include "ui/emr/emr_pop_up.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/default_table.h"
#include "ui/common/table/table_cells.h"
#include "ui/frame/screen_registry.h"
#include "ui/patient/patient_payment_info.h"
#include "ui/patient/patient_screens.h"
#include "ui/theme/theme.h"

namespace his {

// Builds the billing page in a shown window, drives it with real clicks, and checks that whatever
// the user does the sample rows stay as they are and no request goes out. SetUp makes a fresh page
// for each test, and the window owns it, so page_ must not be used after TearDown has reset
// window_. The recording ports note closed tabs and shown messages, while the stub server counts
// requests. Those counts are read after waitForReplies, so a request still under way is not
// missed. The pause of the solid button is a static setting shared by the whole process, which is
// why TearDown sets it to 1000 again.
class PatientPaymentInfoTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1600, 1000);
        window_->show();
        page_ = new PatientPaymentInfo(QStringLiteral("pa1"), window_.get());
        window_->setCentralWidget(page_);
        // Lets the page finish its first layout, because the tests click by widget position and
        // need real geometry.
        test::settle();
    }
    void TearDown() override {
        // Deleting the window deletes the page with it. The settle after it runs what that left in
        // the event queue while the server fixture is still up.
        window_.reset();
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }
    // Clicks the card's add button and waits for its pop-up.
    EMRPopUp* openPopup(PrototypeTableCard* card, const char* button) {
        QTest::mouseClick(card->findChild<AppSolidButton*>(button), Qt::LeftButton);
        if (!his::test::waitFor([&] { return card->popup() && card->popup()->isVisible(); }, 3000)) return nullptr;
        return card->popup();
    }
    int rows(PrototypeTableCard* card) const { return card->table()->model().rowCount(); }

    std::unique_ptr<QMainWindow> window_;
    PatientPaymentInfo* page_ = nullptr;
    test::RecordingTabPort tabs_;
    test::RecordingPopupPort popups_;
};

TEST_F(PatientPaymentInfoTest, TheAddPopUpsKeepNothingClaimNothingAndLeaveTheRows) {
    struct Case {
        PrototypeTableCard* card;
        const char* button;
        int rows;
    };
    // Both cards go through the same steps. They differ in the button name and in the fixed row
    // count, four for insurances and three for discounts.
    for (const Case& c : {Case{page_->insurances(), "addInsurance", 4}, Case{page_->discounts(), "addDiscount", 3}}) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(rows(c.card), c.rows);
        EXPECT_EQ(c.card->descriptions().size(), 6u);
        EMRPopUp* popup = openPopup(c.card, c.button);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->bodies().size(), 2u);

        // Typing changes only the pop-up's own descriptions.
        auto* field = popup->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, "Typed");
        AppSolidButton* save = popup->saveButton();
        EXPECT_TRUE(save->isButtonDisabled());
        EXPECT_EQ(save->toolTip(), translate("Not_available"));
        // The click on the disabled button must have no effect, so the pop-up has to stay open and
        // the row count unchanged.
        QTest::mouseClick(save, Qt::LeftButton);
        test::settle();
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(rows(c.card), c.rows);

        // Clearing builds the table again over the same rows.
        const QPointer<AppTable> before = c.card->table();
        QTest::mouseClick(popup->findChild<QWidget*>("emrPopUpClear"), Qt::LeftButton);
        test::settle();
        EXPECT_TRUE(before.isNull());
        EXPECT_EQ(rows(c.card), c.rows);

        popup->leave();
        // The card drops its pop-up some time after leave(), hence the wait. The rows are counted
        // once more afterwards, since closing could also have added one.
        ASSERT_TRUE(his::test::waitFor([&] { return !c.card->popup(); }, 3000));
        EXPECT_EQ(rows(c.card), c.rows);
    }
    EXPECT_TRUE(popups_.shown.empty());  // no "Insurance_added" or other success
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(PatientPaymentInfoTest, StatusChipsShowTheirLabelInTheirColour) {
    struct Case {
        const char* value;
        QString label;
        QRgb color;
    };
    // One column description serves the four cases, so the label and the colour depend on the
    // value alone.
    const AppTableColumnMeta column = billingStatusColumn("status");
    // The colours are written as alpha, red, green and blue, with full alpha. An empty status is a
    // case of its own: it reads "N/A" and has its own colour instead of an empty chip.
    for (const Case& c : {Case{"Active", translate("Active"), 0xFF00A396}, Case{"Expired", translate("Expired"), 0xFFF45252},
                          Case{"Inactive", translate("Inactive"), 0xFFDEE4F8}, Case{"", QStringLiteral("N/A"), 0xFF6699FF}}) {
        SCOPED_TRACE(c.value);
        const Json value = c.value;
        const CellLook look = cellLook(column, &value, 1);
        EXPECT_EQ(look.text, c.label);
        ASSERT_TRUE(look.color);
        EXPECT_EQ(look.color->rgba(), c.color);
    }
    // The discount table's third sample row has no status.
    const AppTableModel& discounts = page_->discounts()->table()->model();
    // Rows and columns count from zero, so index(2, 5) is the third row and the sixth column,
    // which holds the status.
    EXPECT_EQ(discounts.index(2, 5).data().toString(), "N/A");
    EXPECT_EQ(discounts.index(0, 5).data().toString(), translate("Active"));
    EXPECT_EQ(page_->insurances()->table()->model().index(0, 4).data().toString(), "2026-12-31");
}

TEST_F(PatientPaymentInfoTest, TheInsuranceCheckMarksItselfOnceAndSendsNothing) {
    // Fixes the current time for this test, so the date written by the check is known in advance:
    // 2025-03-07.
    ScopedClock clock(DateTime::local(2025, 3, 7, 10, 15));
    PatientInsuranceTable* insurances = page_->insurances();
    EXPECT_FALSE(insurances->isChecked());
    EXPECT_FALSE(insurances->checkedDate()->isVisible());
    EXPECT_EQ(insurances->checkButton()->color(), theme::current().rowHighlight);

    QTest::mouseClick(insurances->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return insurances->isChecked(); }, 3000));
    test::settle();
    // Collects all that a check could change into one tuple. Comparing the tuple from after the
    // first click with the one from after the second shows in a single step that the second click
    // did nothing.
    const auto shown = [&] {
        return std::make_tuple(insurances->isChecked(), insurances->checkedDate()->isVisible(),
                               insurances->checkedDate()->text(), insurances->checkButton()->color(), rows(insurances));
    };
    const auto afterFirst = shown();
    EXPECT_EQ(insurances->checkedDate()->text(), "2025-03-07");
    EXPECT_TRUE(insurances->checkedDate()->isVisible());
    EXPECT_EQ(insurances->checkButton()->color(), theme::current().primaryTone);

    QTest::mouseClick(insurances->checkButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(shown(), afterFirst);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(PatientPaymentInfoTest, GoBackClosesTheTabAndPayDoesNothing) {
    // Pay is clicked first, while no tab has been closed, so the count of 1 further down can come
    // from the back button alone.
    QTest::mouseClick(page_->findChild<QWidget*>("paymentInfoPay"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(tabs_.removed, 0);
    EXPECT_TRUE(popups_.shown.empty());
    auto* back = page_->findChild<AppOutlinedButton*>("paymentInfoBack");
    EXPECT_EQ(back->text(), "Go back");
    QTest::mouseClick(back, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(tabs_.removed, 1);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(PatientPaymentInfoTest, TheDepositAndBalanceCardsHoldFixedRows) {
    AppTable* deposits = page_->findChild<AppDeposit*>()->table();
    AppTable* balances = page_->findChild<OutstandingBalance*>()->table();
    // Both counts sit in one condition, so the wait fails if either table never reaches its fixed
    // number, three deposits or two balances.
    EXPECT_TRUE(test::waitFor([&] { return deposits->model().rowCount() == 3 && balances->model().rowCount() == 2; }));
}

TEST_F(PatientPaymentInfoTest, TheRoutePageTakesTheIdFromItsArguments) {
    ScreenRegistry screens;
    registerPatientScreens(screens);
    PageSpec spec;
    spec.screen = Screen::PatientPaymentInfo;
    // The page reads its patient from the route argument "id". The value differs from the
    // fixture's "pa1", so a match cannot come from the page built in SetUp.
    spec.args.insert(QStringLiteral("id"), QStringLiteral("pa9"));
    // This page is not placed in the fixture's window, so the unique_ptr owns it and info only
    // points to the same object.
    std::unique_ptr<QWidget> screen(screens.create(spec, RouterState()));
    auto* info = qobject_cast<PatientPaymentInfo*>(screen.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->patientId(), "pa9");
}

} // namespace his
