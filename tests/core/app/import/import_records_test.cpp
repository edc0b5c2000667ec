// The import's reading of a sheet (ranges, headers, empty cells), its column mapping and the
// records it makes, over workbooks written by libxlsxwriter.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/import/import_records.h"
#include "support/held_thread_pool.h"
#include "support/wait_for.h"

using namespace his;

namespace {

// The first text of a pair is the key mapColumn takes and the records carry; the second is the
// field's label.
ImportFields importLabFields() {
    return {{"displayNum", "№"}, {"nameMn", "Mongolian_name"}, {"nameEn", "English_name"}};
}

XlsxBook importBook(std::vector<XlsxRow> rows) {
    XlsxBook book;
    XlsxSheet sheet;
    sheet.name = "Items";
    sheet.rows = std::move(rows);
    book.sheets.push_back(std::move(sheet));
    return book;
}

// A title row, the header row at index 1, three data rows.
std::vector<XlsxRow> importSampleRows() {
    // The cells mix text, whole numbers, a fraction, a bool and an empty cell, so that the
    // conversion to text is exercised as well as the row ranges.
    return {XlsxRow{"Catalogue"},
            XlsxRow{"Name", "Code", "Note"},
            XlsxRow{"Glucose", std::int64_t(1), "fasting"},
            XlsxRow{"Urea", 2.5, XlsxCell()},
            XlsxRow{"Iron", std::int64_t(3), true}};
}

// A failed ASSERT here leaves this helper and not the test that called it. The read must have been
// started already, since a state that is not loading ends the wait at once.
void importWaitForRead(ImportRecordsState& state) {
    ASSERT_TRUE(his::test::waitFor([&] { return !state.isLoading(); }, 5000));
}

} // namespace

TEST(ImportRecordsTest, TheRangeChoosesTheHeaderRowAndTheRecords) {
    struct Case {
        QString start, end;
        std::vector<QString> headers;
        std::size_t records;
    };
    // Indexes count from 0; start is the header row and end is exclusive. For "1" to "5" row 1
    // gives the headers and rows 2, 3 and 4 the records, so 3; for "1" to "3" only row 2 is left.
    // Without a usable pair row 0 is the header and the other four rows are records. A pair of
    // numbers that does not fit the sheet gives nothing at all instead of being clamped.
    const std::vector<Case> cases{
        {"", "", {"Catalogue"}, 4},                       // no range: the whole sheet
        {"1", "", {"Catalogue"}, 4},                      // one index alone is ignored
        {"1", "5", {"Name", "Code", "Note"}, 3},
        {"1", "3", {"Name", "Code", "Note"}, 1},
        {"2", "2", {}, 0},                                // an empty range
        {"3", "2", {}, 0},                                // start after end
        {"1", "9", {}, 0},                                // end past the sheet
        {"x", "5", {"Catalogue"}, 4},                     // not a number: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.start + "-" + c.end).toStdString());
        ImportRecordsState state(importLabFields());
        // Both texts are set before take(), which cuts the sheet by the range it finds.
        state.setStartIndexText(c.start);
        state.setEndIndexText(c.end);
        state.take(importBook(importSampleRows()));
        EXPECT_EQ(state.headers(), c.headers);
        EXPECT_EQ(state.rows().size(), c.records);
        // No column is mapped in this test, so canSave() depends on there being records and not on
        // a mapping.
        EXPECT_EQ(state.canSave(), c.records > 0);
        EXPECT_FALSE(state.isLoading());
    }
}

TEST(ImportRecordsTest, MappedColumnsMakeOneRecordPerRowInTheOrderTheyWereMapped) {
    ImportRecordsState state(importLabFields());
    state.setStartIndexText("1");
    state.setEndIndexText("5");
    state.take(importBook(importSampleRows()));
    ASSERT_EQ(state.rows().size(), 3u);
    // The sample is the column's value in the first record, here the row of Glucose.
    EXPECT_EQ(state.sampleValue("Name"), QString("Glucose"));
    state.mapColumn("Note", std::string("nameMn"));
    state.mapColumn("Code", std::string("displayNum"));
    state.mapColumn("Name", std::string("nameEn"));
    state.mapColumn("Note", std::nullopt);  // cleared: left out
    const std::vector<Json> records = state.records();
    ASSERT_EQ(records.size(), 3u);
    // Numbers leave as text: the whole number 1 becomes "1" without a decimal part, and 2.5 in the
    // next record stays "2.5".
    EXPECT_EQ(records[0].dump(), R"({"displayNum":"1","nameEn":"Glucose"})");
    EXPECT_EQ(records[1].dump(), R"({"displayNum":"2.5","nameEn":"Urea"})");
    EXPECT_EQ(records[2].dump(), R"({"displayNum":"3","nameEn":"Iron"})");
    // Two columns on one field: the one mapped later wins; an empty cell is null.
    state.mapColumn("Note", std::string("nameEn"));
    // Record 1 is Urea, whose Note cell is empty. Note was mapped to nameEn after Name, so its
    // null replaces "Urea" instead of letting the earlier column's value stand.
    EXPECT_EQ(state.records()[1].dump(), R"({"displayNum":"2.5","nameEn":null})");
    EXPECT_EQ(state.sampleValue("Missing"), QString("null"));
}

