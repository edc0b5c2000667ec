// The two-column pop-up form: the column split, the controllers of the text fields, and the view
// writing input back into the descriptions per kind, pausing the dropdown values, running its
// actions and never closing itself.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <QRadioButton>

#include "core/base/delay_timer.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/emr/emr_pop_up.h"
#include "ui/emr/footer_buttons_emr.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/text_controller.h"
#include "support/picture_language.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// A description with nothing but its type, for tests that look at the kind of a field and not at
// its content.
FormDescriptionPtr popUpField(const char* type) { return FormDescription::make({{"type", QString::fromLatin1(type)}}); }

FormDescriptions popUpFields(std::initializer_list<const char*> types) {
    FormDescriptions out;
    for (const char* t : types) out.push_back(popUpField(t));
    return out;
}

std::vector<std::size_t> columnSizes(const std::vector<FormDescriptions>& columns) {
    std::vector<std::size_t> out;
    for (const auto& c : columns) out.push_back(c.size());
    return out;
}

// The first column takes (n + 1) / 2 fields: 5 gives 3 and 2, 3 gives 2 and 1. A single field
// makes one column and an empty list makes none, so there is never an empty column to lay out.
TEST(EMRPopUpSplit, HalfTheFieldsRoundedUpGoInTheFirstColumn) {
    struct Case {
        int count;
        std::vector<std::size_t> columns;
    };
    for (const Case& c : {Case{5, {3, 2}}, Case{4, {2, 2}}, Case{1, {1}}, Case{0, {}}, Case{6, {3, 3}}, Case{3, {2, 1}}}) {
        FormDescriptions list;
        for (int i = 0; i < c.count; ++i) list.push_back(FormDescription::make({{"id", i}}));
        const auto columns = EMRPopUp::divideListIntoGroups(list);
        // The index runs on from one column to the next: with 5 fields the first column is
        // compared with 0 to 2 and the second with 3 and 4.
        EXPECT_EQ(columnSizes(columns), c.columns) << c.count;
        // In their order, the same maps.
        std::size_t next = 0;
        for (const auto& column : columns)
            for (const auto& d : column) EXPECT_EQ(d, list[next++]);
    }
}

// Fixture that opens the form as a modal and keeps its task, so a test can act on the open form
// and later read what it was closed with. The tests that need no title or footer build a PopUpBody
// directly instead.
class EMRPopUpTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The pause is static and so shared by all AppSolidButton objects. At 0 the tests can
        // click the buttons in quick succession without waiting.
        AppSolidButton::setPauseMs(0);
    }
    void TearDown() override {
        // Put back because the other tests in the same process use the same static value.
        AppSolidButton::setPauseMs(1000);
        WidgetFixture::TearDown();
    }
    // Shows the form and returns it while it is still open. The modal's task stays in task_, which
    // holds one at a time, so a test opens one form. Without onClear the action is empty.
    EMRPopUp* open(FormDescriptions list, EMRPopUp::Action onSave, EMRPopUp::Action onClear = {}) {
        auto* popup = new EMRPopUp(window(), QStringLiteral("Title"), std::move(list), std::move(onSave),
                                   std::move(onClear));
        task_.emplace(showModal(popup));
        test::settle();
        return popup;
    }
    // Finds the widget by its object name. The result is not checked for null, so the name must
    // exist below the given widget.
    static void click(QWidget* in, const char* name) {
        QTest::mouseClick(in->findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
        test::settle();
    }
    // Ready once the form is closed. It holds the value given to leave(), as QVariant(true) after
    // leave(true), or nothing when the form was closed without an answer.
    std::optional<QCoro::Task<std::optional<QVariant>>> task_;
};

