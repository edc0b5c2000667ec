// The walk of a template tree through the form's widgets: repeats up to their bound and their
// removal with their answers and the text their fields still wait to write, the nodes that are
// never drawn, a node hidden by its rule keeping its answer, a notify that leaves the focused
// field alone and refreshes the others, the leaves built as they come into view, and a picture of
// a filled form with a repeated cluster.
#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/field_label.h"
#include "ui/templates/form_template_dialog.h"
#include "ui/templates/template_form_tree.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/picture_language.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using tmplform::FormTemplateListTile;
using tmplform::TemplateClusterLoop;

// s1 (up to three) holds the note t1; s2 holds the findings cluster c1 (up to two) with f1 and
// the nodes that are never drawn; d1 is shown while b1 is "true"; g1 is a two-row table.
constexpr const char* kTree = R"({"id":"root","name":"Visit","childs":[
  {"id":"n1","abv":"s1","localizedName":"Notes","type":"SECTION","max":3,"min":1,"sort":1,"childs":[
    {"id":"n2","abv":"t1","name":"t1","localizedName":"Note","type":"DV_TEXT","textLineCount":1}]},
  {"id":"n3","abv":"s2","localizedName":"Exam","type":"SECTION","sort":2,"childs":[
    {"id":"n4","abv":"c1","localizedName":"Findings","type":"CLUSTER","max":2,"sort":1,"childs":[
      {"id":"n5","abv":"f1","name":"f1","localizedName":"Finding","type":"DV_TEXT","textLineCount":1}]},
    {"id":"n6","abv":"h1","name":"h1","localizedName":"Hidden","type":"DV_TEXT","hidden":true,"sort":2},
    {"id":"n7","abv":"u1","name":"u1","type":"DV_TEXT","sort":3},
    {"id":"n8","abv":"i1","name":"i1","localizedName":"State","type":"ISM_TRANSITION","sort":4},
    {"id":"n9","abv":"w1","localizedName":"Without name","type":"DV_TEXT","sort":5},
    {"id":"n10","abv":"b1","name":"b1","localizedName":"Smoker","type":"DV_BOOLEAN","sort":6},
    {"id":"n11","abv":"d1","name":"d1","localizedName":"Packs","type":"DV_TEXT","sort":7,
     "visibleCondition":"{\"key\":\"n10\",\"operation\":\"eq\",\"value\":\"true\"}"},
    {"id":"n12","abv":"x1","name":"x1","localizedName":"Odd","type":"NO_SUCH_TYPE","sort":8}]},
  {"id":"n13","abv":"g1","localizedName":"Grid","type":"CLUSTER","collectionType":"table","sort":3,"childs":[
    {"id":"n14","abv":"g2","name":"g2","localizedName":"Left","type":"DV_TEXT","row":0,"column":0},
    {"id":"n15","abv":"g3","name":"g3","localizedName":"Right","type":"DV_TEXT","row":1,"column":1}]}]})";

// s1 holds the cluster c1 (up to three) of a line f1 and a rich text q1.
constexpr const char* kRepeatedNotes = R"({"id":"root","name":"Visit","childs":[
  {"id":"r1","abv":"s1","localizedName":"Exam","type":"SECTION","childs":[
    {"id":"r2","abv":"c1","localizedName":"Findings","type":"CLUSTER","max":3,"sort":1,"childs":[
      {"id":"r3","abv":"f1","name":"f1","localizedName":"Finding","type":"DV_TEXT","textLineCount":1,"sort":1},
      {"id":"r4","abv":"q1","name":"q1","localizedName":"Narrative","type":"DV_TEXT","divType":"html","sort":2}]}]}]})";

// Keyed by the abv of the nodes. Only c1 and f1 have an input; the other nodes do without one.
constexpr const char* kInputs = R"({"c1":{"localizedNames":[{"id":"en","value":"Findings"}]},
  "f1":{"localizedNames":[{"id":"en","value":"Finding"}]}})";

// The leaf tiles below root, or just those with the given abv. Leaves wait until they come into
// view, so all content is built first; otherwise tiles further down would be missing from the
// result. A test about that waiting must not call this.
std::vector<FormTemplateListTile*> leaves(QWidget* root, const char* abv = nullptr) {
    for (auto* content : root->findChildren<tmplform::Content*>()) content->buildAll();
    std::vector<FormTemplateListTile*> out;
    for (auto* tile : root->findChildren<FormTemplateListTile*>())
        if (!abv || tile->node()->abv == abv) out.push_back(tile);
    return out;
}

