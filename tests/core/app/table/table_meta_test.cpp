// Table descriptions: slash paths into a row's map, colour rules and the stored settings object.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/record.h"

using namespace his;

namespace {

// A record that counts how often its map is made.
struct CountedRecord : BaseBody {
    // The counter belongs to the caller and must outlive the record, which keeps just its address.
    explicit CountedRecord(int* made) : made(made) {}
    Json toJson() const override {
        // The method is const, but the counter lies outside the record, so it can still be raised
        // through the pointer.
        ++*made;
        return Json::parse(R"({"id":7,"name":"Bat"})");
    }
    int* made;
};

TEST(TableRowTest, ARowMakesItsRecordsMapOnceAndKeepsTheRecord) {
    int made = 0;
    const TableRow row(std::make_shared<const CountedRecord>(&made));
    // The copy is taken before the map exists. The map is then made through the copy and reused by
    // the original, so the count of 1 below shows that copies share it.
    const TableRow copy = row;
    EXPECT_EQ(copy.values()["name"], "Bat");
    EXPECT_EQ(row.values()["id"], 7);
    EXPECT_EQ(made, 1);
    EXPECT_NE(row.as<CountedRecord>(), nullptr);
    // A numeric id is turned into text, 7 into "7"; a text id is given as it is, and a row without
    // an id gives an empty text.
    EXPECT_EQ(row.idText(), "7");
    EXPECT_TRUE(copy == row);
    // Having the same id does not make two rows equal.
    EXPECT_FALSE(TableRow(Json::parse(R"({"id":7})")) == row);
    EXPECT_EQ(TableRow(Json::parse(R"({"id":"p1"})")).idText(), "p1");
    EXPECT_EQ(TableRow().idText(), "");
}

TEST(TableRowTest, SplitAtFirstSlash) {
    EXPECT_EQ(splitAtFirstSlash("status"), (std::vector<std::string>{"status"}));
    EXPECT_EQ(splitAtFirstSlash("patient/fullName"), (std::vector<std::string>{"patient", "fullName"}));
    // The cut is made once, so the second part may still hold slashes and has to be split again to
    // go deeper.
    EXPECT_EQ(splitAtFirstSlash("visit/patient/fullName"), (std::vector<std::string>{"visit", "patient/fullName"}));
    // A trailing slash gives an empty second part, which differs from a path with no slash, where
    // there is one part.
    EXPECT_EQ(splitAtFirstSlash("patient/"), (std::vector<std::string>{"patient", ""}));
}

TEST(TableRowTest, GetTableCellValueWalksSlashPaths) {
    struct Case {
        const char* map;
        const char* path;
        std::optional<Json> value;  // nothing: none
    };
    // A missing or null group gives an empty text, but a group that is there without the entry, or
    // with a null entry, gives nothing. A value on the way that is not a map ends the walk and is
    // returned whole, as "Bat" and [1,2] show. Zero counts as a value.
    const Case cases[] = {
        {R"({"patient":{"fullName":"Bat Dorj"}})", "patient/fullName", Json("Bat Dorj")},
        {R"({"patient":null})", "patient/fullName", Json("")},
        {R"({})", "patient/fullName", Json("")},
        {R"({"patient":{}})", "patient/fullName", std::nullopt},
        {R"({"patient":{"fullName":null}})", "patient/fullName", std::nullopt},
        {R"({"status":"DONE"})", "status", Json("DONE")},
        {R"({"status":"DONE"})", "priority", std::nullopt},
        {R"({"patient":"Bat"})", "patient/fullName", Json("Bat")},
        {R"({"tags":[1,2]})", "tags/0", Json::parse("[1,2]")},
        {R"({"visit":{"patient":{"code":"P-1"}}})", "visit/patient/code", Json("P-1")},
        {R"({"count":0})", "count", Json(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " " + c.path);
        // The map is a named local so that a pointer into it is still valid when the value is
        // compared below.
        const Json map = Json::parse(c.map);
        const Json* value = getTableCellValue(map, c.path);
        // A null pointer must match a case without a value. ASSERT leaves the whole test at the
        // first mismatch, so later cases do not run.
        ASSERT_EQ(value != nullptr, c.value.has_value());
        if (value) {
            EXPECT_EQ(*value, *c.value);
        }
    }
}

TEST(TableRowColorConditionTest, RulesHoldByOperation) {
    struct Case {
        const char* rule;
        const char* row;
        bool holds;
    };
    // Operation names ignore case, but compared texts do not. Values are not converted between
    // kinds: "5" does not equal 5, nor true 1, and "gr" fails on the text "15". "after" holds when
    // the rule's value is the greater one, so 10 holds against 5 and not against 15. "inn" on an
    // empty row holds for "patient/fullName", whose missing group reads as an empty text, but not
    // for "status", which reads as nothing. An unknown operation, or a rule without key or
    // operation, does not hold.
    const Case cases[] = {
        {R"({"key":"status","value":"COMPLETED","operation":"EQ"})", R"({"status":"COMPLETED"})", true},
        {R"({"key":"status","value":"COMPLETED","operation":"eq"})", R"({"status":"completed"})", false},
        {R"({"key":"count","value":"5","operation":"eq"})", R"({"count":5})", false},
        {R"({"key":"urgent","value":true,"operation":"eq"})", R"({"urgent":1})", false},
        {R"({"key":"urgent","value":true,"operation":"eq"})", R"({"urgent":true})", true},
        {R"({"key":"total","value":10,"operation":"gr"})", R"({"total":15})", true},
        {R"({"key":"total","value":10,"operation":"gr"})", R"({"total":"15"})", false},
        {R"({"key":"total","value":10,"operation":"le"})", R"({"total":5.5})", true},
        {R"({"key":"total","value":10,"operation":"after"})", R"({"total":5})", true},
        {R"({"key":"total","value":10,"operation":"after"})", R"({"total":15})", false},
        {R"({"key":"patient/fullName","operation":"inn"})", R"({})", true},
        {R"({"key":"status","operation":"inn"})", R"({})", false},
        {R"({"key":"status","value":"A","operation":"like"})", R"({"status":"A"})", false},
        {R"({"value":"A","operation":"eq"})", R"({"status":"A"})", false},
        {R"({"key":"status","value":"A"})", R"({"status":"A"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + c.row);
        EXPECT_EQ(AppTableRowColorCondition::fromJson(Json::parse(c.rule)).isTrue(Json::parse(c.row)), c.holds);
    }
}

TEST(TableRowColorConditionTest, TheFirstRuleThatHoldsAndHasAColourColoursTheRow) {
    const auto rules = std::vector<AppTableRowColorCondition>{
        AppTableRowColorCondition::fromJson(Json::parse(R"({"key":"status","value":"A","operation":"eq"})")),
        AppTableRowColorCondition::fromJson(
            Json::parse(R"({"key":"status","value":"A","operation":"eq","selectedColor":4278255360})")),
        AppTableRowColorCondition::fromJson(
            Json::parse(R"({"key":"status","value":"A","operation":"eq","selectedColor":4294901760})")),
    };
    // All three rules hold for "A". The first has no colour and is passed over, the second gives
    // its colour, and the third is not used although it has one.
    EXPECT_EQ(rowConditionColor(rules, Json::parse(R"({"status":"A"})")), std::optional<Argb>(4278255360u));
    EXPECT_EQ(rowConditionColor(rules, Json::parse(R"({"status":"B"})")), std::nullopt);
}

// Settings shared by the writing and reading tests. The expected text in the writing test spells
// out these values, so the two must be changed together.
AppTableMeta describedTable() {
    AppTableMeta meta;
    AppTableColumnMeta code;
    code.key = "code";
    code.label = "Code";
    code.required = true;
    AppTableColumnMeta name;
    name.key = "patient/fullName";
    name.label = "Full_name";
    name.width = 150;
    name.show = false;
    // Each column carries its own number, and the list keeps the order given, here 3 before 1. The
    // written object must keep that order and not sort by number.
    meta.columns = {{3, code}, {1, name}};
    meta.itemCount = 20;
    AppTableRowColorCondition done;
    done.key = "status";
    done.value = "DONE";
    done.selectedColor = 0xFF4CAF50u;
    done.operation = "eq";
    done.label = "Done";
    AppTableRowColorCondition unfinished;  // as the settings dialog leaves a new rule
    meta.conditions = std::vector<AppTableRowColorCondition>{done, unfinished};
    return meta;
}

TEST(TableSettingsTest, TheStoredSettingsAreWrittenMemberForMember) {
    // Comparing the dumped text also fixes member order and number form: itemCount is written as
    // 20, but rowHeight as 34.0 and width as 150.0. The unfinished rule is written with nulls for
    // its unset members and an empty text for its label. The colour 0xFF4CAF50 appears as the
    // decimal 4283215696.
    EXPECT_EQ(describedTable().toJson().dump(),
              R"({"itemCount":20,"rowHeight":34.0,"conditions":[)"
              R"({"key":"status","value":"DONE","selectedColor":4283215696,"operation":"eq","label":"Done"},)"
              R"({"key":null,"value":null,"selectedColor":null,"operation":null,"label":""}],)"
              R"("columns":{"3":{"key":"code","label":"Code","width":null,"required":true,"show":true},)"
              R"("1":{"key":"patient/fullName","label":"Full_name","width":150.0,"required":false,"show":false}}})");
    AppTableMeta bare;
    // Without rules, "conditions" is null and not an empty list, while "columns" is an empty map.
    EXPECT_EQ(bare.toJson().dump(), R"({"itemCount":10,"rowHeight":34.0,"conditions":null,"columns":{}})");
}

TEST(TableSettingsTest, WrittenSettingsReadBackKeyForKey) {
    const Json written = describedTable().toJson();
    // Reading goes through the dumped text, so number forms and column order must survive parsing
    // as well.
    const AppTableMeta read = AppTableMeta::fromJson(Json::parse(written.dump()));
    EXPECT_EQ(read.toJson(), written);
    // The text comparison also catches a changed member order or number form.
    EXPECT_EQ(read.toJson().dump(), written.dump());
    ASSERT_EQ(read.columns.size(), 2u);
    EXPECT_EQ(read.columns[0].number, 3);
    // Index 1 is the second column written, the one numbered 1; positions in the list and column
    // numbers are separate things.
    EXPECT_EQ(read.columns[1].column.width, std::optional<double>(150));
    ASSERT_TRUE(read.conditions);
    EXPECT_EQ((*read.conditions)[0].selectedColor, std::optional<Argb>(0xFF4CAF50u));
    EXPECT_FALSE((*read.conditions)[1].selectedColor);
    // Type, search and fetch are not part of the written object, so after reading they hold these
    // values without any stored member.
    EXPECT_EQ(read.type, EnumTableType::full);
    EXPECT_TRUE(read.showSearch);
    EXPECT_FALSE(read.fetch);
    // "obscureText" may be left out, as in the columns written above, but is taken over when
    // present.
    const AppTableColumnMeta masked = AppTableColumnMeta::fromJson(
        Json::parse(R"({"key":"rd","label":"RD","width":null,"required":false,"show":true,"obscureText":true})"));
    EXPECT_TRUE(masked.obscureText);
}

TEST(TableSettingsTest, SettingsOfTheWrongShapeDoNotRead) {
    const char* column = R"({"key":"code","label":"Code","width":null,"required":false,"show":true})";
    // Wraps the given members in settings that are otherwise well formed, so a failure to read
    // comes from the columns part.
    const auto with = [&](const std::string& members) {
        return R"({"itemCount":10,"rowHeight":34.0,"conditions":null,)" + members + "}";
    };
    // Kinds are checked strictly, without conversion. A rowHeight of 34 or a width of 150 is
    // refused because these must be written with a fraction, 34.0 or 150.0, while an itemCount of
    // 10.5 is refused because it must be whole. Column names must be numbers, so "one" fails, and
    // a missing "show" fails as well. A colour may be neither text nor negative, and one bad rule
    // or column makes the whole object unreadable.
    const std::string cases[] = {
        R"([])",
        R"({"itemCount":10,"rowHeight":34.0,"conditions":null})",
        R"({"itemCount":"10","rowHeight":34.0,"conditions":null,"columns":{}})",
        R"({"itemCount":10.5,"rowHeight":34.0,"conditions":null,"columns":{}})",
        R"({"itemCount":10,"rowHeight":34,"conditions":null,"columns":{}})",
        R"({"itemCount":10,"rowHeight":34.0,"conditions":{},"columns":{}})",
        with(R"("columns":[])"),
        with(std::string(R"("columns":{"one":)") + column + "}"),
        with(R"("columns":{"1":{"key":"code","label":"Code","width":null,"required":false}})"),
        with(R"("columns":{"1":{"key":"code","label":"Code","width":150,"required":false,"show":true}})"),
        with(R"("columns":{"1":{"key":1,"label":"Code","width":null,"required":false,"show":true}})"),
        with(R"("columns":{"1":{"key":"code","label":"Code","width":null,"required":false,"show":true,"obscureText":1}})"),
        R"({"itemCount":10,"rowHeight":34.0,"conditions":[{"key":"s","value":"A","selectedColor":"red","operation":"eq"}],"columns":{}})",
        R"({"itemCount":10,"rowHeight":34.0,"conditions":[{"key":"s","value":"A","selectedColor":-1,"operation":"eq"}],"columns":{}})",
        R"({"itemCount":10,"rowHeight":34.0,"conditions":[{"key":"s","value":"A","operation":"eq","label":3}],"columns":{}})",
        R"({"itemCount":10,"rowHeight":34.0,"conditions":[{"key":5,"value":"A","operation":"eq"}],"columns":{}})",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        // The parse is inside the checked statement, so each text must be valid JSON: a parse
        // error would be a different exception and fail the case.
        EXPECT_THROW(AppTableMeta::fromJson(Json::parse(text)), RecordReadError);
    }
}

// The text form is the type name, a dot and the enumerator's name, so renaming either in code
// without keeping this text would break the match.
TEST(TableSettingsTest, EnumerationsKeepTheirTextForm) {
    EXPECT_EQ(enumText(EnumTableType::full), "EnumTableType.full");
    EXPECT_EQ(enumText(EnumTableColumnType::statusText), "EnumTableColumnType.statusText");
    EXPECT_EQ(enumText(EnumTableColumnType::countDown), "EnumTableColumnType.countDown");
    EXPECT_EQ(enumText(TableSummaryFunction::avg), "TableSummaryFunction.avg");
}

} // namespace
