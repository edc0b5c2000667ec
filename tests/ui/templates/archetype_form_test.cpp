// The archetype form and the archetype template form through their widgets against the stub: the
// grid's unit and cells on resize, a hidden neighbour's blank cell, show-ifs re-run after each
// choice, repeats by their icons, a filled form's saved map, each archetype's own map in a
// template, the buttons by mode and archetype, the template's captioned forms and its Print only with
// documents, the form explorer's entries reaching the real dialogs, a templates-column panel
// holding the real form, and a picture of a template with two archetypes.
#include <memory>

#include <QLabel>
#include <QPlainTextEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/form_explorer_lists.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/screen_ports.h"
#include "ui/emr/record_templates.h"
#include "ui/emr/template_form_view.h"
#include "ui/templates/archetype_form.h"
#include "ui/templates/archetype_inputs.h"
#include "ui/templates/archetype_template_form.h"
#include "ui/templates/label_with_txt_input.h"
#include "ui/templates/templates_screens.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {

// The fixture answers this path with an empty list and the create path with one record, r1. Tests
// that check a save read the body the stub received on the create path.
constexpr const char* kSearch = "/report/tm/archetype-result/search";
constexpr const char* kCreate = "/report/tm/archetype-result/create";

// c1 and c2 in row 0, c3 (shown while c2 is "yes") to their right; c4 a date below.
constexpr const char* kArchType = R"({"id":"a1","label":"Intake","elements":{
  "c1":{"label":"Complaint","type":"TEXT","row":0,"column":0,"sort":1,"required":true},
  "c2":{"label":"Smoker","type":"SELECT","row":0,"column":1,"sort":2,
        "options":[{"value":"yes","label":"Yes"},{"value":"no","label":"No"}]},
  "c3":{"label":"Packs","type":"TEXT","row":0,"column":2,"sort":3,
        "visibleCondition":{"key":"c2","operation":"eq","value":"yes"}},
  "c4":{"label":"Onset","type":"DATE","row":1,"column":0,"columnSpan":2,"sort":4},
  "c5":{"label":"Odd","type":"CHART","row":1,"column":2,"sort":5}}})";

// The second archetype of the template tests. Its id and element codes differ from those of
// kArchType, so a value that landed in the wrong form's map would show up under a foreign key.
constexpr const char* kPlan = R"({"id":"a2","label":"Plan","elements":{
  "p1":{"label":"Next step","type":"TEXT","row":0,"column":0},
  "p2":{"label":"Follow up","type":"BOOLEAN","row":0,"column":1},
  "p3":{"label":"Duration","type":"DURATION","row":1,"column":0}}})";

// A text, a choice, a date with its default and a yes/no, for values set from the form's state.
constexpr const char* kRuled = R"({"id":"a3","label":"Ruled","elements":{
  "r1":{"label":"Note","type":"TEXT","row":0,"column":0,"sort":1},
  "r2":{"label":"Smoker","type":"SELECT","row":0,"column":1,"sort":2,
        "options":[{"value":"yes","label":"Yes"},{"value":"no","label":"No"}]},
  "r3":{"label":"Onset","type":"DATE","row":1,"column":0,"sort":3,"defaultValue":"2024-05-01"},
  "r4":{"label":"Follow up","type":"BOOLEAN","row":1,"column":1,"sort":4}}})";

// Builds a template record that carries both archetypes in full, kArchType first and kPlan second;
// tests index the forms and captions in that order. The documents flag adds a documentMap with one
// entry, which is the only difference between a template with Print and one without.
Json templateJson(bool documents) {
    Json json = Json::object();
    json["id"] = "t1";
    json["name"] = "Exam";
    json["archetypes"] = Json::array();
    for (const char* archetype : {kArchType, kPlan}) {
        Json one = Json::object();
        // Parsed once and used for both the id and the embedded record, so the two cannot
        // disagree.
        const Json record = parseJsonOrThrow(archetype);
        one["archetypeId"] = record["id"];
        one["archetype"] = record;
        json["archetypes"].push_back(one);
    }
    if (documents) json["documentMap"] = parseJsonOrThrow(R"({"doc1":{"code":"d1","label":"Sheet"}})");
    return json;
}

