/*
 * Builds each choice field with a small set of options, drives it with clicks, key presses or
 * setters, and checks what it shows and what it tells its caller. Most fields take the callback
 * from record(), which appends to the list reported, so a test can check the order and number of
 * reports as well as their values. The fields differ in who holds the selection: a dropdown shows
 * a choice at once, while a radio group and a checkbox wait until the caller sets the value.
 * Colour checks read grabbed pixels, so those tests apply a theme first. The last test walks the
 * Tab order through all kinds of field on one page.
 */
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_multi_select.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/date_field_parts.h"
#include "ui/common/key_flow.h"
#include "ui/theme/theme.h"
#include "support/tab_walk.h"
#include "support/widget_fixture.h"

namespace his {

namespace {

// Supplies the window, the translated texts and the record of reports. The fixture is built anew
// for each test, so reported starts empty every time.
class ChoiceFieldsTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The expected messages depend on these two texts: "is required" follows the label in
        // validation messages, and "Select an option" is both a dropdown's default hint and the
        // empty entry of a form dropdown.
        Translator::instance().install("en", {{"isRequired", "is required"}, {"Select_option", "Select an option"}});
    }
    // The callback captures the fixture, so it must not be called after the test has ended. An
    // empty optional is recorded like any value, which lets a test tell a reported clear from no
    // report at all.
    ChoiceChanged record() {
        return [this](const std::optional<QString>& value) { reported.push_back(value); };
    }
    template <class W>
    W* shown(W* widget) {
        // Giving a widget a new parent hides it, so show() has to come after this. The window then
        // owns the widget, which is why tests create fields with new and do not delete them.
        widget->setParent(window());
        widget->move(20, 20);
        widget->show();
        // Lets pending layout and paint events run, so that sizes, visibility and grabbed pixels
        // are settled before the caller checks them.
        QApplication::processEvents();
        return widget;
    }

    // The box as the application's stylesheet draws it: its fill just inside the border, and
    // the border, halfway down its left side.
    static QColor drawnFill(QWidget* box) { return box->grab().toImage().pixelColor(1, box->height() / 2); }
    static QColor drawnBorder(QWidget* box) { return box->grab().toImage().pixelColor(0, box->height() / 2); }

    // One entry for each call of a recorded callback, oldest first; std::nullopt means the
    // selection was cleared.
    std::vector<std::optional<QString>> reported;
};

// Value and position differ by one: "1" is at index 0 and "2" at index 1. A code such as "9"
// matches neither option.
std::vector<DropdownItem> choiceTwo() { return {{"First", QString("1")}, {"Second", QString("2")}}; }

TEST_F(ChoiceFieldsTest, ADropdownShowsTheSelectedValuesOptionAndPassesWhenRequired) {
    auto* d = shown(new AppDropdown(choiceTwo(), record(), {.selectedValue = QString("2"), .label = "Kind", .required = true}));
    // The option is found by its value: "2" matches the second item, so its text is shown both in
    // the box and in the tooltip.
    EXPECT_EQ(d->shownText(), "Second");
    EXPECT_FALSE(d->showsHint());
    EXPECT_EQ(d->validate(), std::nullopt);
    // The clear button and the arrow take turns: with a selection only the clear button is
    // visible, without one only the arrow.
    EXPECT_TRUE(d->clearButton()->isVisible());
    EXPECT_FALSE(d->arrow()->isVisible());
    EXPECT_EQ(d->box()->toolTip(), "Second");
    EXPECT_EQ(d->box()->width(), 160);
}