// Keeps the order of the tiles, so a comparison also checks the order in which they were found.
std::vector<std::string> pathsOf(const std::vector<FormTemplateListTile*>& tiles) {
    std::vector<std::string> out;
    for (auto* tile : tiles) out.push_back(tile->path());
    return out;
}

// The drawn instances of one cluster. The order is that of the widget search, so a test that needs
// first and second sorts them by node index.
std::vector<TemplateClusterLoop*> clusters(QWidget* root, const char* abv) {
    std::vector<TemplateClusterLoop*> out;
    for (auto* box : root->findChildren<TemplateClusterLoop*>())
        if (box->node()->abv == abv) out.push_back(box);
    return out;
}

// A control counts as not offered when it was never made, as in view mode, or when it is hidden
// itself. isHidden() does not depend on scrolling, so a button outside the visible part still
// counts as offered.
bool offered(const QWidget* control) { return control && !control->isHidden(); }

// Top edge in the coordinates of root, so widgets with different parents can be compared by
// height.
int topIn(const QWidget* root, const QWidget* widget) { return widget->mapTo(root, QPoint()).y(); }

class TemplateFormTreeTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        // The tests compare English labels such as "Findings", which kInputs stores under "en".
        Translator::instance().setLanguage("en");
        showWindow(QSize(1000, 800));
    }
    // Builds a form from a tree, the inputs of kInputs and, if given, stored answers. The window
    // owns the form as its central widget, so a second call replaces the first form, and pointers
    // into the old one must not be used any more.
    FormTemplateDialog* form(const char* initial = nullptr, DialogType mode = DialogType::create,
                             const char* tree = kTree) {
        FormTemplateDialogArgs args;
        args.templateId = "t1";
        args.templateRecord = Template(std::string("t1"), std::string("Visit"));
        args.templateElement = TemplateElement::fromJson(parseJsonOrThrow(tree));
        KeyedList<TemplateInput> inputs;
        const Json given = parseJsonOrThrow(kInputs);
        // The key of each entry becomes the key in the list, in the order in which the parsed
        // object is walked.
        for (auto it = given.begin(); it != given.end(); ++it) inputs.emplace_back(it.key(), TemplateInput::fromJson(*it));
        args.inputs = std::move(inputs);
        args.dialogType = mode;
        // Stored answers are given without a leading slash, as in "s2/d1", while the provider is
        // asked for "/s2/d1".
        if (initial) args.initialValues = parseJsonOrThrow(initial);
        auto* made = new FormTemplateDialog(std::move(args), window_.get());
        window_->setCentralWidget(made);
        test::settle();
        return made;
    }
};

} // namespace HIS_LOCAL

using HIS_LOCAL::TemplateFormTreeTest;

TEST_F(TemplateFormTreeTest, RepeatsAreAddedUpToTheirBoundAndThenOfferNoAdd) {
    FormTemplateDialog* f = form();
    // A leaf below a parent of up to three: two added, three in all.
    for (int added = 0; added < 2; ++added) {
        // Fetched anew in each pass, since every click adds a tile: one at first, two after the
        // first click.
        auto notes = HIS_LOCAL::leaves(f, "t1");
        ASSERT_EQ(notes.size(), std::size_t(added + 1));
        ASSERT_TRUE(HIS_LOCAL::offered(notes.back()->addButton())) << added;
        QTest::mouseClick(notes.back()->addButton(), Qt::LeftButton);
        test::settle();
    }
    const auto notes = HIS_LOCAL::leaves(f, "t1");
    // The index stands at s1 and not at t1: the leaf carries the button, but it is its parent
    // section that is repeated.
    EXPECT_EQ(HIS_LOCAL::pathsOf(notes), (std::vector<std::string>{"/s1:0/t1", "/s1:1/t1", "/s1:2/t1"}));
    // At the bound of three the button goes from all instances, not only from the last.
    for (auto* note : notes) EXPECT_FALSE(HIS_LOCAL::offered(note->addButton()));

    // A cluster of up to two counts its instances in its parent.
    auto findings = HIS_LOCAL::clusters(f, "c1");
    // Checked before the first element is used, as an empty result would be read out of range.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0]->label()->label(), "Findings");
    EXPECT_FALSE(HIS_LOCAL::offered(findings[0]->removeButton())) << "the first instance is not deleted";
    QTest::mouseClick(findings[0]->addButton(), Qt::LeftButton);
    test::settle();
    findings = HIS_LOCAL::clusters(f, "c1");
    ASSERT_EQ(findings.size(), 2u);
    // The added instance is placed right below the first, above the section's next leaf.
    std::sort(findings.begin(), findings.end(), [](auto* a, auto* b) { return a->node()->index < b->node()->index; });
    // Smoker is the next leaf drawn after the cluster, because h1, u1, i1 and w1 between them are
    // not drawn.
    const int smoker = HIS_LOCAL::topIn(f, HIS_LOCAL::leaves(f, "b1").at(0));
    EXPECT_LT(HIS_LOCAL::topIn(f, findings[0]), HIS_LOCAL::topIn(f, findings[1]));
    EXPECT_LT(HIS_LOCAL::topIn(f, findings[1]), smoker);
    for (auto* box : findings) EXPECT_FALSE(HIS_LOCAL::offered(box->addButton()));
    EXPECT_TRUE(HIS_LOCAL::offered(findings[1]->removeButton()));
    // Here the cluster itself repeats, so the index stands at c1 and its section s2 has none.
    EXPECT_EQ(HIS_LOCAL::pathsOf(HIS_LOCAL::leaves(f, "f1")), (std::vector<std::string>{"/s2/c1:0/f1", "/s2/c1:1/f1"}));

    // View mode offers neither control.
    FormTemplateDialog* view = form(nullptr, DialogType::view);
    // In view mode the buttons are not made at all, so the pointers are null and not merely
    // hidden.
    EXPECT_EQ(HIS_LOCAL::leaves(view, "t1").at(0)->addButton(), nullptr);
    EXPECT_EQ(HIS_LOCAL::clusters(view, "c1").at(0)->addButton(), nullptr);
}