// The archetype id is taken from the parsed record and falls back to an empty string when the
// record has none. A test may replace args.archetypeId afterwards without touching the record, as
// the button test does.
ArchTypeWidgetArgs formArgs(DialogType mode = DialogType::create, const char* json = kArchType) {
    ArchTypeWidgetArgs args;
    args.archType = ArchType::fromJson(parseJsonOrThrow(json));
    args.archetypeId = args.archType->id.value_or("");
    args.dialogType = mode;
    args.patientId = "p1";
    args.visitId = "v1";
    return args;
}

// Reads the widget's own hidden state, not whether it is on screen, so a widget inside a hidden
// parent can still count as shown. Null counts as not shown, so a button that was never made
// passes the same check as a hidden one.
bool shown(const QWidget* widget) { return widget && !widget->isHidden(); }

// Looks an element's view up by object name anywhere below root and gives null when there is none,
// as for a hidden element. After a change that rebuilds the form the lookup must be repeated,
// because an earlier pointer may be gone.
QWidget* elementView(QWidget* root, const char* code) {
    return root->findChild<QWidget*>(QStringLiteral("archTypeElement:") + QString::fromLatin1(code));
}

// Each test gets a window, a stub server with the two result paths answered, and a notifier that
// records what the form reports. Tests put their form into the window with embedded() and then
// drive it through its widgets or its provider.
class ArchTypeFormTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The translator is one shared instance, so texts left by an earlier test are cleared
        // before the three button texts are installed and the language is chosen.
        Translator::instance().clear();
        Translator::instance().install("en", {{"Clear", "Clear"}, {"Save", "Save"}, {"Print", "Print"}});
        Translator::instance().setLanguage("en");
        // The replies are set before any form exists, because embedded() waits for a new form's
        // requests to be answered before it hands the form back.
        stub->on("POST", kSearch, StubReply::json("[]"));
        stub->on("POST", kCreate, StubReply::json(R"([{"id":"r1"}])"));
        showWindow(QSize(1400, 900));
    }
    // Makes the form as the window's central widget, waits until its requests are answered and
    // lets the layout settle, so the caller gets a form whose sizes can be measured. The window
    // takes ownership and drops the previous central widget, so in a loop pointers into the form
    // of an earlier round must not be used.
    template <class W, class A> W* embedded(A args) {
        auto* form = new W(std::move(args), window_.get());
        window_->setCentralWidget(form);
        // An EXPECT, since ASSERT macros return without a value and so cannot be used in a
        // function that returns the form.
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return form;
    }
    test::RecordingNotifier toasts;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::ArchTypeFormTest;

// The grid is measured in eighths: a unit is the width of the elements widget divided by 8, less
// 4. At a width of 880 that is 110 - 4 = 106, so a one-column cell is 106 wide and c4, which spans
// two columns, is 212.
TEST_F(ArchTypeFormTest, ResizingSetsTheUnitAndCellsTakeTheirOwnSpan) {
    auto* form = embedded<ArchTypeWidget>(HIS_LOCAL::formArgs());
    auto* elements = qobject_cast<ArchTypeElementsWidget*>(form->content()->child());
    ASSERT_NE(elements, nullptr);
    std::vector<double> told;
    // Keeps each width the signal reports, so the last one can be compared with what the getter
    // returns after the resize.
    QObject::connect(elements, &ArchTypeElementsWidget::unitWidthChanged, [&told](double unit) { told.push_back(unit); });
    // Starting at 0 makes the first round prove the unit is not zero and the second prove that the
    // resize really changed it. Without this check the comparisons below could pass on a grid that
    // never moved.
    double before = 0;
    for (const int width : {900, 1300}) {
        SCOPED_TRACE(width);
        window_->resize(width, 900);
        test::settle();
        // Worked out from the elements widget's own width, not the window's, since the form around
        // it may take some of the space.
        const double unit = elements->width() / 8.0 - 4;
        EXPECT_NE(unit, before);
        before = unit;
        EXPECT_DOUBLE_EQ(elements->unitWidth(), unit);
        ASSERT_FALSE(told.empty());
        EXPECT_DOUBLE_EQ(told.back(), unit);
        // Row 0: c1, c2, c3; row 1: c4 over two columns and the unknown c5.
        ASSERT_EQ(elements->cells().size(), 2u);
        ASSERT_EQ(elements->cells()[0].size(), 3u);
        // The cells are the element views themselves, indexed by row and then by position in the
        // row, so the same widget must be found by its code.
        EXPECT_EQ(elements->cells()[0][1], HIS_LOCAL::elementView(form, "c2"));
        EXPECT_EQ(elements->cells()[0][1]->width(), int(unit));
        ASSERT_EQ(elements->cells()[1].size(), 2u);
        // The product is cut to whole pixels after multiplying: a unit of 108.5 gives 217 here,
        // while doubling an already cut unit would give 216.
        EXPECT_EQ(elements->cells()[1][0]->width(), int(unit * 2));
    }
    // An element of an unknown type shows nothing.
    QWidget* odd = HIS_LOCAL::elementView(form, "c5");
    // The view itself must exist, as it still takes its place in row 1; only the input block
    // inside it is missing.
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->findChild<QWidget*>(QStringLiteral("archTypeRepeat:0")), nullptr);
}

