// The multiple-choice and rich-text inputs inside a template form: stored choices read back by
// position, the same on every update, a choice without a code, toggling that rewrites the
// positions from 0; the rich text written once 500 ms after the last change, carried by a Save
// right after typing and by the input's removal, an empty or unreadable stored value opening an
// empty editor and a stored list showing its formatting.
#include <memory>

#include <QFont>
#include <QMainWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/templates/dv_rich_inputs.h"
#include "ui/templates/form_template_dialog.h"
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

// The tests open a template form with one multiple-choice code and one rich text, and compare the
// widgets with the provider's values, a flat map from path to value. form() builds the dialog and
// returns once it is loaded, fully built and laid out; choices() and quill() then find the two
// inputs. Clicks change the map at once, while typed text reaches it after a delay, on a save or
// when the editor is removed. Each reported change is also kept in `changes`. Tests that depend on
// the delay create ManualTimers before the form.
constexpr const char* kComposition = "/encounter/encounter/composition";

// a1 / a2 (repeatable) / a3 a multiple-choice code; a4 a rich text.
constexpr const char* kTree = R"({"id":"root","name":"Notes","childs":[
  {"id":"n1","abv":"a1","name":"a1","localizedName":"Exam","type":"OBSERVATION","childs":[
    {"id":"n2","abv":"a2","name":"a2","localizedName":"Signs","type":"CLUSTER","max":-1,"sort":1,"childs":[
      {"id":"n3","abv":"a3","name":"a3","localizedName":"Sign","type":"DV_CODED_TEXT","codedTextType":"multiSelect"}]},
    {"id":"n4","abv":"a4","name":"a4","localizedName":"Narrative","type":"DV_TEXT","divType":"html","sort":2}]}]})";

// Three codes for the node a3. Only Rash has a description, so only one help mark is expected.
constexpr const char* kInputs = R"({"a3":{"localizedNames":[{"id":"en","value":"Sign"}],
  "inputs":[{"type":"CODED_TEXT","terminology":"local","codes":[{"value":"at1","label":"Cough"},
    {"value":"at2","label":"Rash","localizedDescriptions":[{"id":"en","value":"On the skin"}]},
    {"value":"at3","label":"Fever"}]}]}})";

// Turns each top-level key into an entry of the list. The key has to be the code of a node in
// kTree, here a3, for the input to find its codes.
KeyedList<TemplateInput> inputs() {
    KeyedList<TemplateInput> out;
    const Json all = parseJsonOrThrow(kInputs);
    for (auto it = all.begin(); it != all.end(); ++it) out.emplace_back(it.key(), TemplateInput::fromJson(*it));
    return out;
}

// Writes each item as "label=value" so that order and content are compared together. An item
// without a value gets "-", as in "Typed=-".
std::vector<QString> labels(const std::vector<DropdownItem>& items) {
    std::vector<QString> out;
    for (const auto& item : items) out.push_back(item.label + QLatin1Char('=') + item.value.value_or(QStringLiteral("-")));
    return out;
}