TEST_F(EMRPopUpTest, OnlyTextFieldsGetAControllerAtTheirPosition) {
    struct Case {
        FormDescriptions list;
        std::vector<int> positions;
    };
    // The key is the position in the whole field list and not a count of the text fields: in text,
    // date, text the second controller stands at 2.
    for (const Case& c : {Case{popUpFields({"dropdown", "text"}), {1}}, Case{popUpFields({"text", "date", "text"}), {0, 2}},
                          Case{popUpFields({"radio", "checkbox", "textSwitch"}), {}}, Case{{}, {}}}) {
        PopUpBody body(c.list);
        std::vector<int> positions;
        for (const auto& [position, controller] : body.controllers()) {
            positions.push_back(position);
            EXPECT_NE(controller, nullptr);
        }
        EXPECT_EQ(positions, c.positions);
    }
}

TEST_F(EMRPopUpTest, TheFieldsWriteIntoTheirDescriptionsAndSaveLeavesTheClosingToItsAction) {
    auto text = FormDescription::make({{"type", QStringLiteral("text")}, {"content", QString()}});
    auto choice = FormDescription::make({{"type", QStringLiteral("dropdown")},
                                         {"options", std::vector<DropdownItem>{{"Home", "Home_ad"}, {"Work", "Work"}}}});
    auto date = FormDescription::make({{"type", QStringLiteral("date")}, {"value", QStringLiteral("2024-01-01")}});
    int saves = 0, clears = 0;
    bool closeOnSave = false;
    // Three fields split into 2 and 1: the dropdown and the date are in bodies()[0], and the text
    // is in bodies()[1] at position 0. The save action closes the form itself, and does so once
    // closeOnSave is set.
    EMRPopUp* popup = open({choice, date, text},
                           [&](EMRPopUp& p) {
                               ++saves;
                               if (closeOnSave) p.leave(true);
                           },
                           [&](EMRPopUp&) { ++clears; });
    EXPECT_EQ(popup->findChild<QLabel*>("emrPopUpTitle")->text(), "Title");
    ASSERT_EQ(popup->bodies().size(), 2u);
    // The size of a column is fixed, whether it holds two fields or one.
    for (PopUpBody* body : popup->bodies()) EXPECT_EQ(body->size(), QSize(300, 250));

    auto* box = popup->bodies()[0]->renderer(0)->findChild<AppDropdown*>();
    box->openMenu();
    // Triggering the menu entry at index 1 stores the value of the second option under "selected".
    box->menu()->actions().at(1)->trigger();
    EXPECT_EQ(choice->get<QString>("selected"), "Work");

    QLineEdit* line = popup->bodies()[1]->renderer(0)->findChild<AppFormField*>()->editor()->lineEdit();
    line->setFocus();
    QTest::keyClicks(line, "note");
    EXPECT_EQ(text->get<QString>("content"), "note");
    // The untouched date keeps its text.
    EXPECT_EQ(date->get<QString>("value"), "2024-01-01");
    // The picker reads the stored text as its date; showing it must not write it back in another
    // form.
    EXPECT_TRUE(popup->bodies()[0]->renderer(1)->findChild<AppDatePicker*>()->selectedDate());

    click(popup, "emrPopUpClear");
    // The header icon runs the same action as the clear button, hence the count of 2.
    click(popup, "emrPopUpHeaderIcon");
    EXPECT_EQ(clears, 2);
    click(popup, "emrPopUpSave");
    EXPECT_EQ(saves, 1);
    // Saving has run its action, but the form is still open, because that action did not call
    // leave().
    EXPECT_TRUE(popup->isVisible());
    closeOnSave = true;
    click(popup, "emrPopUpSave");
    // Asserted before the wait below, since waiting for a form that is still open would hang the
    // test. The wait moves the task out, so the answer can be read once.
    ASSERT_TRUE(task_->isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(*task_)), QVariant(true));
}