// Three columns are in play because "far" sits in column 2. Row 0 ends up with two cells, as n
// covers columns 0 and 1 and a blank fills column 2. Row 1 has three, two blanks and then "far".
TEST_F(ArchTypeFormTest, AHiddenNeighbourLeavesABlankCellAndEmptyCellsAreOneUnit) {
    auto* form = embedded<ArchTypeWidget>(HIS_LOCAL::formArgs(DialogType::create, R"({"id":"a9","elements":{
      "n":{"label":"Near","type":"TEXT","row":0,"column":0,"sort":1},
      "h":{"label":"Hidden","type":"TEXT","row":0,"column":1,"hidden":true,"sort":2},
      "far":{"label":"Far","type":"TEXT","row":1,"column":2,"sort":3}}})"));
    auto* elements = qobject_cast<ArchTypeElementsWidget*>(form->content()->child());
    ASSERT_NE(elements, nullptr);
    // Widget widths are whole pixels, so the unit is cut before comparing. The check that it is
    // above zero keeps the width comparisons from passing on a form that was never laid out.
    const int unit = int(elements->unitWidth());
    EXPECT_GT(unit, 0);
    EXPECT_EQ(HIS_LOCAL::elementView(form, "h"), nullptr);
    ASSERT_EQ(elements->cells().size(), 2u);
    // Row 0: n (widened over h, drawn one unit wide), the blank column 2.
    ASSERT_EQ(elements->cells()[0].size(), 2u);
    EXPECT_EQ(elements->cells()[0][0]->width(), unit);
    EXPECT_EQ(elements->cells()[0][1]->objectName(), "archTypeBlankCell");
    EXPECT_EQ(elements->cells()[0][1]->width(), unit);
    ASSERT_EQ(elements->cells()[1].size(), 3u);
    // Left out of the grid, its entry is made all the same.
    EXPECT_TRUE(form->provider().values().contains("h"));
}

