// The export holder: the fields a first row offers, choosing and ordering them, and the sheet
// and workbook made from the rows, read back by the project's reader.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/app/table/table_export.h"

using namespace his;

namespace {

// Checks the export holder from rows written as JSON text through to a finished workbook. The
// first row decides which fields are offered; fields are then added, removed or moved by key, and
// the resulting list sets the columns of the sheet. The later tests compare that sheet cell by
// cell, then write it to disk and read it back. The helpers here build the rows and reduce field
// lists to their keys, so a comparison also checks order.
TableRow exportRow(const char* json) { return TableRow(Json::parse(json)); }

// The rows differ in shape: the second has no "patient" and has a "note" the first lacks, and
// "total" is 12.5 in one and a whole 7 in the other. Changing them changes the expected values of
// several tests.
TableRows exportSampleRows() {
    return {exportRow(R"({"id":"r1","patient":{"fullName":"Dorj","phone":"9911"},"total":12.5,"count":3,"paid":true})"),
            exportRow(R"x({"id":"r2","total":7,"count":4,"paid":false,"note":"=SUM(A1:A2)"})x")};
}

std::vector<std::string> exportFieldKeys(const std::vector<ConfigField>& fields) {
    std::vector<std::string> out;
    for (const auto& field : fields) out.push_back(field.key);
    return out;
}

} // namespace

TEST(TableExportTest, TheFirstRowOffersItsEntriesWithMapsAsGroups) {
    AppTableExportConfigFieldProvider fields(exportSampleRows());
    // The fields keep the order of the JSON text, not alphabetical order, and "note" from the
    // second row is absent.
    EXPECT_EQ(exportFieldKeys(fields.fields()), (std::vector<std::string>{"id", "patient", "total", "count", "paid"}));
    const ConfigField* patient = fields.field("patient");
    ASSERT_NE(patient, nullptr);
    ASSERT_TRUE(patient->children);
    EXPECT_EQ(exportFieldKeys(*patient->children), (std::vector<std::string>{"patient/fullName", "patient/phone"}));
    // The label is the last part of the path, while the key keeps the whole path.
    EXPECT_EQ((*patient->children)[0].label, "fullName");
    EXPECT_FALSE(patient->expanded);
    fields.toggleExpand("patient");
    EXPECT_TRUE(fields.field("patient")->expanded);
    EXPECT_TRUE(AppTableExportConfigFieldProvider(TableRows{}).fields().empty());
}

// Grouping goes one level deep: "a" is a group, but "a/b" is a plain field although its value is a
// map, and "c" gets no field.
TEST(TableExportTest, AMapInsideAGroupIsOneFieldUnderItsFullPath) {
    const auto fields = AppTableExportConfigFieldProvider::getFields(Json::parse(R"({"a":{"b":{"c":1}}})"));
    ASSERT_TRUE(fields[0].children);
    const ConfigField& inner = (*fields[0].children)[0];
    EXPECT_EQ(inner.key, "a/b");
    EXPECT_FALSE(inner.children);
}

TEST(TableExportTest, FieldsAreChosenOnceRemovedAndReordered) {
    AppTableExportConfigFieldProvider fields(exportSampleRows());
    fields.addField("total");
    fields.addField("patient/fullName");
    fields.addField("total");    // already chosen
    fields.addField("patient");  // a group
    fields.addField("nothing");
    EXPECT_EQ(exportFieldKeys(fields.addedFields()), (std::vector<std::string>{"total", "patient/fullName"}));
    EXPECT_TRUE(fields.field("patient/fullName")->added);
    fields.removeField("patient/fullName");
    EXPECT_FALSE(fields.field("patient/fullName")->added);
    // Removal cleared the added flag, so the field can be chosen again and goes to the end of the
    // list.
    fields.addField("patient/fullName");
    fields.addField("id");
    // The target position is counted before the moved field is taken out: from total,
    // patient/fullName, id, moving 0 to 2 puts "total" at index 1.
    fields.reOrderAddedFields(0, 2);  // dropped after the second: second
    EXPECT_EQ(exportFieldKeys(fields.addedFields()), (std::vector<std::string>{"patient/fullName", "total", "id"}));
}

TEST(TableExportTest, TheSheetHoldsHeadingsAndTypedCellsInTheChosenOrder) {
    AppTableExportConfigFieldProvider fields(exportSampleRows());
    for (const char* key : {"total", "patient/fullName", "count", "paid", "id"}) fields.addField(key);
    const XlsxSheet sheet = fields.buildSheet();
    ASSERT_EQ(sheet.rows.size(), 3u);
    // Headings come from labels, hence "fullName" and not "patient/fullName".
    EXPECT_EQ(sheet.rows[0], (XlsxRow{"total", "fullName", "count", "paid", "id"}));
    EXPECT_EQ(sheet.rows[1], (XlsxRow{12.5, "Dorj", std::int64_t(3), true, "r1"}));
    // No patient in the row: an empty text; 7 is whole: an integer.
    EXPECT_EQ(sheet.rows[2], (XlsxRow{std::int64_t(7), "", std::int64_t(4), false, "r2"}));
}

TEST(TableExportTest, ExportCellsByValueKind) {
    struct Case {
        const char* json;
        XlsxCell expected;
    };
    // Maps and lists become their JSON text, and a date stays text. The last number is above the
    // largest signed 64-bit value, 9223372036854775807, so it is kept as text with its digits
    // intact.
    const Case cases[] = {
        {"3", std::int64_t(3)},
        {"-3", std::int64_t(-3)},
        {"2.25", 2.25},
        {"true", true},
        {R"("2024-03-05T10:00:00")", "2024-03-05T10:00:00"},
        {R"({"a":1})", R"({"a":1})"},
        {"[1,2]", "[1,2]"},
        {"null", ""},
        {"18446744073709551615", "18446744073709551615"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json value = Json::parse(c.json);
        EXPECT_EQ(exportCell(&value), c.expected);
    }
    // A null pointer, meaning no value at all, gives the same empty text as a JSON null.
    EXPECT_EQ(exportCell(nullptr), XlsxCell(""));
}

TEST(TableExportTest, AnExportReadsBackWithHeadingsOrderAndCellTypes) {
    QTemporaryDir dir;
    AppTableExportConfigFieldProvider fields(exportSampleRows());
    for (const char* key : {"note", "total", "patient/fullName", "count", "paid"}) fields.addField(key);
    const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
    ASSERT_EQ(fields.exportTo(path), std::nullopt);
    // "note" is not among the first row's entries: not offered, not added.
    const XlsxBook book = readXlsx(path);
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 1u);
    // The missing name was an empty text: the file holds a blank cell there.
    std::vector<XlsxRow> expected = fields.buildSheet().rows;
    // Row 2 is the second data row after the headings; column 1 is "patient/fullName", because
    // "total" is column 0 once "note" is left out.
    ASSERT_EQ(expected[2][1], XlsxCell(""));
    expected[2][1] = XlsxCell();
    EXPECT_EQ(book.sheets[0].rows, expected);
    // Hidden files are listed too, so a leftover working file beside the workbook would fail the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rows.xlsx")});
}
