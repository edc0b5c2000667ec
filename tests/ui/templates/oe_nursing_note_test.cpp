// The nursing note on the offscreen platform: the head row and one row per problem, the plan
// picker from a problem cell (also one missing from the problem table), chosen plans rebuilding
// the row's fields, typing, the registry's names, and a picture of a note with two problems.
#include <memory>

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"
#include "ui/common/app_loading.h"
#include "ui/common/screen_ports.h"
#include "ui/templates/oe_body_measurement.h"
#include "ui/templates/oe_monitoring_label_column.h"
#include "ui/common/app_loading.h"
#include "ui/templates/oe_nursing_note.h"
#include "ui/templates/oe_review_systems.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Loading is a POST as well, on the save path extended by /results, so loads and saves are
// scripted and counted apart.
constexpr const char* kResultsPath = "/encounter/encounter/composition/results";
// Two problems: one in the problem table, one that is not.
constexpr const char* kTwoProblems = R"({"01JT4WNR0R4NQNSRN9QS384KB1":[{"dateCreated":"2026-03-04T10:30:00.000",
  "dy452/dy460/dy468/dy476/dy479/dy481:0/dy483|value":"#3. Risk of airway clearance impairment",
  "dy452/dy460/dy468/dy476/dy622/dy624:0/dy648|value":"Тодорхойгүй асуудал"}]})";

// open() shows the note over scripted results, and the tests work on its rows() and state(). No
// real plan picker comes up: the dialog port records each request and hands back what the test
// placed in its results, or nothing, as if the picker had been closed.
class OeNursingNoteTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        showWindow(QSize(1400, 900));
    }
    // Scripts the results before building the note, since loading them is what waitForReplies()
    // waits for. The modal's task is stored and not awaited, so the call returns with the note
    // still open. A test can pass a failing reply in place of the two problems.
    OeNursingNote* open(StubReply results = StubReply::json(kTwoProblems)) {
        stub->on("POST", kResultsPath, std::move(results));
        Admission admission;
        admission.id = "a1";
        auto* note = new OeNursingNote(window_.get(), "v1", admission);
        answer_ = std::make_unique<QCoro::Task<std::optional<QVariant>>>(showModal(note));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return note;
    }
    // A row may lie below the visible part of the note, so it is scrolled into view and settled
    // before the click.
    static void tap(OeNursingNote* note, QWidget* w) {
        note->scrollArea()->ensureWidgetVisible(w);
        test::settle();
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }

    test::ScriptedDialogPort dialogs;
    test::RecordingNotifier toasts;
    std::unique_ptr<QCoro::Task<std::optional<QVariant>>> answer_;
    // Separate from answer_ because the registry's task yields Json, while showModal() yields a
    // QVariant.
    std::unique_ptr<QCoro::Task<std::optional<Json>>> opened_;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::OeNursingNoteTest;

TEST_F(OeNursingNoteTest, OneRowPerProblemUnderTheHeadAndAMissingProblemStillOpensThePicker) {
    OeNursingNote* note = open();
    EXPECT_EQ(note->title(), QStringLiteral("СУВИЛГААНЫ ТЭМДЭГЛЭЛ"));
    EXPECT_FALSE(note->progress()->isVisible());
    EXPECT_TRUE(note->findChild<QWidget*>(QStringLiteral("ipdAdmissionHeader")));
    QStringList heads;
    for (auto* cell : note->table()->findChildren<OeMonitoringCell*>(QStringLiteral("oeNursingNoteHead")))
        heads << cell->findChild<QLabel*>()->text();
    EXPECT_EQ(heads, (QStringList{"Date/time", "Problem_number", "Nursing_plan", "Intervention_and_evaluation"}));
    ASSERT_EQ(note->rows().size(), 2u);
    // Shown to the minute: the stored 2026-03-04T10:30:00.000 loses its T, seconds and
    // milliseconds.
    EXPECT_EQ(note->rows()[0].dateTime->text(), QStringLiteral("2026-03-04 10:30"));
    // The stored English text is matched to the problem table and shown in the table's wording.
    // The second problem has no match, so its cell stays empty.
    EXPECT_EQ(note->rows()[0].problem->text(), QStringLiteral("#3. Амьсгалын замын цэвэршилт алдагдсан байх эрсдэлтэй"));
    EXPECT_EQ(note->rows()[1].problem->text(), QString());
    EXPECT_EQ(note->rows()[1].plan->placeholderText(), QStringLiteral("Enter_your_notes_here"));
    // The columns share the width 1 : 2 : 4 : 3.
    auto* grid = qobject_cast<QGridLayout*>(note->table()->layout());
    ASSERT_TRUE(grid);
    EXPECT_EQ((std::vector<int>{grid->columnStretch(0), grid->columnStretch(1), grid->columnStretch(2), grid->columnStretch(3)}),
              (std::vector<int>{1, 2, 4, 3}));
    // Grid row 0 is the head, so the second problem is in grid row 2. The grid holds the cell
    // around the editor, hence the comparison with the parent.
    EXPECT_EQ(grid->itemAtPosition(2, 3)->widget(), note->rows()[1].evaluation->parentWidget());

    // A label without text could collapse to no height, and the tap would have nothing to hit.
    ASSERT_GT(note->rows()[1].problem->height(), 0);
    tap(note, note->rows()[1].problem);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, templates_dialogs::kChoosePlan.name);
    // The picker receives the stored text of the problem, although the cell shows none.
    EXPECT_EQ(dialogs.opened[0].arguments, (Json{{"problem", "Тодорхойгүй асуудал"}}));
    EXPECT_EQ(note->rows().size(), 2u) << "a closed picker changes nothing";
}

