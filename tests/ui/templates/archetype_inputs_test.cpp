// The inputs of an archetype form through its widgets against the stub: the input each element
// type and variant gets in create and view mode and which still take input in view mode, the
// Yes/No pair, dates stored as text, the drawing board's width in and out of a grid, repeats
// with their own values, the DRG search narrowed by the kind of care, the cost check that can
// veto a DRG choice (and does not run for a diagnosis-dialog pick), a save carrying the
// uploaded files, drawings, signature and multiple choices, and a picture of every input.
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/drawing/annotation_board.h"
#include "ui/common/drawing/signature_input.h"
#include "ui/common/file_input_card.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/text_controller.h"
#include "ui/templates/app_duration_input.h"
#include "ui/templates/archetype_form.h"
#include "ui/templates/archetype_inputs.h"
#include "ui/templates/dv_rich_inputs.h"
#include "ui/templates/dv_text_inputs.h"
#include "ui/templates/label_with_txt_input.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/scripted_file_picker.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {
using namespace std::chrono_literals;

// The tests build an archetype form from the JSON in kInputs, act on its widgets and check what
// the form's provider stores and what reaches the stub server. formArgs() parses the definition
// and an optional stored result, form() puts the widget into the window and waits until it is
// quiet, and input() finds one element's input by its code and repeat index. stored() then reads
// the provider's value for a code, and savedResults() unpacks the body of the create request.
// Replies have to be set on the stub before the step that asks for them.
constexpr const char* kSearch = "/report/tm/archetype-result/search";
constexpr const char* kCreate = "/report/tm/archetype-result/create";
constexpr const char* kDrg = "/solr/drg1/select";
constexpr const char* kCost = "/emd/emd/getHicsCostList";
constexpr const char* kUpload = "/file/file/upload";

// Every input kind, four columns a row.
constexpr const char* kInputs = R"({"id":"a9","label":"Inputs","elements":{
  "t1":{"label":"Note","type":"TEXT","unit":"mm","row":0,"column":0,"sort":1},
  "d1":{"label":"Day","type":"DATE","row":0,"column":1,"sort":2},
  "d2":{"label":"At","type":"DATE","divType":"FULL_DATE","row":0,"column":2,"sort":3},
  "d3":{"label":"Clock","type":"DATE","divType":"TIME","row":0,"column":3,"sort":4},
  "b1":{"label":"Smokes","type":"BOOLEAN","divType":"CHECKBOX","row":1,"column":0,"sort":5},
  "b2":{"label":"Drinks","type":"BOOLEAN","row":1,"column":1,"sort":6},
  "s1":{"label":"Grade","type":"SELECT","divType":"DROPDOWN","row":1,"column":2,"sort":7,
        "options":[{"value":"g1","label":"Mild"},{"value":"g2","label":"Severe"}]},
  "s2":{"label":"Side","type":"SELECT","divType":"RADIO","row":1,"column":3,"sort":8,
        "options":[{"value":"l","label":"Left"},{"value":"r","label":"Right"}]},
  "s3":{"label":"Tone","type":"SELECT","divType":"BUTTONGROUP","row":2,"column":0,"sort":9,
        "options":[{"value":"lo","label":"Low","description":"Quiet"},{"value":"hi","label":"High"}]},
  "s4":{"label":"Signs","type":"SELECT","divType":"MULTISELECT","repeatable":true,"row":2,"column":1,"sort":10,
        "options":[{"value":"x1","label":"Red"},{"value":"x2","label":"Warm"},{"value":"x3","label":"Swollen"}]},
  "s5":{"label":"One sign","type":"SELECT","divType":"MULTISELECT","row":2,"column":2,"sort":11,
        "options":[{"value":"x1","label":"Red"}]},
  "s6":{"label":"Group","type":"SELECT","valueSetType":"solr","valueSetLink":"Drg8","row":2,"column":3,"sort":12},
  "s7":{"label":"Finding","type":"SELECT","valueSetType":"elasticsearch","valueSetLink":"f","row":3,"column":0,"sort":13},
  "s8":{"label":"Doctor","type":"SELECT","valueSetType":"his","valueSetLink":"doctor","row":3,"column":1,"sort":14},
  "s9":{"label":"Odd","type":"SELECT","valueSetType":"weird","valueSetLink":"f","row":3,"column":2,"sort":15},
  "s10":{"label":"Plain","type":"SELECT","divType":"RADIO","valueSetLink":"ICDALL","row":3,"column":3,"sort":16,
         "options":[{"value":"p","label":"P"}]},
  "s11":{"label":"Empty group","type":"SELECT","divType":"BUTTONGROUP","row":4,"column":0,"sort":17},
  "l1":{"label":"Site","type":"LINK","row":4,"column":1,"sort":18},
  "u1":{"label":"Length","type":"DURATION","row":4,"column":2,"sort":19},
  "l2":{"label":"Drawing","type":"LINK","divType":"PAINT","columnSpan":2,"row":5,"column":0,"sort":20},
  "l4":{"label":"Scans","type":"LINK","divType":"FILE","repeatable":true,"row":5,"column":2,"sort":21},
  "l3":{"label":"Sign here","type":"LINK","divType":"SIGNATURE","columnSpan":4,"row":6,"column":0,"sort":22}}})";

