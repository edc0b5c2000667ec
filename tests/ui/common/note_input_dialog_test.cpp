/*
 * Drives a note dialog and a title-and-description dialog as a user would: each is opened with
 * showModal, typed into, and ended by a button, a key or a click outside. The task from showModal
 * becomes ready when the dialog ends; for the note dialog it carries the saved text, or nothing
 * after a cancel. The save callback receives the text separately, so the tests check both routes.
 * The second dialog hands its two texts to the callback alone, and its task answers nothing even
 * after a save.
 */
#include <QLabel>
#include <QPlainTextEdit>

#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/note_input_dialog.h"
#include "support/tab_walk.h"
#include "support/widget_fixture.h"
#include "ui/theme/focus_frame.h"

namespace his {

class NoteInputDialogTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The pause is a static setting shared by the solid buttons, not one of a single dialog.
        // TearDown has to put 1000 back, or later tests in the same program would run with zero.
        AppSolidButton::setPauseMs(0);
    }
    void TearDown() override {
        AppSolidButton::setPauseMs(1000);
        WidgetFixture::TearDown();
    }
    // Sends key events to the inner input instead of setting its text, so the counter and the
    // checks run as they do for a user. The keys add to what the field already holds.
    static void type(AppFormField* field, const QString& text) {
        field->editor()->input()->setFocus();
        QTest::keyClicks(field->editor()->input(), text);
    }
    static void click(QWidget* dialog, const char* name) {
        QTest::mouseClick(dialog->findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
        test::settle();
    }
    // A dialog without a counter reads as a null string, which compares equal to the empty
    // counterText of the cases that have no minimum.
    static QString counter(QWidget* dialog) {
        auto* label = dialog->findChild<QLabel*>("noteCounter");
        return label ? label->text() : QString();
    }
};

// The two limits differ by one. Save accepts from the minimum on, while the counter's reached mark
// needs one letter more: with a minimum of 10, nine letters are refused, ten are saved with the
// mark off, and eleven are saved with it on. Without a minimum even an empty text is saved.
TEST_F(NoteInputDialogTest, SaveChecksTheMinimumAndTheCounterFollowsTyping) {
    struct Case {
        std::optional<int> min;
        QString typed;
        bool accepted;
        QString counterText;
        bool reached;
    };
    for (const Case& c : {Case{10, "abcdefghij", true, "10 / 10", false}, Case{10, "abcdefghijk", true, "11 / 10", true},
                          Case{10, "abcdefghi", false, "9 / 10", false}, Case{std::nullopt, "", true, "", false},
                          Case{std::nullopt, "a", true, "", false}}) {
        std::vector<QString> saved;
        auto* dialog = new NoteInputDialog(window(), "Reason", [&](const QString& t) { saved.push_back(t); }, c.min);
        auto task = showModal(dialog);
        test::settle();
        EXPECT_EQ(dialog->title(), "Reason");
        type(dialog->field(), c.typed);
        EXPECT_EQ(counter(dialog), c.counterText) << c.typed.toStdString();
        if (auto* label = dialog->findChild<QLabel*>("noteCounter")) {
            EXPECT_EQ(label->property("reached").toBool(), c.reached) << c.typed.toStdString();
        }
        click(dialog, "noteDialogSave");
        // A refused Save leaves the dialog open and its task unfinished. Asserting here stops the
        // test before the wait below could block on a task that is not done.
        ASSERT_EQ(task.isReady(), c.accepted) << c.typed.toStdString();
        if (c.accepted) {
            EXPECT_EQ(NoteInputDialog::textOf(QCoro::waitFor(std::move(task))), c.typed);
            EXPECT_EQ(saved, std::vector<QString>{c.typed});
            continue;
        }
        // Refused: the message under the input, the text kept, nothing saved.
        EXPECT_EQ(dialog->field()->errorMessage(), "Please enter a reason");
        EXPECT_EQ(dialog->field()->text(), c.typed);
        EXPECT_TRUE(saved.empty());
        // The refused dialog is still open, so it is closed by hand before the next case opens its
        // own.
        dialog->leave();
        test::settle();
    }
}