// The condition on c3 asks for c2 to be "yes". With c2 still unset the block is shown, then No
// hides it, Yes brings it back and No hides it again, so both directions of the change are
// covered.
TEST_F(ArchTypeFormTest, ConditionsRerunAfterEachStoredChoiceAndHideTheBlocks) {
    auto* form = embedded<ArchTypeWidget>(HIS_LOCAL::formArgs());
    QWidget* packs = HIS_LOCAL::elementView(form, "c3");
    ASSERT_NE(packs, nullptr);
    // Nothing is evaluated before the first change.
    EXPECT_TRUE(HIS_LOCAL::shown(packs->findChild<QWidget*>(QStringLiteral("archTypeRepeat:0"))));
    // The option is an index into the dropdown's menu, which follows the order of the options in
    // the record: 0 is Yes and 1 is No. The code is what the form must have stored after the
    // choice.
    struct Step {
        int option;
        bool shown;
        const char* code;
    };
    for (const Step& step : {Step{1, false, "no"}, Step{0, true, "yes"}, Step{1, false, "no"}}) {
        SCOPED_TRACE(step.code);
        // The dropdown is looked up afresh in each round, whereas the view of c3 is compared with
        // the pointer taken before the first choice.
        auto* choice = HIS_LOCAL::elementView(form, "c2")->findChild<AppDropdown*>();
        ASSERT_NE(choice, nullptr);
        choice->openMenu();
        ASSERT_NE(choice->menu(), nullptr);
        choice->menu()->actions().at(step.option)->trigger();
        test::settle();
        EXPECT_EQ(HIS_LOCAL::elementView(form, "c3"), packs);  // kept, not rebuilt
        EXPECT_EQ(HIS_LOCAL::shown(packs->findChild<QWidget*>(QStringLiteral("archTypeRepeat:0"))), step.shown);
        // A choice is stored as an object holding terminology, code and value, so the comparison
        // is made on its code.
        EXPECT_EQ(form->provider().values()["c2"]["code"], step.code);
    }
}

// The inputs show the form's state after every change it reports: a cleared date's default comes
// back on its picker, and values stored from outside the inputs (as a rule stores them) show at
// once in the text field, the dropdown and the yes/no pair.
TEST_F(ArchTypeFormTest, InputsShowTheFormStateAfterEveryChange) {
    auto* form = embedded<ArchTypeWidget>(HIS_LOCAL::formArgs(DialogType::create, HIS_LOCAL::kRuled));
    auto* text = form->findChild<ArchTypeText*>();
    auto* select = form->findChild<ArchTypeSelect*>();
    auto* date = form->findChild<ArchTypeDate*>();
    auto* yesNo = form->findChild<ArchTypeBoolean*>();
    ASSERT_TRUE(text && select && date && yesNo);
    auto* picker = qobject_cast<AppDatePicker*>(date->picker());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->selectedDate());
    EXPECT_EQ(picker->selectedDate()->toDateString(), "2024-05-01");

    // The date is first moved away from its default, so that the return to 2024-05-01 below is a
    // visible change and not just the starting state. The 0 is the repeat the value belongs to.
    form->provider().onSimpleValueChanged(date->element(), Json("2024-06-02"), 0, true);
    test::settle();
    ASSERT_TRUE(picker->selectedDate());
    EXPECT_EQ(picker->selectedDate()->toDateString(), "2024-06-02");
    // An empty Json is null, which stands for a cleared date. The element has a defaultValue, so
    // the stored value becomes that default again and not null.
    form->provider().onSimpleValueChanged(date->element(), Json(), 0, true);  // the date cleared
    test::settle();
    EXPECT_EQ(form->provider().values()["r3"], "2024-05-01");
    ASSERT_TRUE(picker->selectedDate());
    EXPECT_EQ(picker->selectedDate()->toDateString(), "2024-05-01");

    form->provider().onSimpleValueChanged(text->element(), Json("set by a rule"), 0, false);
    form->provider().onCodedTextChange(select->element(), std::string("no"), 0);
    form->provider().onSimpleValueChanged(yesNo->element(), Json(true), 0, true);  // one notice for all three
    test::settle();
    EXPECT_EQ(text->field()->text(), "set by a rule");
    ASSERT_NE(select->dropdown(), nullptr);
    // The dropdown shows the option's label "No", although the code "no" was stored.
    EXPECT_EQ(select->dropdown()->shownText(), "No");
    ASSERT_NE(yesNo->yesNo(), nullptr);
    // The yes/no pair works with text values, so the stored boolean true is read back from it as
    // "true".
    EXPECT_EQ(yesNo->yesNo()->callerValue(), std::optional<QString>("true"));
    EXPECT_EQ(HIS_LOCAL::elementView(form, "r1")->findChild<ArchTypeText*>(), text) << "kept, not rebuilt";
}

