// The progress note through its widgets: the first empty note and its label, "Add new", a delete
// that takes its own line's note, Clear, the modes, the frame's buttons, Save and the save on
// leaving the screen, the missing note path, and the template form showing the note.
#include <memory>

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTest>
#include <QVBoxLayout>

#include "core/base/json_parse.h"
#include "core/base/workstation_keys.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/progress_note_state.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_explorer_provider.h"
#include "core/emr/record_templates_state.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/context_scope.h"
#include "ui/common/field_label.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/visibility_watch.h"
#include "ui/templates/form_template_dialog.h"
#include "ui/templates/oe_progress_note.h"
#include "ui/templates/oe_template.h"
#include "ui/templates/render_template_library.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/settle.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {

// posted() filters the stub's requests on this path. The earlier results are fetched from the
// longer ".../composition/results" path, which must stay apart, or the form tests would count a
// load as a save.
constexpr const char* kComposition = "/encounter/encounter/composition";

// Writes out the path that PROGRESS_NOTE_KEY in useNoteKey() describes, with the index in place of
// "replaceIndex": notePath(2) is "fo5:0/fo22:2/fo34". The two spellings have to change together.
std::string notePath(int i) { return "fo5:0/fo22:" + std::to_string(i) + "/fo34"; }

// Reaches the Qt editor inside the line, so that typed keys take the same way into the note as a
// user's typing, change callback included.
QPlainTextEdit* editorOf(OeTextInput* line) { return qobject_cast<QPlainTextEdit*>(line->field()->editor()->input()); }

QString labelOf(OeTextInput* line) { return line->findChild<FieldLabel*>()->label(); }

// What the lines show, top to bottom. The tests compare it beside state().values(), because a note
// can be right in the state while its line still shows an old text.
QStringList texts(const OeProgressNote* view) {
    QStringList out;
    for (OeTextInput* line : view->lines()) out << line->text();
    return out;
}