// One DRG as the search returns it. On a pick its id becomes the stored code, and icd10code and
// drgnamel make the label, here "g7" and "A00 - Infections".
constexpr const char* kDrgDoc =
    R"({"id":"g7","icd10code":"A00","drgnamel":"Infections","drgcode":"G1","hssubtypecode":"20400"})";

// Wraps a single document in the envelope of a Solr select reply. The text goes in unquoted and
// unescaped, so it must already be a JSON object.
std::string solrReply(const char* doc) {
    return std::string(R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[)") + doc + "]}}";
}

// Without a result the form starts with nothing stored. The encounter type matters to the DRG
// search alone in these tests: the default "DIALYSIS" narrows it, and a test that wants the plain
// query passes another kind.
ArchTypeWidgetArgs formArgs(DialogType mode, const char* result = nullptr, std::string encounterType = "DIALYSIS") {
    ArchTypeWidgetArgs args;
    args.archType = ArchType::fromJson(parseJsonOrThrow(kInputs));
    args.archetypeId = "a9";
    args.dialogType = mode;
    args.patientId = "p1";
    args.visitId = "v1";
    args.encounterType = std::move(encounterType);
    if (result) args.initialResult = ArcheTypeResult::fromJson(parseJsonOrThrow(result));
    return args;
}

// Some widget under `root` takes the keyboard: the field can be edited.
bool editable(const QWidget* root) {
    // A null root counts as not editable, so a sub-widget that was not built fails a create-mode
    // check instead of crashing it.
    if (!root) return false;
    // Looks at the descendants at all depths but not at root itself. Buttons are passed over,
    // since one that can be tabbed to does not make the field editable. What counts is the enabled
    // state and the focus policy; a read-only flag on its own would not be noticed.
    for (const QWidget* w : root->findChildren<QWidget*>())
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QAbstractButton*>(w)) return true;
    return false;
}

