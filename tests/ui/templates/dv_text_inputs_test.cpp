// The text, coded-text and boolean inputs inside a template form: the control each presentation
// gets and the keys it writes, which writes redraw the form and which tell the listener,
// unmarking, view mode, the choice keys of a multi-select whose abbreviation begins an earlier
// segment, the searches 400 ms after typing and the cost request after a DRG choice, and a save
// right after typing.
#include <map>
#include <memory>

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/orders/code_entries.h"
#include "core/orders/solr_response.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/context_scope.h"
#include "ui/templates/dv_rich_inputs.h"
#include "ui/templates/dv_text_inputs.h"
#include "ui/templates/form_template_dialog.h"
#include "ui/templates/label_with_txt_input.h"
#include "ui/templates/template_form_tree.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {
using namespace std::chrono_literals;

constexpr const char* kComposition = "/encounter/encounter/composition";
constexpr const char* kIcd = "/solr/ICDALL/select";
// The leaves that use this search carry the link "Drg8", so the endpoint does not repeat the link
// text, whereas ICDALL stands in both. A reply registered under the link's own name would not be
// reached by the DRG search.
constexpr const char* kDrg = "/solr/drg1/select";
constexpr const char* kCost = "/emd/emd/getHicsCostList";
constexpr const char* kPatients = "/main/patient/search";

// Paths are built from `abv` and leave out the root, so b1 under a1 is "/a1/b1". The group d0 has
// max -1 and can repeat, which puts an index into its segment: "/a1/d1x:0/d1". Its abbreviation
// d1x begins with d1, the abbreviation of its child. The multi-select key test rests on that
// overlap, so renaming either one would leave that test passing without proving anything.
constexpr const char* kTree = R"({"id":"root","name":"Form","childs":[
  {"id":"n1","abv":"a1","name":"a1","localizedName":"Exam","type":"OBSERVATION","childs":[
    {"id":"b1","abv":"b1","name":"b1","localizedName":"Pain","type":"DV_ORDINAL","sort":1},
    {"id":"b2","abv":"b2","name":"b2","localizedName":"Grade","type":"DV_ORDINAL","codedTextType":"dropdown","sort":2},
    {"id":"b3","abv":"b3","name":"b3","localizedName":"Side","type":"DV_CODED_TEXT","codedTextType":"buttonGroup","sort":3},
    {"id":"b4","abv":"b4","name":"b4","localizedName":"Colour","type":"DV_CODED_TEXT","sort":4},
    {"id":"b5","abv":"b5","name":"b5","localizedName":"Shape","type":"DV_CODED_TEXT","codedTextType":"multiSelect","sort":5},
    {"id":"b6","abv":"b6","name":"b6","localizedName":"Other","type":"DV_CODED_TEXT","sort":6},
    {"id":"b7","abv":"b7","name":"b7","localizedName":"Smokes","type":"DV_BOOLEAN","divType":"checkBox","sort":7},
    {"id":"b8","abv":"b8","name":"b8","localizedName":"Drinks","type":"DV_BOOLEAN","sort":8},
    {"id":"b9","abv":"b9","name":"b9","localizedName":"Note","type":"DV_TEXT","sort":9},
    {"id":"c1","abv":"c1","name":"c1","localizedName":"Diagnosis","type":"DV_TEXT","valueSetType":"solr","valueSetLink":"ICDALL","sort":10},
    {"id":"c2","abv":"c2","name":"c2","localizedName":"Group","type":"DV_TEXT","valueSetType":"solr","valueSetLink":"Drg8","sort":11},
    {"id":"c3","abv":"c3","name":"c3","localizedName":"Relative","type":"DV_TEXT","valueSetType":"his","valueSetLink":"patient","sort":12},
    {"id":"c4","abv":"c4","name":"c4","localizedName":"Finding","type":"DV_TEXT","valueSetType":"elasticsearch","sort":13},
    {"id":"c5","abv":"c5","name":"c5","localizedName":"Loose","type":"DV_TEXT","valueSetType":"solr","sort":14},
    {"id":"c6","abv":"c6","name":"c6","localizedName":"Coded diagnosis","type":"DV_CODED_TEXT","valueSetType":"solr","valueSetLink":"Drg8","sort":15},
    {"id":"d0","abv":"d1x","name":"d1x","localizedName":"Signs","type":"CLUSTER","max":-1,"sort":16,"childs":[
      {"id":"d1","abv":"d1","name":"d1","localizedName":"Sign","type":"DV_CODED_TEXT","codedTextType":"multiSelect","sort":1},
      {"id":"d2","abv":"d2","name":"d2","localizedName":"Found","type":"DV_CODED_TEXT","codedTextType":"multiSelect",
       "valueSetLink":"findings","sort":2}]}]}]})";

