/*
 * Checks the autocomplete field as a user meets it: typing, the pause before a search, the answer,
 * choosing, clearing, closing and moving. The fixture puts fields into an active window, hands
 * them a scripted search and records what their callbacks report. A test types or clicks, waits
 * until the search has been called, then answers or fails that call by its index, so answers can
 * come late or out of order. Tests about exact delays step a manual clock; the others use a real
 * pause of 20 ms and wait for a condition.
 */
#include <QLineEdit>
#include <QTest>

#include "core/base/delay_timer.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/floating_panel.h"
#include "ui/common/text_controller.h"
#include "support/widget_fixture.h"
#include "support/wait_for.h"
#include "scripted_search.h"

namespace his {

namespace {

// Callbacks write into the fixture's own members, so a test compares what was reported without
// wiring anything itself. Fields are children of the window and need no delete in the tests.
class AutocompleteTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        // The base fixture goes first because the window is used right after it. Qt gives keyboard
        // focus only within an active window, so without the activation the hasFocus() checks and
        // the opening on focus would fail; a failed ASSERT here skips the test body.
        WidgetFixture::SetUp();
        QApplication::setActiveWindow(window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    // A field in the window with the scripted search and recording callbacks.
    AppAutoCompleteAsync* makeField(AppAutoCompleteAsync::Options o = {}, QPoint at = QPoint(40, 40)) {
        // A test's own search and onClear are kept, while onSelected and onSearched are
        // overwritten below and cannot be supplied through the options.
        if (!o.search) o.search = search.function();
        o.onSelected = [this](const AutocompleteItem& item) { selected.push_back(item); };
        o.onSearched = [this](const QString& text) { searched << text; };
        if (!o.onClear) o.onClear = [this] { ++cleared; };
        auto* field = new AppAutoCompleteAsync(std::move(o), nullptr, window());
        field->setGeometry(QRect(at, QSize(300, 60)));
        // A child added to a window that is already visible stays hidden until it is shown itself.
        field->show();
        QApplication::processEvents();
        return field;
    }
    void focus(AppAutoCompleteAsync* field) {
        field->input()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    void typeAndAnswer(AppAutoCompleteAsync* field, const QString& text, std::vector<AutocompleteItem> items) {
        // The count is taken before typing, so the wait ends on a search caused by this text and
        // not by an earlier one. The newest call is then answered. The helper must return void
        // because ASSERT_TRUE leaves it with a plain return.
        const std::size_t before = search.calls.size();
        QTest::keyClicks(field->input(), text);
        ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() > before; }));
        search.answer(search.calls.size() - 1, std::move(items));
        ASSERT_TRUE(his::test::waitFor([&] { return !field->isLoading(); }));
    }

    // Calls stay in the order they were made, and an index names one of them in answer() and
    // fail().
    test::ScriptedSearch<AutocompleteItem> search;
    std::vector<AutocompleteItem> selected;
    QStringList searched;
    int cleared = 0;
};

// Each item is a label and a value. The tests rely on the order: row 0 is Abay with value 1, row 1
// is Zaban with value 2.
std::vector<AutocompleteItem> autocompleteTwo() { return {{"Abay", "1"}, {"Zaban", "2"}}; }

TEST_F(AutocompleteTest, TypingSearchesOnceAfterThePauseAndShowsTheSuggestions) {
    EXPECT_EQ(AppAutoCompleteAsync::Options{}.debounce, std::chrono::milliseconds(400));
    // Declared before the field is made, so that the field's pause is already under manual time
    // when typing begins.
    ManualTimers timers;  // the pause runs on stepped time
    auto* field = makeField({.debounce = std::chrono::milliseconds(400)});
    focus(field);
    ASSERT_TRUE(field->isOpen());  // an empty field opens an empty list
    EXPECT_TRUE(field->card()->isVisible());
    EXPECT_TRUE(field->rows().empty());
    EXPECT_TRUE(field->input()->hasFocus());

    QTest::keyClicks(field->input(), "ab");
    EXPECT_TRUE(search.calls.empty());  // debounced
    // Loading begins with the keystroke and not with the search: no call exists yet, but the
    // loading view is already there.
    EXPECT_TRUE(field->isLoading());
    EXPECT_NE(field->card()->findChild<QWidget*>("suggestionLoading"), nullptr);
    // 399 ms must start nothing, and the 1 ms that follows completes the 400. Events are settled
    // before the check, so a search started too early would show up.
    timers.advance(std::chrono::milliseconds(399));
    test::settle();
    EXPECT_TRUE(search.calls.empty());  // not before the pause
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(his::test::waitFor([&] { return !search.calls.empty(); }));
    search.answer(0, autocompleteTwo());
    ASSERT_TRUE(his::test::waitFor([&] { return !field->isLoading(); }));
    test::settle();
    EXPECT_EQ(search.texts(), QStringList{"ab"});  // one search, with the whole text
    EXPECT_EQ(searched, QStringList{"ab"});
    EXPECT_EQ(field->rows().size(), 2u);
    EXPECT_TRUE(field->input()->hasFocus());  // the list never takes the keyboard
    // The list lies under the field inside the window.
    EXPECT_EQ(field->panel()->parentWidget(), window());
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below it
    // and 5 is the gap. A field at 40 with a height of 60 has bottom() 99, which puts the list at
    // 105.
    EXPECT_EQ(field->panel()->geometry().top(), field->geometry().bottom() + 1 + 5);
}

