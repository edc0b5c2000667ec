// What the cell kinds show for odd and ordinary values, the editors' reports into a row's values,
// required values, and a barcode cell's symbol read back by zbar.
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/store/status_tables.h"
#include "support/barcode_reader.h"
#include "ui/common/table/table_barcode.h"
#include "ui/common/table/table_cells.h"

using namespace his;

namespace {

// Feeds JSON values to the cell functions and compares what comes back: text, colour, seconds, a
// changed row or a barcode image. Text checks mostly go through shown(), which pairs a column from
// columnOf() with a parsed literal, while colour checks call cellLook() directly. Columns made
// here share the key "v" unless a test sets another. Expected shared status labels are read from
// statusMap(), so rewording them there does not break these tests.
AppTableColumnMeta columnOf(EnumTableColumnType type) {
    AppTableColumnMeta c;
    c.key = "v";
    c.type = type;
    return c;
}

// A null json passes no value at all, which is not the same as a JSON null. Other arguments are
// parsed as JSON, so a text value needs its own quotes inside the literal. Only the text of the
// look is returned.
QString shown(const AppTableColumnMeta& column, const char* json, int rowNumber = 1) {
    const Json value = json ? Json::parse(json) : Json();
    return cellLook(column, json ? &value : nullptr, rowNumber).text;
}

} // namespace

TEST(TableCells, TextLikeKindsShowTheirValue) {
    // A null value stands for a row without that key. Currency rounds to whole units and groups
    // thousands, so 12345.6 becomes 12,346₮, and a missing amount shows 0₮ where string and
    // barcode cells stay blank. Date cells go blank for unreadable text and for a bare number such
    // as 17, rather than showing the raw value.
    struct Case {
        EnumTableColumnType type;
        const char* value;
        const char* expected;
    } cases[] = {
        {EnumTableColumnType::string, R"("plain")", "plain"},
        {EnumTableColumnType::string, nullptr, ""},
        {EnumTableColumnType::string, "12.5", "12.5"},
        {EnumTableColumnType::string, R"({"a":1})", R"({"a":1})"},
        {EnumTableColumnType::datetime, R"("2024-03-05T14:07:00")", "2024-03-05 14:07"},
        {EnumTableColumnType::time, R"("2024-03-05T14:07:00")", "14:07"},
        {EnumTableColumnType::date, R"("2024-03-05T14:07:00")", "2024-03-05"},
        {EnumTableColumnType::date, R"("not a date")", ""},
        {EnumTableColumnType::date, "17", ""},
        {EnumTableColumnType::currency, "12345.6", "12,346₮"},
        {EnumTableColumnType::currency, nullptr, "0₮"},
        {EnumTableColumnType::barcode, nullptr, ""},
        {EnumTableColumnType::autoComplete, "true", "true"},
    };
    // The cases share one expectation, so the message names the column kind and raw value to tell
    // which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(shown(columnOf(c.type), c.value), QString::fromUtf8(c.expected)) << enumText(c.type) << " " << (c.value ? c.value : "none");
}

TEST(TableCells, MaskedTextKeepsItsEnds) {
    auto column = columnOf(EnumTableColumnType::string);
    column.obscureText = true;
    // The mask keeps the length: six characters give the first, four stars and the last.
    EXPECT_EQ(shown(column, R"("ABCDEF")"), "A****F");
    EXPECT_EQ(shown(column, R"("ABC")"), "A*C");
    // Counting is by character, not by UTF-8 byte: the ten characters here leave eight stars
    // although each Cyrillic letter takes two bytes.
    EXPECT_EQ(shown(column, R"("УБ12345678")"), QString::fromUtf8("У********8"));
    // Too short to keep an end: every character hidden.
    EXPECT_EQ(shown(column, R"("AB")"), "**");
    EXPECT_EQ(shown(column, R"("A")"), "*");
    EXPECT_EQ(shown(column, R"("")"), "");
}