// Fixture with a window large enough for the whole form, the English texts the checks compare
// with, and default replies for searching and creating results.
class ArchTypeInputsTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The translator is one instance for the whole process, so texts left by an earlier test
        // are dropped first.
        Translator::instance().clear();
        Translator::instance().install("en", {{"Yes", "Yes"}, {"No", "No"}, {"Save", "Save"}, {"Clear", "Clear"},
                                              {"Elastic_search_not_implemented", "Elastic Search not implemented"}});
        Translator::instance().setLanguage("en");
        // An empty list, so the search brings no values of its own into a form: what is stored
        // comes from the test's initial result or its clicks.
        stub->on("POST", kSearch, StubReply::json("[]"));
        stub->on("POST", kCreate, StubReply::json(R"([{"id":"r1"}])"));
        showWindow(QSize(1600, 1400));
    }
    // The new form becomes the central widget, and the main window disposes of the one before it.
    // A pointer from an earlier call, or to an input inside that form, must not be used after
    // calling this again.
    ArchTypeWidget* form(ArchTypeWidgetArgs args) {
        auto* made = new ArchTypeWidget(std::move(args), window_.get());
        window_->setCentralWidget(made);
        // The order counts: replies can change the content, queued work then rebuilds it, and
        // sizes mean something only after the last layout pass.
        EXPECT_TRUE(waitForReplies());
        test::settle();
        test::settleLayout(made);
        return made;
    }
    // Goes from the element's object name to the repeat's and then to the first child of type T.
    // The repeat is searched inside its element because each element numbers its repeats from 0,
    // so "archTypeRepeat:0" alone would be ambiguous. Gives null when the element, the repeat or
    // the type is not there.
    template <class T = ArchTypeInput> static T* input(QWidget* root, const char* code, int index = 0) {
        auto* element = root->findChild<QWidget*>(QStringLiteral("archTypeElement:") + QString::fromLatin1(code));
        if (!element) return nullptr;
        auto* block = element->findChild<QWidget*>(QStringLiteral("archTypeRepeat:%1").arg(index));
        return block ? block->findChild<T*>() : nullptr;
    }
    // A code with no entry gives a null Json, so is_null() on the result means that nothing is
    // stored for it.
    static Json stored(ArchTypeWidget* f, const char* code) { return f->provider().values().value(code, Json()); }
    static const ArchTypeElement& element(ArchTypeWidget* f, const char* code) {
        // The found element is dereferenced unchecked, so the code has to be one of those in
        // kInputs.
        return *findArchTypeElement(f->provider().sortedElements(), code);
    }
    // Flattens the one create request into a map from code to value: a body of
    // [{"results":[{"t1":{"value":"sore"}}]}] gives {"t1":"sore"}. With no request it returns an
    // empty object, so the caller's comparisons fail without reading a missing body.
    Json savedResults() {
        const auto sent = stub->requestsTo("POST", kCreate);
        EXPECT_EQ(sent.size(), 1u);
        Json out = Json::object();
        if (sent.empty()) return out;
        const Json body = parseJsonOrThrow(sent[0].body);
        // Each entry of the list is an object with a single key, the element's code, which is why
        // begin() is enough to reach it.
        for (const Json& one : body[0]["results"])
            out[one.begin().key()] = one.begin().value()["value"];
        return out;
    }
    // The DRG test reads the refusal message from here.
    test::RecordingNotifier toasts;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::ArchTypeInputsTest;
using namespace std::chrono_literals;