TEST_F(AutocompleteTest, TypedTextsAreLoggedOnlyUnderTheDebugCategoryOffByDefault) {
    EXPECT_STREQ(fieldSearchLog().categoryName(), "his.fields.search");
    // Holds only while no logging rule of the environment, such as QT_LOGGING_RULES, turns this
    // category's debug output on.
    EXPECT_FALSE(fieldSearchLog().isDebugEnabled());
}

TEST_F(AutocompleteTest, AnOvertakenOrLateAnswerChangesNothing) {
    auto* field = makeField({.debounce = std::chrono::milliseconds(20)});
    focus(field);
    // An answer that comes after newer typing started a newer search.
    QTest::keyClicks(field->input(), "a");
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 1; }));
    QTest::keyClicks(field->input(), "b");
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 2; }));
    // Call 0 asked for "a" and call 1 for "ab". The newer one is answered first, then the older,
    // whose item must neither replace the suggestions nor be reported as searched.
    search.answer(1, {{"Abay", "new"}});
    ASSERT_TRUE(his::test::waitFor([&] { return !field->isLoading(); }));
    search.answer(0, {{"Old", "old"}});
    test::settle();
    ASSERT_EQ(field->suggestions().size(), 1u);
    EXPECT_EQ(field->suggestions()[0].value, "new");
    EXPECT_EQ(searched, QStringList{"ab"});
    // An answer that comes while newer typing waits for its pause: still loading, nothing shown.
    QTest::keyClicks(field->input(), "c");
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 3; }));
    QTest::keyClicks(field->input(), "d");
    // Call 2 asked for "abc", but the text is already "abcd". Dropping the answer must not end the
    // loading state either, since the search for the current text is still owed.
    search.answer(2, {{"Stale", "stale"}});
    test::settle();
    EXPECT_TRUE(field->isLoading());
    EXPECT_EQ(field->suggestions()[0].value, "new");
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 4; }));
    search.answer(3, {{"Abcd", "abcd"}});
    ASSERT_TRUE(his::test::waitFor([&] { return !field->isLoading(); }));
    EXPECT_EQ(field->suggestions()[0].value, "abcd");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(searched, (QStringList{"ab", "abcd"}));
}

TEST_F(AutocompleteTest, AnAnswerAfterTheFieldIsGoneChangesNothing) {
    auto* field = makeField({.debounce = std::chrono::milliseconds(20)});
    focus(field);
    QTest::keyClicks(field->input(), "a");
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 1; }));
    // The panel is a child of the window and not of the field, so Qt's parent ownership does not
    // remove it with the field. The QPointer turns null once the panel is destroyed, and it is
    // checked with no events run in between, so a deferred delete would not pass.
    QPointer<FloatingPanel> panel = field->panel();
    delete field;
    EXPECT_TRUE(panel.isNull());  // the floating list goes with its field
    // Call 0 is still open when its field dies; answering it must neither reach the dead field nor
    // run its callbacks.
    search.answer(0, autocompleteTwo());
    test::settle();
    EXPECT_TRUE(searched.isEmpty());
}

