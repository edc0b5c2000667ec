// The template form through its widgets against the stub: a dialog that loads a tree and a fill,
// shows the filled time, takes typing and a code choice and posts them on Save, closing with true;
// a show-if rule taking a node away; "+" and delete of a repeat; the button row by mode and by
// the opener's flags; Clear and Save held during a slow save; auto-save that sends nothing for an
// untouched or unchanged form; and the openers that reach the form through the dialog port.
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "core/base/json_parse.h"
#include "core/base/workstation_keys.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/form_explorer_lists.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_explorer_provider.h"
#include "core/emr/record_templates_state.h"
#include "core/lookup/patient_card_holder.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/context_scope.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/screen_ports.h"
#include "ui/emr/record_templates.h"
#include "ui/templates/dv_text_inputs.h"
#include "ui/templates/form_template_dialog.h"
#include "ui/templates/template_form_tree.h"
#include "ui/templates/templates_screens.h"
#include "support/key_typing.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/dialog_window_fixture.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {

// The paths serve twice: for stubbing replies and for counting the requests that reached the stub.
// A path changed in one role only would leave a load unanswered or a count at zero.
constexpr const char* kElements = "/encounter/template/elements";
constexpr const char* kInputs = "/encounter/template/elements/inputs-by-abv";
constexpr const char* kResults = "/encounter/encounter/composition/results";
// The path of the save is a leading part of kResults, so the checks for exactly one save hold only
// because the stub counts by whole path and the load of the fill is not taken for a save.
constexpr const char* kComposition = "/encounter/encounter/composition";

// a1: a2 text, a3 coded, a4 shown while a3 is "at1", a5 repeatable with a6, a7 yes/no, a8 a date.
constexpr const char* kTree = R"({"id":"root","name":"Intake","childs":[
  {"id":"n1","abv":"a1","name":"a1","localizedName":"Exam","type":"OBSERVATION","childs":[
    {"id":"n2","abv":"a2","name":"a2","localizedName":"Complaint","type":"DV_TEXT","textLineCount":1,"sort":1},
    {"id":"n3","abv":"a3","name":"a3","localizedName":"Severity","type":"DV_CODED_TEXT","codedTextType":"dropdown","sort":2},
    {"id":"n4","abv":"a4","name":"a4","localizedName":"Detail","type":"DV_TEXT","textLineCount":1,"sort":3,
     "visibleCondition":"{\"key\":\"n3\",\"operation\":\"eq\",\"value\":\"at1\"}"},
    {"id":"n5","abv":"a5","name":"a5","localizedName":"Findings","type":"CLUSTER","max":-1,"sort":4,"childs":[
      {"id":"n6","abv":"a6","name":"a6","localizedName":"Finding","type":"DV_TEXT","textLineCount":1}]},
    {"id":"n7","abv":"a7","name":"a7","localizedName":"Smoker","type":"DV_BOOLEAN","sort":5},
    {"id":"n8","abv":"a8","name":"a8","localizedName":"Onset","type":"DV_DATE","sort":6},
    {"id":"n9","abv":"a9","name":"a9","localizedName":"Pain score","type":"DV_ORDINAL","sort":7}]}]})";

// Keyed by abv, not by node id or path. The order of a3's codes matters, because choose() picks by
// position: 0 is at1 "Mild", 1 is at2 "Severe". a9 is left out on purpose, so its ordinal has no
// codes to offer.
constexpr const char* kInputsReply = R"({
  "a2":{"localizedNames":[{"id":"en","value":"Complaint"}],"inputs":[{"type":"TEXT"}]},
  "a3":{"localizedNames":[{"id":"en","value":"Severity"}],
        "inputs":[{"type":"CODED_TEXT","terminology":"local",
                   "codes":[{"value":"at1","label":"Mild"},{"value":"at2","label":"Severe"}]}]}})";

// Stored keys come without a leading slash, while tiles, provider values and posted data use
// "/a1/a2". dateCreated sits in the same map as the answers, though it is the time of the fill and
// not an answer.
constexpr const char* kFill = R"({"t1":[{"a1/a2":"Headache","a1/a3|code":"at1","a1/a3|value":"Mild",
  "a1/a3|terminology":"local","a1/a9|value":"Three","dateCreated":"2026-12-01 10:20"}]})";

template <class T> T* inside(QWidget* root, const QString& name) { return root ? root->findChild<T*>(name) : nullptr; }

using tmplform::FormTemplateListTile;

// Every leaf built, as when scrolled into view.
void buildAll(QWidget* root) {
    // Leaves are built lazily, so a search by findChildren alone would miss tiles that were not
    // yet scrolled into view. Both lookups below call this first.
    for (auto* content : root->findChildren<tmplform::Content*>()) content->buildAll();
}