TEST_F(ChoiceFieldsTest, ADropdownChoosesFromItsMenuAndClearsBackToTheCallersValue) {
    auto* d = shown(new AppDropdown(choiceTwo(), record(), {.selectedValue = QString("1")}));
    QTest::mouseClick(d->box(), Qt::LeftButton);
    QMenu* menu = d->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Second");
    // Triggering the action stands in for picking the entry. The dropdown shows "Second" straight
    // away, although the caller's selected value is still "1".
    menu->actions()[1]->trigger();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], QString("2"));
    EXPECT_EQ(d->shownText(), "Second");
    EXPECT_TRUE(d->clearButton()->isVisible());
    // Clearing drops only the user's own choice. The caller is told std::nullopt, and the text
    // falls back to the value it passed, so "Second" becomes "First" and not the hint.
    QTest::mouseClick(d->clearButton(), Qt::LeftButton);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1], std::nullopt);
    EXPECT_EQ(d->shownText(), "First");  // the caller still passes "1"
    // Only when the caller withdraws its value too is nothing selected, and then the hint and the
    // arrow come back.
    d->setSelectedValue(std::nullopt);
    EXPECT_EQ(d->shownText(), "Select an option");
    EXPECT_TRUE(d->arrow()->isVisible());
    EXPECT_FALSE(d->clearButton()->isVisible());
}

TEST_F(ChoiceFieldsTest, ADisabledDropdownKeepsItsMenuShutButClearsAndCanClearHidesTheIcon) {
    // The fill is compared with a theme colour further down, so the theme must be applied before
    // the dropdown is drawn.
    theme::apply(*qApp, theme::lightTokens());
    auto* off = shown(new AppDropdown(choiceTwo(), record(), {.selectedValue = QString("1"), .enabled = false}));
    QTest::mouseClick(off->box(), Qt::LeftButton);
    EXPECT_EQ(off->menu(), nullptr);
    // Being disabled blocks the menu but not the clear button, so this click produces the one
    // report counted below.
    QTest::mouseClick(off->clearButton(), Qt::LeftButton);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(drawnFill(off->box()), theme::current().pageBackground);
    auto* fixed = shown(new AppDropdown(choiceTwo(), record(), {.selectedValue = QString("1"), .canClear = false}));
    EXPECT_FALSE(fixed->clearButton()->isVisible());
    // A hint passed by the caller takes the place of the translated default.
    auto* hinted = shown(new AppDropdown(choiceTwo(), record(), {.hintText = "Pick"}));
    EXPECT_EQ(hinted->shownText(), "Pick");
}

TEST_F(ChoiceFieldsTest, AStaleCodeShowsTheHintAndDoesNotPassARequiredDropdown) {
    theme::apply(*qApp, theme::lightTokens());
    // The value is set but matches no option. The field treats that as no selection, so a required
    // dropdown fails even though its selected value is not empty.
    auto* d = shown(new AppDropdown(choiceTwo(), record(), {.selectedValue = QString("9"), .label = "Kind", .required = true}));
    EXPECT_TRUE(d->showsHint());
    // validate() does more than return the message: it also keeps it in errorMessage() and sets
    // the "error" property on the box, which goes with the border colour checked below.
    EXPECT_EQ(d->validate(), QStringLiteral("⚠️ Kind is required"));
    EXPECT_EQ(d->errorMessage(), QStringLiteral("⚠️ Kind is required"));
    EXPECT_TRUE(d->box()->property("error").toBool());
    EXPECT_EQ(drawnBorder(d->box()), theme::current().inputError);
    // Choosing an option takes the error look away.
    QTest::mouseClick(d->box(), Qt::LeftButton);
    // The choice itself removes the message and the property, with no second call to validate().
    d->menu()->actions()[0]->trigger();
    EXPECT_EQ(d->errorMessage(), "");
    EXPECT_FALSE(d->box()->property("error").toBool());
}

TEST_F(ChoiceFieldsTest, AChoiceSurvivesAReloadOfTheOptions) {
    auto* d = shown(new AppDropdown(choiceTwo(), record(), {}));
    QTest::mouseClick(d->box(), Qt::LeftButton);
    d->menu()->actions()[1]->trigger();
    // The choice is kept by value. After the reload "2" sits under a new text, and the dropdown
    // shows that text instead of the old one.
    d->setItems({{"Zero", QString("0")}, {"Second (renamed)", QString("2")}});
    EXPECT_EQ(d->shownText(), "Second (renamed)");
    // With no options left the value can't be looked up, yet the last text shown stays and the
    // field doesn't fall back to its hint.
    d->setItems({});
    EXPECT_EQ(d->shownText(), "Second (renamed)");
}