// Fixture that owns the window and records the form's changes, toasts and popups.
class DvRichInputsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1200, 900);
        window_->show();
        test::settle();
    }
    // The window goes first: an editor with unwritten text still writes it when it is destroyed,
    // and that needs the rest of the fixture alive.
    void TearDown() override {
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    FormTemplateDialog* form(const char* initial = nullptr) {
        FormTemplateDialogArgs args;
        args.templateId = "t1";
        args.templateRecord = Template(std::string("t1"), std::string("Notes"));
        args.templateElement = TemplateElement::fromJson(parseJsonOrThrow(kTree));
        args.inputs = inputs();
        args.showButtons = true;
        args.visitId = "v1";
        // Left unset without an argument, which gives a form with nothing filled in.
        if (initial) args.initialValues = parseJsonOrThrow(initial);
        // Keeps a copy of the values for each report, so a test can count the writes. The callback
        // holds `this`, so the form must not outlive the fixture.
        args.onValuesChanged = [this](const Json& values) { changes.push_back(values); };
        auto* made = new FormTemplateDialog(std::move(args), window_.get());
        // Replaces the form of an earlier call, whose pointer is not to be used any more.
        window_->setCentralWidget(made);
        // The content is built again once the tree and the answers are read; then every leaf is
        // built, as when scrolled into view, and laid out.
        EXPECT_TRUE(test::waitFor([made] { return !made->provider().isTemplateLoading() && !made->provider().isLoading(); }));
        test::settle();
        for (auto* content : made->findChildren<tmplform::Content*>()) content->buildAll();
        test::settleLayout(made);
        // A loaded machine can leave the last layout pass for later: a box squeezed to no height
        // takes no click.
        EXPECT_TRUE(test::waitFor([made] {
            for (const auto* input : made->findChildren<DvMultiCodedText*>())
                if (input->height() < input->minimumSizeHint().height()) return false;
            return true;
        }));
        return made;
    }
    static DvMultiCodedText* choices(FormTemplateDialog* f) { return f->findChild<DvMultiCodedText*>(); }
    // Searches again on each call, so after the editor is deleted it does not hand out the old
    // pointer.
    static DvQuill* quill(FormTemplateDialog* f) { return f->findChild<DvQuill*>(); }

    std::unique_ptr<QMainWindow> window_;
    std::vector<Json> changes;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::DvRichInputsTest;
using namespace std::chrono_literals;

// The positions 0 and 2 leave a gap at 1, which must not cut the reading short or add an empty
// choice.
TEST_F(DvRichInputsTest, StoredChoicesAtZeroAndTwoShowTheFirstAndThirdInThatOrder) {
    FormTemplateDialog* f = form(R"({"a1/a2:0/a3|code":"at3","a1/a2:0/a3|value":"Fever",
                                     "a1/a2:2/a3|code":"at1","a1/a2:2/a3|value":"Cough"})");
    ASSERT_EQ(f->findChildren<DvMultiCodedText*>().size(), 1u) << "one input for all the node's repeats";
    DvMultiCodedText* input = choices(f);
    // The selection follows the stored positions, so Fever at 0 comes before Cough at 2. The boxes
    // below follow the order of the codes: Cough, Rash, Fever.
    EXPECT_EQ(HIS_LOCAL::labels(input->selected()), (std::vector<QString>{"Fever=at3", "Cough=at1"}));
    ASSERT_EQ(input->boxes().size(), 3u);
    EXPECT_TRUE(input->boxes()[0]->value());
    EXPECT_FALSE(input->boxes()[1]->value());
    EXPECT_TRUE(input->boxes()[2]->value());
    EXPECT_EQ(input->findChildren<QWidget*>("dvMultiCodedTextHelp").size(), 1u);
    EXPECT_EQ(input->findChild<QWidget*>("dvMultiCodedTextHelp")->toolTip(), "On the skin");
    EXPECT_EQ(f->findChild<tmplform::FormTemplateListTile*>()->removeButton(), nullptr) << "a multiple choice has neither";

    // The same values are given twice more. Entries that were added instead of replaced would make
    // the list grow from two to six.
    input->setValues(f->provider().values());
    input->setValues(f->provider().values());
    EXPECT_EQ(HIS_LOCAL::labels(input->selected()), (std::vector<QString>{"Fever=at3", "Cough=at1"}));
}

TEST_F(DvRichInputsTest, AValueWithoutACodeIsAChoiceWithoutValue) {
    FormTemplateDialog* f = form(R"({"a1/a2:1/a3|value":"Typed"})");
    // The text is kept as the label and the value stays unset, which labels() shows as "-".
    EXPECT_EQ(HIS_LOCAL::labels(choices(f)->selected()), (std::vector<QString>{"Typed=-"}));
}

// Follows two ticks and two unticks through the stored paths, where each choice takes one repeat
// of a2.
TEST_F(DvRichInputsTest, TickingAndUntickingRewritesThePositionsFromZero) {
    FormTemplateDialog* f = form();
    DvMultiCodedText* input = choices(f);
    QTest::mouseClick(input->boxes()[0], Qt::LeftButton);
    QTest::mouseClick(input->boxes()[2], Qt::LeftButton);
    const Json& values = f->provider().values();
    // Positions count the ticked choices and not the boxes: the third box is stored at 1. The
    // provider's paths begin with a slash, which the initial values leave out.
    EXPECT_EQ(values["/a1/a2:0/a3|code"], "at1");
    EXPECT_EQ(values["/a1/a2:1/a3|code"], "at3");
    EXPECT_EQ(values["/a1/a2:1/a3|value"], "Fever");
    EXPECT_EQ(values["/a1/a2:1/a3|terminology"], "local");
    QTest::mouseClick(input->boxes()[0], Qt::LeftButton);
    // Fever moves from position 1 to 0, so no gap is left where Cough was.
    EXPECT_EQ(f->provider().values()["/a1/a2:0/a3|code"], "at3");
    // All three parts of the old position have to go. One left behind would be half a choice.
    for (const char* gone : {"/a1/a2:1/a3|code", "/a1/a2:1/a3|value", "/a1/a2:1/a3|terminology"})
        EXPECT_FALSE(f->provider().values().contains(gone)) << gone;
    EXPECT_FALSE(input->boxes()[0]->value());
    EXPECT_TRUE(input->boxes()[2]->value());
    QTest::mouseClick(input->boxes()[2], Qt::LeftButton);
    // With the last choice gone, no path that contains the node may remain, whatever its position.
    for (auto it = f->provider().values().begin(); it != f->provider().values().end(); ++it)
        EXPECT_EQ(it.key().find("/a3"), std::string::npos) << it.key();
}