TEST_F(ArchTypeInputsTest, EachTypeAndVariantGetsItsInputInCreateAndViewMode) {
    // Both modes run through the same checks. Where they differ, the expected value is `create`
    // itself: true in the first pass and false in the second.
    for (const DialogType mode : {DialogType::create, DialogType::view}) {
        const bool create = mode == DialogType::create;
        SCOPED_TRACE(create ? "create" : "view");
        ArchTypeWidget* f = form(HIS_LOCAL::formArgs(mode));
        const auto select = [&](const char* code) { return input<ArchTypeSelect>(f, code); };

        auto* text = input<ArchTypeText>(f, "t1");
        ASSERT_NE(text, nullptr);
        // Stands for the pattern below: the same input is built in both modes, and view mode only
        // takes the keyboard away from it.
        EXPECT_EQ(HIS_LOCAL::editable(text), create);
        EXPECT_NE(text->findChild<QPlainTextEdit*>(), nullptr) << "a multi-line field";
        auto* unit = text->findChild<QLabel*>(QStringLiteral("archTypeTextUnit"));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->text(), "mm");
        EXPECT_NE(qobject_cast<AppDatePicker*>(input<ArchTypeDate>(f, "d1")->picker()), nullptr);
        EXPECT_EQ(HIS_LOCAL::editable(input<ArchTypeDate>(f, "d1")), create);
        EXPECT_NE(qobject_cast<AppFullDatePicker*>(input<ArchTypeDate>(f, "d2")->picker()), nullptr);
        EXPECT_EQ(HIS_LOCAL::editable(input<ArchTypeDate>(f, "d2")), create);
        EXPECT_NE(qobject_cast<AppTimePicker*>(input<ArchTypeDate>(f, "d3")->picker()), nullptr);
        EXPECT_TRUE(HIS_LOCAL::editable(input<ArchTypeDate>(f, "d3"))) << "the time takes input in view mode";
        EXPECT_NE(input<ArchTypeBoolean>(f, "b1")->checkbox(), nullptr);
        EXPECT_NE(input<ArchTypeBoolean>(f, "b2")->yesNo(), nullptr);

        EXPECT_EQ(select("s1")->variant(), ArchTypeSelect::Variant::dropdown);
        // Asked of the dropdown itself, not of the ArchTypeSelect around it.
        EXPECT_EQ(HIS_LOCAL::editable(select("s1")->dropdown()), create);
        EXPECT_EQ(select("s2")->variant(), ArchTypeSelect::Variant::radio);
        EXPECT_EQ(select("s3")->variant(), ArchTypeSelect::Variant::buttonGroup);
        ASSERT_NE(select("s3")->segments(), nullptr);
        // The description of an option turns into the tooltip of its segment; "lo" has one and
        // "hi" has none.
        EXPECT_EQ(select("s3")->segments()->segments()[0]->toolTip(), "Quiet");
        // s4 and s5 are both MULTISELECT, but only s4 is repeatable. That flag decides between the
        // multiple choice and the dropdown.
        EXPECT_EQ(select("s4")->variant(), ArchTypeSelect::Variant::multiple);
        ASSERT_NE(select("s4")->multiple(), nullptr);
        EXPECT_EQ(select("s5")->variant(), ArchTypeSelect::Variant::dropdown) << "a single MULTISELECT";
        ASSERT_NE(select("s6")->valueSet(), nullptr);
        // The value-set type decides the parts: "solr" with Drg8 has a search and a list button,
        // "his" a search without the button, and "elasticsearch" a notice.
        EXPECT_NE(select("s6")->valueSet()->listButton(), nullptr);
        EXPECT_EQ(HIS_LOCAL::editable(select("s6")->valueSet()->search()), create);
        ASSERT_NE(select("s7")->valueSet()->notice(), nullptr);
        // This is the installed translation, not the key, so it depends on the texts from SetUp.
        EXPECT_EQ(select("s7")->valueSet()->notice()->text(), "Elastic Search not implemented");
        EXPECT_NE(select("s8")->valueSet()->search(), nullptr);
        EXPECT_EQ(select("s8")->valueSet()->listButton(), nullptr);
        EXPECT_EQ(select("s9")->valueSet()->search(), nullptr) << "an unknown value-set type shows nothing";
        EXPECT_EQ(select("s9")->valueSet()->notice(), nullptr);
        // s10 has a valueSetLink but no valueSetType. The link alone does not make it a value set,
        // so its divType and its own options decide.
        EXPECT_EQ(select("s10")->variant(), ArchTypeSelect::Variant::radio) << "a link without a type";
        // The select exists but holds no control, so code that walks over the inputs has to expect
        // null here.
        EXPECT_EQ(select("s11")->control(), nullptr) << "a button group without options";

        auto* site = input<ArchTypeLink>(f, "l1");
        ASSERT_NE(site->field(), nullptr);
        EXPECT_EQ(HIS_LOCAL::editable(site), create);
        EXPECT_NE(site->field()->findChild<QLineEdit*>(), nullptr) << "one line";
        EXPECT_EQ(HIS_LOCAL::editable(input<ArchTypeDuration>(f, "u1")), create);
        EXPECT_NE(input<ArchTypeLink>(f, "l2")->painter(), nullptr);
        auto* signature = input<ArchTypeLink>(f, "l3")->signature();
        ASSERT_NE(signature, nullptr);
        // The drawing is named after the element's code. The save test finds it in drawings()
        // under the same "l3".
        EXPECT_EQ(signature->provider()->name(), "l3");
        EXPECT_GE(signature->height(), ArchTypeLink::kSignatureHeight);
        EXPECT_NE(input<ArchTypeLink>(f, "l4")->files(), nullptr);

        // What takes taps in view mode too: the check box, the Yes/No pair and the button group.
        QTest::mouseClick(input<ArchTypeBoolean>(f, "b1")->checkbox(), Qt::LeftButton);
        EXPECT_EQ(stored(f, "b1"), true);
        QTest::mouseClick(input<ArchTypeBoolean>(f, "b2")->yesNo()->buttons()[0], Qt::LeftButton);
        // Button 0 of the pair is Yes and button 1 is No.
        EXPECT_EQ(stored(f, "b2"), true);
        select("s3")->segments()->segments()[1]->click();
        EXPECT_EQ(stored(f, "s3")["code"], "hi");
        // The radio group is read-only in view mode.
        QTest::mouseClick(select("s2")->radioGroup()->buttons()[1], Qt::LeftButton);
        // In create mode the click on Right stores a coded map. In view mode it does nothing and
        // the value stays null, so is_object() equals `create`.
        EXPECT_EQ(stored(f, "s2").is_object(), create);
        // Lets the work queued by these clicks run while this form is still the current one,
        // before the next pass replaces it.
        test::settle();
    }
}