TEST_F(AutocompleteTest, AFailedSearchEndsTheLoadingViewAndSaysSo) {
    auto* field = makeField({.debounce = std::chrono::milliseconds(20)});
    focus(field);
    QTest::keyClicks(field->input(), "a");
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 1; }));
    search.fail(0);
    ASSERT_TRUE(his::test::waitFor([&] { return !field->isLoading(); }));
    // A failure is told apart from an empty result: both leave no suggestions, but only here is
    // the flag set and the failure view shown. onSearched is not called for it.
    EXPECT_TRUE(field->searchFailed());
    EXPECT_TRUE(field->suggestions().empty());
    EXPECT_NE(field->card()->findChild<QWidget*>("suggestionFailed"), nullptr);
    EXPECT_TRUE(field->card()->isVisible());
    EXPECT_TRUE(searched.isEmpty());
    // The next answer takes over again.
    typeAndAnswer(field, "b", autocompleteTwo());
    EXPECT_FALSE(field->searchFailed());
    EXPECT_EQ(field->rows().size(), 2u);
}

TEST_F(AutocompleteTest, ChoosingWritesTheLabelClosesTheListAndReportsOnce) {
    auto* field = makeField({.debounce = std::chrono::milliseconds(20)});
    focus(field);
    typeAndAnswer(field, "ab", autocompleteTwo());
    // Row 1 carries label Zaban and value 2: the label goes into the input, while the callback
    // gets the whole item.
    QTest::mouseClick(field->rows()[1], Qt::LeftButton);
    test::settle();
    EXPECT_EQ(field->text(), "Zaban");
    EXPECT_FALSE(field->isOpen());
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].value, "2");
    EXPECT_TRUE(field->input()->hasFocus());
    // A search for the label follows; its answer is only stored, the list stays closed.
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 2; }));
    EXPECT_EQ(search.calls[1]->text, "Zaban");
    search.answer(1, {{"Zaban", "2"}});
    ASSERT_TRUE(his::test::waitFor([&] { return !field->isLoading(); }));
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(AutocompleteTest, KeyboardChoosesAndMovesThroughTheList) {
    auto* field = makeField({.debounce = std::chrono::milliseconds(20)});
    focus(field);
    QTest::keyClick(field->input(), Qt::Key_Return);  // no suggestions: nothing
    EXPECT_TRUE(selected.empty());
    typeAndAnswer(field, "a", {{"Abay", "1"}, {"Zaban", "2"}, {"Bat", "3"}});
    QTest::keyClick(field->input(), Qt::Key_Enter, Qt::KeypadModifier);  // the keypad's Enter is not handled
    EXPECT_TRUE(selected.empty());
    // Focus walks from the input to row 0, row 1, back to row 0 and into the input again. Up on
    // the first row leaves the rows but keeps the list open.
    QTest::keyClick(field->input(), Qt::Key_Down);
    EXPECT_TRUE(field->rows()[0]->hasFocus());
    QTest::keyClick(field->rows()[0], Qt::Key_Down);
    EXPECT_TRUE(field->rows()[1]->hasFocus());
    QTest::keyClick(field->rows()[1], Qt::Key_Up);
    QTest::keyClick(field->rows()[0], Qt::Key_Up);  // back into the input
    EXPECT_TRUE(field->input()->hasFocus());
    EXPECT_TRUE(field->isOpen());
    QTest::keyClick(field->input(), Qt::Key_Down);
    QTest::keyClick(field->rows()[0], Qt::Key_Down);
    QTest::keyClick(field->rows()[1], Qt::Key_Return);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].label, "Zaban");
    EXPECT_TRUE(field->input()->hasFocus());
    test::settle();
    // With the list open again, Return chooses the first suggestion.
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 2; }));
    // The input has the focus already, and setting it again would send no focus event. It must
    // lose it first for the list to reopen, here while the search for "Zaban" is still unanswered.
    field->input()->clearFocus();
    focus(field);
    search.answer(1, autocompleteTwo());
    ASSERT_TRUE(his::test::waitFor([&] { return !field->isLoading(); }));
    QTest::keyClick(field->input(), Qt::Key_Return);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[1].label, "Abay");
}