// A test mounts a note, drives it through its real buttons and editors, and then reads the result
// in three places: the note's state, the bodies the stub server received, and the explorer that
// stands for the surrounding record.
class OeProgressNoteTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        // The server starts first, since useNoteKey() puts its address into the settings as
        // BASE_URL.
        ServerFixture::SetUp();
        useNoteKey(true);
        // The translator is one shared instance, so texts left by another test go first.
        // "Consultation_note" gets no text here, and the label checks expect the bare key followed
        // by the number.
        Translator::instance().clear();
        Translator::instance().install("en", {{"Clear", "Clear"}, {"Save", "Save"}, {"Successfully", "Saved"}});
        Translator::instance().setLanguage("en");
        showWindow(QSize(900, 700));
        stub->on("POST", "/encounter/template-library/search", StubReply::json(R"({"data":[]})"));
    }
    // BASE_URL is written in both cases, so a test that calls this again with false loses the note
    // path but still reaches the stub server. Call it before mounting the note.
    void useNoteKey(bool configured) {
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n" +
                          (configured ? "PROGRESS_NOTE_KEY=fo5:0/fo22:replaceIndex/fo34\n" : ""));
    }
    // A note under a record: the visit, and an explorer that keeps what was saved.
    // `scrolled`: in a scroll area with room below the note.
    OeProgressNote* mount(OeProgressNote::Args args = {}, bool scrolled = false) {
        host = new QWidget;
        RecordExplorerArgs where;
        where.patientId = "p1";
        where.visitId = "v1";
        // The explorer is a child of the host and goes away with it. Read it before the next
        // mount() replaces the screen.
        explorer = new RecordExplorerProvider(where, host);
        new ContextScope<RecordExplorerProvider*>(host, explorer);
        TemplateFormContext around;
        around.visitId = "v1";
        // Plays the record's part after a save: the reported values are stored under their
        // template id, where lastValues() finds them. The pointer is copied into the capture, so
        // the callback keeps to this mount's explorer even if the member is set again.
        around.onTemplateSaved = [explorer = explorer](const std::string& id, const Json& values) {
            explorer->saveFilledTemplateData({{id, values}});
        };
        // Both scopes are in place before the note is created below the host. The note is not
        // handed the visit directly; the "v1" in a posted body comes from this context.
        new ContextScope<TemplateFormContext>(host, around);
        auto* column = new QVBoxLayout(host);
        // The window takes ownership of the host and drops the central widget it had, which is
        // what lets a test mount several notes one after another.
        window_->setCentralWidget(host);
        if (!scrolled) {
            auto* view = new OeProgressNote(std::move(args), host);
            column->addWidget(view);
            test::settle();
            return view;
        }
        area = new QScrollArea(host);
        // Lets the body take the width of the viewport, while its height still follows the layout
        // and so can exceed the 300 pixels shown.
        area->setWidgetResizable(true);
        area->setFixedHeight(300);
        column->addWidget(area);
        auto* body = new QWidget(area->viewport());
        auto* inner = new QVBoxLayout(body);
        auto* view = new OeProgressNote(std::move(args), body);
        inner->addWidget(view);
        auto* rest = new QWidget(body);
        // The filler gives the scroll bar its range. With 2000 pixels below the note and 300
        // visible, the bar can go about 1700 past the note's height, well over the extra 50 that
        // scrollAwayAndBack() asks for; a short filler would clamp the bar with the note still in
        // view.
        rest->setFixedHeight(2000);
        inner->addWidget(rest);
        area->setWidget(body);
        test::settle();
        return view;
    }
    // Scrolls a note mounted in the scroll area out of view, waits for what that sent, and back.
    void scrollAwayAndBack(const OeProgressNote* view) {
        // The extra 50 covers the layout margin above the note, so its last row leaves the
        // viewport too. Needs a note mounted with `scrolled`, as `area` is null otherwise.
        area->verticalScrollBar()->setValue(view->height() + 50);
        // Three steps in order: let the note notice that it left the screen and send its save,
        // wait for the server's reply, then let the note take the reply in. Scrolling back earlier
        // could start the next round before the saved values are known.
        test::settle();
        ASSERT_TRUE(waitForReplies());
        test::settle();
        area->verticalScrollBar()->setValue(0);
        test::settle();
    }
    static void click(QAbstractButton* button) {
        // A missing button, such as Save in view mode, fails the test here instead of crashing in
        // mouseClick. The assertion leaves this helper and not the calling test.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
    }
    // Returns the bodies of all saves since the test began, oldest first, so the counts add up: a
    // second save shows as size 2 with the new body at [1]. A body that is not JSON throws and
    // fails the test.
    std::vector<Json> posted() const {
        std::vector<Json> out;
        for (const auto& seen : stub->requestsTo("POST", kComposition)) out.push_back(parseJsonOrThrow(seen.body));
        return out;
    }

    QWidget* host = nullptr;
    QScrollArea* area = nullptr;
    RecordExplorerProvider* explorer = nullptr;
    test::RecordingNotifier toasts;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::notePath;
using HIS_LOCAL::OeProgressNoteTest;

TEST_F(OeProgressNoteTest, ANewNoteShowsOneEmptyLineAndAddNewAddsTheNextNote) {
    OeProgressNote* view = mount();
    ASSERT_EQ(view->lines().size(), 1u);
    // Labels count from 1 and paths from 0: the line of notePath(0) reads 1, and the third line
    // below, notePath(2), reads 3.
    EXPECT_EQ(HIS_LOCAL::labelOf(view->lines()[0]), "Consultation_note 1");
    EXPECT_EQ(view->lines()[0]->text(), "");
    EXPECT_EQ(view->addNewButton()->text(), "Add new");
    QTest::keyClicks(HIS_LOCAL::editorOf(view->lines()[0]), "Stable");
    click(view->addNewButton());
    // The lines are fetched again after the click, since the one to type into exists only from
    // then on.
    QTest::keyClicks(HIS_LOCAL::editorOf(view->lines()[1]), "Walks");
    click(view->addNewButton());
    ASSERT_EQ(view->lines().size(), 3u);
    EXPECT_EQ(HIS_LOCAL::labelOf(view->lines()[2]), "Consultation_note 3");
    // The untouched third note is held as an empty string, not left out, so a line and its key
    // exist together from the moment of adding.
    EXPECT_EQ(view->state().values(), (Json{{notePath(0), "Stable"}, {notePath(1), "Walks"}, {notePath(2), ""}}));
    EXPECT_EQ(HIS_LOCAL::texts(view), (QStringList{"Stable", "Walks", ""}));
}