// The leaf of a path; null when none is shown.
FormTemplateListTile* tileAt(QWidget* root, const char* path) {
    buildAll(root);
    // A matching path is not enough: a tile whose templatePath property is unset is passed over,
    // so a caller gets null for it just as for a path that has no tile.
    for (auto* tile : root->findChildren<FormTemplateListTile*>())
        if (tile->path() == path && !tile->property("templatePath").isNull()) return tile;
    return nullptr;
}

// Matches by abv and not by path, so a repeated node gives one tile per instance. Callers index
// the result and rely on instance 0 coming before instance 1. The pointers are good only until the
// tree is built again, so fetch them anew after an add or a delete.
std::vector<FormTemplateListTile*> tilesOf(QWidget* root, const char* abv) {
    buildAll(root);
    std::vector<FormTemplateListTile*> out;
    for (auto* tile : root->findChildren<FormTemplateListTile*>())
        if (tile->node()->abv == abv) out.push_back(tile);
    return out;
}

// Asks isHidden() and not isVisible(): the first tells whether the control itself was hidden,
// while the second would also be false when some parent is not on screen. A control that was never
// made counts as not offered.
bool offered(const QWidget* control) { return control && !control->isHidden(); }

// A null tile gives a null line, so a failed lookup can be passed straight in and checked once by
// the caller.
QLineEdit* lineOf(QWidget* tile) { return tile ? tile->findChild<QLineEdit*>() : nullptr; }

// Goes through the same JSON that an opener sends, so the parsing of the arguments is exercised by
// each test that uses it.
FormTemplateDialogArgs dialogArgs(DialogType mode = DialogType::create, std::string templateId = "t1") {
    Json arguments = Json::object();
    // Keeps what follows the dot, so a text such as "DialogType.view" becomes "view". A text
    // without a dot stays whole, since npos + 1 wraps to 0.
    arguments["mode"] = std::string(enumText(mode).substr(enumText(mode).find('.') + 1));
    arguments["template"] = Json{{"id", templateId}, {"name", "Intake"}};
    arguments["patientId"] = "p1";
    arguments["visitId"] = "v1";
    return FormTemplateDialogArgs::fromDialogArguments(arguments);
}

// Keeps the pending open and its outcome as members because a dialog answers only after the test
// has acted on it. A test opens, works on the widgets, waits for `answers` to rise and only then
// reads `answer`.
class FormTemplateDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The translator is one shared instance, so entries left by an earlier test are dropped
        // before this test's own are installed.
        Translator::instance().clear();
        Translator::instance().install("en", {{"Filled_time", "Filled time"}, {"Clear", "Clear"}, {"Save", "Save"},
                                              {"isRequired", "is required"}});
        Translator::instance().setLanguage("en");
        showWindow(QSize(1400, 900));
    }
    // Answers the three loads of template "t1" only; a test with another template id must stub its
    // own. A fill of "{}" means nothing was stored before. A later call in the same test sets the
    // replies for forms opened after it.
    void stubTemplate(const char* fill = kFill, const char* tree = kTree) {
        stub->on("POST", kElements, StubReply::json(std::string(R"({"t1":)") + tree + "}"));
        stub->on("POST", kInputs, StubReply::json(kInputsReply));
        stub->on("POST", kResults, StubReply::json(fill));
    }
    // Opens the dialog and waits for its loads; the answer comes into `answer`.
    FormTemplateDialog* open(FormTemplateDialogArgs args) {
        // The task is kept and not waited for. Blocking here would never end, since the dialog
        // finishes only when the test itself closes it.
        opening_ = std::make_unique<QCoro::Task<void>>(openAndKeep(std::move(args)));
        DivavEduvAlertDialog* frame = nullptr;
        // The condition also assigns `frame`, so the wait ends at the first poll that finds the
        // frame on screen, and a timeout leaves it null.
        EXPECT_TRUE(his::test::waitFor(
            [&] { return (frame = test::shownTopLevel<DivavEduvAlertDialog>(QStringLiteral("formTemplateDialogFrame"))); }));
        FormTemplateDialog* form = frame ? frame->findChild<FormTemplateDialog*>() : nullptr;
        // These checks do not stop the test, and the form may be null on return, so callers assert
        // on it before use.
        EXPECT_TRUE(form && waitForLoads(form));
        test::settle();
        return form;
    }
    // Takes the arguments by value because the coroutine outlives the call that started it; a
    // reference to the caller's object would dangle after the first suspension.
    QCoro::Task<void> openAndKeep(FormTemplateDialogArgs args) {
        // The answer is stored before the count goes up, so whoever sees the new count can also
        // read the answer that belongs to it.
        answer = co_await openFormTemplateDialog(window_.get(), std::move(args));
        ++answers;
    }
    // No reply in flight is not enough: a load's next request can start a moment after the last
    // one ended, so the tree and the fill must both have come.
    static bool waitForLoads(FormTemplateDialog* form) {
        // The form can be destroyed while the event loop runs inside the wait. The guarded pointer
        // then turns null and ends the wait instead of reading a dead provider.
        const QPointer<FormTemplateDialog> alive(form);
        return his::test::waitFor([&] {
                   return !alive || (!alive->provider().isTemplateLoading() && !alive->provider().isLoading());
               }) && waitForReplies();
    }
    // An embedded form in the window, under the given host.
    FormTemplateDialog* embedded(FormTemplateDialogArgs args, QWidget* host = nullptr) {
        args.isDialog = false;
        auto* form = new FormTemplateDialog(std::move(args), host ? host : window_.get());
        // The main window takes ownership and disposes of its former central widget, so a loop can
        // embed one form after another. With a host given, the caller has to place the host in the
        // window.
        if (!host) window_->setCentralWidget(form);
        EXPECT_TRUE(waitForLoads(form));
        test::settle();
        return form;
    }
    // The fatal asserts return from this helper only, not from the test that called it, so a
    // failed choice shows up again in the checks that follow it.
    static void choose(AppDropdown* box, int index) {
        ASSERT_NE(box, nullptr);
        // The menu is asked for only after it was opened, and the index is checked against its
        // actions before at(), which must not be called out of range.
        box->openMenu();
        ASSERT_NE(box->menu(), nullptr);
        ASSERT_GT(box->menu()->actions().size(), index);
        box->menu()->actions().at(index)->trigger();
        test::settle();
    }
    // The body of the i-th save, counted from 0 in the order of arrival. With too few saves it
    // gives a null Json, so tests check the number of requests before they read fields.
    Json posted(std::size_t i = 0) const {
        const auto seen = stub->requestsTo("POST", kComposition);
        return i < seen.size() ? parseJsonOrThrow(seen[i].body) : Json();
    }

    std::unique_ptr<QCoro::Task<void>> opening_;
    std::optional<Json> answer;
    // Counts closings, because `answer` alone can't tell a dialog that is still open from one that
    // was left without a value.
    int answers = 0;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::FormTemplateDialogTest;

