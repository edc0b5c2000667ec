// The nursing note's state: the rows it takes from the latest assessment, the plan dialog's
// answers, and the results and save requests against the loopback stub.
#include <regex>

#include "core/base/clock.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/json_parse.h"
#include "core/emr/nursing_note_state.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// The composition path is the beginning of the results path. Tests that expect no save after a
// load therefore need the stub to match whole paths.
constexpr const char* kResultsPath = "/encounter/encounter/composition/results";
constexpr const char* kCompositionPath = "/encounter/encounter/composition";

// Two assessments; the later one holds three problems between other entries, and the note's own
// result, which is not read.
constexpr const char* kResults = R"({
  "01JT4WNR0R4NQNSRN9QS384KB1": [
    {"dateCreated": "2026-03-01T08:00:00.000", "dt65/remove/dy479/dy482|value": "#5. Fatigue"},
    {"dateCreated": "2026-03-04T10:30:00.000",
     "dy452/dy460/dy468/dy476/dy479/dy481:0/dy483|value": "#3. Risk of airway clearance impairment",
     "dy452:0/dy460/dy468:0/dy476/dy479/dy507/dy510|value": "Жигд",
     "dy452/dy460/dy468/dy476/dy622/dy648|code": "p9",
     "dy452/dy460/dy468/dy476/dy622/dy624:0/dy648|value": "Хоол боловсруулалт",
     "dy452/dy460/dy468/dy476/dy667/dy677|value": "#4. Impaired mobility"}
  ],
  "01JT2ZHXHNG05QWCY7472RNRXT": [{"dv1:0/dv5:0/dv9": "old plan"}]
})";

// Reports itself as still shown every time, so a successful save goes on to close it, and the
// count tells how often that happened.
class RecordingNoteView final : public NursingNoteView {
public:
    void closeSaved() override { ++closes; }
    bool isStillShown() const override { return true; }
    int closes = 0;
};