TEST_F(TemplateFormTreeTest, RemovingAnInstanceDropsItsNodesAndAnswersAndKeepsItsSiblings) {
    // One answer in the first instance and one in another group, to show that the removal does not
    // reach beyond its own instance.
    FormTemplateDialog* f = form(R"({"s2/c1:0/f1":"Rash","g1/g2":"Kept"})");
    QTest::mouseClick(HIS_LOCAL::clusters(f, "c1").at(0)->addButton(), Qt::LeftButton);
    test::settle();
    auto findings = HIS_LOCAL::clusters(f, "c1");
    ASSERT_EQ(findings.size(), 2u);
    auto typed = HIS_LOCAL::leaves(f, "f1");
    ASSERT_EQ(typed.size(), 2u);
    test::typeKeys(typed[1]->input()->findChild<QLineEdit*>(), "Cough");
    // Written once the typing pauses.
    ASSERT_TRUE(test::waitFor([&] { return f->provider().values().contains("/s2/c1:1/f1"); }));
    // A second entry under the same field, with a suffix. The removal has to take it too, so
    // matching the bare path of the field alone would not be enough.
    f->provider().onSimpleValueChanged("/s2/c1:1/f1|code", "x");
    // The suffixed entry must not have changed the text itself.
    ASSERT_EQ(f->provider().values().value("/s2/c1:1/f1", ""), "Cough");

    QTest::mouseClick(findings[1]->removeButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(HIS_LOCAL::clusters(f, "c1").size(), 1u);
    const Json& values = f->provider().values();
    EXPECT_FALSE(values.contains("/s2/c1:1/f1"));
    EXPECT_FALSE(values.contains("/s2/c1:1/f1|code"));
    // The path of the first instance differs only in its index, 0 for 1, and must be left alone.
    EXPECT_EQ(values.value("/s2/c1:0/f1", ""), "Rash");
    EXPECT_EQ(values.value("/g1/g2", ""), "Kept");
    const auto left = HIS_LOCAL::leaves(f, "f1");
    ASSERT_EQ(left.size(), 1u);
    // The sibling must keep its text on screen as well as in the answers.
    EXPECT_EQ(left[0]->input()->findChild<QLineEdit*>()->text(), "Rash");

    // Added again, the index is handed out anew and its field starts empty.
    QTest::mouseClick(HIS_LOCAL::clusters(f, "c1").at(0)->addButton(), Qt::LeftButton);
    test::settle();
    const auto again = HIS_LOCAL::leaves(f, "f1");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1]->path(), "/s2/c1:1/f1");
    // Had the old answer survived the removal, this field would show "Cough", because the new
    // instance has the same path as the removed one.
    EXPECT_EQ(again[1]->input()->findChild<QLineEdit*>()->text(), "");
}