// The ordinals are 1 and 3, not 1 and 2, so a test can tell a stored ordinal from a position in
// the list: the second choice must store 3. Just one code has a description, which is why a single
// help mark is expected among the segments.
constexpr const char* kOrdinals = R"({"inputs":[{"terminology":"local","codes":[
  {"value":"at1","label":"Mild","ordinal":1},
  {"value":"at2","label":"Severe","ordinal":3,"localizedDescriptions":[{"id":"en","value":"Very"}]}]}]})";
// These codes have no ordinal. A segment choice on them is therefore expected to store a null
// ordinal, while a radio choice stores the terminology "local" instead.
constexpr const char* kCodes = R"({"inputs":[{"terminology":"local","codes":[
  {"value":"x1","label":"Red"},{"value":"x2","label":"Blue"}]}]})";
constexpr const char* kText = R"({"inputs":[{"type":"TEXT"}]})";

// The list is keyed by abbreviation, not by path, so d1 and d2 are listed like the leaves directly
// under a1. Leaves with no entry, such as b8, b9 and c1 to c5, are built from the tree alone. The
// order counts in one place: the test without a repeat index takes front(), which is b1 with its
// ordinals.
KeyedList<TemplateInput> inputs() {
    KeyedList<TemplateInput> out;
    const std::pair<const char*, const char*> all[] = {
        {"b1", kOrdinals}, {"b2", kOrdinals}, {"b3", kCodes}, {"b4", kCodes}, {"b5", kCodes}, {"b6", kText},
        {"b7", R"({"localizedNames":[{"id":"en","value":"Smokes daily"}],"inputs":[]})"}, {"c6", kText},
        {"d1", kCodes}, {"d2", kText}};
    for (const auto& [abv, json] : all) out.emplace_back(abv, TemplateInput::fromJson(parseJsonOrThrow(json)));
    return out;
}

// `doc` is pasted in unescaped, so it must be one complete JSON object. The counts around it are
// fixed at one hit, and two documents in one string would contradict numFound.
std::string solrReply(const char* doc) {
    return std::string(R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[)") + doc + "]}}";
}
constexpr const char* kIcdDoc = R"({"id":"A00","_CODE":["A00"],"NAMEL":"Холер","NAMEF":"Cholera"})";
// Each field holds a different text, so an expected value shows where it came from: the stored
// code "g7" is the id, not drgcode "G1", and the stored value "A00 - Infections" joins icd10code
// and drgnamel.
constexpr const char* kDrgDoc = R"({"id":"g7","icd10code":"A00","drgnamel":"Infections","drgcode":"G1","hssubtypecode":"7"})";