TEST_F(ChoiceFieldsTest, TheFormValidatesEveryChoiceFieldInItsOrder) {
    FormScope form;
    auto* box = new QWidget(window());
    auto* layout = new QVBoxLayout(box);
    TextController name;
    // Passing &form to a field's constructor is what makes form.validate() cover it; nothing else
    // here links the two.
    layout->addWidget(new AppFormField({.label = "Name", .controller = &name, .required = true}, &form));
    auto* kind = new AppDropdown(choiceTwo(), record(), {.label = "Kind", .required = true}, &form);
    layout->addWidget(kind);
    layout->addWidget(new AppRadioGroup(true, choiceTwo(), record(), std::nullopt, {.label = "Type", .required = true}, &form));
    layout->addWidget(new AppAutoCompleteAsync({.label = "Doctor", .required = true}, &form));
    layout->addWidget(new AppDropdown(choiceTwo(), record(), {.label = "Optional"}, &form));
    layout->addWidget(new AppRadioGroup(true, choiceTwo(), record(), QString("1"), {.label = "Set", .required = true}, &form));
    box->show();
    QApplication::processEvents();
    // Four of the six fields fail. "Optional" is not required and "Set" already holds "1", so
    // neither adds a message. The autocomplete field's message comes without the warning sign that
    // the others carry.
    EXPECT_EQ(form.validate(), (QStringList{QStringLiteral("⚠️ Name is required"), QStringLiteral("⚠️ Kind is required"),
                                            QStringLiteral("⚠️ Type is required"), "Doctor is required"}));
    // A hidden field is left out of validation, so the four messages become three.
    kind->hide();
    EXPECT_EQ(form.validate().size(), 3);
    // The reset also reaches the hidden dropdown, whose message from the first validation is gone
    // afterwards.
    form.reset();
    EXPECT_EQ(kind->errorMessage(), "");
}

TEST_F(ChoiceFieldsTest, ARadioGroupReportsClicksAndFollowsOnlyTheCallersValue) {
    // Covers three shapes of option: a plain one, one whose value is empty, and one with a help
    // text.
    std::vector<DropdownItem> items{{"One", QString("1")}, {"Blank", std::nullopt}, {"Helped", QString("3"), "Why three"}};
    auto* g = shown(new AppRadioGroup(true, items, record(), QString("1"), {.label = "Type", .required = true}));
    ASSERT_EQ(g->buttons().size(), 3u);
    EXPECT_TRUE(g->buttons()[0]->isChecked());
    // An option without a value still gets its button; its "optionValue" property reads as an
    // empty string.
    EXPECT_EQ(g->buttons()[1]->property("optionValue").toString(), "");
    auto helps = g->findChildren<AppGlyph*>("radioHelp");
    // Only the option with a help text gets a help glyph, so three options give one glyph.
    ASSERT_EQ(helps.size(), 1);
    EXPECT_EQ(helps[0]->toolTip(), "Why three");

    QTest::mouseClick(g->buttons()[2], Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], QString("3"));
    EXPECT_TRUE(g->buttons()[0]->isChecked());  // until the caller rebuilds
    EXPECT_FALSE(g->buttons()[2]->isChecked());
    // The group moves its mark here, on the caller's word, and not at the click above.
    g->setValue(QString("3"));
    EXPECT_TRUE(g->buttons()[2]->isChecked());

    QTest::mouseClick(g->buttons()[2], Qt::LeftButton);  // the selected one again clears it
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1], std::nullopt);
    EXPECT_EQ(g->validate(), std::nullopt);  // the caller's value is still set
    g->setValue(std::nullopt);
    EXPECT_EQ(g->validate(), QStringLiteral("⚠️ Type is required"));
    EXPECT_TRUE(g->box()->property("error").toBool());
}

