/*
 * Exercises the popup classes themselves: their buttons, barrier, picture area, frame width and
 * busy overlay, and how a waiting task ends. Popups come either from PopupFactory or are built
 * directly and handed to showModal, which returns the task to wait on. Tests then press child
 * widgets found by object name and compare the task's result, where an empty optional stands for
 * closing without an answer. The popups live on the fixture's window, so destroying that window
 * must end their waits too.
 */
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/common/app_buttons.h"
#include "ui/common/pop_ups.h"
#include "ui/common/popup_factory.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "support/widget_fixture.h"

namespace his {

class PopupsTest : public test::WidgetFixture {
protected:
    // One pass of the event loop is enough to bring the popup up here; ending a task goes through
    // settle in finish instead.
    ModalSurface* shown(const char* name) {
        QApplication::processEvents();
        return topLevel<ModalSurface>(QString::fromLatin1(name));
    }
    // Takes the task by reference but moves it out, so a task can be finished only once. The
    // readiness check comes first because waitFor would itself wait and hide a task that had not
    // ended.
    template <typename T>
    std::optional<T> finish(QCoro::Task<std::optional<T>>& task) {
        test::settle();
        EXPECT_TRUE(task.isReady());
        return QCoro::waitFor(std::move(task));
    }
};

// Cancel must give false and the close button no value, so a caller can tell a refusal from a
// dismissal.
TEST_F(PopupsTest, ConfirmationTellsYesNoAndNoAnswerApart) {
    struct Case {
        const char* press;
        std::optional<bool> expected;
    };
    for (const Case& c : {Case{"popupConfirm", true}, Case{"popupCancel", false}, Case{"popupClose", std::nullopt}}) {
        auto task = PopupFactory::showConfirmation(window());
        ModalSurface* popup = shown("customSmallPopUp");
        ASSERT_NE(popup, nullptr) << c.press;
        // The surface covers the whole window, not just the panel; that is how it receives presses
        // made beside the panel.
        EXPECT_EQ(popup->geometry().size(), window()->size());
        QTest::mouseClick(popup->findChild<QWidget*>(c.press), Qt::LeftButton);
        EXPECT_EQ(finish(task), c.expected) << c.press;
    }
}

TEST_F(PopupsTest, TheBigConfirmationShowsItsTextsCentredAndTellsTheAnswers) {
    struct Case {
        const char* press;
        std::optional<bool> expected;
    };
    for (const Case& c : {Case{"popupConfirm", true}, Case{"popupCancel", false}, Case{"popupClose", std::nullopt}}) {
        auto task = PopupFactory::showBigConfirmation(window(), "Info", "Open the profile?", "Continue", "Cancel");
        ModalSurface* popup = shown("customBigPopUp");
        ASSERT_NE(popup, nullptr) << c.press;
        auto* text = popup->findChild<QLabel*>("popupText");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), "Open the profile?");
        // Tests the one flag with a bit mask, as the alignment may also carry a vertical flag.
        EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
        EXPECT_EQ(popup->findChild<AppSolidButton*>("popupConfirm")->text(), "Continue");
        QTest::mouseClick(popup->findChild<QWidget*>(c.press), Qt::LeftButton);
        EXPECT_EQ(finish(task), c.expected) << c.press;
    }
}