// Each test gets a fresh window, and form() puts one dialog into it. Tests then reach a leaf's
// input by path with at(), act on it as a user would, and compare the provider's values through
// partsOf() and parts(). The listener's calls gather in `changes`.
class DvTextInputsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The translator is one object shared by the whole process, so texts left by an earlier
        // test are dropped before this test's few are installed. The expected labels and messages
        // below depend on exactly these entries.
        Translator::instance().clear();
        Translator::instance().install("en", {{"Yes", "Yes"}, {"No", "No"}, {"isRequired", "is required"},
                                              {"Elastic_search_not_implemented", "Elastic Search not implemented"}});
        Translator::instance().setLanguage("en");
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1200, 900);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        // The window owns the form, so resetting it destroys the inputs while the server fixture
        // still stands. Events left over are settled next, before the base class takes its own
        // parts down.
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Builds a form in the given mode and returns it ready for lookups; the window owns it, so
    // tests must not delete it. Keys in `initial` are written without the leading slash, as in
    // "a1/b9", while the provider's values carry it: "/a1/b9".
    FormTemplateDialog* form(DialogType mode = DialogType::create, const char* initial = nullptr) {
        FormTemplateDialogArgs args;
        args.templateId = "t1";
        args.templateRecord = Template(std::string("t1"), std::string("Form"));
        args.templateElement = TemplateElement::fromJson(parseJsonOrThrow(kTree));
        args.inputs = inputs();
        args.showButtons = true;
        args.visitId = "v1";
        args.dialogType = mode;
        if (initial) args.initialValues = parseJsonOrThrow(initial);
        // The callback keeps `this`, so the form must not outlive the fixture; TearDown sees to
        // that by dropping the window. Calls add up over the whole test, hence a test clears
        // `changes` before it counts.
        args.onValuesChanged = [this](const Json& values) { changes.push_back(values); };
        auto* made = new FormTemplateDialog(std::move(args), window_.get());
        // The main window takes ownership and deletes the central widget it had before. A second
        // call within one test would therefore invalidate the first form and every pointer taken
        // from it.
        window_->setCentralWidget(made);
        // Both loading flags must be down before the tree is searched. It is an EXPECT because the
        // ASSERT macros return without a value, which does not compile in a function that returns
        // a pointer.
        EXPECT_TRUE(test::waitFor([made] { return !made->provider().isTemplateLoading() && !made->provider().isLoading(); }));
        test::settle();
        // at() can find just those tiles that exist as widgets, so the contents are built in full
        // here and the layout is settled before any test clicks by position.
        for (auto* content : made->findChildren<tmplform::Content*>()) content->buildAll();
        test::settleLayout(made);
        return made;
    }
    // The input of the leaf at `path`.
    template <class T> static T* at(FormTemplateDialog* f, const char* path) {
        // The path must match exactly, so the tile of an enclosing group, which also contains the
        // leaf's widgets, is passed over. The result is null when no tile has the path or when the
        // tile holds no T. Tests that use the result directly rely on both being there.
        for (auto* tile : f->findChildren<tmplform::FormTemplateListTile*>())
            if (tile->path() == path) return tile->findChild<T*>();
        return nullptr;
    }
    // The keys of a node and their values as JSON texts, in key order.
    using Parts = std::map<std::string, std::string>;
    static Parts partsOf(FormTemplateDialog* f, const std::string& path) {
        Parts out;
        const Json& values = f->provider().values();
        // The key must be the path itself or the path followed by "|". A bare prefix test would
        // let "/a1/d1" also take in "/a1/d1x:0/d1|code". Values are kept as dumped JSON, so the
        // text "3" and the number 3 stay different, and a null shows as null.
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key() == path || it.key().starts_with(path + "|")) out[it.key()] = it->dump();
        return out;
    }
    // The expected values go through the same dump and the same sorted map as the actual ones.
    // Spacing and the order of keys in a test's JSON therefore do not matter, but the kind of each
    // value does.
    static Parts parts(const Json& expected) {
        Parts out;
        for (auto it = expected.begin(); it != expected.end(); ++it) out[it.key()] = it->dump();
        return out;
    }
    static Parts parts(const char* expected) { return parts(parseJsonOrThrow(expected)); }

    std::unique_ptr<QMainWindow> window_;
    std::vector<Json> changes;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::DvTextInputsTest;
using namespace std::chrono_literals;