// Starts from stored values of several shapes, a coded map, a bare text and dates as text, and
// then follows each control through taps.
TEST_F(ArchTypeInputsTest, ChoicesShowAndStoreTheirValues) {
    ArchTypeWidget* f = form(HIS_LOCAL::formArgs(
        DialogType::create,
        R"({"results":[{"d1":{"value":"not a date"},"d3":{"value":"14:35"},"d2":{"value":"2024-03-05T08:15:00"},
                        "s1":{"value":{"code":"g2","terminology":"internal","value":"Severe"}},"s2":{"value":"r"}}]})"));
    // The Yes/No pair shows neither while nothing is stored; a second tap on Yes stores false.
    AppRadioGroup* yesNo = input<ArchTypeBoolean>(f, "b2")->yesNo();
    EXPECT_FALSE(yesNo->buttons()[0]->isChecked());
    EXPECT_FALSE(yesNo->buttons()[1]->isChecked());
    // Null is a third state besides true and false: the question has not been answered.
    EXPECT_TRUE(stored(f, "b2").is_null());
    QTest::mouseClick(yesNo->buttons()[0], Qt::LeftButton);
    EXPECT_EQ(stored(f, "b2"), true);
    EXPECT_TRUE(yesNo->buttons()[0]->isChecked());
    // The taps so far take the value from null to true, and this one from true to false. It does
    // not go back to null, unlike the radio group further down.
    QTest::mouseClick(yesNo->buttons()[0], Qt::LeftButton);
    EXPECT_EQ(stored(f, "b2"), false);
    // The value is false already, and a tap on No leaves it false instead of flipping it to true.
    QTest::mouseClick(yesNo->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(stored(f, "b2"), false);
    EXPECT_TRUE(yesNo->buttons()[1]->isChecked());

    // Dates: a text that is no date shows an empty picker, a stored time its hour and minute.
    EXPECT_FALSE(qobject_cast<AppDatePicker*>(input<ArchTypeDate>(f, "d1")->picker())->selectedDate());
    // "14:35" has no date part, and the time picker reads it as it stands.
    const auto time = qobject_cast<AppTimePicker*>(input<ArchTypeDate>(f, "d3")->picker())->selectedTime();
    ASSERT_TRUE(time);
    EXPECT_EQ(time->hour(), 14);
    EXPECT_EQ(time->minute(), 35);
    const auto at = qobject_cast<AppFullDatePicker*>(input<ArchTypeDate>(f, "d2")->picker())->selectedDate();
    ASSERT_TRUE(at);
    EXPECT_EQ(at->toDateString(), "2024-03-05");

    // Options: the stored code is chosen; a second tap on the radio's choice removes it.
    ArchTypeSelect* grade = input<ArchTypeSelect>(f, "s1");
    // The element stores {"code":"g2",...}, and the dropdown shows the label that belongs to it.
    EXPECT_EQ(grade->dropdown()->shownText(), "Severe");
    AppRadioGroup* side = input<ArchTypeSelect>(f, "s2")->radioGroup();
    // s2 was stored as the bare text "r" and not as a map. It is matched against the option
    // values, which makes it Right, the second button.
    EXPECT_TRUE(side->buttons()[1]->isChecked()) << "a text is taken as the code";
    QTest::mouseClick(side->buttons()[0], Qt::LeftButton);
    // The whole text is compared, so the order of the keys is checked as well. "internal" marks a
    // choice from the element's own options.
    EXPECT_EQ(stored(f, "s2").dump(), R"({"terminology":"internal","code":"l","value":"Left"})");
    EXPECT_TRUE(side->buttons()[0]->isChecked());
    // Removing the choice leaves null, not an empty map.
    QTest::mouseClick(side->buttons()[0], Qt::LeftButton);
    EXPECT_TRUE(stored(f, "s2").is_null());
    EXPECT_FALSE(side->buttons()[0]->isChecked());

    // The multiple choice keeps a list of coded maps under the element's code.
    DvMultiCodedText* signs = input<ArchTypeSelect>(f, "s4")->multiple();
    // toggle() takes the position of the option: 2 is x3 and 0 is x1.
    signs->toggle(2);
    signs->toggle(0);
    // The list keeps the order of picking, so x3 stands before x1 although the options run the
    // other way.
    EXPECT_EQ(stored(f, "s4").dump(), R"([{"terminology":"internal","code":"x3","value":"Swollen"},)"
                                      R"({"terminology":"internal","code":"x1","value":"Red"}])");
    // A second toggle of the same position takes that entry out; x1 remains.
    signs->toggle(2);
    EXPECT_EQ(stored(f, "s4").size(), 1u);
}

