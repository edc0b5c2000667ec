// Workbooks written by libxlsxwriter and read back by the project's reader, texts that look like
// formulas, writes that cannot finish, and files that are not workbooks or lack cells.
#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include "core/store/xlsx.h"

using namespace his;

namespace {

// One cell of every kind the tests need: text, whole number, fraction, flag, an empty cell, and
// texts opening with =, +, @ and -. The rows differ in length on purpose. Several tests address
// these cells by row and column, so moving one means changing them as well.
XlsxSheet xlsxSample() {
    XlsxSheet sheet;
    sheet.name = "Rows";
    sheet.rows = {XlsxRow{"name", "count", "total", "paid"},
                  XlsxRow{"Дорж", std::int64_t(3), 12.5, true},
                  XlsxRow{"=1+1", std::int64_t(-40), 0.1, false},
                  XlsxRow{"+7", XlsxCell(), std::int64_t(9007199254740993), "@cmd"},
                  XlsxRow{"-2"}};
    return sheet;
}

// ASSERT needs a function returning void and leaves only this helper, so the calling test runs on
// after a failure. The file is flushed and closed when the QFile goes out of scope.
void xlsxWriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A workbook of hand-written parts, zipped with minizip.
void xlsxWriteZip(const QString& path, const std::vector<std::pair<std::string, std::string>>& parts) {
    // minizip takes a byte path, so the name is converted to the file system's encoding. The
    // create mode starts a new archive instead of adding to one.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, text] : parts) {
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
        zipWriteInFileInZip(zip, text.data(), unsigned(text.size()));
        // An entry has to be closed before the next is opened, and zipClose then writes the
        // directory at the end of the archive. Without that directory a reader finds none of the
        // parts.
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// The smallest workbook part the tests use: one sheet named "One" that points at its content
// through the relation rId1.
const std::string kXlsxWorkbook =
    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="One" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// Resolves rId1. The target is relative to the xl folder, so the sheet has to be zipped as
// xl/worksheets/sheet1.xml.
const std::string kXlsxRelations =
    R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml" Type="worksheet"/></Relationships>)";

} // namespace

TEST(XlsxTest, AWrittenSheetReadsBackCellForCell) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const XlsxSheet sheet = xlsxSample();
    // writeXlsx returns an error or nothing, so nullopt is the successful outcome here and in the
    // tests below.
    ASSERT_EQ(writeXlsx(path, sheet), std::nullopt);
    const XlsxBook book = readXlsx(path);
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "Rows");
    // The sample's large number is 2^53 + 1 = 9007199254740993, the first whole number a double
    // cannot hold. The rest must come back unchanged, row lengths included, and the unwritten cell
    // in the middle of row 3 must reappear as an empty one.
    XlsxSheet expected = sheet;
    // Beyond 2^53 a whole number is kept exact as text; an empty cell is not written.
    expected.rows[3][2] = XlsxCell("9007199254740993");
    EXPECT_EQ(book.sheets[0].rows, expected.rows);
}

TEST(XlsxTest, TextsThatLookLikeFormulasAreWrittenAsText) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_EQ(writeXlsx(path, xlsxSample()), std::nullopt);
    const XlsxBook book = readXlsx(path);
    ASSERT_TRUE(book.ok());
    // Rows and columns count from 0 and follow xlsxSample. The four texts open with characters
    // that spreadsheet programs may take for the start of a formula.
    for (auto [row, column, text] : {std::tuple{2, 0, "=1+1"}, {3, 0, "+7"}, {3, 3, "@cmd"}, {4, 0, "-2"}}) {
        const XlsxCell& cell = book.sheets[0].cell(std::size_t(row), std::size_t(column));
        // text() gives a null pointer when the cell is not text, so this check must come before
        // the dereference.
        ASSERT_NE(cell.text(), nullptr) << text;
        EXPECT_EQ(*cell.text(), text);
    }
}