TEST_F(DvTextInputsTest, EachPresentationGetsItsControl) {
    FormTemplateDialog* f = form();
    struct Case {
        const char* path;
        const char* control;  // object name; nullptr: none
    };
    const Case cases[] = {
        {"/a1/b1", "segmentButtons"},        // an ordinal without a presentation
        {"/a1/b2", "dvCodedTextDropdown"},
        {"/a1/b3", "segmentButtons"},
        {"/a1/b4", "dvCodedTextRadio"},
        {"/a1/b5", "dvCodedTextRadio"},      // multi-select whose parent cannot repeat
        {"/a1/b6", "dvText"},                // answered as free text
        {"/a1/d1x:0/d2", "dvMultiCodedText"},  // an outside value set answered as text, repeatable parent
    };
    // The null checks are ASSERTs because the next line dereferences the result; a missing control
    // ends the test with its path in the message instead of crashing it.
    for (const Case& c : cases) {
        auto* coded = at<DvCodedText>(f, c.path);
        ASSERT_NE(coded, nullptr) << c.path;
        ASSERT_NE(coded->control(), nullptr) << c.path;
        EXPECT_EQ(coded->control()->objectName(), c.control) << c.path;
    }
    // d2 names a value set but its input has no codes, so the multi-select is built with no boxes.
    // The control is still that of a multi-select because the parent group can repeat.
    EXPECT_TRUE(at<DvCodedText>(f, "/a1/d1x:0/d2")->multiSelect()->boxes().empty()) << "nothing can be chosen";
    auto* segments = at<DvCodedText>(f, "/a1/b1")->segments();
    ASSERT_EQ(segments->segments().size(), 2u);
    EXPECT_EQ(segments->findChildren<QWidget*>("segmentHelp").size(), 1u);
    EXPECT_EQ(segments->segments()[1]->toolTip(), "Very");

    EXPECT_NE(at<DvText>(f, "/a1/c5")->field(), nullptr) << "a search without a link is a plain field";
    EXPECT_EQ(at<DvText>(f, "/a1/c4")->notice()->text(), "Elastic Search not implemented");
    EXPECT_NE(at<DvText>(f, "/a1/c1")->listButton(), nullptr);
    EXPECT_EQ(at<DvText>(f, "/a1/c3")->listButton(), nullptr);
    // The input's localized name replaces the node's: the tree says "Smokes", the input says
    // "Smokes daily", and the label shows the latter.
    EXPECT_EQ(at<DvBoolean>(f, "/a1/b7")->findChild<QLabel*>("dvBooleanLabel")->text(), "Smokes daily");
}