TEST_F(ArchTypeInputsTest, TheDrawingBoardTakesItsGridCellLess15AndRepeatsShowTheirOwnValues) {
    ArchTypeWidget* f = form(HIS_LOCAL::formArgs(DialogType::create));
    auto* grid = f->findChild<ArchTypeElementsWidget*>();
    ASSERT_NE(grid, nullptr);
    grid->resize(832, grid->height());  // a unit of 832 / 8 − 4 = 100
    ASSERT_EQ(grid->unitWidth(), 100);
    // The element spans two columns, so its cell is 2 × 100 = 200 wide, and 200 − 15 = 185.
    EXPECT_EQ(input<ArchTypeLink>(f, "l2")->painter()->width(), 185);
    // The same element built straight under the window with no grid to take a width from, so the
    // board falls back to a fixed one.
    auto* loose = new ArchTypeLink(f->provider(), element(f, "l2"), 0, true, nullptr, window_.get());
    EXPECT_EQ(loose->painter()->width(), ArchTypeLink::kOutsideGridWidth);
    delete loose;

    // Repeatable elements: each repeat shows its own value.
    ArchTypeElement length = element(f, "u1");
    // Both are copies. Changing them leaves the form's own definition as it was.
    ArchTypeElement site = element(f, "l1");
    // Under codes of their own: the form's grid holds the others.
    length.code = "u9";
    site.code = "l9";
    // Neither element is repeatable in kInputs, so the flag is set here before the widgets are
    // built from the copies.
    length.repeatable = site.repeatable = true;
    auto* lengths = new ArchTypeElementWidget(f->provider(), length, nullptr, true, window_.get());
    auto* sites = new ArchTypeElementWidget(f->provider(), site, nullptr, true, window_.get());
    // The last argument is the repeat's index. Different values at 0 and 1 would show up a block
    // that reads its neighbour's value.
    f->provider().onSimpleValueChanged(length, "1Y", 0);
    f->provider().onSimpleValueChanged(length, "2D", 1);
    f->provider().onSimpleValueChanged(site, "http://a", 0);
    f->provider().onSimpleValueChanged(site, "http://b", 1);
    f->provider().onAddElement("u9");
    f->provider().onAddElement("l9");
    // Outside a grid nothing reconciles them on a notify.
    lengths->reconcile();
    sites->reconcile();
    test::settle();
    // Asserted and not just expected, because the lines below index the second block.
    ASSERT_EQ(lengths->blocks().size(), 2u);
    EXPECT_EQ(lengths->blocks()[0]->findChild<AppDurationInput*>()->durationText(), "1Y");
    EXPECT_EQ(lengths->blocks()[1]->findChild<AppDurationInput*>()->durationText(), "2D");
    ASSERT_EQ(sites->blocks().size(), 2u);
    EXPECT_EQ(sites->blocks()[0]->findChild<LabelWithTxtInput*>()->text(), "http://a");
    EXPECT_EQ(sites->blocks()[1]->findChild<LabelWithTxtInput*>()->text(), "http://b");
    // The window is the parent of both and they use the form's provider, so they are taken down
    // here and do not stay on beside the form.
    delete lengths;
    delete sites;
}