TEST(XlsxTest, LibreOfficeReadsTheWorkbook) {
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed: the workbook is not converted to CSV";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_EQ(writeXlsx(path, xlsxSample()), std::nullopt);
    QProcess convert;
    // The profile folder inside the temporary directory keeps the run apart from a LibreOffice
    // already open under the user's own profile, which could otherwise take over the call. The
    // output folder is the same directory, hence book.csv beside the workbook.
    convert.start(office, {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                           QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                           QStringLiteral("--outdir"), dir.path(), path});
    // The limit is 120000 ms, two minutes, as a first start also has to build the new profile. A
    // program that cannot start gives false as well.
    ASSERT_TRUE(convert.waitForFinished(120000));
    QFile csv(dir.filePath(QStringLiteral("book.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Dropping empty parts removes the piece after the last line break; trimmed() below also takes
    // off a carriage return.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("name,count,total,paid"));
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("Дорж,3,12.5,TRUE"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("=1+1,-40,0.1,FALSE")));  // the text, not 2
}

TEST(XlsxTest, AFolderThatCannotBeWrittenGivesAnErrorAndNoFile) {
    QTemporaryDir dir;
    // A folder that is not there.
    EXPECT_TRUE(writeXlsx(dir.filePath(QStringLiteral("missing/book.xlsx")), xlsxSample()));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/book.xlsx"))));
    // A path that is a folder: the workbook is written beside it, then cannot take its place.
    const QString folder = dir.filePath(QStringLiteral("taken.xlsx"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_TRUE(writeXlsx(folder, xlsxSample()));
    // Hidden files are listed because a leftover working file could start with a dot. The folder
    // taken.xlsx does not appear, as only files are asked for.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A folder without write rights (root writes anyway).
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // Read and execute without write allows listing the folder but not creating a file in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto error = writeXlsx(locked + QStringLiteral("/book.xlsx"), xlsxSample());
    // The rights come back before any check can leave the test, so the temporary directory can be
    // removed with whatever lies inside.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Success together with a real file shows that the rights are not enforced for this user, so
    // the case proves nothing and is skipped. Success without a file goes on and fails at the next
    // check.
    if (!error && QFile::exists(locked + QStringLiteral("/book.xlsx"))) GTEST_SKIP() << "running with rights over every folder";
    EXPECT_TRUE(error);
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(XlsxTest, AnExistingFileIsReplacedWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // The old content is three bytes and no zip archive, so a successful read afterwards shows
    // that nothing of it was left in the way.
    xlsxWriteBytes(path, "old");
    ASSERT_EQ(writeXlsx(path, xlsxSample()), std::nullopt);
    EXPECT_TRUE(readXlsx(path).ok());
}

TEST(XlsxTest, FilesThatAreNotWorkbooksReadAsAnError) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.xlsx"));
    xlsxWriteBytes(text, "name,count\nDorj,3\n");
    const QString empty = dir.filePath(QStringLiteral("empty.xlsx"));
    xlsxWriteBytes(empty, "");
    const QString plainZip = dir.filePath(QStringLiteral("plain.xlsx"));
    xlsxWriteZip(plainZip, {{"readme.txt", "hello"}});
    const QString badXml = dir.filePath(QStringLiteral("bad.xlsx"));
    // Every part is present, but the sheet's XML stops before sheetData and worksheet are closed.
    xlsxWriteZip(badXml, {{"xl/workbook.xml", kXlsxWorkbook}, {"xl/_rels/workbook.xml.rels", kXlsxRelations},
                      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c><v>1</v></row>"}});
    const QString badAddress = dir.filePath(QStringLiteral("address.xlsx"));
    // XFE is one column past XFD, the last one allowed; the bad address makes the whole file fail
    // instead of dropping that cell.
    xlsxWriteZip(badAddress, {{"xl/workbook.xml", kXlsxWorkbook}, {"xl/_rels/workbook.xml.rels", kXlsxRelations},
                          {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData><row><c r="XFE1"><v>1</v></c></row></sheetData></worksheet>)"}});
    for (const QString& path : {text, empty, plainZip, badXml, badAddress, dir.filePath(QStringLiteral("none.xlsx"))}) {
        SCOPED_TRACE(path.toStdString());
        const XlsxBook book = readXlsx(path);
        EXPECT_FALSE(book.ok());
        // An error must leave no half-read sheets behind, so a caller never sees part of a
        // workbook.
        EXPECT_TRUE(book.sheets.empty());
    }
}

TEST(XlsxTest, MissingCellsReadAsEmptyCells) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.xlsx"));
    // The sheet skips rows 1 and 3 and the leading cells of row 2, and one cell has no address.
    // Shared strings are numbered from 0, so index 1 is the rich text.
    xlsxWriteZip(path, {{"xl/workbook.xml", kXlsxWorkbook},
                    {"xl/_rels/workbook.xml.rels", kXlsxRelations},
                    {"xl/sharedStrings.xml", R"(<sst><si><t>first</t></si><si><r><t>rich </t></r><r><t>text</t></r><rPh><t>x</t></rPh></si></sst>)"},
                    {"xl/worksheets/sheet1.xml",
                     R"(<worksheet><sheetData><row r="2"><c r="C2" t="s"><v>1</v></c><c t="inlineStr"><is><t>next</t></is></c></row>)"
                     R"(<row r="4"><c r="A4" t="s"><v>99</v></c><c r="B4"/><c r="C4" t="b"><v>1</v></c><c r="D4" t="str"><v>f</v></c><c r="E4"><v>2.0</v></c></row></sheetData></worksheet>)"}});
    const XlsxBook book = readXlsx(path);
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    const XlsxSheet& sheet = book.sheets.at(0);
    EXPECT_EQ(sheet.name, "One");
    // Row 1 is absent from the file, yet later rows keep their own positions: r="2" is index 1 and
    // r="4" is index 3.
    EXPECT_TRUE(sheet.cell(0, 0).isEmpty());
    EXPECT_TRUE(sheet.cell(1, 0).isEmpty());
    // The two runs are joined into one text, while the phonetic hint "x" in rPh is left out.
    EXPECT_EQ(sheet.cell(1, 2), XlsxCell("rich text"));
    EXPECT_EQ(sheet.cell(1, 3), XlsxCell("next"));  // the column after the last one
    EXPECT_EQ(sheet.cell(3, 0), XlsxCell(""));      // a shared string the table lacks
    EXPECT_TRUE(sheet.cell(3, 1).isEmpty());
    EXPECT_EQ(sheet.cell(3, 2), XlsxCell(true));
    EXPECT_EQ(sheet.cell(3, 3), XlsxCell("f"));
    // "2.0" has no fraction, so it reads as a whole number and not as a double.
    EXPECT_EQ(sheet.cell(3, 4), XlsxCell(std::int64_t(2)));
    // Asking beyond the sheet's edge gives an empty cell, so callers need no range check of their
    // own.
    EXPECT_TRUE(sheet.cell(50, 50).isEmpty());
}

TEST(XlsxTest, ColumnNames) {
    EXPECT_EQ(xlsxColumnIndex("A"), std::optional<std::size_t>(0));
    EXPECT_EQ(xlsxColumnIndex("z"), std::optional<std::size_t>(25));
    EXPECT_EQ(xlsxColumnIndex("AA"), std::optional<std::size_t>(26));
    // Letters count as base-26 digits from 1, and the result is shifted to start at 0: 24 * 676 +
    // 6 * 26 + 4 - 1 = 16383. One column further is refused, as are digits and an empty name.
    EXPECT_EQ(xlsxColumnIndex("XFD"), std::optional<std::size_t>(16383));
    EXPECT_EQ(xlsxColumnIndex("XFE"), std::nullopt);
    EXPECT_EQ(xlsxColumnIndex("A1"), std::nullopt);
    EXPECT_EQ(xlsxColumnIndex(""), std::nullopt);
}

TEST(XlsxTest, OneMinizipServesTheWriterAndTheReader) {
    // QuaZip carries minizip's names with other signatures; linked in, the writer would crash.
    void* open = dlsym(RTLD_DEFAULT, "zipOpen3");
    ASSERT_NE(open, nullptr);
    Dl_info info{};
    // dladdr returns 0 on failure, unlike most C calls, and otherwise names the library that holds
    // the address.
    ASSERT_NE(dladdr(open, &info), 0);
    EXPECT_NE(std::string(info.dli_fname).find("libminizip"), std::string::npos) << info.dli_fname;
}

TEST(XlsxTest, MergedBlocksAreWrittenAndReadBackWithoutSingleCellsOrInvertedOnes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merged.xlsx"));
    XlsxSheet sheet;
    sheet.rows = {XlsxRow{"title", "counts"}, XlsxRow{"", std::int64_t(7)}, XlsxRow{"", ""}};
    // A block is first row, first column, last row, last column, counted from 0: {0, 0, 2, 0}
    // covers A1 to A3, and {0, 1, 0, 3} covers B1 to D1, beyond the cells the row has. The third
    // is a single cell and the fourth ends before it starts; neither may be written.
    sheet.merges = {{0, 0, 2, 0}, {0, 1, 0, 3}, {1, 1, 1, 1}, {2, 2, 1, 1}};
    ASSERT_EQ(writeXlsx(path, sheet), std::nullopt);
    const XlsxBook book = readXlsx(path);
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    const XlsxSheet& read = book.sheets.at(0);
    EXPECT_EQ(read.merges, (std::vector<XlsxMerge>{{0, 0, 2, 0}, {0, 1, 0, 3}}));
    // The first cell of a block keeps its own value and kind.
    EXPECT_EQ(read.cell(0, 0), XlsxCell("title"));
    EXPECT_EQ(read.cell(0, 1), XlsxCell("counts"));
    EXPECT_EQ(read.cell(1, 1), XlsxCell(std::int64_t(7)));
    // The blank text inside the first block comes back as an empty cell, not as a text of length
    // 0.
    EXPECT_TRUE(read.cell(1, 0).isEmpty());

    // A file's own single-cell and inverted blocks are left out; a malformed one refuses the sheet.
    const QString crafted = dir.filePath(QStringLiteral("crafted.xlsx"));
    const std::string cells = R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row></sheetData>)";
    xlsxWriteZip(crafted, {{"xl/workbook.xml", kXlsxWorkbook},
                           {"xl/_rels/workbook.xml.rels", kXlsxRelations},
                           {"xl/worksheets/sheet1.xml", "<worksheet>" + cells +
                                                            R"(<mergeCells><mergeCell ref="A1:B2"/><mergeCell ref="C3"/>)"
                                                            R"(<mergeCell ref="D4:D4"/><mergeCell ref="E5:C2"/></mergeCells></worksheet>)"}});
    const XlsxBook craftedBook = readXlsx(crafted);
    ASSERT_TRUE(craftedBook.ok()) << craftedBook.error.toStdString();
    // Only A1:B2 remains. C3 and D4:D4 are single cells, and E5:C2 runs backwards.
    EXPECT_EQ(craftedBook.sheets.at(0).merges, (std::vector<XlsxMerge>{{0, 0, 1, 1}}));
    const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
    xlsxWriteZip(broken, {{"xl/workbook.xml", kXlsxWorkbook},
                          {"xl/_rels/workbook.xml.rels", kXlsxRelations},
                          {"xl/worksheets/sheet1.xml", "<worksheet>" + cells + R"(<mergeCells><mergeCell ref="A1:?"/></mergeCells></worksheet>)"}});
    EXPECT_FALSE(readXlsx(broken).ok());
}

TEST(XlsxTest, APathGetsTheSuffixItLacks) {
    // The suffix is compared without regard to case and an existing one keeps its spelling. A
    // different suffix such as .csv stays, and .xlsx is added after it.
    EXPECT_EQ(xlsxPath(QStringLiteral("/tmp/report")), "/tmp/report.xlsx");
    EXPECT_EQ(xlsxPath(QStringLiteral("/tmp/report.XLSX")), "/tmp/report.XLSX");
    EXPECT_EQ(xlsxPath(QStringLiteral("/tmp/report.csv")), "/tmp/report.csv.xlsx");
}