TEST_F(FormTemplateDialogTest, ADialogLoadsItsFillTakesTypingAndAChoiceAndClosesWithTrueAfterItsSave) {
    stubTemplate();
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(R"([{"a1/a2":"Headache, worse"}])"));
    FormTemplateDialog* form = open(HIS_LOCAL::dialogArgs());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->filledTime()->text(), "Filled time: 2026-12-01 10:20");
    EXPECT_FALSE(form->filledTime()->isHidden());
    auto* frame = qobject_cast<DivavEduvAlertDialog*>(form->window());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "Intake");
    // The row belongs to the form but is placed in the frame's action row; finding the same
    // pointer there shows that it was moved and not made twice.
    EXPECT_EQ(frame->actionRow()->findChild<QWidget*>("templateButtonRow"), form->buttonRow());

    QLineEdit* complaint = HIS_LOCAL::lineOf(HIS_LOCAL::tileAt(form, "/a1/a2"));
    ASSERT_NE(complaint, nullptr);
    EXPECT_EQ(complaint->text(), "Headache");
    // Puts the caret at the end without selecting, so the typed text is added to "Headache" and
    // does not replace it.
    complaint->end(false);
    test::typeKeys(complaint, ", worse");
    auto* severity = HIS_LOCAL::tileAt(form, "/a1/a3")->findChild<AppDropdown*>();
    EXPECT_EQ(severity->shownText(), "Mild");
    // Position 1 is at2 "Severe". One choice has to change both the code and the value in the
    // posted data, so a stale "Mild" beside at2 would fail below.
    choose(severity, 1);
    // An ordinal without codes offers no segments.
    EXPECT_EQ(HIS_LOCAL::tileAt(form, "/a1/a9")->findChild<DvCodedText*>()->control(), nullptr);

    // Connected before the click, since the form goes away with its dialog. The copy taken here is
    // what the dialog's answer is compared with.
    Json savedValues;
    QObject::connect(form, &FormTemplateDialog::saved, form, [&](const Json& values) { savedValues = values; });
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Once the answer has come the dialog has closed, so from here on only the stub's requests and
    // the kept copies are read, never the form or its fields.
    ASSERT_TRUE(his::test::waitFor([&] { return answers == 1; }));
    ASSERT_EQ(stub->requestsTo("POST", HIS_LOCAL::kComposition).size(), 1u);
    const Json body = posted();
    EXPECT_EQ(body["templateId"], "t1");
    EXPECT_EQ(body["visitId"], "v1");
    EXPECT_EQ(body["data"]["/a1/a2"], "Headache, worse");
    EXPECT_EQ(body["data"]["/a1/a3|code"], "at2");
    EXPECT_EQ(body["data"]["/a1/a3|value"], "Severe");
    EXPECT_EQ(body["data"]["/a1/a3|terminology"], "local");
    // The fill brought dateCreated along, but it must not travel back as if it were an answer.
    EXPECT_FALSE(body["data"].contains("/dateCreated"));
    // The dialog answers the saved values.
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->is_object());
    EXPECT_EQ(*answer, savedValues);
}