// The field starts with a text and there is no minimum, so Save would have gone through. That the
// answer is empty and no save is counted is therefore due to the way of leaving alone.
TEST_F(NoteInputDialogTest, CloseCrossAndEscapeAnswerNothingAndSaveNothing) {
    for (const char* how : {"noteDialogClose", "dialogClose", "escape", "outside"}) {
        int saves = 0;
        auto* dialog = new NoteInputDialog(window(), "Reason", [&](const QString&) { ++saves; }, std::nullopt,
                                           QString("kept"));
        auto task = showModal(dialog);
        test::settle();
        // The first two entries are object names of buttons to click; escape and outside are words
        // that only this branch understands.
        if (QString(how) == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (QString(how) == "outside")
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        else
            click(dialog, how);
        test::settle();
        ASSERT_TRUE(task.isReady()) << how;
        EXPECT_EQ(NoteInputDialog::textOf(QCoro::waitFor(std::move(task))), std::nullopt) << how;
        EXPECT_EQ(saves, 0) << how;
    }
}

TEST_F(NoteInputDialogTest, OpensWithTheInitialValueAThirdOfTheWindowWideAndSavesAfterClosing) {
    bool closedBeforeSave = false;
    // Declared ahead of the dialog because the callback refers to it. The callback runs at Save,
    // when the pointer is set and the dialog is hidden but not yet deleted.
    NoteInputDialog* dialog = nullptr;
    dialog = new NoteInputDialog(window(), "Reason", [&](const QString&) { closedBeforeSave = !dialog->isVisible(); },
                                 5, QString("x"));
    auto task = showModal(dialog);
    test::settle();
    EXPECT_EQ(dialog->field()->text(), "x");
    EXPECT_EQ(counter(dialog), "1 / 5");
    EXPECT_EQ(dialog->bodyWidth(), window()->width() / 3);
    EXPECT_TRUE(dialog->actionRow()->isHidden());
    // Typing checks the field at once.
    type(dialog->field(), "y");
    // The field now holds xy, two of the five letters asked for, so the message appears without a
    // press of Save.
    EXPECT_EQ(dialog->field()->errorMessage(), "Please enter a reason");
    type(dialog->field(), "zzz");
    // With xyzzz the text has exactly five letters, which meets the minimum and clears the
    // message.
    EXPECT_EQ(dialog->field()->errorMessage(), "");
    click(dialog, "noteDialogSave");
    EXPECT_TRUE(closedBeforeSave);
    EXPECT_EQ(NoteInputDialog::textOf(QCoro::waitFor(std::move(task))), "xyzzz");
}

TEST_F(NoteInputDialogTest, TitleAndDescriptionSaveHandsOnBothTextsWithoutAnAnswer) {
    struct Case {
        QString title, description;
    };
    // The empty pair shows that this dialog asks for no minimum: Save passes on two empty texts.
    for (const Case& c : {Case{"", ""}, Case{"Plan", "Line one"}}) {
        std::vector<std::pair<QString, QString>> saved;
        auto* dialog = new TitleDescInputDialog(window(), [&](const QString& t, const QString& d) {
            saved.emplace_back(t, d);
        });
        auto task = showModal(dialog);
        test::settle();
        EXPECT_EQ(dialog->bodyWidth(), window()->width() / 4);
        type(dialog->titleField(), c.title);
        type(dialog->descriptionField(), c.description);
        click(dialog, "noteDialogSave");
        ASSERT_TRUE(task.isReady());
        EXPECT_EQ(QCoro::waitFor(std::move(task)), std::nullopt);
        EXPECT_EQ(saved, (std::vector<std::pair<QString, QString>>{{c.title, c.description}}));
    }
    int saves = 0;
    auto* closed = new TitleDescInputDialog(window(), [&](const QString&, const QString&) { ++saves; });
    auto task = showModal(closed);
    test::settle();
    // The description is edited in a QPlainTextEdit, so it can take several lines.
    EXPECT_NE(closed->descriptionField()->editor()->findChild<QPlainTextEdit*>(), nullptr);
    click(closed, "noteDialogClose");
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(saves, 0);
}

TEST_F(NoteInputDialogTest, TabWalksFieldsThenButtonsReturnSavesAndEscapeCancels) {
    std::vector<std::pair<QString, QString>> saved;
    const auto keep = [&](const QString& t, const QString& d) { saved.emplace_back(t, d); };
    auto* dialog = new TitleDescInputDialog(window(), keep);
    auto task = showModal(dialog);
    test::settle();
    // Tab moves the focus only within an active window, so the walk cannot start earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QWidget* title = dialog->titleField()->editor()->input();
    QWidget* description = dialog->descriptionField()->editor()->input();
    title->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(title, QStringLiteral("Plan"));
    EXPECT_TRUE(theme::focusFrameOf(title)->property("focused").toBool());
    ASSERT_EQ(test::pressTab(), description);
    QTest::keyClicks(description, QStringLiteral("Line"));
    EXPECT_TRUE(theme::focusFrameOf(description)->property("focused").toBool());
    EXPECT_FALSE(theme::focusFrameOf(title)->property("focused").toBool());
    // The buttons after the fields, the close cross last.
    EXPECT_EQ(test::pressTab(), dialog->findChild<QWidget*>("noteDialogClose"));
    // The Tab before this one had to leave the description, where a QPlainTextEdit by default
    // types a tab character instead of moving the focus.
    EXPECT_EQ(test::pressTab(), dialog->findChild<QWidget*>("noteDialogSave"));
    EXPECT_EQ(test::pressTab(), dialog->findChild<QWidget*>("dialogClose"));

    // The walk ended on the cross, so the focus goes back to the title. Return in the multi-line
    // description would by default start a new line.
    title->setFocus(Qt::TabFocusReason);
    QTest::keyClick(title, Qt::Key_Return);  // the default action: Save
    test::settle();
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(saved, (std::vector<std::pair<QString, QString>>{{"Plan", "Line"}}));

    auto* cancelled = new TitleDescInputDialog(window(), keep);
    auto second = showModal(cancelled);
    test::settle();
    QTest::keyClicks(cancelled->titleField()->editor()->input(), QStringLiteral("Gone"));
    QTest::keyClick(cancelled->titleField()->editor()->input(), Qt::Key_Escape);
    test::settle();
    ASSERT_TRUE(second.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(second)), std::nullopt);
    // Both dialogs save into the same list, so a size of one means the cancelled title was not
    // handed on.
    EXPECT_EQ(saved.size(), 1u);
}

} // namespace his