// Runs in create and view mode because the text element's icons work in both, while the group's
// add icon is there only outside view mode. One block grows to three by two clicks; deleting the
// first of "one", "two", "three" must leave "two" and "three" and move "two" into the first block.
TEST_F(ArchTypeFormTest, RepeatsAreAddedAndRemovedByTheirIcons) {
    for (const DialogType mode : {DialogType::create, DialogType::view}) {
        SCOPED_TRACE(int(mode));
        auto* form = embedded<ArchTypeWidget>(HIS_LOCAL::formArgs(mode, R"({"id":"a8","elements":{
          "f":{"label":"Finding","type":"TEXT","row":0,"column":0,"repeatable":true},
          "m":{"label":"Many","type":"SELECT","divType":"MULTISELECT","row":0,"column":1,"repeatable":true},
          "g":{"label":"Group","row":1,"column":0,"repeatable":true,"elements":{
            "gi":{"label":"Inner","type":"TEXT","row":0,"column":0}}}}})"));
        auto* finding = qobject_cast<ArchTypeElementWidget*>(HIS_LOCAL::elementView(form, "f"));
        ASSERT_NE(finding, nullptr);
        ASSERT_EQ(finding->blocks().size(), 1u);
        // A single block offers no delete icon, so an element cannot be reduced to no blocks
        // through its icons.
        EXPECT_EQ(finding->findChildren<QWidget*>(QStringLiteral("archTypeElementRemove")).size(), 0);
        // A multi-select has no add icon even when marked repeatable.
        EXPECT_EQ(HIS_LOCAL::elementView(form, "m")->findChildren<QWidget*>(QStringLiteral("archTypeElementAdd")).size(), 0);
        // A group has an add icon outside view mode and never a delete icon.
        QWidget* group = HIS_LOCAL::elementView(form, "g");
        EXPECT_EQ(group->findChildren<QWidget*>(QStringLiteral("archTypeElementAdd")).size(),
                  mode == DialogType::view ? 0 : 1);
        EXPECT_EQ(group->findChildren<QWidget*>(QStringLiteral("archTypeElementRemove")).size(), 0);

        auto* add = finding->findChild<AppIconButton*>(QStringLiteral("archTypeElementAdd"));
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        test::settle();
        // The icon is taken from the first block again instead of reusing the earlier pointer, so
        // the test does not rely on the first click having kept it.
        QTest::mouseClick(finding->blocks()[0]->findChild<AppIconButton*>(QStringLiteral("archTypeElementAdd")),
                          Qt::LeftButton);
        test::settle();
        ASSERT_EQ(finding->blocks().size(), 3u);
        EXPECT_EQ(form->provider().repeatCount("f"), 3);
        const ArchTypeElement& f = *findArchTypeElement(form->provider().sortedElements(), "f");
        // The last argument picks the repeat, so the three writes fill the three blocks in order
        // before one is removed.
        form->provider().onSimpleValueChanged(f, "one", 0);
        form->provider().onSimpleValueChanged(f, "two", 1);
        form->provider().onSimpleValueChanged(f, "three", 2);
        auto* remove = finding->blocks()[0]->findChild<AppIconButton*>(QStringLiteral("archTypeElementRemove"));
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(remove, Qt::LeftButton);
        test::settle();
        ASSERT_EQ(finding->blocks().size(), 2u);
        EXPECT_EQ(form->provider().values()["f"].dump(), R"(["two","three"])");
        // Checks the widget as well as the map: the first block must show the value that moved up,
        // not the one that was deleted.
        auto* first = finding->blocks()[0]->findChild<LabelWithTxtInput*>();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(), "two");
    }
}

