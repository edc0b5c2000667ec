// The health-insurance popups on a window: the cancel-reason dialog and the error and info popups.
#include <QLabel>
#include <QLineEdit>

#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/orders/emd_popups_on_window.h"
#include "ui/common/modal_surface.h"
#include "support/widget_fixture.h"

namespace his {

// Creates the window-based popups for each test. The tests then call the static EmdPopups
// functions, which reach this instance through EmdPopups::installed().
class EmdPopupsOnWindowTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The pause is shared by all solid buttons, so the old value is kept and put back in
        // TearDown for later tests.
        pauseMs_ = AppSolidButton::pauseMs();
        AppSolidButton::setPauseMs(0);  // Save is pressed twice in a row
        popups_ = new EmdPopupsOnWindow(window());
    }
    void TearDown() override {
        AppSolidButton::setPauseMs(pauseMs_);
        WidgetFixture::TearDown();
    }
    // Runs the pending events once so that a popup just asked for can appear. It gives null if
    // none of that name is shown.
    ModalSurface* shown(const char* name) {
        QApplication::processEvents();
        return topLevel<ModalSurface>(QString::fromLatin1(name));
    }
    // Moves the task out, so the caller can't use it again. A function that returns a value can't
    // hold a fatal assertion, hence EXPECT. If the task isn't ready, waitFor keeps running the
    // event loop until it is.
    std::optional<EmdCancelReason> finish(QCoro::Task<std::optional<EmdCancelReason>>& task) {
        test::settle();
        EXPECT_TRUE(task.isReady());
        return QCoro::waitFor(std::move(task));
    }
    EmdPopupsOnWindow* popups_ = nullptr;
    int pauseMs_ = 0;
};

TEST_F(EmdPopupsOnWindowTest, InstalledWhileItLives) {
    EXPECT_EQ(EmdPopups::installed(), popups_);
    // Nothing uses popups_ after this, and TearDown touches only the pause.
    delete popups_;
    EXPECT_EQ(EmdPopups::installed(), nullptr);
}

TEST_F(EmdPopupsOnWindowTest, CancelDialogAnswersTheReasonOnlyWhenSaved) {
    auto task = EmdPopups::askCancelReason(window());
    ModalSurface* dialog = shown("cancelEmdServiceDialog");
    ASSERT_NE(dialog, nullptr);
    auto* save = dialog->findChild<QWidget*>("cancelReasonSave");
    QTest::mouseClick(save, Qt::LeftButton);  // no reason yet: stays open
    test::settle();
    EXPECT_FALSE(task.isReady());
    auto* field = dialog->findChild<AppFormField*>("cancelReasonField");
    QTest::keyClicks(field->editor()->lineEdit(), "  Wrong patient, registered twice ");
    dialog->findChild<AppSwitch*>("budgetExceededBox")->setChecked(true);
    QTest::mouseClick(save, Qt::LeftButton);
    const auto answer = finish(task);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->reason, "  Wrong patient, registered twice ");  // as typed
    EXPECT_TRUE(answer->budgetExceeded);
}

TEST_F(EmdPopupsOnWindowTest, CancelDialogClosedWithoutSavingAnswersNothing) {
    // Both ways out are tried with a reason already typed, so the missing answer comes from the
    // closing and not from an empty field.
    for (const char* closer : {"dialogClose", "cancelReasonCancel"}) {
        SCOPED_TRACE(closer);
        // No window is passed, so the dialog has to fall back on the one the popups were created
        // with.
        auto task = EmdPopups::askCancelReason(nullptr);
        ModalSurface* dialog = shown("cancelEmdServiceDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->hostWindow(), window());
        QTest::keyClicks(dialog->findChild<AppFormField*>("cancelReasonField")->editor()->lineEdit(),
                         "typed long enough to be accepted as a reason");
        QTest::mouseClick(dialog->findChild<QWidget*>(closer), Qt::LeftButton);
        EXPECT_EQ(finish(task), std::nullopt);
    }
}

TEST_F(EmdPopupsOnWindowTest, ErrorAndInfoOpenPopupFactoryNotices) {
    for (const bool error : {true, false}) {
        if (error) EmdPopups::showError(nullptr, "Already sent");
        else EmdPopups::showInfo(window(), "Cancelled");
        ModalSurface* popup = shown("customSmallPopUp");
        ASSERT_NE(popup, nullptr);
        bool found = false;
        // A popup may hold several labels of this name, so one match among them is enough.
        for (auto* label : popup->findChildren<QLabel*>("popupText"))
            found = found || label->text() == (error ? "Already sent" : "Cancelled");
        EXPECT_TRUE(found);
        // Each popup is closed before the next pass, or shown() could find the old one again.
        popup->leave();
        test::settle();
    }
}

} // namespace his