TEST_F(ArchTypeInputsTest, TheDrgSearchIsNarrowedByTheKindOfCareAndAVetoKeepsTheStoredChoice) {
    // Set up before any form exists, so the search delay runs on the test's clock and moves only
    // with advance().
    ManualTimers time;
    stub->on("GET", HIS_LOCAL::kDrg, StubReply::json(HIS_LOCAL::solrReply(HIS_LOCAL::kDrgDoc)));
    // A reply with a code and a description is a refusal; the description is the text the user
    // sees.
    stub->on("POST", HIS_LOCAL::kCost, StubReply::json(R"({"code":"400","description":"Not covered"})"));
    // The choice that has to survive the refusal.
    const char* before = R"({"results":[{"s6":{"value":{"code":"old","terminology":"external","value":"B00 - Old"}}}]})";
    // "DIALYSIS" is a kind of care with a subtype filter. "NOWHERE" is an unknown one and has to
    // search without a filter, not fail.
    for (const char* kind : {"DIALYSIS", "NOWHERE"}) {
        SCOPED_TRACE(kind);
        // The requests of the first pass would otherwise be counted in the second, where exactly
        // one search is expected.
        stub->clearRequests();
        ArchTypeWidget* f = form(HIS_LOCAL::formArgs(DialogType::create, before, kind));
        ArchTypeSelectValueSet* drg = input<ArchTypeSelect>(f, "s6")->valueSet();
        AppAutoCompleteAsync* search = drg->search();
        // The label comes from the stored value; no search has been made yet.
        EXPECT_EQ(search->text(), "B00 - Old");
        search->input()->setFocus();
        search->input()->clear();
        QTest::keyClicks(search->input(), "a0");
        // The clock stood still during typing, so both keys fall into one delay and a single
        // request goes out.
        time.advance(400ms);
        ASSERT_TRUE(test::waitFor([&] { return !search->suggestions().empty(); }));
        const auto asked = stub->requestsTo("GET", HIS_LOCAL::kDrg);
        ASSERT_EQ(asked.size(), 1u);
        const std::string q = asked[0].params.find("q")->second;
        // The typed "a0" is put in upper case and gets a trailing star, so it matches codes that
        // begin with A0. A known kind of care adds its subtype as a second condition.
        EXPECT_EQ(q, std::string(kind) == "DIALYSIS" ? "icd10code:A0* AND hssubtypecode:(20400)" : "icd10code:A0*");
        // The vetoing reply: an error toast, the stored choice and its label stay.
        toasts.entries.clear();
        search->choose(search->suggestions().front());
        // The cost check is a request of its own, so the refusal arrives some time after choose()
        // returns.
        ASSERT_TRUE(test::waitFor([&] { return !toasts.entries.empty(); }));
        EXPECT_EQ(toasts.entries[0].description, "Not covered");
        // Gives a store that came after the toast time to happen, so the next two checks would
        // catch it.
        test::settle();
        EXPECT_EQ(stored(f, "s6")["code"], "old");
        // The field held the typed "a0" before; it goes back to the label of the stored choice.
        EXPECT_EQ(search->text(), "B00 - Old");
    }
    // An answer that lets the choice go on stores it.
    stub->on("POST", HIS_LOCAL::kCost, StubReply::json(R"({"data":[],"totalCount":0})"));
    // A new form without a stored result, so an object under s6 can only come from the choice
    // below.
    ArchTypeWidget* f = form(HIS_LOCAL::formArgs(DialogType::create));
    ArchTypeSelectValueSet* drg = input<ArchTypeSelect>(f, "s6")->valueSet();
    (void)drg->chooseTerminology(AutocompleteItem{QStringLiteral("A00 - Infections"), QString::fromLatin1(HIS_LOCAL::kDrgDoc)});
    // The call's result was dropped, so the test polls until the cost reply has let the value
    // through.
    ASSERT_TRUE(test::waitFor([&] { return stored(f, "s6").is_object(); }));
    // The code is the document's id, not its drgcode, and "external" sets a value-set choice apart
    // from the element's own options.
    EXPECT_EQ(stored(f, "s6").dump(), R"({"code":"g7","terminology":"external","value":"A00 - Infections"})");
}

TEST_F(ArchTypeInputsTest, ADiagnosisDialogPickIsStoredWithoutTheCostCheck) {
    // The server would refuse here. If the check ran for this way of choosing, the value below
    // would not be stored.
    stub->on("POST", HIS_LOCAL::kCost, StubReply::json(R"({"code":"400","description":"Not covered"})"));
    ArchTypeWidget* f = form(HIS_LOCAL::formArgs(DialogType::create));
    ArchTypeSelectValueSet* drg = input<ArchTypeSelect>(f, "s6")->valueSet();
    // Takes the parsed document instead of a search item, so the label has to be put together from
    // the document's fields.
    drg->pickDocument(parseJsonOrThrow(HIS_LOCAL::kDrgDoc));
    // Waits before looking for the absence of a cost request, so one sent late would still be
    // seen.
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kCost).empty());
    EXPECT_EQ(stored(f, "s6")["code"], "g7");
    EXPECT_EQ(drg->search()->text(), "A00 - Infections");
}