TEST_F(OeProgressNoteTest, EachDeleteTakesItsOwnLinesNoteAndClearLeavesNoLine) {
    OeProgressNote* view = mount({Json{{notePath(0), "a"}, {notePath(1), "b"}, {notePath(2), "c"}}, DialogType::create});
    ASSERT_EQ(view->deleteButtons().size(), 3u);
    click(view->deleteButtons()[1]);
    // The notes behind the deleted one move up: "c" goes from index 2 to index 1, leaving no gap.
    // That is why the next "Add new" creates index 2 again and does not overwrite "c".
    EXPECT_EQ(view->state().values(), (Json{{notePath(0), "a"}, {notePath(1), "c"}}));
    EXPECT_EQ(HIS_LOCAL::texts(view), (QStringList{"a", "c"}));
    click(view->addNewButton());
    EXPECT_EQ(view->state().values(), (Json{{notePath(0), "a"}, {notePath(1), "c"}, {notePath(2), ""}}));

    click(view->frame()->clearButton());
    // Clear differs from a fresh note: it leaves no line at all, where a new note starts with one
    // empty line. "Add new" has to work from this empty state as well.
    EXPECT_TRUE(view->lines().empty());
    EXPECT_EQ(view->state().values(), Json::object());
    click(view->addNewButton());
    EXPECT_EQ(view->lines().size(), 1u);
    EXPECT_TRUE(posted().empty()) << "Clear leaves the saved note alone";
}

TEST_F(OeProgressNoteTest, OnlyCreateModeEnablesTheNotesAndViewModeHasNoButtons) {
    for (const DialogType mode : {DialogType::create, DialogType::edit, DialogType::view}) {
        SCOPED_TRACE(int(mode));
        OeProgressNote* view = mount({Json{{notePath(0), "a"}}, mode});
        ASSERT_EQ(view->lines().size(), 1u);
        // Disabled and read-only both count as closed to typing. Comparing with the mode checks
        // both directions: open in create, closed in edit and view.
        EXPECT_EQ(HIS_LOCAL::editorOf(view->lines()[0])->isEnabled() && !HIS_LOCAL::editorOf(view->lines()[0])->isReadOnly(),
                  mode == DialogType::create);
        // The mode governs the text alone here; deleting, adding and the library stay enabled in
        // all three modes, view included.
        EXPECT_TRUE(view->deleteButtons()[0]->isEnabled());
        EXPECT_TRUE(view->addNewButton()->isEnabled());
        EXPECT_TRUE(view->library()->isEnabled());
        EXPECT_EQ(view->frame()->saveButton() != nullptr, mode != DialogType::view);
        EXPECT_EQ(view->frame()->clearButton() != nullptr, mode != DialogType::view);
    }
}

TEST_F(OeProgressNoteTest, SavePostsTheNotesForTheVisitAndTellsTheRecord) {
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    // The date stands for what a stored note carries besides its texts. It must reach neither the
    // posted data nor the values told to the record, and the exact comparisons below would show
    // it.
    OeProgressNote* view = mount({Json{{notePath(0), "Stable"}, {"dateCreated", "2026-12-01"}}, DialogType::create});
    click(view->frame()->saveButton());
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0], (Json{{"templateId", kProgressNoteTemplateId}, {"visitId", "v1"}, {"data", {{notePath(0), "Stable"}}}}));
    ASSERT_NE(explorer->lastValues(kProgressNoteTemplateId), nullptr);
    EXPECT_EQ(*explorer->lastValues(kProgressNoteTemplateId), (Json{{notePath(0), "Stable"}}));
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().description, "Saved");
}