TEST(TableCells, AStatusLabelIsFoundByTheValueAsWrittenThenItsLowerCaseThenTheSharedTable) {
    auto chip = columnOf(EnumTableColumnType::status);
    // Labels keyed in lower case meet values written upper case.
    chip.labels = TextCodeTable({{"cancelled", "Cancelled label"}, {"Mixed", "Mixed label"}, {"DONE", "Done label"}});
    chip.colors = ColorTable({{"cancelled", 0xFF445566u}});
    struct Case {
        const char* value;
        QString text;
    };
    // "CANCELLED" has no entry as written and is found as "cancelled", while "Mixed" is found only
    // as written, since "mixed" is no key. "done" must also reach the entry keyed "DONE".
    // "ON_HOLD" is absent from the column's labels and falls through to statusMap(); "ELSEWHERE"
    // is in neither and is shown unchanged.
    const Case cases[] = {
        {"\"CANCELLED\"", "Cancelled label"},
        {"\"cancelled\"", "Cancelled label"},
        {"\"Mixed\"", "Mixed label"},
        {"\"done\"", "Done label"},
        {"\"ON_HOLD\"", statusMap().label("ON_HOLD").value_or("?")},
        {"\"ELSEWHERE\"", "ELSEWHERE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(shown(chip, c.value), c.text);
    }
    // Colours follow the same fallback as labels: the upper-case value finds the colour keyed in
    // lower case.
    const Json upper = "CANCELLED";
    EXPECT_EQ(cellLook(chip, &upper, 1).color, toColor(0xFF445566u));
}

TEST(TableCells, RowNumbersAndLabelsAndColours) {
    // The number comes from the row number argument, so the cell needs no value.
    EXPECT_EQ(shown(columnOf(EnumTableColumnType::rowIndex), nullptr, 21), "21");
    auto status = columnOf(EnumTableColumnType::status);
    status.colors = ColorTable({{"on_hold", 0xFF112233u}});
    const Json lower = "on_hold";
    const CellLook look = cellLook(status, &lower, 1);
    EXPECT_EQ(look.text, statusMap().label("ON_HOLD").value_or("?"));
    EXPECT_EQ(look.color, toColor(0xFF112233u));
    const Json unknown = "ELSEWHERE";
    EXPECT_EQ(cellLook(status, &unknown, 1).text, "ELSEWHERE");
    // Without a matching entry the colour is an empty optional, not a default colour.
    EXPECT_FALSE(cellLook(status, &unknown, 1).color);
    auto category = columnOf(EnumTableColumnType::category);
    category.colors = ColorTable({{"Blue", 0xFF0000FFu}});
    // Category colours match by exact case, unlike status colours, so "blue" does not pick up the
    // entry for "Blue".
    const Json exact = "Blue", other = "blue";
    EXPECT_EQ(cellLook(category, &exact, 1).color, toColor(0xFF0000FFu));
    EXPECT_FALSE(cellLook(category, &other, 1).color);
    auto labelled = columnOf(EnumTableColumnType::string);
    labelled.labels = TextCodeTable(std::vector<std::pair<std::string, QString>>{{"A", QStringLiteral("Active")}});
    EXPECT_EQ(shown(labelled, R"("A")"), "Active");
    // Labels on a plain string column are also case-sensitive; a value without an entry is shown
    // as it is.
    EXPECT_EQ(shown(labelled, R"("a")"), "a");
}

TEST(TableCells, TimerValues) {
    // 3723 seconds is 3600 + 2 × 60 + 3. Hours are not padded and do not roll over into days, so
    // 26 hours stays 26:00:00.
    EXPECT_EQ(formatDuration(std::chrono::seconds(3723)), "1:02:03");
    EXPECT_EQ(formatDuration(std::chrono::hours(26)), "26:00:00");
    // Numeric text is accepted with spaces around it. A negative, wordy, fractional or missing
    // value counts as zero seconds.
    const Json ninety = 90, text = " 45 ", negative = -5, word = "soon", fraction = 2.5;
    EXPECT_EQ(countDownSeconds(&ninety), 90);
    EXPECT_EQ(countDownSeconds(&text), 45);
    EXPECT_EQ(countDownSeconds(&negative), 0);
    EXPECT_EQ(countDownSeconds(&word), 0);
    EXPECT_EQ(countDownSeconds(&fraction), 0);
    EXPECT_EQ(countDownSeconds(nullptr), 0);
    const DateTime fixed = *DateTime::parseIso("2024-03-05T14:07:00");
    // An unreadable start falls back to the current time, so the clock is pinned to make that an
    // exact value to compare.
    ScopedClock clock(fixed);
    const Json notDate = "later";
    EXPECT_EQ(stopWatchStart(&notDate).toEpochMicros(), fixed.toEpochMicros());
}

TEST(TableCells, EditorReportsGoIntoTheRowsValues) {
    // "patient" starts as text on purpose: writing to "patient/fullName" must replace it with an
    // object. "location" does not exist yet and has to be created on the way.
    Json values = Json::parse(R"({"name":"x","patient":"not a map"})");
    applyCellChange(values, "name", "y", false);
    applyCellChange(values, "patient/fullName", "Bat", false);
    // The last argument says the report is JSON to be parsed, so an object is stored rather than
    // its text. The broken JSON below is dropped and adds no "other" key.
    applyCellChange(values, "location/id", R"({"id":"l1","name":"Ward"})", true);
    applyCellChange(values, "other", "{broken", true);
    EXPECT_EQ(values, Json::parse(R"({"name":"y","patient":{"fullName":"Bat"},"location":{"id":"l1","name":"Ward"}})"));
}

TEST(TableCells, RequiredValuesMustHaveText) {
    AppTableColumnMeta name = columnOf(EnumTableColumnType::string);
    name.key = "patient/name";
    name.required = true;
    // The second column is not required and its key "v" is missing from the first three rows, so
    // the result there depends on the nested name alone. Empty text, null and an absent path all
    // count as missing.
    const TableColumns columns{{1, name}, {2, columnOf(EnumTableColumnType::string)}};
    EXPECT_TRUE(requiredValuesPresent(columns, Json::parse(R"({"patient":{"name":"A"}})")));
    EXPECT_FALSE(requiredValuesPresent(columns, Json::parse(R"({"patient":{"name":""}})")));
    EXPECT_FALSE(requiredValuesPresent(columns, Json::parse(R"({"patient":{"name":null}})")));
    EXPECT_FALSE(requiredValuesPresent(columns, Json::parse(R"({"v":"only"})")));
}

TEST(TableCells, ABarcodeReadsBack) {
    const QImage bars = code128Image(QStringLiteral("LAB-2024-0042"), QColor::fromRgba(0xFF000000u),
                                     QColor::fromRgba(0xFFFFFFFFu), 60, 2);
    ASSERT_FALSE(bars.isNull());
    EXPECT_EQ(test::readBarcodes(bars.convertToFormat(QImage::Format_RGB32)), "LAB-2024-0042");
    // Empty text gives a null image, so callers can test for it before drawing.
    EXPECT_TRUE(code128Image({}, QColor(), QColor(), 20).isNull());
}
