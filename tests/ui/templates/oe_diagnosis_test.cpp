// The diagnosis form through its widgets: a line per row with its buttons, add after the last
// index and remove with the row's entries, insured and other visits, a cleared field, Clear, the
// modes, and Save posting the map under the diagnosis template.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "core/base/json_parse.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_explorer_provider.h"
#include "core/emr/template_form_contexts.h"
#include "core/lookup/diagnosis_form_state.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/context_scope.h"
#include "ui/emr/emr_emd_input.h"
#include "ui/templates/oe_auto_complete.h"
#include "ui/templates/oe_diagnosis.h"
#include "ui/templates/oe_template.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/settle.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kComposition = "/encounter/encounter/composition";

// The key a primary row gets once replaceIndex in DIAGNOSE_PRIMARY_KEY is filled in: primary(1) is
// "dg:0/primary:1/x". It has to change together with the setting in SetUp().
std::string primary(int i) { return "dg:0/primary:" + std::to_string(i) + "/x"; }

// The tests mount the form in a host widget, find its rows by kind and position, press their
// buttons and compare state().getValues() or the posted bodies. Both mount() and click() settle
// before returning, so a lookup that follows sees the rows as they are after the change.
class OeDiagnosisTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // replaceIndex is the placeholder that gives way to a row's index, so each kind of row
        // gets its own series of keys. The settings must be loaded before a form is mounted.
        Env::loadFromText("BASE_URL=" + url("").toStdString() +
                          "\nDIAGNOSE_EMD=dg:0/emd:replaceIndex/x\nDIAGNOSE_PRIMARY_KEY=dg:0/primary:replaceIndex/x\n"
                          "DIAGNOSE_SECONDARY_KEY=dg:0/secondary:replaceIndex/x\n");
        Translator::instance().clear();
        // Two texts are enough to tell a translated label and placeholder from their bare keys.
        Translator::instance().install("en", {{"Primary_diagnosis", "Primary"}, {"Search_diagnosis", "Search"}});
        Translator::instance().setLanguage("en");
        showWindow(QSize(1200, 800));
    }
    // Sets up the surroundings first and the form last, so that the explorer and the visit are
    // already in scope on the host when the form is built. A new central widget replaces the one
    // before, so a view from an earlier mount() must not be used again.
    OeDiagnosis* mount(OeDiagnosis::Args args = {}, bool insured = false) {
        auto* host = new QWidget;
        RecordExplorerArgs where;
        where.patientId = "p1";
        where.visitId = "v1";
        where.emd = insured;
        explorer = new RecordExplorerProvider(where, host);
        new ContextScope<RecordExplorerProvider*>(host, explorer);
        TemplateFormContext around;
        around.visitId = "v1";
        new ContextScope<TemplateFormContext>(host, around);
        auto* column = new QVBoxLayout(host);
        window_->setCentralWidget(host);
        auto* view = new OeDiagnosis(std::move(args), host);
        column->addWidget(view);
        test::settle();
        return view;
    }
    // Keeps the order of lines(), so a comparison checks the order of the rows as well as their
    // presence.
    static std::vector<std::string> paths(const OeDiagnosis* view, const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& line : view->lines())
            if (line.kind == kind) out.push_back(line.path);
        return out;
    }
    // The position counts rows within one kind from 0 and is not the index in the path: with rows
    // primary(0) and primary(2), position 1 is primary(2). A missing row throws, which fails the
    // test. Look the row up again after a click that adds or removes rows.
    static const OeDiagnosis::Line& line(const OeDiagnosis* view, const std::string& kind, std::size_t position) {
        for (const auto& l : view->lines())
            if (l.kind == kind && l.position == position) return l;
        throw std::runtime_error("no line");
    }
    static void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
    }
    // Parsing lets the tests compare content and not text; a body that is not valid JSON throws.
    std::vector<Json> posted() const {
        std::vector<Json> out;
        for (const auto& seen : stub->requestsTo("POST", kComposition)) out.push_back(parseJsonOrThrow(seen.body));
        return out;
    }

    RecordExplorerProvider* explorer = nullptr;
    test::RecordingNotifier toasts;
};

// Both checks are needed, because a read-only line edit still counts as enabled.
bool editable(const OeAutoComplete* field) { return field->input()->isEnabled() && !field->input()->isReadOnly(); }

// Three entries per index, so stored({0, 1}) has six, with "C0" and "C0 - text" for the first row.
// It serves as input to mount() and as the expected map, so both sides stay in step.
Json stored(std::initializer_list<int> indices) {
    Json values = Json::object();
    for (const int i : indices) {
        values[primary(i) + "|code"] = "C" + std::to_string(i);
        values[primary(i) + "|value"] = "C" + std::to_string(i) + " - text";
        values[primary(i) + "|terminology"] = "external";
    }
    return values;
}

} // namespace HIS_LOCAL

using HIS_LOCAL::OeDiagnosisTest;
using HIS_LOCAL::primary;

TEST_F(OeDiagnosisTest, EachRowShowsItsLabelStoredTextAndButtons) {
    OeDiagnosis* view = mount({HIS_LOCAL::stored({0, 1}), DialogType::create});
    // Two stored primary rows and one empty secondary row; the visit is not insured, so there is
    // no insurance row.
    ASSERT_EQ(view->lines().size(), 3u);
    EXPECT_EQ(view->emdInput(), nullptr);
    const auto& first = line(view, "Primary_diagnosis", 0);
    EXPECT_EQ(first.label->text(), "Primary");
    EXPECT_EQ(first.field->text(), "C0 - text");
    EXPECT_EQ(first.field->input()->placeholderText(), "Search");
    EXPECT_NE(first.search, nullptr);
    EXPECT_NE(first.add, nullptr);
    // The first row has no remove button at all, while the second has one.
    EXPECT_EQ(first.remove, nullptr);
    EXPECT_NE(line(view, "Primary_diagnosis", 1).remove, nullptr);
    EXPECT_EQ(line(view, "Secondary_diagnosis", 0).field->text(), "");
}