// Both values go in through the widgets, by keystrokes and by a menu choice, so the saved body
// also proves that the inputs pass their values on to the form's state.
TEST_F(ArchTypeFormTest, AFormFilledThroughItsWidgetsSavesItsValueMap) {
    auto* form = embedded<ArchTypeWidget>(HIS_LOCAL::formArgs());
    auto* editor = HIS_LOCAL::elementView(form, "c1")->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "cough");
    auto* choice = HIS_LOCAL::elementView(form, "c2")->findChild<AppDropdown*>();
    ASSERT_NE(choice, nullptr);
    choice->openMenu();
    choice->menu()->actions().at(0)->trigger();
    test::settle();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The click only starts the save, so the test waits until the request has reached the stub
    // before reading its body.
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", HIS_LOCAL::kCreate).empty(); }));
    const Json sent = parseJsonOrThrow(stub->requestsTo("POST", HIS_LOCAL::kCreate)[0].body);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["archetypeId"], "a1");
    Json saved = Json::object();
    // Results arrive as a list of objects with one key each, such as {"c1":{"value":"cough"}}.
    // They are folded into one map from code to value, so the whole form can be compared as one
    // text.
    for (const Json& one : sent[0]["results"]) saved[one.begin().key()] = one.begin().value()["value"];
    // Every laid-out element has its entry; the choice is coded.
    EXPECT_EQ(saved.dump(), R"({"c1":"cough","c2":{"terminology":"internal","code":"yes","value":"Yes"},)"
                            R"("c3":null,"c4":null,"c5":null})");
}

TEST_F(ArchTypeFormTest, ATemplateOfTwoArchetypesKeepsEachFormsOwnMap) {
    ArchtypeTemplateWidgetArgs args;
    args.templateRecord = ArchTypeTemplate::fromJson(HIS_LOCAL::templateJson(false));
    args.patientId = "p1";
    args.visitId = "v1";
    auto* form = embedded<ArchtypeTemplateWidget>(std::move(args));
    const auto forms = form->findChildren<ArchTypeWidget*>();
    ASSERT_EQ(forms.size(), 2);
    // The forms come in the order of the template's archetypes, so index 0 is a1 and index 1 is
    // a2.
    auto* choice = HIS_LOCAL::elementView(forms[0], "c2")->findChild<AppDropdown*>();
    ASSERT_NE(choice, nullptr);
    choice->openMenu();
    choice->menu()->actions().at(1)->trigger();
    auto* follow = HIS_LOCAL::elementView(forms[1], "p2")->findChild<AppRadioGroup*>();
    ASSERT_NE(follow, nullptr);
    QTest::mouseClick(follow->buttons().at(0), Qt::LeftButton);
    test::settle();
    // Compares the pointers to the maps and not what is in them: the template must hold the very
    // map the form writes to, and a copy with equal contents would not do.
    EXPECT_EQ(form->provider().valuesOf("a1"), forms[0]->provider().sharedValues());
    EXPECT_EQ(form->provider().valuesOf("a2"), forms[1]->provider().sharedValues());
    // A later write of a form is in the template's map without a copy.
    forms[0]->provider().onSimpleValueChanged(*findArchTypeElement(forms[0]->provider().sortedElements(), "c1"), "x");
    EXPECT_EQ((*form->provider().valuesOf("a1"))["c1"], "x");
    EXPECT_EQ((*form->provider().valuesOf("a2"))["p2"], true);
    // Both forms have been written to by now, so a map shared between them by mistake would hold
    // c1 here.
    EXPECT_FALSE(form->provider().valuesOf("a2")->contains("c1"));
}

// Save and Clear appear together, and only in create mode for an ordinary archetype. The diagnosis
// archetype shows none of the three buttons in either mode, and no case here shows Print.
TEST_F(ArchTypeFormTest, ButtonsFollowTheModeAndTheArchetype) {
    struct Case {
        DialogType mode;
        std::string archetypeId;
        bool print, save;
    };
    const Case cases[] = {
        {DialogType::create, "a1", false, true},
        {DialogType::view, "a1", false, false},
        {DialogType::view, diagnosisTemplateId(), false, false},
        {DialogType::create, diagnosisTemplateId(), false, false},
    };
    for (const Case& c : cases) {
        ArchTypeWidgetArgs args = HIS_LOCAL::formArgs(c.mode);
        // Only the id in the arguments is replaced while the record stays that of a1, so the
        // diagnosis cases show that the buttons follow this id.
        args.archetypeId = c.archetypeId;
        auto* form = embedded<ArchTypeWidget>(std::move(args));
        EXPECT_EQ(HIS_LOCAL::shown(form->printButton()), c.print) << c.archetypeId;
        EXPECT_EQ(HIS_LOCAL::shown(form->saveButton()), c.save) << c.archetypeId;
        EXPECT_EQ(HIS_LOCAL::shown(form->clearButton()), c.save) << c.archetypeId;
    }
}