// Text typed into an instance and not yet written (the typing has not paused) goes with the
// instance: a field that writes it only as it goes (the rich text) does not write it back under the
// freed index, where the next instance would show it.
TEST_F(TemplateFormTreeTest, RemovingAnInstanceTakesTheTextStillWaitingInItsFields) {
    // Created before the form, so the delays of its fields run on this clock and only move when
    // the test advances it.
    ManualTimers time;  // the typing never pauses on its own
    // Uses the second tree, since only that one has a rich text beside the plain line in a
    // repeated cluster.
    FormTemplateDialog* f = form(R"({"s1/c1:0/f1":"Rash"})", DialogType::create, HIS_LOCAL::kRepeatedNotes);
    QTest::mouseClick(HIS_LOCAL::clusters(f, "c1").at(0)->addButton(), Qt::LeftButton);
    test::settle();
    auto findings = HIS_LOCAL::clusters(f, "c1");
    ASSERT_EQ(findings.size(), 2u);
    // Puts instance 1 at position 1; the first instance has no delete button to click.
    std::sort(findings.begin(), findings.end(), [](auto* a, auto* b) { return a->node()->index < b->node()->index; });
    const auto lines = HIS_LOCAL::leaves(f, "f1");
    const auto notes = HIS_LOCAL::leaves(f, "q1");
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(notes.size(), 2u);
    test::typeKeys(lines[1]->input()->findChild<QLineEdit*>(), "Cough");
    // The rich text is a QTextEdit, so it is looked up by that type and not as a line edit.
    QTest::keyClicks(notes[1]->input()->findChild<QTextEdit*>(), "Worse at night");
    // Confirms the starting point: were the text already written, the removal would only have to
    // drop an answer, and the late write would go untested.
    ASSERT_FALSE(f->provider().values().contains("/s1/c1:1/q1")) << "still waiting";

    QTest::mouseClick(findings[1]->removeButton(), Qt::LeftButton);
    // Several rounds, so that a write made while the removed fields are being destroyed would have
    // landed before the checks.
    for (int i = 0; i < 3; ++i) test::settle();
    // Asks the provider afresh on each call, so the same helper serves after the removal, after
    // the new instance and after the clock has moved.
    const auto answered = [f](const char* key) { return f->provider().values().contains(key); };
    EXPECT_FALSE(answered("/s1/c1:1/f1"));
    EXPECT_FALSE(answered("/s1/c1:1/q1"));
    EXPECT_EQ(f->provider().values().value("/s1/c1:0/f1", ""), "Rash");

    QTest::mouseClick(HIS_LOCAL::clusters(f, "c1").at(0)->addButton(), Qt::LeftButton);
    test::settle();
    const auto again = HIS_LOCAL::leaves(f, "q1");
    ASSERT_EQ(again.size(), 2u);
    // The freed index is given out again, so a late write under this path would appear in the new
    // instance.
    EXPECT_EQ(again[1]->path(), "/s1/c1:1/q1");
    test::settle();
    EXPECT_TRUE(again[1]->input()->findChild<QTextEdit*>()->document()->isEmpty());
    // Lets delays of up to a second run out. A timer left over from the removed fields would fire
    // now and write its text under the reused path.
    time.advance(std::chrono::seconds(1));
    EXPECT_FALSE(answered("/s1/c1:1/f1"));
    EXPECT_FALSE(answered("/s1/c1:1/q1"));
}

TEST_F(TemplateFormTreeTest, HiddenUnnamedAndTransitionNodesAreNotDrawnAndARuleKeepsTheAnswer) {
    FormTemplateDialog* f = form(R"({"s2/d1":"Two"})");
    // Missing are h1 (hidden), u1 (no localized name), i1 (a transition) and w1 (no name). d1 is
    // listed although its rule hides it: its tile is made and only kept out of sight.
    EXPECT_EQ(HIS_LOCAL::pathsOf(HIS_LOCAL::leaves(f)),
              (std::vector<std::string>{"/s1:0/t1", "/s2/c1:0/f1", "/s2/b1", "/s2/d1", "/s2/x1", "/g1/g2", "/g1/g3"}));
    // An unknown type draws its label row and nothing below it.
    EXPECT_EQ(HIS_LOCAL::leaves(f, "x1").at(0)->input(), nullptr);
    HIS_LOCAL::FormTemplateListTile* packs = HIS_LOCAL::leaves(f, "d1").at(0);
    // b1 has no answer yet, so the rule "n10 equals true" is not met. The rule names the node by
    // its id, while the answer is stored under the path "/s2/b1".
    EXPECT_TRUE(packs->isHidden());
    f->provider().onCheckboxChange("/s2/b1", "true");
    test::settle();
    // The same tile is followed all the way, so the rule shows and hides it in place.
    EXPECT_FALSE(packs->isHidden());
    f->provider().onCheckboxChange("/s2/b1", "false");
    test::settle();
    EXPECT_TRUE(packs->isHidden());
    // "Two" was there before the node was ever shown and must outlast being shown and hidden
    // again.
    EXPECT_EQ(f->provider().getValues().value("/s2/d1", ""), "Two") << "a hidden node keeps its answer";
}