// Rows 0 and 1 grow to 0, 1, 2. Removing position 1 leaves 0 and 2, and the next add takes 3, one
// past the last index, instead of filling the gap at 1.
TEST_F(OeDiagnosisTest, AddedRowsFollowTheLastIndexAndRemovingTakesTheRowsEntries) {
    OeDiagnosis* view = mount({HIS_LOCAL::stored({0, 1}), DialogType::create});
    click(line(view, "Primary_diagnosis", 0).add);
    EXPECT_EQ(paths(view, "Primary_diagnosis"), (std::vector<std::string>{primary(0), primary(1), primary(2)}));
    click(line(view, "Primary_diagnosis", 1).remove);
    EXPECT_EQ(paths(view, "Primary_diagnosis"), (std::vector<std::string>{primary(0), primary(2)}));
    // Row 2 was added but never filled, so it has no entries and only those of row 0 remain.
    EXPECT_EQ(view->state().getValues(), HIS_LOCAL::stored({0}));
    click(line(view, "Primary_diagnosis", 1).add);
    EXPECT_EQ(paths(view, "Primary_diagnosis"), (std::vector<std::string>{primary(0), primary(2), primary(3)}));
    EXPECT_EQ(line(view, "Primary_diagnosis", 0).field->text(), "C0 - text");
}

TEST_F(OeDiagnosisTest, OnlyAnInsuredVisitShowsTheInsuranceBlockAndRow) {
    // Each pass mounts a fresh form, and the trace tells which of the two failed.
    for (const bool insured : {true, false}) {
        SCOPED_TRACE(insured);
        OeDiagnosis* view = mount({HIS_LOCAL::stored({0}), DialogType::create}, insured);
        EXPECT_EQ(view->emdInput() != nullptr, insured);
        EXPECT_EQ(paths(view, "Emd_diagnose").size(), insured ? 1u : 0u);
        // On an insured visit the primary field is locked, and the insurance row below is the one
        // that takes input.
        EXPECT_EQ(HIS_LOCAL::editable(line(view, "Primary_diagnosis", 0).field), !insured);
        if (insured) {
            const auto& emd = line(view, "Emd_diagnose", 0);
            EXPECT_TRUE(HIS_LOCAL::editable(emd.field));
            // The insurance row stands alone: it can be neither multiplied nor removed.
            EXPECT_EQ(emd.add, nullptr);
            EXPECT_EQ(emd.remove, nullptr);
            EXPECT_EQ(view->state().dialogCore(*view->state().rowAt("Emd_diagnose", 0)), "drg1");
        }
    }
}

TEST_F(OeDiagnosisTest, AClearedFieldDropsItsThreeEntriesAndClearEmptiesTheMap) {
    OeDiagnosis* view = mount({HIS_LOCAL::stored({0, 1}), DialogType::create});
    // Emptying the text takes code, value and terminology together, so no code is left behind
    // without its text.
    line(view, "Primary_diagnosis", 1).field->clear();
    test::settle();
    EXPECT_EQ(view->state().getValues(), HIS_LOCAL::stored({0}));
    click(view->frame()->clearButton());
    EXPECT_EQ(view->state().getValues(), Json::object());
    // The row itself survives Clear, since line() would throw if it were gone.
    EXPECT_EQ(line(view, "Primary_diagnosis", 0).field->text(), "");
    EXPECT_TRUE(posted().empty());
}

TEST_F(OeDiagnosisTest, OnlyCreateModeEnablesTheFieldsAndTheButtonsStayActive) {
    for (const DialogType mode : {DialogType::create, DialogType::edit, DialogType::view}) {
        SCOPED_TRACE(int(mode));
        OeDiagnosis* view = mount({HIS_LOCAL::stored({0, 1}), mode});
        for (const auto& l : view->lines()) {
            EXPECT_EQ(HIS_LOCAL::editable(l.field), mode == DialogType::create);
            // Search and add ignore the mode and stay enabled even where the fields are locked.
            // Remove is left out of the check because it is null on a first row.
            EXPECT_TRUE(l.search->isEnabled());
            EXPECT_TRUE(l.add->isEnabled());
        }
        // View mode has no save button at all; edit mode keeps it although its fields are locked.
        EXPECT_EQ(view->frame()->saveButton() != nullptr, mode != DialogType::view);
    }
}

TEST_F(OeDiagnosisTest, SavePostsTheMapUnderTheDiagnosisTemplateWithoutSlashKeys) {
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    Json values = HIS_LOCAL::stored({0});
    // Two keys that must not be sent: one starts with a slash, the other contains none. The
    // diagnosis keys have their slashes further in and stay.
    values["/creatorUserId"] = "u";
    values["dateCreated"] = "2026-12-01";
    OeDiagnosis* view = mount({values, DialogType::create});
    click(view->frame()->saveButton());
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0], (Json{{"templateId", kDiagnosisTemplateId}, {"visitId", "v1"}, {"data", HIS_LOCAL::stored({0})}}));
}

} // namespace
} // namespace his