TEST_F(ChoiceFieldsTest, ARadioGroupThatCannotBeChosenIgnoresClicks) {
    theme::apply(*qApp, theme::lightTokens());
    // The first argument decides whether the group can be chosen from. With false, a click neither
    // reports nor moves the mark off "1", and the box takes the page background as its fill.
    auto* g = shown(new AppRadioGroup(false, choiceTwo(), record(), QString("1")));
    QTest::mouseClick(g->buttons()[1], Qt::LeftButton);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(g->buttons()[0]->isChecked());
    EXPECT_FALSE(g->buttons()[1]->isChecked());
    EXPECT_EQ(drawnFill(g->box()), theme::current().pageBackground);
}

TEST_F(ChoiceFieldsTest, ACheckboxReportsEveryClickAndTheCallerSetsIt) {
    std::vector<bool> told;
    auto* on = shown(new AppCheckbox(false, [&](bool v) { told.push_back(v); }));
    EXPECT_EQ(on->fillColor(), theme::current().checkFill);
    // A click reports the opposite of the value held and leaves that value alone. With false held
    // it reports true; after setValue(true) the next click reports false.
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_FALSE(on->value());  // the caller stores it
    on->setValue(true);
    EXPECT_EQ(on->fillColor(), theme::current().primaryTone);
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    auto* off = shown(new AppCheckbox(true, [&](bool v) { told.push_back(v); }, {.enabled = false}));
    EXPECT_EQ(off->fillColor(), theme::current().pageBackground);
    // A disabled checkbox looks different but still reports: it holds true, so false is added as
    // the third entry.
    QTest::mouseClick(off, Qt::LeftButton);
    EXPECT_EQ(told.back(), false);
    EXPECT_EQ(told.size(), 3u);
}

TEST_F(ChoiceFieldsTest, AFormDropdownOffersTheEmptyEntryOnlyWithOptions) {
    auto* none = shown(new AppFormDropdown({.label = "Gender", .items = {}, .onChanged = record()}));
    EXPECT_EQ(none->comboBox()->count(), 0);
    auto* some = shown(new AppFormDropdown({.label = "Gender", .items = choiceTwo(), .value = QString("2"), .onChanged = record()}));
    // The empty entry comes first and shifts the options by one, so two options give three entries
    // and the value "2" lands at index 2.
    ASSERT_EQ(some->comboBox()->count(), 3);
    EXPECT_EQ(some->comboBox()->itemText(0), "Select an option");
    EXPECT_FALSE(some->comboBox()->itemData(0).isValid());
    EXPECT_EQ(some->comboBox()->currentIndex(), 2);
    EXPECT_EQ(some->validate(), std::nullopt);
    some->comboBox()->setFocus();
    // Each Up key moves one entry back and reports it: from index 2 to 1 gives "1", and from 1 to
    // 0 reaches the empty entry, reported as std::nullopt.
    QTest::keyClick(some->comboBox(), Qt::Key_Up);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], QString("1"));
    QTest::keyClick(some->comboBox(), Qt::Key_Up);
    EXPECT_EQ(reported.back(), std::nullopt);
}

TEST_F(ChoiceFieldsTest, OptionsBecomePopupMenuEntriesCarryingTheirValues) {
    QMenu menu;
    const QList<QAction*> entries =
        convertToPopupMenuItem({{"Edit", QString("edit"), {}, Glyph::more}, {"Note", std::nullopt}}, &menu);
    ASSERT_EQ(entries.size(), 2);
    // The returned list and the menu hold the same actions in the same order, so a caller may use
    // either.
    EXPECT_EQ(menu.actions(), entries);
    EXPECT_EQ(entries[0]->text(), "Edit");
    EXPECT_EQ(entries[0]->data().toString(), "edit");
    EXPECT_FALSE(entries[0]->icon().isNull());
    // A missing value becomes an invalid QVariant, which can be told apart from an empty string; a
    // missing glyph leaves the icon null.
    EXPECT_FALSE(entries[1]->data().isValid());
    EXPECT_TRUE(entries[1]->icon().isNull());
}