TEST_F(AutocompleteTest, TheClearIconAndDeletingByKeyboardReportTheEmptyText) {
    ManualTimers timers;  // the pause and the quiet time run on stepped time
    const std::chrono::milliseconds pause(20);
    // Steps to 1 ms short of the quiet time, checks that no clear was added, then steps the last
    // one. Call it straight after the clearing, with no time stepped in between; the caller waits
    // for the report that follows.
    const auto quietTimeOver = [&](int clearsBefore) {
        timers.advance(AppAutoCompleteAsync::clearDelay - std::chrono::milliseconds(1));
        test::settle();
        EXPECT_EQ(cleared, clearsBefore);  // not before the quiet time
        timers.advance(std::chrono::milliseconds(1));
    };
    auto* field = makeField({.debounce = pause});
    focus(field);
    QTest::keyClicks(field->input(), "ab");
    timers.advance(pause);
    ASSERT_TRUE(his::test::waitFor([&] { return !search.calls.empty(); }));
    search.answer(search.calls.size() - 1, autocompleteTwo());
    ASSERT_TRUE(his::test::waitFor([&] { return !field->isLoading(); }));
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), "");
    // Clearing by the icon also counts as a selection, of an item with empty label and value, so a
    // caller can drop its earlier choice.
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(selected[0].label.isEmpty() && selected[0].value.isEmpty());
    EXPECT_EQ(cleared, 1);  // at once
    quietTimeOver(1);
    ASSERT_TRUE(his::test::waitFor([&] { return cleared == 2; }));  // and after the quiet time
    // No further step is needed for this search: the quiet time stepped above has also covered its
    // 20 ms pause.
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 2; }));
    EXPECT_EQ(search.calls[1]->text, "");  // an empty text is searched like any other

    cleared = 0;
    QTest::keyClicks(field->input(), "x");
    // Deleting by key back to an empty text has no report at once, unlike the icon: one comes
    // after the quiet time, and a second full quiet time adds none.
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    EXPECT_EQ(cleared, 0);
    quietTimeOver(0);
    ASSERT_TRUE(his::test::waitFor([&] { return cleared == 1; }));
    timers.advance(AppAutoCompleteAsync::clearDelay);
    test::settle();
    EXPECT_EQ(cleared, 1);
}

TEST_F(AutocompleteTest, APressOutsideTheListClosesItAndFocusReopensIt) {
    auto* field = makeField({.debounce = std::chrono::milliseconds(20)});
    focus(field);
    typeAndAnswer(field, "ab", autocompleteTwo());
    QWidget* barrier = field->panel()->barrier();
    ASSERT_NE(barrier, nullptr);
    // The barrier takes presses outside the list. Were it to accept focus, such a press would pull
    // the keyboard away from the input.
    EXPECT_EQ(barrier->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(800, 700));
    EXPECT_FALSE(field->isOpen());
    EXPECT_TRUE(field->suggestions().empty());
    EXPECT_TRUE(field->input()->hasFocus());
    field->input()->clearFocus();
    focus(field);
    EXPECT_TRUE(field->isOpen());
}

TEST_F(AutocompleteTest, TheListFollowsItsFieldAndIsCappedByTheRoomBelow) {
    auto* high = makeField({.debounce = std::chrono::milliseconds(20)});
    focus(high);
    // The field's lower edge lies at 40 + 60 = 100, so the list may use the room below it less 40.
    EXPECT_EQ(high->listHeightLimit(), window()->height() - 40 - 100);
    high->move(60, 200);
    QApplication::processEvents();
    EXPECT_EQ(high->panel()->pos(), QPoint(60, 200 + high->height() + 5));
    high->hide();
    QApplication::processEvents();
    EXPECT_FALSE(high->panel()->isVisible());  // never shown without its field

    // This field ends 10 above the window's lower edge, yet the limit is the given maxHeight of
    // 150.
    auto* low = makeField({.maxHeight = 150}, QPoint(40, window()->height() - 70));
    focus(low);
    EXPECT_EQ(low->listHeightLimit(), 150);
}

TEST_F(AutocompleteTest, ClearOnFocusChangeAndANewControllersText) {
    TextController own("start");
    auto* field = makeField({.controller = &own, .debounce = std::chrono::milliseconds(20), .clearOnFocusChange = true});
    EXPECT_EQ(field->text(), "start");
    focus(field);
    EXPECT_EQ(own.text(), "");  // entering empties it
    // Emptying "start" is a change of text like any other, so it brings a search for the empty
    // text.
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 1; }));
    EXPECT_EQ(search.calls[0]->text, "");
    QTest::keyClicks(field->input(), "q");
    field->input()->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(own.text(), "");  // leaving empties it again

    TextController fresh("X"), blank;
    // Only the other controller's text is taken over: "X" replaces the empty text, while a blank
    // controller leaves "X" standing.
    field->takeOverController(&fresh);
    EXPECT_EQ(field->input()->text(), "X");
    EXPECT_EQ(field->controller(), &own);  // the first controller stays
    field->takeOverController(&blank);
    EXPECT_EQ(field->input()->text(), "X");
}

} // namespace

} // namespace his
