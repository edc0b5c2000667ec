// The hand-built template frame's state against the stub: what a save sends and does after, the
// validation and missing-visit refusals, a refused save, and when leaving the screen saves.
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/base/workstation_keys.h"
#include "core/emr/oe_template_state.h"
#include "core/emr/progress_note_state.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_templates_state.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kComposition = "/encounter/encounter/composition";

// The surroundings are pointers into the optionals held here, null where an optional is empty.
// They hold good only until the optional is reset or the frame goes, so the frame must outlive the
// state that asks it.
struct FakeFrame : OeTemplateView {
    QStringList failing;
    bool shown = true;
    std::optional<TemplateFormContext> defaults;
    QString formName = QStringLiteral("Progress");
    std::optional<Json> lastSaved;
    QStringList validateFields() override { return failing; }
    bool isStillShown() const override { return shown; }
    OeTemplateSurroundings surroundings() const override {
        return {defaults ? &*defaults : nullptr, formName, lastSaved ? &*lastSaved : nullptr};
    }
};

// The debug lines of the frames while alive.
class FrameLog {
public:
    // The handler is a lambda without captures because qInstallMessageHandler takes a plain
    // function pointer; that is why the lines sit in a static list and not in a member. Messages
    // of other categories are dropped while the log is alive, as the handler does not pass them
    // on.
    FrameLog() {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("his.templates.handbuilt.debug=true"));
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QByteArray(context.category) == "his.templates.handbuilt") lines() << text;
        });
    }
    // Gives back the handler found at construction, so logs that overlap must be nested, the later
    // one going first.
    ~FrameLog() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

class OeTemplateStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().install("en", {{"Successfully", "Saved"}, {"Template_needs_visit", "Needs a visit"}});
        Translator::instance().setLanguage("en");
        TemplateFormContext around;
        around.visitId = "v1";
        // Writes to the same list as onSaved in make(), so a test can check which of the two came
        // first.
        around.onTemplateSaved = [this](const std::string& id, const Json& values) {
            steps.push_back("context " + id + " " + values.dump());
        };
        frame.defaults = around;
    }
    // getValues reads the fixture's map when it is called, not when the state is made, so a test
    // may change values in between.
    std::unique_ptr<OeTemplateState> make(DialogType mode = DialogType::create) {
        OeTemplateSetup setup;
        setup.templateId = "pn";
        setup.dialogType = mode;
        setup.getValues = [this] { return values; };
        setup.onSaved = [this] { steps.push_back("onSaved"); };
        return std::make_unique<OeTemplateState>(frame, std::move(setup));
    }
    std::size_t posts() const { return stub->requestsTo("POST", kComposition).size(); }
    // Joins kind and description, such as error:Locked. The messages are left out, so the test of
    // failing fields reads the entries themselves.
    QStringList toastKinds() const {
        QStringList kinds;
        for (const auto& entry : toasts.entries) kinds << entry.kind + ":" + entry.description;
        return kinds;
    }

    FakeFrame frame;
    Json values = Json{{"a/b", "x"}};
    std::vector<std::string> steps;
    test::RecordingNotifier toasts;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::OeTemplateStateTest;

TEST_F(OeTemplateStateTest, ASavePostsTheMapForTheVisitThenTellsTheContextTheTemplateAndTheUser) {
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(R"([{"a/b":"x"}])"));
    auto state = make();
    auto saving = state->save();
    // save() has run to its first wait by the time it returns, and the reply can only be taken in
    // once waitFor turns the event loop, so the flag is seen set here.
    EXPECT_TRUE(state->isSaving());
    QCoro::waitFor(std::move(saving));
    EXPECT_FALSE(state->isSaving());
    const auto seen = stub->requestsTo("POST", HIS_LOCAL::kComposition);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(seen[0].body), parseJsonOrThrow(R"({"templateId":"pn","visitId":"v1","data":{"a/b":"x"}})"));
    // The context hears of the save before the template's own callback does, and it gets the map
    // that was sent.
    EXPECT_EQ(steps, (std::vector<std::string>{R"(context pn {"a/b":"x"})", "onSaved"}));
    EXPECT_EQ(toastKinds(), QStringList{"success:Saved"});
}

TEST_F(OeTemplateStateTest, TheProgressNoteSendsItsNotesWithoutSlashesOrAuditEntries) {
    // One text carries both settings: the stub's address, so that the post reaches it, and the
    // note path, loaded before the note state is built.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nPROGRESS_NOTE_KEY=fo5:0/fo22:replaceIndex/fo34\n");
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    ProgressNoteState note(Json{{"fo5:0/fo22:0/fo34", "Stable"}, {"dateCreated", "2026-12-01"}, {"creatorUserId", "u1"}});
    // Note 0 came with the initial values, so the new note gets index 1, which setNote then fills.
    note.addNew();
    note.setNote(1, "Walks");
    OeTemplateSetup setup;
    setup.templateId = ProgressNoteState::templateId();
    // Holds the note by reference. That works because note is declared before state and so is
    // destroyed after it.
    setup.getValues = [&note] { return note.getValues(); };
    OeTemplateState state(frame, std::move(setup));
    QCoro::waitFor(state.save());
    const auto seen = stub->requestsTo("POST", HIS_LOCAL::kComposition);
    ASSERT_EQ(seen.size(), 1u);
    // Compared as text and not as parsed values, so the order of the entries counts too:
    // templateId, visitId, data, and note 0 before note 1.
    EXPECT_EQ(parseJsonOrThrow(seen[0].body).dump(),
              R"({"templateId":"01JPW1SCEJBZSSPZMXXAAKES9S","visitId":"v1",)"
              R"("data":{"fo5:0/fo22:0/fo34":"Stable","fo5:0/fo22:1/fo34":"Walks"}})");
}