// First a save with the required c1 empty, which must post nothing and name the form by its label
// in a notice. Then the form is filled, cleared and filled again before a save that must go
// through.
TEST_F(ArchTypeFormTest, SaveWithAnEmptyRequiredFieldSendsNothingAndAFilledOnePosts) {
    auto* form = embedded<ArchTypeWidget>(HIS_LOCAL::formArgs());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Waiting for replies first gives a wrongly sent request time to reach the stub, so the empty
    // list below means something.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kCreate).empty());
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().description, "Intake");

    // Stores a value before clearing, so that clear() has something to remove and the empty field
    // afterwards is its doing.
    form->provider().onSimpleValueChanged(*findArchTypeElement(form->provider().sortedElements(), "c1"), "cough");
    form->provider().clear();
    test::settle();
    // The rebuilt field shows the value as the form's owner would.
    QWidget* complaint = HIS_LOCAL::elementView(form, "c1");
    ASSERT_NE(complaint, nullptr);
    auto* field = complaint->findChild<LabelWithTxtInput*>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().isEmpty());
    // This sets what the field shows; the value is then stored through the provider as well,
    // because the save checks and sends the form's state.
    field->setValue(QStringLiteral("cough"));
    test::settle();
    EXPECT_EQ(field->text(), "cough");
    form->provider().onSimpleValueChanged(*findArchTypeElement(form->provider().sortedElements(), "c1"), "cough");
    (void)form->save();
    // The result of save() is dropped, so the arrival of the request is what tells the test to go
    // on.
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", HIS_LOCAL::kCreate).empty(); }));
    const Json sent = parseJsonOrThrow(stub->requestsTo("POST", HIS_LOCAL::kCreate)[0].body);
    EXPECT_EQ(sent[0]["results"][0]["c1"]["value"], "cough");
}

// Inside a template the forms keep their own button row hidden, and the template's single row
// serves both. Save and Clear are there with or without documents; only Print depends on them.
TEST_F(ArchTypeFormTest, ATemplateShowsEachArchetypeCaptionedAndPrintOnlyWithDocuments) {
    for (const bool documents : {true, false}) {
        ArchtypeTemplateWidgetArgs args;
        args.templateRecord = ArchTypeTemplate::fromJson(HIS_LOCAL::templateJson(documents));
        args.visitId = "v1";
        auto* form = embedded<ArchtypeTemplateWidget>(std::move(args));
        const auto captions = form->findChildren<QLabel*>(QStringLiteral("archtypeTemplateCaption"));
        ASSERT_EQ(captions.size(), 2);
        EXPECT_EQ(captions[0]->text(), "Intake");
        EXPECT_EQ(captions[1]->text(), "Plan");
        const auto forms = form->findChildren<ArchTypeWidget*>();
        ASSERT_EQ(forms.size(), 2);
        EXPECT_FALSE(HIS_LOCAL::shown(forms[0]->buttonRow()));
        EXPECT_EQ(HIS_LOCAL::shown(form->printButton()), documents);
        EXPECT_TRUE(HIS_LOCAL::shown(form->saveButton()));
        EXPECT_TRUE(HIS_LOCAL::shown(form->clearButton()));
    }
}