TEST_F(PopupsTest, PressOutsideThePanelClosesWithoutAnswerUnlessNotDismissible) {
    auto task = PopupFactory::showConfirmation(window());
    ModalSurface* popup = shown("customSmallPopUp");
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(finish(task), std::nullopt);

    CustomSmallPopUp::Options o;
    o.title = "Stay";
    o.buttonLayout = 0;
    auto* sticky = new CustomSmallPopUp(window(), o);
    // Set before showing, so the barrier never accepts a press. The close button further down
    // still ends the task, since only the barrier is turned off.
    sticky->setBarrierDismissible(false);
    auto second = showModal(sticky);
    QApplication::processEvents();
    QTest::mouseClick(sticky, Qt::LeftButton, {}, QPoint(5, 5));
    test::settle();
    EXPECT_FALSE(second.isReady());
    EXPECT_EQ(sticky->findChildren<AppSolidButton*>().size(), 0);  // layout 0: no button
    QTest::mouseClick(sticky->findChild<QWidget*>("popupClose"), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(second.isReady());
}

TEST_F(PopupsTest, PictureAreaByIconKind) {
    struct Case {
        std::optional<int> kind;
        bool area, picture;
    };
    // Kinds 0 and 1 give an area with an SVG picture, 3 and 4 the same area without one, and no
    // kind leaves the area out altogether.
    for (const Case& c : {Case{0, true, true}, Case{1, true, true}, Case{3, true, false}, Case{4, true, false},
                          Case{std::nullopt, false, false}}) {
        CustomSmallPopUp::Options o;
        o.title = "t";
        o.iconKind = c.kind;
        // Built on the stack and never shown: the children exist after construction, and the popup
        // leaves its parent window when the pass ends.
        CustomSmallPopUp popup(window(), o);
        QWidget* area = popup.findChild<QWidget*>("popupPicture");
        EXPECT_EQ(area != nullptr, c.area);
        if (area) {
            EXPECT_EQ(area->size(), QSize(72, 72));
        }
        EXPECT_EQ(popup.findChild<QWidget*>("popupSvg") != nullptr, c.picture);
    }
}

TEST_F(PopupsTest, ErrorNoticeRunsOnConfirmAfterClosing) {
    bool ran = false;
    auto task = PopupFactory::showError(window(), "Server down", [&] { ran = true; });
    ModalSurface* popup = shown("customSmallPopUp");
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->findChild<QWidget*>("popupSvg"), nullptr);
    QTest::mouseClick(popup->findChild<QWidget*>("popupConfirm"), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(task.isReady());
}

// A task must not hang when its surface is destroyed instead of closed. Deleting the popup
// directly and destroying the window that holds it both end the wait with no answer.
TEST_F(PopupsTest, AWaitEndsWithoutAnAnswerWhenThePopupOrItsWindowGoes) {
    auto byPopup = PopupFactory::showConfirmation(window());
    ModalSurface* popup = shown("customSmallPopUp");
    ASSERT_NE(popup, nullptr);
    delete popup;
    EXPECT_FALSE(finish(byPopup).has_value());

    bool confirmed = false;
    auto notice = PopupFactory::showError(window(), "Server down", [&] { confirmed = true; });
    auto byWindow = PopupFactory::showConfirmation(window());
    ASSERT_NE(shown("customSmallPopUp"), nullptr);
    // Takes both open popups down with the window. The notice's task ends as well, but its
    // callback stays unrun, because going away is not a confirmation. The window must not be used
    // after this.
    window_.reset();
    EXPECT_FALSE(finish(byWindow).has_value());
    EXPECT_TRUE(notice.isReady());
    EXPECT_FALSE(confirmed);
}

TEST_F(PopupsTest, AlertDialogCancelClosesFirstAndSubmitStaysOpen) {
    // Starts as true, so the check below also fails if the cancel action never runs.
    bool openWhenCancelled = true;
    int submits = 0;
    AppAlertDialog::Options o;
    o.title = "Filter";
    o.content = new QLabel("content");
    // Declared ahead of the options because the cancel action captures this variable by reference;
    // it is assigned before any button can be pressed.
    AppAlertDialog* dialog = nullptr;
    o.cancelAction = [&] { openWhenCancelled = dialog->isVisible(); };
    o.submitAction = [&](ModalSurface&) -> QCoro::Task<void> { ++submits; co_return; };
    dialog = new AppAlertDialog(window(), o);
    auto task = showModal(dialog);
    QApplication::processEvents();
    QTest::mouseClick(dialog->findChild<QWidget*>("popupSubmit"), Qt::LeftButton);
    // Read right after the press, with no event processing between, so the action has to start
    // within the click. Submitting does not close the dialog, and the task stays open.
    EXPECT_EQ(submits, 1);
    EXPECT_FALSE(task.isReady());
    QTest::mouseClick(dialog->findChild<QWidget*>("popupCancel"), Qt::LeftButton);
    // The action saw the dialog already hidden, which means closing comes before the cancel
    // action. The dialog object must still exist at that moment, as the action calls into it.
    EXPECT_FALSE(openWhenCancelled);
    test::settle();
    EXPECT_TRUE(task.isReady());
}

TEST_F(PopupsTest, CustomPopUpExtraButtonWithoutActionDoesNothing) {
    CustomPopUp::Options o;
    o.title = "Form";
    // The text alone makes the extra button appear. With no action set, pressing it must neither
    // fail nor close the popup.
    o.extraText = "Print";
    auto* popup = new CustomPopUp(window(), o);
    auto task = showModal(popup);
    QApplication::processEvents();
    QWidget* extra = popup->findChild<QWidget*>("popupExtra");
    ASSERT_NE(extra, nullptr);
    QTest::mouseClick(extra, Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(task.isReady());
    popup->leave();
    test::settle();
}

TEST_F(PopupsTest, DialogFrameWidthFollowsTheWindow) {
    auto* dialog = new DivavEduvAlertDialog(window(), "Title");
    auto task = showModal(dialog);
    QApplication::processEvents();
    EXPECT_EQ(dialog->bodyWidth(), 800);
    // The frame is already open, so this checks that it follows a resize: at 1200 wide the body
    // takes 600, half the window.
    window()->resize(1200, 900);
    QApplication::processEvents();
    EXPECT_EQ(dialog->bodyWidth(), 600);
    // No actions were set, so the row for them is hidden rather than shown empty.
    EXPECT_TRUE(dialog->actionRow()->isHidden());
    EXPECT_EQ(dialog->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QTest::mouseClick(dialog->findChild<QWidget*>("dialogClose"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::nullopt);
}

TEST_F(PopupsTest, DialogFrameBusyOverlayBlocksTheBodyOnly) {
    auto* dialog = new DivavEduvAlertDialog(window(), "Busy");
    auto* field = new QLineEdit;
    field->setObjectName("bodyField");
    dialog->addChild(field);
    bool acted = false;
    auto* action = new AppOutlinedButton("Close", [&] { acted = true; });
    dialog->setActions({action});
    auto task = showModal(dialog);
    QApplication::processEvents();
    dialog->setLoading(true);
    QApplication::processEvents();
    QWidget* busy = dialog->findChild<QWidget*>("dialogBusy");
    ASSERT_TRUE(busy->isVisible());
    // childAt expects the dialog's own coordinates, so the centre of the field is mapped into them
    // first.
    const QPoint at = field->mapTo(dialog, field->rect().center());
    QWidget* under = dialog->childAt(at);
    EXPECT_TRUE(under == busy || busy->isAncestorOf(under));
    // QTest sends the click to exactly the widget it is given. Asking childAt for the target makes
    // the overlay take it as a real press would; clicking the field directly would bypass the
    // overlay.
    QTest::mouseClick(dialog->childAt(at), Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
    // The action buttons stay usable while busy, so a user can still close the dialog during
    // loading.
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_TRUE(acted);
    dialog->setLoading(false);
    EXPECT_FALSE(dialog->isLoading());
    dialog->leave(true);
    test::settle();
    EXPECT_EQ(QCoro::waitFor(std::move(task))->toBool(), true);
}

} // namespace his