TEST_F(EMRPopUpTest, APickedDateIsWrittenInItsPlainTextForm) {
    auto date = FormDescription::make({{"type", QStringLiteral("date")}, {"value", QStringLiteral("2024-01-01")}});
    EMRPopUp* popup = open({date}, [](EMRPopUp&) {});
    auto* picker = popup->bodies()[0]->renderer(0)->findChild<AppDatePicker*>();
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->box(), Qt::LeftButton);
    test::settle();
    // The calendar is a top-level modal surface of its own, so it is looked up among the windows
    // and not below the form.
    auto* grid = topLevel<ModalSurface>(QStringLiteral("datePickerSurface"));
    ASSERT_NE(grid, nullptr);
    QAbstractButton* day = nullptr;
    // The day buttons carry their number in the "value" property. The calendar opens on the month
    // of the stored date, so day 3 means 3 January 2024.
    for (auto* b : grid->findChildren<QAbstractButton*>(QStringLiteral("datePickerDay")))
        if (b->property("value").toInt() == 3) day = b;
    ASSERT_NE(day, nullptr);
    QTest::mouseClick(day, Qt::LeftButton);
    test::settle();
    // A picked date is written with its time at midnight, unlike the bare "2024-01-01" it started
    // from.
    EXPECT_EQ(date->get<QString>("value"), "2024-01-03 00:00:00.000");
    // Closes the form before the fixture is torn down; no answer is read here.
    popup->leave();
    test::settle();
}

// The clear button stays clickable without an action: it neither empties the field nor closes the
// form.
TEST_F(EMRPopUpTest, WithoutAClearingActionClearDoesNothing) {
    auto text = FormDescription::make({{"type", QStringLiteral("text")}, {"content", QStringLiteral("kept")}});
    EMRPopUp* popup = open({text}, [](EMRPopUp&) {});
    ASSERT_EQ(popup->bodies().size(), 1u);
    // The field shows what its description holds.
    EXPECT_EQ(popup->bodies()[0]->controllers().at(0)->text(), "kept");
    click(popup, "emrPopUpClear");
    EXPECT_EQ(text->get<QString>("content"), "kept");
    EXPECT_TRUE(popup->isVisible());
    popup->leave();
    test::settle();
}

TEST_F(EMRPopUpTest, EachKindWritesItsValueAndAnUnknownKindShowsNothingAndStaysAsItWas) {
    auto radio = FormDescription::make({{"type", QStringLiteral("radio")},
                                        {"label", QStringLiteral("Kind")},
                                        {"options", QStringList{"A", "B", "C"}}});
    auto date = FormDescription::make({{"type", QStringLiteral("date")}, {"label", QStringLiteral("Day")}});
    auto check = FormDescription::make({{"type", QStringLiteral("checkbox")},
                                        {"label", QStringLiteral("Agreed")},
                                        {"value", false}});
    auto other = FormDescription::make({{"type", QStringLiteral("slider")}, {"value", QStringLiteral("5")}});
    // The position in this list is the index for renderer(): 0 radio, 1 date, 2 check box, 3 the
    // unknown kind.
    PopUpBody body({radio, date, check, other});

    // The third option writes the whole number 2.
    auto* group = body.renderer(0)->findChild<AppRadioGroup*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(body.renderer(0)->findChild<QLabel*>("popUpRadioLabel")->width(), 150);
    // On its circle, at the left of the button and halfway down.
    QRadioButton* third = group->buttons().at(2);
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(6, third->height() / 2));
    test::settle();
    EXPECT_EQ(radio->get<int>("selected"), 2);
    // The group is looked up again instead of using the pointer from before the click, so the
    // check looks at what the body shows now, even if the field was built anew.
    ASSERT_NE(body.renderer(0)->findChild<AppRadioGroup*>(), nullptr);
    EXPECT_TRUE(body.renderer(0)->findChild<AppRadioGroup*>()->buttons().at(2)->isChecked());

    // A date without "value" starts on 1 January 2000 and writes nothing until picked.
    auto* picker = body.renderer(1)->findChild<AppDatePicker*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->selectedDate().has_value());
    // The first ten characters are the date part; the time behind it is not compared.
    EXPECT_EQ(picker->selectedDate()->toPlainString().substr(0, 10), "2000-01-01");
    EXPECT_FALSE(date->contains(QStringLiteral("value")));

    // The check box flips at each tap.
    for (bool expected : {true, false, true}) {
        QTest::mouseClick(body.renderer(2)->findChild<AppIconButton*>("formBodyCheckBoxBox"), Qt::LeftButton);
        test::settle();
        EXPECT_EQ(check->get<bool>("value"), expected);
    }

    // An unknown kind still gets a renderer, an empty one of size 0 by 0, so the positions of the
    // other fields do not shift and renderer() needs no null check for it.
    EXPECT_EQ(body.renderer(3)->objectName(), "popUpBodyNothing");
    EXPECT_EQ(body.renderer(3)->size(), QSize(0, 0));
    // Still the two entries "type" and "value": nothing was added to the description.
    ASSERT_EQ(other->entries().size(), 2u);
    EXPECT_EQ(other->get<QString>("value"), "5");
}