TEST_F(DvTextInputsTest, ChoicesWriteTheKeysOfTheirKind) {
    FormTemplateDialog* f = form();
    // Counts the provider's own change signal, which is separate from the listener's list
    // `changes`. The radio part below needs both, since a single choice there must reach the
    // listener without raising this signal.
    QSignalSpy redraws(&f->provider(), &FormTemplateDialogProvider::changed);

    // Segments store the ordinal whatever the RM type, and no terminology.
    QTest::mouseClick(at<DvCodedText>(f, "/a1/b1")->segments()->segments()[1], Qt::LeftButton);
    EXPECT_EQ(partsOf(f, "/a1/b1"),
              parts(R"({"/a1/b1|code":"at2","/a1/b1|value":"Severe","/a1/b1|ordinal":3})"));
    SegmentButtons* sides = at<DvCodedText>(f, "/a1/b3")->segments();
    QTest::mouseClick(sides->segments()[0], Qt::LeftButton);
    EXPECT_EQ(partsOf(f, "/a1/b3"),
              parts(R"({"/a1/b3|code":"x1","/a1/b3|value":"Red","/a1/b3|ordinal":null})"));
    EXPECT_TRUE(sides->segments()[0]->isChecked());
    EXPECT_TRUE(sides->segments()[0]->text().startsWith(QStringLiteral("\u2713")));
    QTest::mouseClick(sides->segments()[1], Qt::LeftButton);
    EXPECT_FALSE(sides->segments()[0]->isChecked()) << "one at a time";

    // An ordinal dropdown.
    AppDropdown* grade = at<DvCodedText>(f, "/a1/b2")->dropdown();
    grade->openMenu();
    ASSERT_NE(grade->menu(), nullptr);
    // The first action must be the first code, Mild with ordinal 1. A blank entry ahead of the
    // codes would shift the choices and break this step.
    grade->menu()->actions().at(0)->trigger();
    test::settle();
    EXPECT_EQ(partsOf(f, "/a1/b2"),
              parts(R"({"/a1/b2|code":"at1","/a1/b2|value":"Mild","/a1/b2|ordinal":1})"));

    // A radio choice: terminology, code and label; told to the listener without a redraw; a
    // second click unmarks and removes, told to no one.
    AppRadioGroup* colour = at<DvCodedText>(f, "/a1/b4")->radioGroup();
    // The segment and dropdown choices above have already been counted, so both counters start
    // again here and the numbers below belong to the radio clicks alone.
    redraws.clear();
    changes.clear();
    QTest::mouseClick(colour->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(partsOf(f, "/a1/b4"),
              parts(R"({"/a1/b4|terminology":"local","/a1/b4|code":"x2","/a1/b4|value":"Blue"})"));
    EXPECT_TRUE(colour->buttons()[1]->isChecked());
    EXPECT_EQ(redraws.count(), 0) << "no visibility changed";
    EXPECT_EQ(changes.size(), 1u);
    QTest::mouseClick(colour->buttons()[1], Qt::LeftButton);
    EXPECT_TRUE(partsOf(f, "/a1/b4").empty());
    EXPECT_FALSE(colour->buttons()[1]->isChecked());
    EXPECT_EQ(changes.size(), 1u) << "a removal tells no one";

    // Booleans: the box stores its state; Yes and No store the text, a second click removes.
    QTest::mouseClick(at<DvBoolean>(f, "/a1/b7")->checkbox(), Qt::LeftButton);
    // The state is stored as the text "true", not as a JSON boolean, so this comparison fails if
    // the kind of value changes. Yes and No below follow the same rule.
    EXPECT_EQ(f->provider().values()["/a1/b7"], "true");
    EXPECT_TRUE(at<DvBoolean>(f, "/a1/b7")->checkbox()->value());
    AppRadioGroup* yesNo = at<DvBoolean>(f, "/a1/b8")->yesNo();
    EXPECT_EQ(yesNo->buttons()[0]->parentWidget()->findChild<QLabel*>()->text(), "Yes");
    QTest::mouseClick(yesNo->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(f->provider().values()["/a1/b8"], "false");
    QTest::mouseClick(yesNo->buttons()[0], Qt::LeftButton);
    EXPECT_EQ(f->provider().values()["/a1/b8"], "true");
    QTest::mouseClick(yesNo->buttons()[0], Qt::LeftButton);
    EXPECT_FALSE(f->provider().values().contains("/a1/b8"));
}

TEST_F(DvTextInputsTest, InViewModeNoInputTakesAnAnswer) {
    // The stored answers cover a chosen radio code, a Yes, and the text "maybe", which is neither
    // "true" nor "false" and so must leave the box unticked.
    FormTemplateDialog* f = form(DialogType::view, R"({"a1/b4|code":"x1","a1/b8":"true","a1/b7":"maybe"})");
    // A copy taken after the form has opened. Anything the form writes while opening is part of
    // it, so the later comparison judges the clicks alone.
    const Json before = f->provider().values();
    // The unchosen button goes first and then the chosen one. This covers both ways a click could
    // act: writing another code, and unmarking the stored one.
    QTest::mouseClick(at<DvCodedText>(f, "/a1/b4")->radioGroup()->buttons()[1], Qt::LeftButton);
    QTest::mouseClick(at<DvCodedText>(f, "/a1/b4")->radioGroup()->buttons()[0], Qt::LeftButton);
    QTest::mouseClick(at<DvBoolean>(f, "/a1/b7")->checkbox(), Qt::LeftButton);
    QTest::mouseClick(at<DvBoolean>(f, "/a1/b8")->yesNo()->buttons()[0], Qt::LeftButton);
    for (QToolButton* segment : at<DvCodedText>(f, "/a1/b1")->segments()->segments()) segment->click();
    DvMultiCodedText* signs = at<DvCodedText>(f, "/a1/d1x:0/d1")->multiSelect();
    QTest::mouseClick(signs->boxes()[0], Qt::LeftButton);
    EXPECT_EQ(f->provider().values(), before);
    EXPECT_TRUE(at<DvCodedText>(f, "/a1/b4")->radioGroup()->buttons()[0]->isChecked());
    EXPECT_TRUE(at<DvBoolean>(f, "/a1/b8")->yesNo()->buttons()[0]->isChecked());
    EXPECT_FALSE(at<DvBoolean>(f, "/a1/b7")->checkbox()->value()) << "another stored text is not a tick";
    EXPECT_TRUE(signs->selected().empty());
}

// The path is "/a1/d1x:0/d1". Looking for the first "d1" would land in the segment "d1x:0" of the
// parent and spoil the key. The index to replace is the one in the parent's segment, so the second
// choice goes to "/a1/d1x:1/d1|code".
TEST_F(DvTextInputsTest, MultiSelectKeysReplaceTheParentsIndexNotTheAbbreviationsFirstOccurrence) {
    FormTemplateDialog* f = form();
    DvMultiCodedText* signs = at<DvCodedText>(f, "/a1/d1x:0/d1")->multiSelect();
    ASSERT_EQ(signs->boxes().size(), 2u);
    QTest::mouseClick(signs->boxes()[0], Qt::LeftButton);
    QTest::mouseClick(signs->boxes()[1], Qt::LeftButton);
    EXPECT_EQ(f->provider().values()["/a1/d1x:0/d1|code"], "x1");
    EXPECT_EQ(f->provider().values()["/a1/d1x:1/d1|code"], "x2");
    // Unmarking the first of two choices moves the other one down: x2 goes from index 1 to index
    // 0, and the key at index 1 must go, or the same choice would be stored twice.
    QTest::mouseClick(signs->boxes()[0], Qt::LeftButton);
    EXPECT_EQ(f->provider().values()["/a1/d1x:0/d1|code"], "x2");
    EXPECT_FALSE(f->provider().values().contains("/a1/d1x:1/d1|code"));
}

// The path here, "/a1/d1", has no index that could be counted up, so two choices would share one
// key. The second toggle must therefore replace the first, in the boxes as well as in the values.
TEST_F(DvTextInputsTest, WithoutARepeatIndexOneChoiceAtATimeIsShownAndStored) {
    FormTemplateDialog* f = form();
    FormTemplateInheritedWidget tile;
    tile.path = "/a1/d1";
    tile.node = std::make_shared<TemplateElementChild>();
    tile.node->abv = "d1";
    tile.input = f->provider().inputs().front().second;
    QWidget host(window_.get());
    // The input is not given a path of its own, yet its keys start with "/a1/d1", so it takes the
    // path from this scope. The scope has to be on the host before the input is built. The input
    // is declared after the host and is destroyed first, so the host does not delete it again.
    new ContextScope<FormTemplateInheritedWidget>(&host, tile);
    DvMultiCodedText input({DropdownItem(QStringLiteral("Red"), QStringLiteral("x1")),
                            DropdownItem(QStringLiteral("Blue"), QStringLiteral("x2"))},
                           Json::object(), f->provider(), &host);
    input.toggle(0);
    input.toggle(1);
    ASSERT_EQ(input.selected().size(), 1u);
    EXPECT_EQ(input.selected()[0].value, QStringLiteral("x2"));
    EXPECT_FALSE(input.boxes()[0]->value());
    EXPECT_EQ(f->provider().values()["/a1/d1|code"], "x2");
}

TEST_F(DvTextInputsTest, TypedTextIsWrittenAfterAPause) {
    // Time for the delayed writes moves by advance() alone, so the test can stop 1 ms short of the
    // pause. It is set up before the form so that the form's timers run on it.
    ManualTimers time;
    FormTemplateDialog* f = form(DialogType::create, R"({"a1/b6|value":"Earlier","a1/b9":42})");
    LabelWithTxtInput* note = at<DvText>(f, "/a1/b9")->field();
    EXPECT_EQ(note->text(), "42") << "a number shows as text";
    EXPECT_GE(note->field()->minimumHeight(), 32);
    LabelWithTxtInput* other = at<DvCodedText>(f, "/a1/b6")->text()->field();
    EXPECT_EQ(other->text(), "Earlier") << "a free-text answer shows again";

    note->controller()->setText(QStringLiteral("Calm"));
    time.advance(399ms);
    // After 399 ms the stored value is still the number 42; the next millisecond replaces it with
    // the text "Calm". A stored number thus becomes text once the field is edited.
    EXPECT_EQ(f->provider().values()["/a1/b9"], 42);
    time.advance(1ms);
    EXPECT_EQ(f->provider().values()["/a1/b9"], "Calm");
    note->controller()->setText(QString());
    time.advance(400ms);
    EXPECT_FALSE(f->provider().values().contains("/a1/b9")) << "an emptied field loses its key";

    // The free text of a coded leaf: a new code on every change; an empty text stays as a value.
    QSignalSpy redraws(&f->provider(), &FormTemplateDialogProvider::changed);
    other->focusInput();
    other->controller()->setText(QStringLiteral("Dizzy"));
    time.advance(400ms);
    const auto first = partsOf(f, "/a1/b6");
    EXPECT_EQ(first.at("/a1/b6|terminology"), "\"external\"");
    EXPECT_EQ(first.at("/a1/b6|value"), "\"Dizzy\"");
    EXPECT_GE(redraws.count(), 1) << "a multiple write redraws";
    test::settle();
    // The write redraws the form and may replace its widgets, so the field is looked up again. The
    // earlier pointer must not be used after this point.
    other = at<DvCodedText>(f, "/a1/b6")->text()->field();
    other->controller()->setText(QString());
    time.advance(400ms);
    const auto second = partsOf(f, "/a1/b6");
    EXPECT_EQ(second.at("/a1/b6|value"), "\"\"");
    // The code changes although the text was emptied, so a code identifies one write and cannot be
    // used to recognise the same answer later.
    EXPECT_NE(second.at("/a1/b6|code"), first.at("/a1/b6|code"));
}

// The timers are held by hand and not advanced, so the pending write cannot have run by itself.
// The text reaches the request just because save() writes what is still waiting.
TEST_F(DvTextInputsTest, ASaveRightAfterTypingCarriesTheText) {
    ManualTimers time;
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    FormTemplateDialog* f = form();
    at<DvText>(f, "/a1/b9")->field()->controller()->setText(QStringLiteral("Stable"));
    EXPECT_TRUE(QCoro::waitFor(f->save()));
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kComposition);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(sent[0].body)["data"]["/a1/b9"], "Stable");
}