// The stored time of the fill shows to the minute in local time (the tests run at +08:00); a
// text that is no time shows as it stands.
TEST_F(FormTemplateDialogTest, TheFilledTimeShowsToTheMinuteInLocalTime) {
    // The first text has no zone and is taken as local, losing only its seconds. The second ends
    // in Z, so 02:21 plus eight hours gives 10:21 on the same day.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"2026-12-28T10:21:09", "2026-12-28 10:21"},
        {"2026-12-28T02:21:09.000Z", "2026-12-28 10:21"},
        {"2026-12-01 10:20", "2026-12-01 10:20"},
        {"yesterday", "yesterday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string fill = std::string(R"({"t1":[{"a1/a2":"Cough","dateCreated":")") + c.stored + R"("}]})";
        stubTemplate(fill.c_str());
        // `answers` runs on over all cases, so each case waits for one more than it started with
        // and not for a fixed number.
        const int before = answers;
        FormTemplateDialog* form = open(HIS_LOCAL::dialogArgs());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->filledTime()->text(), QStringLiteral("Filled time: ") + QString::fromUtf8(c.shown));
        EXPECT_FALSE(form->filledTime()->isHidden());
        // Closed unsaved before the next case opens its own.
        auto* frame = qobject_cast<DivavEduvAlertDialog*>(form->window());
        ASSERT_NE(frame, nullptr);
        // Leaving is waited for so that the next open() neither finds this frame still on screen
        // nor replaces a task that has not finished.
        frame->leave();
        ASSERT_TRUE(his::test::waitFor([&] { return answers == before + 1; }));
        test::settle();
    }
}

TEST_F(FormTemplateDialogTest, AChoiceThatBreaksAShowIfRuleTakesItsNodeAway) {
    stubTemplate("{}");
    FormTemplateDialog* form = embedded(HIS_LOCAL::dialogArgs());
    // The tile is found even while its rule is not met: a show-if rule hides the node's tile and
    // does not remove it, so the same pointer can be checked after each choice.
    HIS_LOCAL::FormTemplateListTile* detail = HIS_LOCAL::tileAt(form, "/a1/a4");
    ASSERT_NE(detail, nullptr);
    // A new tile in a shown form: its layout would show it on the next turn.
    test::settle();
    EXPECT_TRUE(detail->isHidden()) << "no severity yet";
    // A guarded pointer, since it would turn null if the choice made the form build this field
    // anew; a plain pointer could not show that.
    QPointer<AppDropdown> severity = HIS_LOCAL::tileAt(form, "/a1/a3")->findChild<AppDropdown*>();
    // Position 0 is at1, the value a4's rule asks for, so the detail appears. Position 1 further
    // down is at2, which breaks the rule again.
    choose(severity, 0);
    EXPECT_FALSE(detail->isHidden());
    ASSERT_TRUE(severity) << "a field is not built again for its own choice";
    choose(severity, 1);
    EXPECT_TRUE(detail->isHidden());
}