class NursingNoteStateTest : public test::ServerFixture {
protected:
    // The reply is set before the note is created, because the constructor already starts the
    // load: isLoading() is true straight after it. The load has ended when the note is returned.
    std::unique_ptr<NursingNoteState> open(StubReply results = StubReply::json(kResults), std::string visitId = "v1") {
        stub->on("POST", kResultsPath, std::move(results));
        auto note = std::make_unique<NursingNoteState>(view, std::move(visitId), Admission{});
        EXPECT_TRUE(note->isLoading());
        settled();
        return note;
    }
    void settled() {
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Gives the body of the i-th request to the path, from zero, or a null Json when there were
    // fewer, so a missing request fails as a comparison.
    Json body(const char* path, std::size_t i = 0) const {
        const auto seen = stub->requestsTo("POST", path);
        return i < seen.size() ? parseJsonOrThrow(seen[i].body) : Json();
    }

    // The note is built on this view, so the view must outlive it. The notes are locals of the
    // tests and go before the fixture's members.
    RecordingNoteView view;
    test::RecordingNotifier toasts;
    test::ScriptedDialogPort dialogs;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::NursingNoteStateTest;

TEST(NursingNotePaths, RowPathsAndProblemKeys) {
    // The row number sits in the second part of each path. The first part differs: "dv1" for a
    // problem but "dv1:0" for a plan, so the two are not interchangeable.
    EXPECT_EQ(nursingProblemPath(2), "dv1/dv5:2/dv6:0");
    EXPECT_EQ(nursingPlanPath(2), "dv1:0/dv5:2/dv9");
    EXPECT_EQ(nursingEvaluationPath(2), "dv10:0/dv12:2/dv13:0");
    // The last part of a key decides, whether or not other parts stand before it: "dy482|value"
    // alone is accepted.
    for (const char* key : {"a/dy648|value", "dy482|value", "x/dy483|value", "x/dy609|value", "x/dy677|value", "x/dy582|value"})
        EXPECT_TRUE(isNursingProblemKey(key)) << key;
    // The match has to be exact at the end: another suffix, no suffix, a longer number or a
    // further part after it is refused.
    for (const char* key : {"x/dy648|code", "x/dy648", "x/dy6480|value", "dy483|value/x", ""})
        EXPECT_FALSE(isNursingProblemKey(key)) << key;
}

TEST(NursingNotePlans, AMapAnswerGivesPlanLinesAndEvaluationLinesAndAnythingElseNothing) {
    const auto texts = chosenPlanTexts(parseJsonOrThrow(R"({"Амрах":["Нойр","Ядаргаа"],"Дасгал":["Алхалт","Тэнцвэр"]})"));
    ASSERT_TRUE(texts);
    // The map's keys become the plan, with a line break after every line. Their lists are run
    // together into the evaluation, which has no break after its last line.
    EXPECT_EQ(texts->plan, "- Амрах\n- Дасгал\n");
    EXPECT_EQ(texts->evaluation, "- Нойр\n- Ядаргаа\n- Алхалт\n- Тэнцвэр");
    // One wrong shape spoils the whole answer: a value that is not a list, or a list entry that is
    // not text, gives nothing rather than a part.
    for (const char* wrong : {R"([["a"]])", R"("a")", R"(true)", R"({"a":"b"})", R"({"a":[1]})"})
        EXPECT_FALSE(chosenPlanTexts(parseJsonOrThrow(wrong))) << wrong;
    EXPECT_FALSE(chosenPlanTexts(std::nullopt));
}

TEST_F(NursingNoteStateTest, TheLatestAssessmentsProblemsBecomeRowsWithExternalCodes) {
    auto note = open();
    EXPECT_EQ(body(HIS_LOCAL::kResultsPath),
              parseJsonOrThrow(R"({"templateIds":["01JT4WNR0R4NQNSRN9QS384KB1","01JT2ZHXHNG05QWCY7472RNRXT"],
                                   "encounterId":"v1","encounterIds":["v1"]})"));
    EXPECT_FALSE(note->isLoading());
    EXPECT_EQ(note->dateCreated(), "2026-03-04T10:30:00.000");
    ASSERT_EQ(note->notes().size(), 1u);
    const NursingNoteEntry& entry = note->notes().at(note->dateCreated());
    // The entry of March 4 wins over that of March 1, so "#5. Fatigue" is absent. The keys ending
    // in dy510 and in "|code" are passed over, and the rest keep the order of the reply.
    EXPECT_EQ(entry.problems, (std::vector<std::string>{"#3. Risk of airway clearance impairment", "Хоол боловсруулалт",
                                                        "#4. Impaired mobility"}));
    const std::regex code(R"(\[#[0-9a-f]{5}\])");
    // Three problems with three keys each, for value, terminology and code, make nine.
    ASSERT_EQ(entry.values.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        const std::string base = "dv1/dv5:" + std::to_string(i) + "/dv6:0";
        EXPECT_EQ(entry.values[base + "|value"], entry.problems[i]);
        EXPECT_EQ(entry.values[base + "|terminology"], "external");
        // The code is checked by its form, "[#" with five lowercase hex digits and "]", and not
        // against a fixed text.
        EXPECT_TRUE(std::regex_match(entry.values[base + "|code"].get<std::string>(), code)) << entry.values[base + "|code"];
    }
    // The reply does hold "old plan" under exactly this path, in the note's own result, so an
    // empty text shows that the result was left out.
    EXPECT_EQ(note->textAt(nursingPlanPath(0)), QString()) << "the note's own results are not read";
}

TEST_F(NursingNoteStateTest, AnAssessmentWithoutATimeIsKeyedByNow) {
    // The clock is fixed before the note opens, since the key is taken from it during the load.
    // 09:07 then gives a key ending in 09:07:00.000.
    ScopedClock clock{DateTime::local(2026, 3, 5, 9, 7)};
    auto note = open(StubReply::json(R"({"01JT4WNR0R4NQNSRN9QS384KB1":[{"x/dy582|value":"#1. Altered breathing pattern"}]})"));
    EXPECT_EQ(note->dateCreated(), "2026-03-05T09:07:00.000");
    EXPECT_EQ(note->notes().at(note->dateCreated()).problems.size(), 1u);
}

// A failed load and a visit without an assessment leave no rows; Save then sends nothing.
TEST_F(NursingNoteStateTest, NoAssessmentGivesNoRowsAndASaveThatSendsNothing) {
    // The third reply has a text where the list of assessments belongs. It must end like the
    // failed load and the empty reply, without rows and without an exception.
    for (StubReply reply : {StubReply::json(R"({"message":"down"})", 500), StubReply::json("{}"),
                            StubReply::json(R"({"01JT4WNR0R4NQNSRN9QS384KB1":"broken"})")}) {
        auto note = open(reply);
        EXPECT_FALSE(note->isLoading());
        EXPECT_TRUE(note->notes().empty());
        // Drops anything the load itself may have reported, so that the single toast counted below
        // comes from the save.
        toasts.entries.clear();
        QCoro::waitFor(note->save());
        settled();
        EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kCompositionPath).empty());
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].kind, "info");
        EXPECT_EQ(toasts.entries[0].description, translate("Nursing_note_without_assessment"));
    }
}