TEST_F(OeNursingNoteTest, TwoPlansWithTwoEvaluationsEachFillTheRowsFieldsAndTypingIsKept) {
    OeNursingNote* note = open();
    // Typed before the plans are chosen, so that the rebuild has something to lose.
    QTest::keyClicks(note->rows()[0].evaluation, "Calm");
    EXPECT_EQ(note->state().textAt(nursingEvaluationPath(0)), QStringLiteral("Calm"));
    // The picker's answer is an object: each key is a plan and its value is the list of
    // evaluations for it.
    dialogs.results[templates_dialogs::kChoosePlan.name] = parseJsonOrThrow(R"({"Амрах":["Нойр","Ядаргаа"],"Дасгал":["Алхалт","Тэнцвэр"]})");
    tap(note, note->rows()[1].problem);
    ASSERT_EQ(note->rows().size(), 2u);
    EXPECT_EQ(note->rows()[1].plan->toPlainText(), QStringLiteral("- Амрах\n- Дасгал\n"));
    // The text ends in a line break, so a plain split would give three parts, the last one empty;
    // skipping empty parts leaves the two plans.
    EXPECT_EQ(note->rows()[1].plan->toPlainText().split('\n', Qt::SkipEmptyParts).size(), 2);
    // Two plans with two evaluations each make four lines. Empty parts count here, so a trailing
    // line break would make it five.
    EXPECT_EQ(note->rows()[1].evaluation->toPlainText().split('\n').size(), 4);
    EXPECT_EQ(note->rows()[0].evaluation->toPlainText(), QStringLiteral("Calm")) << "rebuilt from the values";
    // rows() is read again, because choosing the plans rebuilt the fields.
    QTest::keyClicks(note->rows()[1].plan, "x");
    // Checks for the letter alone, since it goes in wherever the cursor stands in the filled
    // editor.
    EXPECT_TRUE(note->state().textAt(nursingPlanPath(1)).contains('x'));
}

TEST_F(OeNursingNoteTest, AFailedLoadLeavesTheHeadRowOnlyAndSaveOnlyTellsSo) {
    // An error status is still a reply, so open() gets through its wait and returns the note.
    OeNursingNote* note = open(StubReply::json(R"({"message":"down"})", 500));
    EXPECT_TRUE(note->rows().empty());
    // Four cells are the four head columns, so no part of a problem row was built.
    EXPECT_EQ(note->table()->findChildren<OeMonitoringCell*>().size(), 4);
    QTest::mouseClick(note->findChild<QAbstractButton*>(QStringLiteral("oeNursingNoteSave")), Qt::LeftButton);
    test::settle();
    // The click produces a notice of kind "info" and no request to the save path.
    EXPECT_TRUE(stub->requestsTo("POST", "/encounter/encounter/composition").empty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "info");
}

TEST_F(OeNursingNoteTest, TheRegistryOpensTheNursingDialogsByName) {
    DialogRegistry registry(window_.get());
    // One call registers all three dialogs checked below, body measurement included.
    registerNursingNoteDialogs(registry);
    EXPECT_TRUE(registry.has(templates_dialogs::kNursingNote.dialogName()));
    EXPECT_TRUE(registry.has(templates_dialogs::kBodyMeasurement.dialogName()));
    EXPECT_TRUE(registry.has(templates_dialogs::kChoosePlan.dialogName()));
    // An empty object is enough, as only the request matters here.
    stub->on("POST", HIS_LOCAL::kResultsPath, StubReply::json("{}"));
    // The visit goes in as v9, unlike the v1 that open() uses, so encounterId below can only have
    // come from these arguments.
    opened_ = std::make_unique<QCoro::Task<std::optional<Json>>>(registry.open(templates_dialogs::kNursingNote.dialogName(), Json{{"visitId", "v9"}, {"admission", {{"id", "a1"}, {"voided", false}}}}));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kResultsPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(sent[0].body)["encounterId"], "v9");
}

// The note with two problems over the shipped texts; with HIS_SNAPSHOT_DIR set (scripts/snapshot)
// it is saved as a picture there.
TEST_F(OeNursingNoteTest, APictureOfTheNote) {
    // Installed before the note is built, so that its labels use these texts and not the bare keys
    // SetUp() leaves.
    test::usePictureTexts();
    OeNursingNote* note = open();
    QTest::keyClicks(note->rows()[0].plan, "- Breathing exercises");
    test::settle();
    // Empty when the variable is not set; the test then still opens the note and types into it but
    // writes no picture.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) note->grab().save(dir + QStringLiteral("/nursing-note.png"));
}

} // namespace
} // namespace his