TEST_F(ChoiceFieldsTest, TabReachesEveryChoiceFieldAndOnlyTheFocusedOneIsFramed) {
    theme::apply(*qApp, EThemeMode::light);
    QApplication::setActiveWindow(window());
    // Keyboard focus follows the active window, so the walk can't start before the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    auto* page = new QWidget(window());
    auto* column = new QVBoxLayout(page);
    // A plain line edit gives the walk a known starting point, so that the first Tab should land
    // on the dropdown.
    auto* start = new QLineEdit(page);
    auto* dropdown = new AppDropdown(choiceTwo(), record(), {.label = "Kind"}, nullptr, page);
    auto* radio = new AppRadioGroup(true, choiceTwo(), record(), std::nullopt, {.label = "Side"}, nullptr, page);
    auto* checkbox = new AppCheckbox(true, {}, {}, page);
    auto* combo = new AppFormDropdown({.label = "Gender", .items = choiceTwo()}, nullptr, page);
    auto* multi = new AppMultiDropdown({.label = "Tests", .options = choiceTwo()}, nullptr, page);
    auto* chooser = new AppMultiChooseWithAsync<QString>({.hintText = "Search"}, nullptr, page);
    auto* toggle = new AppToggleButton(false, "Insured", {}, page);
    auto* date = new AppDatePicker({.label = "Born"}, nullptr, page);
    // The list's type is spelled out because the pointers have different classes, from which no
    // common element type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{start, dropdown, radio, checkbox, combo, multi, chooser, toggle, date})
        column->addWidget(w);
    chainTabOrder({start, dropdown, radio, checkbox, combo, multi, chooser, toggle, date});
    page->setGeometry(20, 20, 400, 700);
    page->show();
    QApplication::processEvents();

    // Each stop Tab reaches, with the box that frames it.
    QWidget* multiBox = multi->findChild<QFrame*>("multiDropdownBox");
    // Nine stops but eight frames: both radio buttons are stops of their own and share the group's
    // box.
    const std::vector<std::pair<QWidget*, QWidget*>> stops{
        {dropdown->box(), dropdown->box()}, {radio->buttons()[0], radio->box()}, {radio->buttons()[1], radio->box()},
        {checkbox, checkbox}, {combo->comboBox(), combo->comboBox()}, {multiBox, multiBox},
        {chooser, chooser}, {toggle->switchButton(), toggle->switchButton()}, {date->box(), date->box()}};
    const QColor focus = theme::current().focusFrame;
    start->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QWidget* framedBefore = nullptr;
    for (const auto& [stop, frame] : stops) {
        ASSERT_EQ(test::pressTab(), stop) << stop->objectName().toStdString();
        EXPECT_TRUE(test::drawsColour(frame, focus)) << frame->objectName().toStdString();
        // Going from one radio button to the next keeps the same frame, so the check that the
        // previous frame has lost its focus colour applies only when the frame changes. At the
        // first stop there is no previous frame.
        if (framedBefore && framedBefore != frame) {
            EXPECT_FALSE(test::drawsColour(framedBefore, focus)) << framedBefore->objectName().toStdString();
        }
        framedBefore = frame;
    }

    // Space opens a dropdown's list, as a tap does.
    dropdown->box()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dropdown->box(), Qt::Key_Space);
    ASSERT_NE(dropdown->menu(), nullptr);
    // An open popup takes keyboard input, so it is closed before the next field gets its key
    // press.
    dropdown->menu()->close();
    multiBox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(multiBox, Qt::Key_Space);
    EXPECT_TRUE(multi->isOpen());
    multi->toggleList();
}

} // namespace

} // namespace his