TEST_F(NursingNoteStateTest, AChosenPlanReplacesTheRowsTextsAndAnyOtherAnswerNothing) {
    auto note = open();
    // Typed by hand first, to show that an answer of the wrong shape leaves the row's text alone.
    note->setText(nursingPlanPath(1), QStringLiteral("typed"));
    dialogs.results[templates_dialogs::kChoosePlan.name] = parseJsonOrThrow(R"(["not", "a", "map"])");
    QCoro::waitFor(note->choosePlan(1, "Хоол боловсруулалт"));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "ChoosePlanDialog");
    EXPECT_EQ(dialogs.opened[0].arguments, (Json{{"problem", "Хоол боловсруулалт"}}));
    EXPECT_EQ(note->tableKey(), 0);
    EXPECT_EQ(note->textAt(nursingPlanPath(1)), QStringLiteral("typed"));
    // With the scripted result removed, the dialog gives no plan, which must change as little as
    // the wrong answer did.
    dialogs.results.erase(templates_dialogs::kChoosePlan.name);
    QCoro::waitFor(note->choosePlan(1, "Хоол боловсруулалт"));
    EXPECT_EQ(note->tableKey(), 0);

    dialogs.results[templates_dialogs::kChoosePlan.name] = parseJsonOrThrow(R"({"Хооллох":["Жин","Дуршил"]})");
    QCoro::waitFor(note->choosePlan(1, "Хоол боловсруулалт"));
    // The key goes up by one only when an answer really replaces texts; the two attempts before
    // left it at 0.
    EXPECT_EQ(note->tableKey(), 1);
    EXPECT_EQ(note->textAt(nursingPlanPath(1)), QStringLiteral("- Хооллох\n"));
    EXPECT_EQ(note->textAt(nursingEvaluationPath(1)), QStringLiteral("- Жин\n- Дуршил"));
}

TEST_F(NursingNoteStateTest, SaveSendsTheNoteAndARefusalKeepsItsTexts) {
    auto note = open(StubReply::json(
        R"({"01JT4WNR0R4NQNSRN9QS384KB1":[{"dateCreated":"2026-03-04T10:30:00.000","x/dy483|value":"#5. Fatigue"}]})"));
    note->setText(nursingPlanPath(0), QStringLiteral("Амраах"));
    note->setText(nursingEvaluationPath(0), QStringLiteral("Сайжирсан"));
    // A copy taken before the save, so the comparison after the refusal would reveal a change to
    // the row.
    const Json values = note->notes().at(note->dateCreated()).values;
    const std::string code = values["dv1/dv5:0/dv6:0|code"].get<std::string>();
    stub->on("POST", HIS_LOCAL::kCompositionPath, StubReply::json(R"({"message":"Refused"})", 400));
    QCoro::waitFor(note->save());
    settled();
    // The body holds one flat map: the row's three values and the two typed texts, each under its
    // full path. The code is read from the note because it is not known in advance.
    const Json data = {{"dv1/dv5:0/dv6:0|value", "#5. Fatigue"}, {"dv1/dv5:0/dv6:0|terminology", "external"},
                       {"dv1/dv5:0/dv6:0|code", code}, {"dv1:0/dv5:0/dv9", "Амраах"},
                       {"dv10:0/dv12:0/dv13:0", "Сайжирсан"}};
    EXPECT_EQ(body(HIS_LOCAL::kCompositionPath),
              (Json{{"templateId", "01JT2ZHXHNG05QWCY7472RNRXT"}, {"visitId", "v1"}, {"data", data}}));
    EXPECT_EQ(view.closes, 0);
    EXPECT_FALSE(note->isSaving());
    EXPECT_EQ(note->notes().at(note->dateCreated()).values, values);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Refused");

    stub->on("POST", HIS_LOCAL::kCompositionPath, StubReply::json("[{}]"));
    QCoro::waitFor(note->save());
    settled();
    // The second save must send the same data, code included, so a retry neither makes a new code
    // nor loses the texts.
    EXPECT_EQ(body(HIS_LOCAL::kCompositionPath, 1)["data"], data);
    EXPECT_EQ(view.closes, 1);
    ASSERT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[1].kind, "success");
    EXPECT_EQ(toasts.entries[1].description, translate("Successfully_saved"));
}

TEST_F(NursingNoteStateTest, WithoutAVisitIdSaveSendsNothing) {
    // The assessment loads with its rows here, so the missing visit id is the one thing that stops
    // the save. It is reported as an error, while a missing assessment is only an info.
    auto note = open(StubReply::json(HIS_LOCAL::kResults), "");
    QCoro::waitFor(note->save());
    settled();
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kCompositionPath).empty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, translate("Template_needs_visit"));
}

} // namespace
