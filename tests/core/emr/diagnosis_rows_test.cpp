// The diagnosis form's rows: built from the indices stored under each kind's own path template,
// the insurance row and the locked first primary row of an insured visit, the kinds the settings
// leave out, adding after the last index, removing with the row's entries, and the value map.
#include <gtest/gtest.h>

#include "core/emr/diagnosis_rows.h"
#include "core/store/env.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Turns a flat map of stored values into kinds of rows, then edits the rows and checks what is
// left in them and in the map. The keys are a row's path plus a suffix such as "|code", and the
// path comes from the kind's template with replaceIndex exchanged for the row's index. A row holds
// its newly written entries in rowValues, and diagnosisValues joins these with the stored map.
// Removing and clearing therefore need both the map and the rows, or a stored entry would come
// back in the joined result.
constexpr const char* kPrimary = "dg:0/primary:replaceIndex/dx";
constexpr const char* kSecondary = "dg:0/secondary:replaceIndex/dx";
constexpr const char* kEmd = "dg:0/emd:replaceIndex/code";

// Spells out the primary template for one index, so primary(2) is "dg:0/primary:2/dx". It has to
// be kept in step with kPrimary.
std::string primary(int i) { return "dg:0/primary:" + std::to_string(i) + "/dx"; }

const std::map<std::string, std::string>& templates() {
    static const std::map<std::string, std::string> all{
        {"Emd_diagnose", kEmd}, {"Primary_diagnosis", kPrimary}, {"Secondary_diagnosis", kSecondary}};
    return all;
}

// A kind that is absent and a kind without rows both give an empty list; kindsOf tells the two
// apart.
std::vector<int> indicesOf(const DiagnosisRows& rows, const std::string& kind) {
    std::vector<int> out;
    for (const auto& k : rows)
        if (k.kind == kind)
            for (const auto& row : k.rows) out.push_back(row.index);
    return out;
}

// Entries without their order.
std::map<std::string, Json> entries(const Json& map) {
    std::map<std::string, Json> out;
    for (auto it = map.begin(); it != map.end(); ++it) out.emplace(it.key(), *it);
    return out;
}

// Keeps the order of the kinds, so the comparisons pin that order too.
std::vector<std::string> kindsOf(const DiagnosisRows& rows) {
    std::vector<std::string> out;
    for (const auto& k : rows) out.push_back(k.kind);
    return out;
}

} // namespace HIS_LOCAL

using HIS_LOCAL::primary;