TEST_F(DvTextInputsTest, RequiredAndRangeMessages) {
    struct Case {
        bool required;
        const char* typed;
        std::optional<QString> message;
    };
    const QString range = QStringLiteral("Value must be between 1.0 and 10.0");
    // The comma case "5,5" passes as a number within the range, while 10.5 lies just above 10 and
    // fails. An empty text fails when the field is required and otherwise skips the range check.
    const Case cases[] = {
        {true, "5", std::nullopt}, {true, "0", range}, {true, "11", range}, {true, "5,5", std::nullopt},
        {true, "10.5", range},     {true, "", QStringLiteral("⚠️  is required")}, {false, "", std::nullopt},
    };
    for (const Case& c : cases) {
        LabelWithTxtInput::Options o;
        o.required = c.required;
        o.range = TemplateValidator(1.0, std::string(">="), 10.0, std::string("<="));
        LabelWithTxtInput input(std::move(o), nullptr, window_.get());
        input.controller()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(input.validate(), c.message) << c.typed << " " << c.required;
    }
}

TEST_F(DvTextInputsTest, SearchesRunAPauseAfterTypingAndAChoiceWritesTheDocument) {
    ManualTimers time;
    stub->on("GET", HIS_LOCAL::kIcd, StubReply::json(HIS_LOCAL::solrReply(HIS_LOCAL::kIcdDoc)));
    stub->on("GET", HIS_LOCAL::kDrg, StubReply::json(HIS_LOCAL::solrReply(HIS_LOCAL::kDrgDoc)));
    stub->on("POST", HIS_LOCAL::kPatients, StubReply::json(R"({"data":[{"id":"p9","firstName":"Bat","lastName":"Dorj"}],"totalCount":1})"));
    stub->on("POST", HIS_LOCAL::kCost, StubReply::json("not a list", 500));
    FormTemplateDialog* f = form();
    struct Case {
        const char* path;
        const char* method;
        const char* endpoint;
    };
    for (const Case& c : {Case{"/a1/c1", "GET", HIS_LOCAL::kIcd}, Case{"/a1/c2", "GET", HIS_LOCAL::kDrg},
                          Case{"/a1/c3", "POST", HIS_LOCAL::kPatients}}) {
        SCOPED_TRACE(c.path);
        AppAutoCompleteAsync* search = at<DvText>(f, c.path)->search();
        ASSERT_NE(search, nullptr);
        search->input()->setFocus();
        // Two keys are typed while the time stands still, so they fall within one pause and must
        // lead to one request, not two.
        QTest::keyClicks(search->input(), "A0");
        time.advance(399ms);
        // Gives a request sent too early the chance to arrive before the check that there is none;
        // without it that check could pass too soon.
        test::settle();
        EXPECT_TRUE(stub->requestsTo(c.method, c.endpoint).empty());
        time.advance(1ms);
        ASSERT_TRUE(test::waitFor([&] { return !search->suggestions().empty(); }));
        EXPECT_EQ(stub->requestsTo(c.method, c.endpoint).size(), 1u);
        search->choose(search->suggestions().front());
    }
    // This is a reference to the live values, read after all three choices. The copy `chosen`
    // further down is what stays fixed while the cost reply comes in.
    const Json& values = f->provider().values();
    EXPECT_EQ(partsOf(f, "/a1/c1"),
              parts(Json{{"/a1/c1|code", "A00"}, {"/a1/c1|terminology", "external"},
                    {"/a1/c1|value", ICD10::fromJson(parseJsonOrThrow(HIS_LOCAL::kIcdDoc)).getIcd10WithCode()}}));
    EXPECT_EQ(values["/a1/c2|value"], "A00 - Infections");
    EXPECT_EQ(values["/a1/c2|code"], "g7");
    EXPECT_EQ(values["/a1/c3"], "p9") << "a record search stores the id";

    // The cost list is asked after the DRG choice; its failed reply changes nothing.
    const Json chosen = values;
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", HIS_LOCAL::kCost).size() == 1; }));
    // The reply has to be in before the values are compared, or they would match simply because
    // nothing had arrived yet. The stub answers with status 500 and a body that is no JSON.
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(f->provider().values(), chosen);
}