TEST_F(TemplateFormTreeTest, ANotifyLeavesTheFocusedFieldAndRefreshesTheOthers) {
    FormTemplateDialog* f = form();
    // A widget has focus only in the active window, so the hasFocus() check depends on this.
    window_->activateWindow();
    // A QPointer turns null when its widget is destroyed, so the check after the notify can tell a
    // kept field from a rebuilt one.
    QPointer<QLineEdit> note = HIS_LOCAL::leaves(f, "t1").at(0)->input()->findChild<QLineEdit*>();
    ASSERT_TRUE(note);
    note->setFocus();
    test::typeKeys(note, "Dry");
    // Changes an answer from outside, for a field other than the focused one, and makes the form
    // refresh.
    f->provider().onChangedMultipleValues(Json{{"/s2/c1:0/f1", "From elsewhere"}});
    test::settle();
    ASSERT_TRUE(note) << "the focused field is not rebuilt";
    EXPECT_TRUE(note->hasFocus());
    EXPECT_EQ(note->text(), "Dry");
    // The other field must show the value set from outside, so sparing the focused field does not
    // stop the refresh as a whole.
    EXPECT_EQ(HIS_LOCAL::leaves(f, "f1").at(0)->input()->findChild<QLineEdit*>()->text(), "From elsewhere");
}

TEST_F(TemplateFormTreeTest, LeavesAreBuiltAsTheyComeIntoView) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    window_->setCentralWidget(area);
    // Low enough that only part of the form fits, so some leaves start below the view.
    window_->resize(600, 200);
    FormTemplateDialogArgs args;
    args.templateId = "t1";
    args.templateRecord = Template(std::string("t1"), std::string("Visit"));
    args.templateElement = TemplateElement::fromJson(parseJsonOrThrow(HIS_LOCAL::kTree));
    // Made here and not by form(), because the form has to sit inside a scroll area for anything
    // to be out of view.
    auto* made = new FormTemplateDialog(std::move(args), area->viewport());
    area->setWidget(made);
    test::settle();
    test::settle();
    // Searched directly, since the leaves() helper would build everything and spoil the count.
    const auto tiles = made->findChildren<tmplform::TemplateChildTile*>();
    const auto built = std::count_if(tiles.begin(), tiles.end(), [](auto* t) {
        // Other kinds of tiles are left out, so only leaves count towards the bound of seven
        // below.
        return t->kind() == tmplform::TemplateChildTile::Kind::leaf && t->isBuilt();
    });
    EXPECT_GT(built, 0);
    // The tree draws seven leaves in all, so fewer than seven built means that at least one is
    // still waiting.
    EXPECT_LT(built, 7) << "the leaves below the view wait";
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // Gives the tiles that have come into view a few rounds to be built.
    for (int i = 0; i < 5; ++i) test::settle();
    // The last tile in the search stands for the end of the form, which the scroll has just
    // reached.
    EXPECT_TRUE(made->findChildren<tmplform::TemplateChildTile*>().back()->isBuilt());
}

TEST_F(TemplateFormTreeTest, APictureOfAFilledFormWithARepeatedCluster) {
    test::usePictureTexts();
    window_->resize(900, 760);
    // b1 is answered "true" so that its rule shows d1 and the picture includes that field.
    FormTemplateDialog* f = form(R"({"s2/c1:0/f1":"Rash on the left arm","s2/b1":"true","s2/d1":"Two",
                                    "g1/g2":"Left","g1/g3":"Right"})");
    QTest::mouseClick(HIS_LOCAL::clusters(f, "c1").at(0)->addButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(HIS_LOCAL::clusters(f, "c1").size(), 2u);
    // The second Finding belongs to the instance just added, so the picture shows two filled
    // clusters.
    test::typeKeys(HIS_LOCAL::leaves(f, "f1").at(1)->input()->findChild<QLineEdit*>(), "Dry cough");
    test::typeKeys(HIS_LOCAL::leaves(f, "t1").at(0)->input()->findChild<QLineEdit*>(), "Follow-up in two weeks");
    test::settle();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // The image is written only when the variable names a directory; the check for two clusters
    // runs either way.
    if (!dir.isEmpty()) { EXPECT_TRUE(window_->grab().save(dir + QStringLiteral("/template-form-tree.png"))); }
}

} // namespace
} // namespace his