TEST_F(OeProgressNoteTest, WithAutoSaveScrollingAwaySavesOnlyWhatChanged) {
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    // Set before mounting, so the frame has auto save on from the start, as the assertion after
    // the mount confirms.
    prefs().setUserLocalConfig(Json{{workstation::emrTemplateAutoSave.key, true}});
    OeProgressNote* view = mount({}, true);
    ASSERT_TRUE(view->frame()->state().autoSave());
    const auto away = [&] { scrollAwayAndBack(view); };
    // Leaving the screen means going from visible to hidden. A note that did not count as visible
    // at first would make the steps below meaningless.
    ASSERT_GT(view->frame()->visibility()->visibleFraction(), 0);
    away();
    EXPECT_EQ(posted().size(), 1u) << "never saved: the one empty note goes";
    away();
    EXPECT_EQ(posted().size(), 1u) << "unchanged";
    QTest::keyClicks(HIS_LOCAL::editorOf(view->lines()[0]), "Stable");
    away();
    ASSERT_EQ(posted().size(), 2u);
    // The whole note is sent again, not a difference. The typed text takes the place of the empty
    // one under the same path.
    EXPECT_EQ(posted()[1]["data"], (Json{{notePath(0), "Stable"}}));
}

TEST_F(OeProgressNoteTest, WithAutoSaveALoadedNoteIsSavedOnlyOnceItChanged) {
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    prefs().setUserLocalConfig(Json{{workstation::emrTemplateAutoSave.key, true}});
    OeProgressNote* view = mount({Json{{notePath(0), "Stable"}, {"creatorUserId", "u"}}, DialogType::create}, true);
    const auto away = [&] { scrollAwayAndBack(view); };
    away();
    EXPECT_TRUE(posted().empty()) << "the loaded note is what was saved";
    // Puts the cursor behind the loaded text; typed at the start, the note would read ",
    // walksStable".
    HIS_LOCAL::editorOf(view->lines()[0])->moveCursor(QTextCursor::End);
    QTest::keyClicks(HIS_LOCAL::editorOf(view->lines()[0]), ", walks");
    away();
    ASSERT_EQ(posted().size(), 1u);
    // The creator's id came with the loaded values and is not sent back.
    EXPECT_EQ(posted()[0]["data"], (Json{{notePath(0), "Stable, walks"}}));
    away();
    EXPECT_EQ(posted().size(), 1u) << "saved";
}

TEST_F(OeProgressNoteTest, WithoutTheNotePathTheNoteShowsAnErrorAndNeverSaves) {
    useNoteKey(false);
    Translator::instance().install("en", {{"Progress_note_key_missing", "Not configured"}});
    // With auto save on, hiding the note below would be an occasion to save, so the empty list of
    // posts says something.
    prefs().setUserLocalConfig(Json{{workstation::emrTemplateAutoSave.key, true}});
    OeProgressNote* view = mount({Json{{notePath(0), "a"}}, DialogType::create});
    ASSERT_NE(view->errorText(), nullptr);
    EXPECT_EQ(view->errorText()->text(), "Not configured");
    // Without a path there is no frame either, and with it no Save or Clear button; the error text
    // is all that is built, although a note was passed in.
    EXPECT_EQ(view->frame(), nullptr);
    EXPECT_TRUE(view->lines().empty());
    view->hide();
    test::settle();
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(posted().empty());
}

TEST_F(OeProgressNoteTest, TheTemplateFormShowsTheNoteWithTheVisitsSavedNotes) {
    // The reply maps the template id to a list of earlier results. The last entry is the one
    // shown, so "Old" must not appear.
    stub->on("POST", "/encounter/encounter/composition/results",
             StubReply::json(std::string(R"({")") + kProgressNoteTemplateId +
                             R"(":[{"fo5:0/fo22:0/fo34":"Old"},{"fo5:0/fo22:0/fo34":"Now","fo5:0/fo22:1/fo34":"Then","creatorUserId":"u"}]})"));
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    FormTemplateDialogArgs args;
    args.templateId = kProgressNoteTemplateId;
    args.templateRecord = Template(std::optional<std::string>(kProgressNoteTemplateId), std::optional<std::string>("Progress"));
    args.visitId = "v1";
    args.patientId = "p1";
    args.showButtons = true;
    int saved = 0;
    args.onSaved = [&saved](const Json&) { ++saved; };
    auto* form = new FormTemplateDialog(std::move(args), window_.get());
    window_->setCentralWidget(form);
    // The form asks for the earlier results first; the note is looked up in its content only once
    // they have arrived.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* view = qobject_cast<OeProgressNote*>(form->content()->child());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(HIS_LOCAL::texts(view), (QStringList{"Now", "Then"}));
    click(view->frame()->saveButton());
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0]["data"], (Json{{notePath(0), "Now"}, {notePath(1), "Then"}}));
    EXPECT_EQ(saved, 1);
}