TEST_F(FormTemplateDialogTest, PlusAddsTheNextIndexAndDeleteRemovesIt) {
    stubTemplate("{}");
    FormTemplateDialog* form = embedded(HIS_LOCAL::dialogArgs());
    // A repeatable node starts with one instance even when nothing is stored, and its index is
    // part of the path from the start: a5:0, not a5.
    auto first = HIS_LOCAL::tilesOf(form, "a6");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->path(), "/a1/a5:0/a6");
    EXPECT_FALSE(HIS_LOCAL::offered(first[0]->removeButton())) << "nothing to delete below one instance";
    // The buttons on the leaf act on the whole a5 instance around it: "+" on a5:0/a6 brings a5:1
    // with its own a6.
    ASSERT_NE(first[0]->addButton(), nullptr);
    QTest::mouseClick(first[0]->addButton(), Qt::LeftButton);
    test::settle();
    // Looked up again, as the tiles found before the click may no longer be the ones shown.
    auto two = HIS_LOCAL::tilesOf(form, "a6");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]->path(), "/a1/a5:0/a6");
    EXPECT_EQ(two[1]->path(), "/a1/a5:1/a6");
    test::typeKeys(HIS_LOCAL::lineOf(two[1]), "Rash");
    // Written once the typing pauses.
    ASSERT_TRUE(test::waitFor([&] { return form->provider().values().contains("/a1/a5:1/a6"); }));
    EXPECT_EQ(form->provider().values()["/a1/a5:1/a6"], "Rash");

    EXPECT_FALSE(HIS_LOCAL::offered(two[0]->removeButton())) << "only an added instance is deleted";
    ASSERT_TRUE(HIS_LOCAL::offered(two[1]->removeButton()));
    QTest::mouseClick(two[1]->removeButton(), Qt::LeftButton);
    test::settle();
    auto back = HIS_LOCAL::tilesOf(form, "a6");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->path(), "/a1/a5:0/a6");
    EXPECT_FALSE(HIS_LOCAL::offered(back[0]->removeButton()));
    EXPECT_FALSE(form->provider().values().contains("/a1/a5:1/a6")) << "its answers went with it";
}

TEST_F(FormTemplateDialogTest, TheButtonRowFollowsTheModeTheTemplateAndTheOpenersFlags) {
    stubTemplate("{}");
    // The first five fields are what the opener gives, the last four what the row must then show.
    // Print needs a view of an ordinary template. Clear and Save need create mode, an ordinary
    // template and showButtons. The library needs all that and showLibrary too. Only showButtons
    // set to false hides the row itself.
    struct Case {
        const char* name;
        DialogType mode;
        std::string templateId;
        bool showButtons, showLibrary;
        bool row, print, clearAndSave, library;
    };
    const Case cases[] = {
        {"create", DialogType::create, "t1", true, true, true, false, true, true},
        {"without library", DialogType::create, "t1", true, false, true, false, true, false},
        {"without buttons", DialogType::create, "t1", false, true, false, false, false, false},
        {"view", DialogType::view, "t1", true, true, true, true, false, false},
        {"hand-built", DialogType::create, "01JPW1SCEJBZSSPZMXXAAKES9S", true, true, true, false, false, false},
        {"hand-built view", DialogType::view, "01J1SFQ2BVE7AT1DQK11QV7KEK", true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormTemplateDialogArgs args = HIS_LOCAL::dialogArgs(c.mode, c.templateId);
        args.showButtons = c.showButtons;
        args.showLibrary = c.showLibrary;
        // Each case gets a fresh form, and the one of the case before goes out of the window with
        // it.
        FormTemplateDialog* form = embedded(std::move(args));
        EXPECT_EQ(!form->buttonRow()->isHidden(), c.row);
        EXPECT_EQ(form->printButton() != nullptr, c.print);
        if (c.print) {
            EXPECT_EQ(form->printButton()->text(), "Print");
        }
        EXPECT_EQ(form->clearButton() != nullptr && form->saveButton() != nullptr, c.clearAndSave);
        EXPECT_EQ(form->librarySlot() != nullptr && !form->librarySlot()->isHidden(), c.library);
        // The two long ids name forms with content of their own instead of a loaded tree. Their
        // row stays, but it holds neither Print nor Clear, Save or library, in either mode.
        const bool handBuilt = c.templateId != "t1";
        const char* content = !handBuilt                                   ? "templateContent"
                              : c.templateId == kProgressNoteTemplateId ? "oeProgressNote"
                                                                         : "oeDiagnosis";
        EXPECT_EQ(form->content()->child()->objectName(), content);
        if (c.mode == DialogType::view && !handBuilt) {
            // Either way of blocking input will do: a disabled line passes, and so does an enabled
            // one that is read-only. Only a line that is both enabled and writable fails.
            EXPECT_FALSE(HIS_LOCAL::lineOf(HIS_LOCAL::tileAt(form, "/a1/a2"))->isEnabled() &&
                         !HIS_LOCAL::lineOf(HIS_LOCAL::tileAt(form, "/a1/a2"))->isReadOnly());
            // A view may not grow a repeat, so "+" must be missing on the leaf as well as on the
            // cluster loop.
            EXPECT_TRUE(HIS_LOCAL::tilesOf(form, "a6").at(0)->addButton() == nullptr);
            EXPECT_TRUE(form->findChildren<tmplform::TemplateClusterLoop*>().at(1)->addButton() == nullptr);
        }
    }
}

TEST_F(FormTemplateDialogTest, ClearAndSaveAreHeldWhileASlowSaveRuns) {
    stubTemplate("{}");
    StubReply slow = StubReply::json(R"([{"a1/a2":"x"}])");
    // Long enough that the reply is still out when settle() returns; the checks on the held
    // buttons rely on that gap.
    slow.delay = std::chrono::milliseconds(400);
    stub->on("POST", HIS_LOCAL::kComposition, slow);
    FormTemplateDialog* form = embedded(HIS_LOCAL::dialogArgs());
    test::typeKeys(HIS_LOCAL::lineOf(HIS_LOCAL::tileAt(form, "/a1/a2")), "x");
    // The save is started but not awaited, because awaiting it would skip the very moment in which
    // the buttons are held. Its result is collected further down.
    auto saving = std::make_unique<QCoro::Task<bool>>(form->save());
    test::settle();
    EXPECT_FALSE(form->clearButton()->isEnabled());
    EXPECT_FALSE(form->saveButton()->isEnabled());
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(form->clearButton()->isEnabled());
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_TRUE(QCoro::waitFor(std::move(*saving)));
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kComposition).size(), 1u);

    QTest::mouseClick(form->clearButton(), Qt::LeftButton);
    test::settle();
    // Clear has to reach both sides, the provider's values and the text in the field. The tile is
    // looked up again in case clearing built it anew.
    EXPECT_TRUE(form->provider().values().empty());
    EXPECT_EQ(HIS_LOCAL::lineOf(HIS_LOCAL::tileAt(form, "/a1/a2"))->text(), "");
}