// The second round starts without "content", so typing has to create the key and not merely update
// it. The controller must hold the same text in both rounds.
TEST_F(EMRPopUpTest, TypedTextReachesContentWithAndWithoutTheKey) {
    for (bool withKey : {true, false}) {
        auto text = FormDescription::make({{"type", QStringLiteral("text")}, {"label", QStringLiteral("Note")}});
        if (withKey) text->set(QStringLiteral("content"), QString());
        PopUpBody body({text});
        window_->setCentralWidget(&body);
        QLineEdit* line = body.renderer(0)->findChild<AppFormField*>()->editor()->lineEdit();
        // Qt gives the focus to a widget in the active window, so the window is made active before
        // setFocus().
        QApplication::setActiveWindow(window());
        line->setFocus();
        QTest::keyClicks(line, "abc");
        EXPECT_EQ(text->get<QString>("content"), "abc") << withKey;
        EXPECT_EQ(body.controllers().at(0)->text(), "abc") << withKey;
        // The body is a local object, but setCentralWidget made the window its owner. Taking it
        // back ends that before the body goes out of scope.
        window_->takeCentralWidget();
    }
}

TEST_F(EMRPopUpTest, TwoDropdownChangesWithinThePauseReachTheColumnOnce) {
    // Time moves by advance() alone, so the pause can be checked to the millisecond without real
    // waiting.
    ManualTimers timers;
    auto first = FormDescription::make({{"type", QStringLiteral("dropdown")},
                                        {"id", 7},
                                        {"options", std::vector<DropdownItem>{{"One", "1"}, {"Two", "2"}}}});
    auto second = FormDescription::make({{"type", QStringLiteral("dropdown")},
                                         {"options", std::vector<DropdownItem>{{"Three", "3"}}}});
    std::vector<std::map<int, QString>> reported;
    PopUpBody body({first, second}, [&](const std::map<int, QString>& values) { reported.push_back(values); });
    auto choose = [&](int position, int option) {
        auto* box = body.renderer(position)->findChild<AppDropdown*>();
        box->openMenu();
        box->menu()->actions().at(option)->trigger();
        test::settle();
    };
    // The first choice is made at 0 ms and the second at 300 ms, which starts the 400 ms pause
    // again. At 699 ms nothing has been reported, though a pause counted from the first choice
    // would have ended at 400. At 700 ms the one report comes.
    choose(0, 0);
    timers.advance(std::chrono::milliseconds(300));
    choose(0, 1);
    timers.advance(std::chrono::milliseconds(399));
    EXPECT_TRUE(reported.empty());
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(reported.size(), 1u);
    // The report is keyed by the field's id 7, not by its position 0, and carries the later
    // choice. The value "1" is never reported.
    EXPECT_EQ(reported[0], (std::map<int, QString>{{7, "2"}}));
    EXPECT_EQ(first->get<QString>("selected"), "2");

    // A field without an id reports under 0; the map keeps what came before.
    choose(1, 0);
    timers.advance(std::chrono::milliseconds(400));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1], (std::map<int, QString>{{0, "3"}, {7, "2"}}));
    // No value reports "11".
    body.updateTextValues(7, QString::fromLatin1(PopUpBody::kNoValue));
    timers.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(reported.back().at(7), "11");
}