TEST_F(OeTemplateStateTest, FailingFieldsAndAMissingVisitSendNothing) {
    auto state = make();
    // Set after the state is made: the fields are checked at the save, and one toast carries the
    // whole list under the form's name.
    frame.failing = {"Note is required", "Date is required"};
    QCoro::waitFor(state->save());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Progress");
    EXPECT_EQ(toasts.entries[0].messages, frame.failing);

    frame.failing.clear();
    // Two ways to lack a visit: a context with an empty visit id, then no context at all. The
    // order matters, as the first round reaches through defaults, which the second one resets.
    for (const bool withContext : {true, false}) {
        SCOPED_TRACE(withContext);
        toasts.entries.clear();
        if (withContext) frame.defaults->visitId.clear();
        else frame.defaults.reset();
        QCoro::waitFor(state->save());
        EXPECT_EQ(toastKinds(), QStringList{"error:Needs a visit"});
    }
    // Lets a post that was sent by mistake arrive before the count is taken.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(posts(), 0u);
    EXPECT_TRUE(steps.empty());
}

TEST_F(OeTemplateStateTest, ARefusedSaveShowsTheServersMessageAndMaySaveAgain) {
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(R"({"message":"Locked"})", 400));
    auto state = make();
    QCoro::waitFor(state->save());
    EXPECT_EQ(toastKinds(), QStringList{"error:Locked"});
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(state->isSaving());
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    QCoro::waitFor(state->save());
    // The refused post and the accepted one both count. The second could go out because the
    // refusal had put isSaving back to false.
    EXPECT_EQ(posts(), 2u);
    EXPECT_EQ(steps.back(), "onSaved");
}

// The text "true", a stored false and a missing key leave auto-save off; the value must be a JSON
// boolean.
TEST_F(OeTemplateStateTest, OnlyAStoredTrueTurnsAutoSaveOn) {
    struct Case {
        Json stored;
        bool on;
    } cases[] = {{Json{{workstation::emrTemplateAutoSave.key, true}}, true},
                 {Json{{workstation::emrTemplateAutoSave.key, "true"}}, false},
                 {Json{{workstation::emrTemplateAutoSave.key, false}}, false},
                 {Json::object(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        prefs().setUserLocalConfig(c.stored);
        EXPECT_EQ(make()->autoSave(), c.on);
    }
}

TEST_F(OeTemplateStateTest, LeavingTheScreenSavesOnlyAChangedMapWithAutoSaveOn) {
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    prefs().setUserLocalConfig(Json{{workstation::emrTemplateAutoSave.key, true}});
    HIS_LOCAL::FrameLog log;
    // posts is the number of requests expected, unchanged whether the "No changes to save" line is
    // expected. The "unchanged" case lists the same two pairs in another order, which must not
    // pass for a change. An empty map saves nothing either, but without that line.
    struct Case {
        const char* name;
        Json values;
        std::optional<Json> lastSaved;
        DialogType mode;
        bool shown;
        std::size_t posts;
        bool unchanged;
    } cases[] = {
        {"empty", Json::object(), std::nullopt, DialogType::create, true, 0, false},
        {"unchanged", Json{{"a/b", "x"}, {"c", "1"}}, Json{{"c", "1"}, {"a/b", "x"}}, DialogType::create, true, 0, true},
        {"changed", Json{{"a/b", "y"}}, Json{{"a/b", "x"}}, DialogType::edit, true, 1, false},
        {"never saved", Json{{"a/b", "y"}}, std::nullopt, DialogType::create, true, 1, false},
        {"view mode", Json{{"a/b", "y"}}, std::nullopt, DialogType::view, true, 0, false},
        {"going", Json{{"a/b", "y"}}, std::nullopt, DialogType::create, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        HIS_LOCAL::FrameLog::lines().clear();
        values = c.values;
        frame.lastSaved = c.lastSaved;
        frame.shown = c.shown;
        // A new state for each case, so that no flag of an earlier save reaches the next one. The
        // requests and the log lines are emptied above for the same reason.
        auto state = make(c.mode);
        state->onLeftView();
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(posts(), c.posts);
        EXPECT_EQ(HIS_LOCAL::FrameLog::lines().contains("No changes to save"), c.unchanged);
        // Logged in the cases that save nothing as well, so it shows that the call got through
        // even where no post follows.
        EXPECT_TRUE(HIS_LOCAL::FrameLog::lines().contains("Visible: pn"));
    }
}

TEST_F(OeTemplateStateTest, WhileASaveRunsLeavingTheScreenStartsNoOther) {
    StubReply slow = StubReply::json("[{}]");
    // Keeps the first save open long enough for onLeftView to be called while it runs.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", HIS_LOCAL::kComposition, slow);
    prefs().setUserLocalConfig(Json{{workstation::emrTemplateAutoSave.key, true}});
    auto state = make();
    auto saving = state->save();
    // Auto-save is on and the map was never saved, so this call would post by itself, as in the
    // "never saved" case above; the running save alone holds it back.
    state->onLeftView();
    QCoro::waitFor(std::move(saving));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(posts(), 1u);
}

} // namespace
} // namespace his