TEST_F(FormTemplateDialogTest, WithAutoSaveAnUntouchedOrUnchangedFormSendsNothing) {
    stubTemplate("{}");
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(R"([{"a1/a2":"Cough"}])"));
    // Set before the form is made; the assert on autoSave() then proves that the form took the
    // setting up, without which an empty request list would mean little.
    prefs().setUserLocalConfig(Json{{workstation::emrTemplateAutoSave.key, true}});
    FormTemplateDialog* empty = embedded(HIS_LOCAL::dialogArgs());
    ASSERT_TRUE(empty->provider().autoSave());
    // Sending nothing still counts as a successful save, so a caller that saves several forms in
    // turn is not stopped by an untouched one.
    EXPECT_TRUE(QCoro::waitFor(empty->save()));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kComposition).empty());

    // Under a record explorer that keeps what the form loaded.
    stubTemplate(R"({"t1":[{"a1/a2":"Cough","dateCreated":"2026-12-01 10:20"}]})");
    RecordExplorerArgs where;
    where.patientId = "p1";
    where.visitId = "v1";
    // The host owns the explorer, and both contexts are in place on it before the form is made
    // beneath it, so that the form can find them.
    auto* host = new QWidget;
    auto* explorer = new RecordExplorerProvider(where, host);
    new ContextScope<RecordExplorerProvider*>(host, explorer);
    TemplateFormContext around;
    // The form hands over its loaded fill here and the explorer keeps it under "t1". That kept map
    // is what makes an unchanged form recognisable, hence the check on lastValues() before the
    // first save.
    around.onResultLoaded = [explorer](const Json& filled) { explorer->onResultLoaded(filled); };
    new ContextScope<TemplateFormContext>(host, around);
    window_->setCentralWidget(host);
    auto* form = makeEmbeddedTemplateForm(TemplateFormArgs{Json{{"id", "t1"}, {"name", "Intake"}}, "p1", "v1"}, host);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_NE(explorer->lastValues("t1"), nullptr);
    EXPECT_TRUE(QCoro::waitFor(form->save()));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kComposition).empty()) << "unchanged";

    // There is no wait for the typing to pause before this save, yet the posted text must hold the
    // new letters. A save that read only what was already written to the provider would still see
    // "Cough".
    test::typeKeys(HIS_LOCAL::lineOf(HIS_LOCAL::tileAt(form, "/a1/a2")), " at night");
    EXPECT_TRUE(QCoro::waitFor(form->save()));
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(stub->requestsTo("POST", HIS_LOCAL::kComposition).size(), 1u);
    EXPECT_EQ(posted()["data"]["/a1/a2"], "Cough at night");
}

TEST_F(FormTemplateDialogTest, WithoutAutoSaveAnEmptyFormGoesToTheSave) {
    stubTemplate("{}");
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    FormTemplateDialog* form = embedded(HIS_LOCAL::dialogArgs());
    // The counterpart of the test above: the same untouched form, told apart only by the setting.
    // The assert also catches a setting left over from another test.
    ASSERT_FALSE(form->provider().autoSave());
    EXPECT_TRUE(QCoro::waitFor(form->save()));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kComposition).size(), 1u);
}