TEST_F(OeProgressNoteTest, ARebuildWithAnotherInitialTextReplacesTheTextAndTheSameKeepsIt) {
    // A plain host without the record's contexts, as the text input is tested here on its own.
    auto* host = new QWidget;
    window_->setCentralWidget(host);
    QStringList told;
    OeTextInput::Options options;
    options.label = QStringLiteral("Note");
    options.initialText = QStringLiteral("a");
    options.onChanged = [&told](const QString& text) { told << text; };
    auto* input = new OeTextInput(std::move(options), nullptr, host);
    test::settle();
    EXPECT_EQ(input->text(), "a");
    HIS_LOCAL::editorOf(input)->moveCursor(QTextCursor::End);
    QTest::keyClicks(HIS_LOCAL::editorOf(input), "b");
    EXPECT_EQ(told.last(), "ab");
    // The new initial text is compared with the previous initial text, "a", and not with what the
    // editor holds. Equal means nothing new came from outside, so the typed "ab" survives; "c"
    // differs and replaces it, and no text at all counts as another value and empties the line.
    input->setInitialText(QStringLiteral("a"));
    EXPECT_EQ(input->text(), "ab");
    input->setInitialText(QStringLiteral("c"));
    EXPECT_EQ(input->text(), "c");
    input->setInitialText(std::nullopt);
    EXPECT_EQ(input->text(), "");
}

TEST_F(OeProgressNoteTest, TheLastEarlierResultIsTakenOverOnlyWithoutInitialValuesAndWithoutItsFourAuditKeys) {
    stub->on("POST", "/encounter/encounter/composition/results",
             StubReply::json(std::string(R"({")") + kProgressNoteTemplateId +
                             R"(":[{"fo5:0/fo22:0/fo34":"Old"},{"fo5:0/fo22:0/fo34":"Now","creatorUserId":"u",)"
                             R"("/creatorUserId":"u","dateCreated":"2024-01-01","/dateCreated":"2024-01-01"}]})"));
    // Both runs get the same reply from the server. Without initial values its last entry fills
    // the note; with them "Given" wins and nothing of the reply is mixed in.
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "with initial values" : "without");
        FormTemplateDialogArgs args;
        args.templateId = kProgressNoteTemplateId;
        args.templateRecord = Template(std::optional<std::string>(kProgressNoteTemplateId), std::optional<std::string>("Progress"));
        args.visitId = "v1";
        args.patientId = "p1";
        if (given) args.initialValues = Json{{notePath(0), "Given"}};
        auto* form = new FormTemplateDialog(std::move(args), window_.get());
        window_->setCentralWidget(form);
        ASSERT_TRUE(waitForReplies());
        test::settle();
        auto* view = qobject_cast<OeProgressNote*>(form->content()->child());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(HIS_LOCAL::texts(view), QStringList{given ? "Given" : "Now"});
        // An exact comparison: one note and no other key may come out.
        EXPECT_EQ(view->state().getValues(), (Json{{notePath(0), given ? "Given" : "Now"}}));
        // Both spellings of each key, with and without the leading slash, are in the reply, so
        // dropping one form alone would fail here.
        for (const char* key : {"creatorUserId", "/creatorUserId", "dateCreated", "/dateCreated"})
            EXPECT_FALSE(view->state().values().contains(key)) << key;
    }
}

} // namespace
} // namespace his