TEST(DiagnosisRowsTest, EachKindTakesTheIndicesStoredUnderItsOwnTemplate) {
    // A gap stays a gap: codes at 0 and 2 give rows 0 and 2, and a leading slash on the key makes
    // no difference. A kind for which no code is found still gets row 0, so a lone "|value" at 4
    // does not make a row 4. The key must fit the whole template: "secondary:3/dx" ends like a
    // primary key but counts only for its own kind, and "x" as an index or "dy" as the ending
    // counts for none.
    struct Case {
        const char* name;
        Json values;
        std::vector<int> primaryRows, secondaryRows;
    } cases[] = {
        {"codes at 0 and 1", Json{{primary(0) + "|code", "A00"}, {primary(1) + "|code", "B01"}}, {0, 1}, {0}},
        {"codes at 0 and 2", Json{{primary(0) + "|code", "A00"}, {"/" + primary(2) + "|code", "B01"}}, {0, 2}, {0}},
        {"two kinds with one last segment",
         Json{{primary(0) + "|code", "A00"}, {primary(1) + "|code", "A01"}, {"dg:0/secondary:3/dx|code", "C00"}},
         {0, 1}, {3}},
        {"no codes, values only", Json{{primary(4) + "|value", "text"}, {"creatorUserId", "u"}}, {0}, {0}},
        {"not an index", Json{{"dg:0/primary:x/dx|code", "A00"}, {"dg:0/primary:1/dy|code", "A00"}}, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagnosisRows rows = buildDiagnosisRows(c.values, HIS_LOCAL::templates(), false);
        EXPECT_EQ(HIS_LOCAL::indicesOf(rows, "Primary_diagnosis"), c.primaryRows);
        EXPECT_EQ(HIS_LOCAL::indicesOf(rows, "Secondary_diagnosis"), c.secondaryRows);
        // The next line reads the first kind, so the test stops here if there is none.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].rows[0].path, primary(c.primaryRows[0]));
    }
}

TEST(DiagnosisRowsTest, OnlyAnInsuredVisitGetsTheInsuranceRowAndItLocksTheFirstPrimaryRow) {
    const Json values{{primary(0) + "|code", "A00"}, {primary(1) + "|code", "A01"}, {"dg:0/emd:3/code|code", "X"}};
    const DiagnosisRows insured = buildDiagnosisRows(values, HIS_LOCAL::templates(), true);
    EXPECT_EQ(HIS_LOCAL::kindsOf(insured),
              (std::vector<std::string>{"Emd_diagnose", "Primary_diagnosis", "Secondary_diagnosis"}));
    // The code stored under index 3 is not followed: the insurance kind has its single row at 0.
    EXPECT_EQ(HIS_LOCAL::indicesOf(insured, "Emd_diagnose"), std::vector<int>{0});
    EXPECT_EQ(insured[0].rows[0].type, DiagnoseType::emd);
    EXPECT_EQ(insured[0].rows[0].path, "dg:0/emd:0/code");
    // The lock falls on the first primary row alone; the second primary row and the secondary row
    // stay editable.
    EXPECT_FALSE(insured[1].rows[0].editable);
    EXPECT_TRUE(insured[1].rows[1].editable);
    EXPECT_TRUE(insured[2].rows[0].editable);

    const DiagnosisRows other = buildDiagnosisRows(values, HIS_LOCAL::templates(), false);
    EXPECT_EQ(HIS_LOCAL::kindsOf(other), (std::vector<std::string>{"Primary_diagnosis", "Secondary_diagnosis"}));
    EXPECT_TRUE(other[0].rows[0].editable);
    EXPECT_EQ(other[0].rows[0].type, DiagnoseType::primary);
}

TEST(DiagnosisRowsTest, TheSettingsNameTheKindsShownAndAPathWithoutTheIndexMarkIsLeftOut) {
    // The secondary path has no replaceIndex, so there is no place for a row's index and the kind
    // drops out.
    Env::loadFromText("DIAGNOSE_PRIMARY_KEY=dg:0/primary:replaceIndex/dx\nDIAGNOSE_SECONDARY_KEY=dg:0/secondary/dx\n"
                      "DIAGNOSE_PROCEDURE=dg:0/procedure:replaceIndex/px\n");
    const auto templates = configuredDiagnosisTemplates();
    // The templates are already held in a map of their own, so the settings can be reset before
    // the checks.
    Env::reset();
    EXPECT_EQ(templates, (std::map<std::string, std::string>{{"Primary_diagnosis", "dg:0/primary:replaceIndex/dx"},
                                                             {"Procedure_diagnosis", "dg:0/procedure:replaceIndex/px"}}));
    EXPECT_EQ(HIS_LOCAL::kindsOf(buildDiagnosisRows(Json::object(), templates, true)),
              (std::vector<std::string>{"Primary_diagnosis", "Procedure_diagnosis"}))
        << "no insurance row without its setting";
}

TEST(DiagnosisRowsTest, RowsAddAfterTheLastIndexAndLeaveWithTheirEntries) {
    Json values{{primary(0) + "|code", "A"}, {primary(1) + "|code", "B"}, {primary(1) + "|value", "B - b"},
                {primary(1) + "|terminology", "external"}, {primary(1), "kept"}};
    DiagnosisRows rows = buildDiagnosisRows(values, HIS_LOCAL::templates(), false);
    // Refers into rows, so what is added or removed through kind shows up when rows is read again.
    DiagnosisKindRows& kind = *kindRows(rows, "Primary_diagnosis");
    addDiagnosisRow(kind);
    EXPECT_EQ(HIS_LOCAL::indicesOf(rows, "Primary_diagnosis"), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(kind.rows[2].type, DiagnoseType::other);
    // Index 1 loses its code, value and terminology entries, but the entry under the bare path
    // stays. Index 5 has no row, which is reported as false.
    ASSERT_TRUE(removeDiagnosisRow(values, kind, 1));
    EXPECT_FALSE(removeDiagnosisRow(values, kind, 5));
    EXPECT_EQ(HIS_LOCAL::indicesOf(rows, "Primary_diagnosis"), (std::vector<int>{0, 2}));
    EXPECT_EQ(values, (Json{{primary(0) + "|code", "A"}, {primary(1), "kept"}}));
    // The new index is the last one plus one, here 2 + 1 = 3. Counting the two remaining rows
    // would give 2 again and clash with the row already there, and the freed 1 is not reused.
    addDiagnosisRow(kind);
    EXPECT_EQ(HIS_LOCAL::indicesOf(rows, "Primary_diagnosis"), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(kind.rows[2].path, primary(3));
}

TEST(DiagnosisRowsTest, AWrittenRowGoesOverTheMapAndAClearedOneTakesItsThreeEntriesOut) {
    Json values{{primary(0) + "|value", Json::array()}, {"dateCreated", "d"}, {"/creatorUserId", "u"}};
    DiagnosisRows rows = buildDiagnosisRows(values, HIS_LOCAL::templates(), false);
    DiagnosisRow& row = rows[0].rows[0];
    // The stored value is an array, which reads as an empty text and does not throw.
    EXPECT_EQ(diagnosisFieldText(values, row), "") << "a stored value of the wrong kind";
    writeDiagnosisRow(values, row, "A00", "A00 - Cholera");
    EXPECT_EQ(diagnosisFieldText(values, row), "A00 - Cholera");
    const Json written{{primary(0) + "|code", "A00"}, {primary(0) + "|value", "A00 - Cholera"},
                       {primary(0) + "|terminology", "external"}};
    EXPECT_EQ(row.rowValues, written);
    // The written text wins over the stored array under the same key, and the date and creator
    // entries are left out, even with a leading slash. The order is ignored because only the
    // joined content matters here.
    EXPECT_EQ(HIS_LOCAL::entries(diagnosisValues(values, rows)), HIS_LOCAL::entries(written)) << "no audit entries";
    clearDiagnosisRow(values, row);
    EXPECT_EQ(row.rowValues, Json::object());
    // The stored array must be gone as well; had only rowValues been emptied, it would show again
    // here.
    EXPECT_EQ(diagnosisValues(values, rows), Json::object());
    // Fills the row again so that clearing all the kinds at once has something to take out.
    writeDiagnosisRow(values, row, "B", "B - b");
    clearDiagnoses(values, rows);
    EXPECT_EQ(diagnosisValues(values, rows), Json::object());
}

} // namespace
} // namespace his