TEST_F(FormTemplateDialogTest, ArgumentsOfTheWrongKindAreReadAsAbsentAndABadTreeGivesAnEmptyForm) {
    // Only visitId and showButtons have the right kind and are kept. A number as mode falls back
    // to create, a string as template gives no record, a list or an object as id gives an empty
    // id, and "yes" leaves showLibrary at its default of true.
    const Json arguments = parseJsonOrThrow(R"({"mode":7,"template":"t1","templateId":["t2"],"patientId":{},
        "visitId":"v1","initialValues":"x","showTemplateLibrary":"yes","showButtons":false})");
    const FormTemplateDialogArgs args = FormTemplateDialogArgs::fromDialogArguments(arguments);
    EXPECT_EQ(args.dialogType, DialogType::create);
    EXPECT_FALSE(args.templateRecord.has_value());
    EXPECT_EQ(args.templateId, "");
    EXPECT_EQ(args.patientId, "");
    EXPECT_EQ(args.visitId, "v1");
    EXPECT_FALSE(args.initialValues.has_value());
    EXPECT_TRUE(args.showLibrary);
    EXPECT_FALSE(args.showButtons);

    // Valid JSON of the wrong shape: a string where the list of children belongs, and a list where
    // the inputs' map belongs. Loading must still come to an end, or embedded() would time out.
    stub->on("POST", HIS_LOCAL::kElements, StubReply::json(R"({"t1":{"childs":"not a list"}})"));
    stub->on("POST", HIS_LOCAL::kInputs, StubReply::json("[1]"));
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json("{}"));
    FormTemplateDialog* form = embedded(HIS_LOCAL::dialogArgs());
    EXPECT_FALSE(form->provider().isTemplateLoading());
    EXPECT_TRUE(form->content()->child()->findChildren<tmplform::TemplateChildTile*>().empty());
    EXPECT_FALSE(form->buttonRow()->isHidden());
}

TEST_F(FormTemplateDialogTest, ThePatientCardsPlusOpensTheFormAndReloadsItsListAfterTheSave) {
    DialogRegistry dialogs(window_.get());
    registerTemplateFormDialogs(dialogs);
    Ports::install(&dialogs);
    constexpr const char* kCardResults = "/encounter/encounter/composition/results-by-patient";
    stub->on("POST", kCardResults, StubReply::json("{}"));
    // The card opens a template with an id of its own, so the tree is stubbed under that id: the
    // pieces join to {"<id>": tree}.
    const std::string allergy = allergyTemplateId();
    stub->on("POST", HIS_LOCAL::kElements, StubReply::json(R"({")" + allergy + R"(":)" + HIS_LOCAL::kTree + "}"));
    stub->on("POST", HIS_LOCAL::kInputs, StubReply::json("{}"));
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json("{}"));
    stub->on("GET", "/encounter/template/" + allergy, StubReply::json(R"({"id":"x","voided":false,"name":"Allergy"})"));
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    Patient patient;
    patient.id = "p1";
    auto* card = new SimpleProfileCard(patient, {.editable = true}, window_.get());
    window_->setCentralWidget(card);
    // Given to the card before the click, because the opened form is expected to carry this visit
    // in its arguments.
    card->holder().setVisitId(std::string("v1"));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // The card has loaded its lists by now, so the reload after the save can be told from these
    // first requests.
    const std::size_t before = stub->requestsTo("POST", kCardResults).size();
    QTest::mouseClick(card->findChild<QWidget*>("profileCardAdd:Allergies"), Qt::LeftButton);
    DivavEduvAlertDialog* frame = nullptr;
    ASSERT_TRUE(his::test::waitFor(
        [&] { return (frame = test::shownTopLevel<DivavEduvAlertDialog>(QStringLiteral("formTemplateDialogFrame"))); }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* form = frame->findChild<FormTemplateDialog*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->args().templateId, allergy);
    EXPECT_EQ(form->args().patientId, "p1");
    EXPECT_EQ(form->args().visitId, "v1");
    EXPECT_FALSE(form->librarySlot()->isHidden());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Waiting for the reload also settles the next check: the list is fetched again only after the
    // save, so the number of saves is final by then.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kCardResults).size() == before + 1; }));
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kComposition).size(), 1u);
    // The port is global while the registry lives on this function's stack, so it is withdrawn
    // before the registry is destroyed. The cast tells which kind of port is meant.
    Ports::install(static_cast<IDialogPort*>(nullptr));
}