// Opens both kinds of entry the way the explorer does: formOpening turns a row and a place into a
// dialog name and arguments, and the registry opens that dialog. The stub serves the full records
// by id.
TEST_F(ArchTypeFormTest, TheFormExplorersEntriesOpenTheRealDialogs) {
    stub->on("GET", "/report/tm/archetype/a1", StubReply::json(HIS_LOCAL::kArchType));
    stub->on("GET", "/report/tm/template/t1", StubReply::json(HIS_LOCAL::templateJson(false).dump()));
    DialogRegistry dialogs(window_.get());
    registerTemplateFormDialogs(dialogs);
    FormOpenPlace place;
    place.patientId = "p1";
    place.visitId = "v1";
    place.recordType = EMRType::outpatient;
    struct Case {
        FormListKind kind;
        const char* frameName;
        QString title;
    };
    const Case cases[] = {
        {FormListKind::archTypes, "archTypeDialogFrame", QStringLiteral("Intake")},
        {FormListKind::archTypeTemplates, "archtypeTemplateDialogFrame", QStringLiteral("Exam")},
    };
    for (const Case& c : cases) {
        // The row holds nothing but the id, so the titles "Intake" and "Exam" can only come from
        // the fetched records.
        const Json row = c.kind == FormListKind::archTypes ? Json{{"id", "a1"}} : Json{{"id", "t1"}};
        const FormOpening opening = formOpening(c.kind, row, place);
        ASSERT_TRUE(dialogs.has(opening.dialog));
        // The task finishes only when the dialog closes, so it is kept and not awaited yet;
        // waiting here would block before the frame could be examined.
        auto task = dialogs.open(opening.dialog.dialogName(), opening.arguments);
        DivavEduvAlertDialog* frame = nullptr;
        // The lambda stores the frame it finds at each try, so the pointer is set once the wait
        // succeeds.
        ASSERT_TRUE(his::test::waitFor(
            [&] { return (frame = test::shownTopLevel<DivavEduvAlertDialog>(QString::fromLatin1(c.frameName))); }));
        ASSERT_TRUE(waitForReplies());
        test::settle();
        EXPECT_EQ(frame->title(), c.title);
        EXPECT_FALSE(frame->barrierDismissible());
        if (c.kind == FormListKind::archTypes) {
            auto* form = frame->findChild<ArchTypeWidget*>();
            ASSERT_NE(form, nullptr);
            // All five elements count, including c5, whose type the form does not know.
            EXPECT_EQ(form->provider().sortedElements().size(), 5u);
        } else {
            EXPECT_EQ(frame->findChildren<ArchTypeWidget*>().size(), 2);
        }
        // Leaving without a save ends the open call, and the kept task must then yield no value.
        frame->leave();
        EXPECT_FALSE(QCoro::waitFor(std::move(task)).has_value());
        test::settle();
    }
}

TEST_F(ArchTypeFormTest, ATemplatesColumnPanelHoldsTheRealForm) {
    // The panel gets its form from an installed maker, so the maker has to be in place before the
    // panel is made.
    installArchTypeTemplateFormMaker(makeEmbeddedArchTypeTemplateForm);
    SimpleCollapseAbleArcheTypeTemplate::Args args;
    args.templateId = "t1";
    args.name = "Exam";
    args.record = ArchTypeTemplate::fromJson(HIS_LOCAL::templateJson(false));
    args.patientId = "p1";
    args.visitId = "v1";
    args.emrType = "OUTPATIENT";
    auto* panel = new SimpleCollapseAbleArcheTypeTemplate(std::move(args), window_.get());
    window_->setCentralWidget(panel);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* form = qobject_cast<ArchtypeTemplateWidget*>(panel->form());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChildren<ArchTypeWidget*>().size(), 2);
    // The installed maker outlives this test, so an empty one is put back to keep it from reaching
    // later tests.
    installArchTypeTemplateFormMaker({});
}

TEST_F(ArchTypeFormTest, APictureOfATemplateWithTwoArchetypes) {
    test::usePictureTexts();
    ArchtypeTemplateWidgetArgs args;
    args.templateRecord = ArchTypeTemplate::fromJson(HIS_LOCAL::templateJson(true));
    args.visitId = "v1";
    auto* form = embedded<ArchtypeTemplateWidget>(std::move(args));
    // Without this variable no file is written and the test only checks that the form can be
    // drawn. The folder must already exist, since saving a picture does not create it and the test
    // would fail.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(form->window()->grab().save(dir + QStringLiteral("/archetype-template-form.png"))); }
    EXPECT_FALSE(form->grab().isNull());
}

} // namespace
} // namespace his