TEST_F(DvRichInputsTest, ThreeCharactersWithinHalfASecondWriteOnceAfterTheLast) {
    // Has to come before the form, so that the editor's delay runs on this clock.
    ManualTimers time;
    FormTemplateDialog* f = form();
    QTextEdit* editor = quill(f)->editor();
    EXPECT_TRUE(editor->document()->isEmpty());
    EXPECT_EQ(quill(f)->height(), DvQuill::kHeight);
    // Changes reported while the form was being built are not part of the count.
    changes.clear();
    QTest::keyClicks(editor, "a");
    time.advance(200ms);
    QTest::keyClicks(editor, "b");
    time.advance(200ms);
    QTest::keyClicks(editor, "c");
    // The keys come at 0, 200 and 400 ms, and each restarts the delay. At 899 ms nothing is
    // written yet; the next millisecond makes 500 since the last key. A delay that ran from the
    // first key would have fired at 500.
    time.advance(499ms);
    EXPECT_TRUE(changes.empty());
    time.advance(1ms);
    ASSERT_EQ(changes.size(), 1u);
    // The value is a text that holds a JSON list, not a list itself, and the editor ends it with a
    // line break.
    EXPECT_EQ(f->provider().values()["/a1/a4"], R"([{"insert":"abc\n"}])");
}

TEST_F(DvRichInputsTest, ASaveRightAfterTypingCarriesTheText) {
    // The clock is never advanced in this test, so the text can reach the request only because the
    // save writes it first.
    ManualTimers time;
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    FormTemplateDialog* f = form();
    QTest::keyClicks(quill(f)->editor(), "Stable");
    EXPECT_TRUE(QCoro::waitFor(f->save()));
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kComposition);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(sent[0].body)["data"]["/a1/a4"], R"([{"insert":"Stable\n"}])");
    // Nothing may be left waiting, or the same text would be written a second time later.
    EXPECT_FALSE(quill(f)->writePending());
}

TEST_F(DvRichInputsTest, ARemovedEditorWritesWhatWasPending) {
    ManualTimers time;
    FormTemplateDialog* f = form();
    QTest::keyClicks(quill(f)->editor(), "Kept");
    ASSERT_TRUE(quill(f)->writePending());
    // The delay has not run out, so the write comes from the removal itself. The provider belongs
    // to the form, which is still there to take it.
    delete quill(f);
    EXPECT_EQ(f->provider().values()["/a1/a4"], R"([{"insert":"Kept\n"}])");
}

TEST_F(DvRichInputsTest, AStoredListShowsItsFormattingAndAnUnreadableValueStaysAsStored) {
    // The list is escaped because it is stored as text inside the JSON.
    FormTemplateDialog* f = form(R"({"a1/a4":"[{\"insert\":\"Calm\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\n\"}]"})");
    test::settle();
    QTextDocument* document = quill(f)->editor()->document();
    // The closing line break of the stored list does not show up as an extra empty line.
    EXPECT_EQ(document->toPlainText(), "Calm");
    QTextCursor cursor(document);
    // A position inside the word, so the format read is that of a letter in "Calm".
    cursor.setPosition(2);
    EXPECT_GE(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(quill(f)->writePending()) << "loading is no change";

    // Two ways to be unreadable: a text that is no JSON at all, and valid JSON that is an object
    // instead of a list.
    for (const char* stored : {R"({"a1/a4":"plain words"})", R"({"a1/a4":"{\"insert\":\"x\"}"})"}) {
        SCOPED_TRACE(stored);
        FormTemplateDialog* other = form(stored);
        test::settle();
        EXPECT_TRUE(quill(other)->editor()->document()->isEmpty());
        // The empty editor must not write itself back on opening, as that would replace the stored
        // text.
        EXPECT_EQ(other->provider().values()["/a1/a4"], parseJsonOrThrow(stored)["a1/a4"]);
    }
}

} // namespace
} // namespace his