TEST_F(ArchTypeInputsTest, TheSaveUploadsFilesDrawingsAndTheSignatureAndSendsTheirAddressesAndTheChoices) {
    // Has to outlive the save, because the files go away with the directory.
    QTemporaryDir dir;
    QList<PickedFile> picked;
    for (const char* name : {"a.png", "b.pdf"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        file.close();
        // The size given is the true one: "data" is 4 bytes.
        picked.push_back(PickedFile{path, QString::fromLatin1(name), 4});
    }
    auto picker = std::make_unique<test::ScriptedFilePicker>();
    // Ownership moves to setFilePicker() below; this pointer is kept to script the picks and to
    // read what was asked.
    test::ScriptedFilePicker* files = picker.get();
    files->picks.push_back(FilePick{picked, {}});
    setFilePicker(std::move(picker));
    // Each upload gets the same file name back, which is why the two scans end up with equal
    // addresses.
    stub->on("POST", HIS_LOCAL::kUpload, StubReply::json(R"({"fileName":"stored.png"})"));
    ArchTypeWidget* f = form(HIS_LOCAL::formArgs(DialogType::create));

    // Runs the choice to its end, so the provider already holds both files on the next lines.
    QCoro::waitFor(input<ArchTypeLink>(f, "l4")->files()->chooseFile());
    EXPECT_EQ(files->asked, std::vector<bool>{true}) << "a repeatable element takes several files";
    // Picked files wait in the provider under the element's code until the save uploads them.
    ASSERT_EQ(f->provider().files().at("l4").size(), 2u);
    SignatureInput* signature = input<ArchTypeLink>(f, "l3")->signature();
    // The signature goes in through its provider and not by mouse strokes. After that drawings()
    // has an entry for it.
    ASSERT_TRUE(signature->provider()->save({QPointF(1, 1), QPointF(20, 20), std::nullopt}, QSize(100, 50)));
    EXPECT_TRUE(f->provider().drawings().count("l3"));
    input<ArchTypeSelect>(f, "s4")->multiple()->toggle(1);
    // Typed text is flushed by the save.
    auto* note = input<ArchTypeText>(f, "t1")->findChild<QPlainTextEdit*>();
    note->setFocus();
    QTest::keyClicks(note, "sore");
    ASSERT_TRUE(f->saveButton());
    QTest::mouseClick(f->saveButton(), Qt::LeftButton);
    // The create request carries the addresses the uploads returned, so once it has arrived the
    // uploads are complete and can be counted.
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("POST", HIS_LOCAL::kCreate).empty(); }));
    // Two scans and one signature make 3.
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kUpload).size(), 3u) << "each file on its own, then the signature";
    const Json saved = savedResults();
    // The address is the server's file path followed by the name from the upload reply.
    const std::string address = url("/file/file/stored.png").toStdString();
    // A repeatable element sends a list of addresses, and the signature below a single text.
    EXPECT_EQ(saved.value("l4", Json()), Json::array({address, address})) << saved.dump();
    EXPECT_EQ(saved.value("l3", Json()), address);
    EXPECT_EQ(saved.value("s4", Json()).dump(), R"([{"terminology":"internal","code":"x2","value":"Warm"}])");
    EXPECT_EQ(saved.value("t1", Json()), "sore");
    // Takes the scripted picker out again so that it does not reach later tests. `files` must not
    // be used from here on.
    setFilePicker(nullptr);
}

TEST_F(ArchTypeInputsTest, APictureOfEveryInput) {
    test::usePictureTexts();
    ArchTypeWidget* f = form(HIS_LOCAL::formArgs(
        DialogType::create,
        R"({"results":[{"t1":{"value":"Dry cough"},"d1":{"value":"2024-03-05"},"d3":{"value":"09:30"},"b1":{"value":true},
                        "b2":{"value":false},"s1":{"value":{"code":"g1","terminology":"internal","value":"Mild"}},
                        "s3":{"value":{"code":"hi","terminology":"internal","value":"High"}},"u1":{"value":"2Y3M"},
                        "s6":{"value":{"code":"g7","terminology":"external","value":"A00 - Infections"}}}]})"));
    // Without this variable no file is written, and the test only checks that the form can be
    // drawn at all.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // The directory has to exist already, because saving a pixmap does not create it; a failed
    // save fails the test.
    if (!dir.isEmpty()) { EXPECT_TRUE(f->window()->grab().save(dir + QStringLiteral("/archetype-inputs.png"))); }
    EXPECT_FALSE(f->grab().isNull());
}

} // namespace
} // namespace his