// Controllers belong to a position and outlive both rebuild() and setFields(). The new description
// at position 0 holds "new", but the controller is the same object and still says "kept", so new
// content does not reach a controller that already exists.
TEST_F(EMRPopUpTest, TheControllersOfTheFirstFieldsStayAcrossRebuilds) {
    auto text = FormDescription::make({{"type", QStringLiteral("text")}, {"content", QStringLiteral("kept")}});
    PopUpBody body({text});
    TextController* controller = body.controllers().at(0);
    body.rebuild();
    auto other = FormDescription::make({{"type", QStringLiteral("text")}, {"content", QStringLiteral("new")}});
    body.setFields({other});
    ASSERT_EQ(body.controllers().size(), 1u);
    EXPECT_EQ(body.controllers().at(0), controller);
    EXPECT_EQ(controller->text(), "kept");
}

TEST_F(EMRPopUpTest, TheTitleLineAndTheFooterOfTheRecordAndTheCloseIconAnswersNothing) {
    int saves = 0;
    EMRPopUp* popup = open(popUpFields({"text", "date"}), [&](EMRPopUp&) { ++saves; });
    auto* close = popup->findChild<AppIconButton*>("emrPopUpClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->options().iconSize, EMRPopUp::closeIconSize);
    ASSERT_NE(popup->footer(), nullptr);
    // The form hands out the footer's own button, not a second one with the same look.
    EXPECT_EQ(popup->footer()->saveButton(), popup->saveButton());
    EXPECT_EQ(popup->footer()->clearButton()->objectName(), "emrPopUpClear");
    EXPECT_NE(popup->findChild<QWidget*>("appDivider"), nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(task_->isReady());
    // The close icon ends the task with no value, which a caller can tell from the QVariant(true)
    // of a form closed by leave(true). The save action is not run.
    EXPECT_FALSE(QCoro::waitFor(std::move(*task_)).has_value());
    EXPECT_EQ(saves, 0);
}

TEST_F(EMRPopUpTest, APictureOfAPopUpForm) {
    // Must come before the descriptions, because translate() is called while they are built.
    test::usePictureTexts();
    auto kind = FormDescription::make({{"type", QStringLiteral("dropdown")},
                                       {"label", translate("Type")},
                                       {"options", std::vector<DropdownItem>{{"Home", "Home"}, {"Work", "Work"}}},
                                       {"selected", QStringLiteral("Work")}});
    auto number = FormDescription::make({{"type", QStringLiteral("text")},
                                         {"label", translate("Phone")},
                                         {"content", QStringLiteral("99112233")}});
    auto day = FormDescription::make({{"type", QStringLiteral("date")},
                                      {"label", translate("Valid_date")},
                                      {"value", QStringLiteral("2025-06-01")}});
    auto main = FormDescription::make({{"type", QStringLiteral("checkbox")},
                                       {"label", translate("Active")},
                                       {"value", true}});
    // "selected" is an index into the options, so 1 stands for "80%".
    auto share = FormDescription::make({{"type", QStringLiteral("radio")},
                                        {"label", translate("Percentage")},
                                        {"options", QStringList{"50%", "80%", "100%"}},
                                        {"selected", 1}});
    // Five fields split into 3 and 2: type, phone and date on the left, the check box and the
    // radio group on the right.
    EMRPopUp* popup = open({kind, number, day, main, share}, [](EMRPopUp&) {});
    EXPECT_EQ(popup->bodies().size(), 2u);
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // The picture takes the panel and not the whole modal, and is written when the variable names
    // a directory.
    if (!dir.isEmpty()) { EXPECT_TRUE(popup->panel()->grab().save(dir + QStringLiteral("/record-pop-up-form.png"))); }
    popup->leave();
    test::settle();
}

} // namespace
} // namespace his
