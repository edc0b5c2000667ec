// When each record context tells its dependants to rebuild, and the record kinds' text forms.
#include <gtest/gtest.h>

#include "core/emr/emr_type.h"
#include "core/emr/record_contexts.h"

namespace his {
namespace {

// Compares two snapshots of a context through the static changesDependants of its type: each case
// copies a base value, alters one field and asks whether that counts as a change. An order table
// reacts to visitId or patientId, while a template form also watches readOnly and expanded but
// ignores mode. The second test covers turning a record kind into text and back.
TEST(RecordContexts, OrderTableAndTemplateFormRebuildOnTheirKeysOnly) {
    OrderTableContext table{.visitId = "v1", .patientId = "p1"};
    OrderTableContext sameIds = table;
    sameIds.readOnly = true;
    sameIds.type = "IPD";
    EXPECT_FALSE(OrderTableContext::changesDependants(table, sameIds));
    OrderTableContext otherVisit = table;
    otherVisit.visitId = "v2";
    OrderTableContext otherPatient = table;
    otherPatient.patientId = "p2";
    EXPECT_TRUE(OrderTableContext::changesDependants(table, otherVisit));
    EXPECT_TRUE(OrderTableContext::changesDependants(table, otherPatient));

    // readOnly counts here although the order table above ignores it, so the two kinds cannot
    // share one comparison.
    TemplateFormContext form{.visitId = "v1"};
    TemplateFormContext viewMode = form;
    viewMode.mode = DialogType::view;
    TemplateFormContext readOnly = form;
    readOnly.readOnly = true;
    EXPECT_FALSE(TemplateFormContext::changesDependants(form, viewMode));
    EXPECT_TRUE(TemplateFormContext::changesDependants(form, readOnly));
    TemplateFormContext folded = form;
    folded.expanded = false;
    EXPECT_TRUE(TemplateFormContext::changesDependants(form, folded));

    // Two equal default values still answer true, so an equality shortcut would break these two
    // kinds.
    EXPECT_TRUE(RecordContext::changesDependants(RecordContext{}, RecordContext{}));
    EXPECT_TRUE(TemplateMapsContext::changesDependants(TemplateMapsContext{}, TemplateMapsContext{}));
}

// Parsing is exact and case-sensitive: "OUTPATIENT" gives nullopt, so the upper-case form from
// emrTypeCode cannot be fed back in.
TEST(RecordContexts, RecordKindTextForms) {
    struct Case {
        const char* text;
        std::optional<EMRType> type;
    } cases[] = {{"outpatient", EMRType::outpatient}, {"radiology", EMRType::radiology}, {"ot", EMRType::ot},
                 {"opd", std::nullopt}, {"OUTPATIENT", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(emrTypeFromString(c.text), c.type) << c.text;
    EXPECT_EQ(toString(EMRType::icu), "EMRType.icu");
    EXPECT_EQ(emrTypeCode(EMRType::emergency), "EMERGENCY");
    EXPECT_EQ(emrTypeCode(EMRType::ot), "OT");
}

} // namespace
} // namespace his