TEST_F(DvTextInputsTest, ADiagnosisPickOnACodedLeafStoresTheEntry) {
    FormTemplateDialog* f = form();
    DvText* text = at<DvCodedText>(f, "/a1/c6")->text();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->listButton(), nullptr);
    // Hands the document over directly, without opening the list. The three keys written match
    // those of a search choice on a DV_TEXT leaf, although this leaf is coded.
    text->pickDocument(parseJsonOrThrow(HIS_LOCAL::kDrgDoc));
    EXPECT_EQ(partsOf(f, "/a1/c6"),
              parts(Json{{"/a1/c6|terminology", "external"}, {"/a1/c6|code", "g7"}, {"/a1/c6|value", "A00 - Infections"}}));
}

TEST_F(DvTextInputsTest, AFailedSearchOffersNothing) {
    ManualTimers time;
    stub->on("GET", HIS_LOCAL::kIcd, StubReply::json("down", 500));
    FormTemplateDialog* f = form();
    AppAutoCompleteAsync* search = at<DvText>(f, "/a1/c1")->search();
    search->input()->setFocus();
    QTest::keyClicks(search->input(), "A0");
    time.advance(400ms);
    // The request, its reply and the resulting events are awaited in turn. The suggestions are
    // empty from the start, so an earlier check would say nothing about the failure.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("GET", HIS_LOCAL::kIcd).size() == 1; }));
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(search->suggestions().empty());
    EXPECT_FALSE(f->provider().values().contains("/a1/c1|code"));
}

} // namespace
} // namespace his