TEST(ImportRecordsTest, EmptyHeaderCellsAndRepeatedHeadersAndShortRows) {
    ImportRecordsState state(importLabFields());
    state.take(importBook({XlsxRow{"A", XlsxCell(), "A"}, XlsxRow{"first", "blank", "second"}, XlsxRow{"only"}}));
    EXPECT_EQ(state.headers(), (std::vector<QString>{"A", "", "A"}));
    ASSERT_EQ(state.rows().size(), 2u);
    EXPECT_EQ(state.rows()[0].at("A"), QString("second"));  // the later column overwrites
    EXPECT_EQ(state.rows()[0].at(""), QString("blank"));
    // The row has one cell for three headers. The missing cell still has an entry under its
    // header, holding no value, so a lookup by header works on short rows too.
    EXPECT_EQ(state.rows()[1].at(""), std::nullopt);
    state.mapColumn("", std::string("nameMn"));
    EXPECT_EQ(state.records()[0].dump(), R"({"nameMn":"blank"})");
}

TEST(ImportRecordsTest, AFileWrittenByTheWriterIsReadOffTheUiThread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("items.xlsx");
    XlsxSheet sheet;
    sheet.name = "Items";
    sheet.rows = {XlsxRow{"Name", "Code"}, XlsxRow{"Glucose", std::int64_t(7)}};
    // writeXlsx returns nullopt on success, so a failure to prepare the workbook stops the test
    // here.
    ASSERT_EQ(writeXlsx(path, sheet), std::nullopt);
    ImportRecordsState state(importLabFields());
    state.mapColumn("Name", std::string("nameEn"));
    int changes = 0;
    QObject::connect(&state, &ImportRecordsState::changed, [&] { ++changes; });
    // The held pool keeps the reading from finishing before release(), so the checks in between
    // see the loading state whatever the machine's speed.
    his::test::HeldThreadPool pool;
    auto task = state.read(path);
    EXPECT_TRUE(state.isLoading());
    EXPECT_TRUE(state.mapping().empty());  // a new file drops the mapping
    // The range typed after the choice does not apply to this reading.
    state.setStartIndexText("5");
    state.setEndIndexText("9");
    pool.release();
    importWaitForRead(state);
    // The sheet has two rows, so a range of 5 to 9 would have left no headers and no records.
    // Finding both proves that read() fixed its range when it was called.
    EXPECT_EQ(state.headers(), (std::vector<QString>{"Name", "Code"}));
    ASSERT_EQ(state.rows().size(), 1u);
    EXPECT_EQ(state.rows()[0].at("Code"), QString("7"));
    EXPECT_GE(changes, 2);
}

TEST(ImportRecordsTest, FilesThatAreNotWorkbooksOrHoldNoRowsLeaveNothingToSave) {
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.xlsx");
    {
        // The block closes the file, which writes its buffered text to disk before the import
        // opens it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just text");
    }
    const QString empty = dir.filePath("empty.xlsx");
    XlsxSheet sheet;
    sheet.name = "Empty";
    ASSERT_EQ(writeXlsx(empty, sheet), std::nullopt);
    for (const QString& path : {text, empty, dir.filePath("missing.xlsx")}) {
        SCOPED_TRACE(path.toStdString());
        ImportRecordsState state(importLabFields());
        // Good rows are loaded first, so that the checks after the read prove the failed or empty
        // file removed them, and not merely that a fresh state has nothing to save.
        state.take(importBook(importSampleRows()));
        ASSERT_TRUE(state.canSave());
        auto task = state.read(path);
        importWaitForRead(state);
        EXPECT_FALSE(state.canSave());
        EXPECT_TRUE(state.headers().empty());
    }
}

TEST(ImportRecordsTest, AReadOvertakenByANewerOneOrAClosedHolderChangesNothing) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.xlsx"), second = dir.filePath("second.xlsx");
    XlsxSheet a, b;
    a.name = b.name = "S";
    a.rows = {XlsxRow{"First"}, XlsxRow{"1"}};
    // The files differ in header and in record count, 1 against 2, so a result of the older read
    // that slipped through would show in either check.
    b.rows = {XlsxRow{"Second"}, XlsxRow{"2"}, XlsxRow{"3"}};
    ASSERT_EQ(writeXlsx(first, a), std::nullopt);
    ASSERT_EQ(writeXlsx(second, b), std::nullopt);
    ImportRecordsState state(importLabFields());
    his::test::HeldThreadPool pool;  // both reads are in flight at once
    auto older = state.read(first);
    auto newer = state.read(second);
    pool.release();
    // Both tasks are awaited, the older one too: it must end, and its late result must not replace
    // that of the second file.
    ASSERT_TRUE(his::test::waitFor([&] { return older.isReady() && newer.isReady(); }, 5000));
    EXPECT_EQ(state.headers(), std::vector<QString>{"Second"});
    EXPECT_EQ(state.rows().size(), 2u);

    auto closed = std::make_unique<ImportRecordsState>(importLabFields());
    his::test::HeldThreadPool held;
    auto late = closed->read(first);
    // The holder goes while its read is still held. The task must nevertheless finish, without
    // reaching for the destroyed state.
    closed.reset();
    held.release();
    EXPECT_TRUE(his::test::waitFor([&] { return late.isReady(); }, 5000));
}