TEST_F(FormTemplateDialogTest, AFormExplorerTemplateOpensAsADialog) {
    stubTemplate("{}");
    DialogRegistry dialogs(window_.get());
    registerTemplateFormDialogs(dialogs);
    FormOpenPlace place;
    place.patientId = "p1";
    place.visitId = "v1";
    // Gives both the dialog's name and the arguments for it, so this test covers the whole way
    // from a list entry through the registry to the form.
    const FormOpening opening = formOpening(FormListKind::templates, Json{{"id", "t1"}, {"name", "Intake"}}, place);
    ASSERT_TRUE(dialogs.has(opening.dialog));
    // Held and not awaited, since the dialog ends only with the leave() below; the task is then
    // waited for and must carry no value.
    auto task = dialogs.open(opening.dialog.dialogName(), opening.arguments);
    DivavEduvAlertDialog* frame = nullptr;
    ASSERT_TRUE(his::test::waitFor(
        [&] { return (frame = test::shownTopLevel<DivavEduvAlertDialog>(QStringLiteral("formTemplateDialogFrame"))); }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(frame->title(), "Intake");
    auto* form = frame->findChild<FormTemplateDialog*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->args().templateId, "t1");
    // Nothing was stored for this template, so there is no time to show and the label is hidden
    // instead of left empty.
    EXPECT_TRUE(form->filledTime()->isHidden());
    ASSERT_NE(HIS_LOCAL::tileAt(form, "/a1/a2"), nullptr);
    frame->leave();
    EXPECT_FALSE(QCoro::waitFor(std::move(task)).has_value());
}

TEST_F(FormTemplateDialogTest, APictureOfAFilledForm) {
    test::usePictureTexts();
    stubTemplate();
    FormTemplateDialog* form = open(HIS_LOCAL::dialogArgs());
    ASSERT_NE(form, nullptr);
    QWidget* frame = form->window();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable the test only proves that the filled form opens. With it, a folder that
    // can't be written to makes the test fail.
    if (!dir.isEmpty()) { EXPECT_TRUE(frame->grab().save(dir + QStringLiteral("/template-form.png"))); }
}

TEST_F(FormTemplateDialogTest, ARecordPanelsRealFormOpensWithTheLastStoredMapAndItsSaveTurnsItGreen) {
    stubTemplate("{}");
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(R"([{"/a1/a2":"Fever"}])"));
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
    installTemplateFormMaker(makeEmbeddedTemplateForm);
    // A shared_ptr runs its deleter even for a null pointer, which a unique_ptr would not. The
    // maker is therefore taken back on every way out, also when an assert returns early.
    const std::shared_ptr<void> restore(nullptr, [](void*) { installTemplateFormMaker({}); });
    RecordExplorerArgs where;
    where.patientId = "p1";
    where.visitId = "v1";
    auto* host = new QWidget;
    auto* explorer = new RecordExplorerProvider(where, host);
    new ContextScope<RecordExplorerProvider*>(host, explorer);
    TemplateFormContext around;
    around.visitId = "v1";
    // Reached when the form has saved. It hands the explorer the values under the template's id,
    // which is what hasSavedValues() reports at the end.
    around.onTemplateSaved = [explorer](const std::string& id, const Json& values) {
        explorer->saveFilledTemplateData({{id, values}});
    };
    new ContextScope<TemplateFormContext>(host, around);
    TemplateMapsContext maps;
    // Two stored maps for one template, of which the last must win. The stubbed fill is "{}", so
    // "Fever" in the field can only have come from here.
    maps.templateResults = parseJsonOrThrow(R"({"t1":[{"/a1/a2":"Cough"},{"/a1/a2":"Fever"}]})");
    new ContextScope<TemplateMapsContext>(host, std::move(maps));
    auto* column = new QVBoxLayout(host);
    window_->setCentralWidget(host);
    SimpleCollapseAbleTemplate::Args args;
    args.templateId = "t1";
    args.name = "Intake";
    args.patientId = "p1";
    args.visitId = "v1";
    auto* panel = new SimpleCollapseAbleTemplate(args, host);
    column->addWidget(panel);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* form = qobject_cast<FormTemplateDialog*>(panel->form());
    ASSERT_NE(form, nullptr);
    HIS_LOCAL::buildAll(form);
    EXPECT_EQ(HIS_LOCAL::lineOf(HIS_LOCAL::tileAt(form, "/a1/a2"))->text(), QStringLiteral("Fever"));
    // Values shown from an earlier map do not count as saved here; the mark waits for a save made
    // in this explorer.
    EXPECT_TRUE(panel->savedMark()->isHidden());

    // Nothing was typed, but auto-save is not switched on in this test, so the untouched form is
    // posted with the value it was opened with.
    EXPECT_TRUE(QCoro::waitFor(panel->save()));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(stub->requestsTo("POST", HIS_LOCAL::kComposition).size(), 1u);
    EXPECT_EQ(posted()["data"]["/a1/a2"], "Fever");
    EXPECT_FALSE(panel->savedMark()->isHidden());
    EXPECT_TRUE(explorer->hasSavedValues("t1"));
}

} // namespace
} // namespace his
