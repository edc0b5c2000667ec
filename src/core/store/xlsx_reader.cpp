/*
 * Reads an XLSX workbook by unpacking its XML parts with minizip and walking each with a stream
 * reader. readXlsx drives it: the workbook part names the sheets, the relations part maps their
 * ids to archive parts, and the shared strings are loaded before any sheet because cells refer to
 * them by index. Each sheet part then goes through readSheet, which places typed cells by
 * zero-based row and column. The first error from the archive or from a sheet ends the reading,
 * and the result then holds only the message.
 */
#include <cctype>
#include <charconv>
#include <map>

#include <QFile>
#include <QXmlStreamReader>

#include <unzip.h>

#include "core/store/xlsx.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Limits of what is read from one workbook: a part inflated beyond this is refused (a zip bomb
// declares small sizes), and cell addresses stay within a spreadsheet's grid.
constexpr qint64 kPartLimit = 256ll * 1024 * 1024;
// Counts, not last indexes: the highest zero-based row is 1048575 and the highest column 16383,
// which is "XFD".
constexpr std::size_t kRowLimit = 1048576;
constexpr std::size_t kColumnLimit = 16384;

// Owns the archive handle and closes it once, hence no copying. The archive has one current entry
// at a time, so parts are read one after another.
class Zip {
public:
    // A file that cannot be opened as an archive leaves a null handle; isOpen must be checked
    // before part is called.
    explicit Zip(const QString& path) : file_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Zip() {
        if (file_) unzClose(file_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;
    bool isOpen() const { return file_ != nullptr; }

    // The inflated part, none when it is absent; `error` is set when it could not be read.
    std::optional<QByteArray> part(const std::string& name, QString& error) {
        // The 1 asks for a case-sensitive name match. Absence is no error here: `error` stays
        // untouched, so the caller decides whether the part was required.
        if (unzLocateFile(file_, name.c_str(), 1) != UNZ_OK) return std::nullopt;
        if (unzOpenCurrentFile(file_) != UNZ_OK) {
            error = QStringLiteral("Unreadable part %1").arg(QString::fromStdString(name));
            return std::nullopt;
        }
        QByteArray data;
        char buffer[64 * 1024];
        for (;;) {
            const int read = unzReadCurrentFile(file_, buffer, sizeof buffer);
            // Errors inside the loop break out instead of returning, so that the entry is still
            // closed below.
            if (read < 0) {
                error = QStringLiteral("Damaged part %1").arg(QString::fromStdString(name));
                break;
            }
            if (read == 0) break;
            // Checked against the bytes really inflated, before they are appended, so the buffer
            // does not grow past the limit whatever size the archive declares.
            if (data.size() + read > kPartLimit) {
                error = QStringLiteral("Part %1 is too large").arg(QString::fromStdString(name));
                break;
            }
            data.append(buffer, read);
        }
        // A wrong checksum shows when the part is closed.
        if (unzCloseCurrentFile(file_) != UNZ_OK && error.isEmpty())
            error = QStringLiteral("Damaged part %1").arg(QString::fromStdString(name));
        // Data read before a failure is dropped. The test looks at the shared `error`, so it must
        // be empty on entry; readXlsx ensures that by stopping at the first one.
        if (!error.isEmpty()) return std::nullopt;
        return data;
    }

private:
    unzFile file_;
};

// The texts of all <t> elements inside the current element, phonetic runs left out.
QString textsWithin(QXmlStreamReader& xml) {
    QString text;
    // The caller has already consumed the start tag of the enclosing element, so the count begins
    // at one and the loop ends on that element's end tag, where the caller can go on reading.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh") {
                // Skipping here and reading the text below both consume the matching end tag, so
                // neither changes the depth. Only other elements, such as a formatted run around a
                // <t>, are counted.
                xml.skipCurrentElement();
            } else if (xml.name() == u"t") {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return text;
}

std::vector<std::string> sharedStrings(const QByteArray& data) {
    // Each <si> adds one entry, an empty one too, because cells refer to the strings by position.
    std::vector<std::string> strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.push_back(textsWithin(xml).toStdString());
    return strings;
}

struct SheetRef {
    std::string name;
    std::string relationId;
};

std::vector<SheetRef> sheetRefs(const QByteArray& workbook) {
    std::vector<SheetRef> refs;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet") continue;
        SheetRef ref;
        ref.name = xml.attributes().value(QLatin1String("name")).toString().toStdString();
        // Compares the local name, so "r:id" matches with whatever prefix the file gives that
        // namespace, while "sheetId" does not.
        for (const auto& attribute : xml.attributes())
            if (attribute.name() == u"id") ref.relationId = attribute.value().toString().toStdString();
        refs.push_back(std::move(ref));
    }
    return refs;
}

// Relation id → part name inside the archive.
std::map<std::string, std::string> relationTargets(const QByteArray& relations) {
    std::map<std::string, std::string> targets;
    QXmlStreamReader xml(relations);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship") continue;
        std::string target = xml.attributes().value(QLatin1String("Target")).toString().toStdString();
        // A target with a leading slash counts from the archive root, others from the workbook's
        // folder: "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both become
        // "xl/worksheets/sheet1.xml".
        if (target.starts_with('/')) target.erase(0, 1);
        else target = "xl/" + target;
        targets[xml.attributes().value(QLatin1String("Id")).toString().toStdString()] = std::move(target);
    }
    return targets;
}

XlsxCell numberCell(const QString& text) {
    // Whole numbers are tried first, as integers, so long ones keep all their digits instead of
    // being rounded through a double. The entire text must match: "12.5" stops at the point and
    // goes on to the decimal reading.
    const std::string digits = text.trimmed().toStdString();
    std::int64_t integer = 0;
    const auto end = digits.data() + digits.size();
    if (!digits.empty()) {
        const auto [at, error] = std::from_chars(digits.data(), end, integer);
        if (error == std::errc() && at == end) return XlsxCell(integer);
    }
    bool ok = false;
    const double decimal = text.toDouble(&ok);
    if (ok) {
        // Whole values written in another form also become integers: "3.0" gives 3 and "1E3" gives
        // 1000. The bounds lie below 2^53 (about 9.007e15), where a double still holds every whole
        // number exactly, and they are tested before the cast, which would be undefined for a
        // value outside the integer's range.
        if (decimal > -9.0e15 && decimal < 9.0e15 && decimal == double(std::int64_t(decimal)))
            return XlsxCell(std::int64_t(decimal));
        return XlsxCell(decimal);
    }
    // Text that is no number, the empty text included, is kept as a text cell instead of failing
    // the sheet.
    return XlsxCell(text.toStdString());
}

// Row and column of a cell address such as "B12"; none when it is not one.
std::optional<std::pair<std::size_t, std::size_t>> address(std::string_view ref) {
    // "B12" splits into "B" and "12" and gives row 11, column 1. "B", "12", "B0" and "$B$12" all
    // give none, the last because it does not start with a letter.
    std::size_t letters = 0;
    while (letters < ref.size() && std::isalpha(static_cast<unsigned char>(ref[letters]))) ++letters;
    const auto column = xlsxColumnIndex(ref.substr(0, letters));
    std::size_t row = 0;
    const auto digits = ref.substr(letters);
    const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    if (!column || error != std::errc() || at != digits.data() + digits.size() || row == 0 || row > kRowLimit)
        return std::nullopt;
    return std::make_pair(row - 1, *column);
}

QString readSheet(const QByteArray& data, const std::vector<std::string>& strings, XlsxSheet& sheet) {
    QXmlStreamReader xml(data);
    // Rows and cells may leave out their address. These counters then give the position after the
    // previous one, starting at zero.
    std::size_t nextRow = 0;
    std::size_t row = 0;
    std::size_t nextColumn = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const std::size_t r = xml.attributes().value(QLatin1String("r")).toULongLong(&ok);
            // The file counts rows from one. A missing, unreadable or zero number falls back to
            // the row after the last <row>.
            row = ok && r > 0 ? r - 1 : nextRow;
            if (row >= kRowLimit) return QStringLiteral("Row beyond the sheet's grid");
            nextRow = row + 1;
            nextColumn = 0;
            continue;
        }
        if (xml.name() == u"mergeCell") {
            const QString ref = xml.attributes().value(QLatin1String("ref")).toString();
            const qsizetype colon = ref.indexOf(u':');
            const auto first = address(ref.left(colon).toStdString());
            // A reference without a colon is one cell, used as both ends; isRange then leaves it
            // out.
            const auto last = colon < 0 ? first : address(ref.mid(colon + 1).toStdString());
            if (!first || !last) return QStringLiteral("Bad merged range %1").arg(ref);
            const XlsxMerge merge{first->first, first->second, last->first, last->second};
            if (merge.isRange()) sheet.merges.push_back(merge);
            continue;
        }
        if (xml.name() != u"c") continue;
        std::size_t column = nextColumn;
        const auto ref = xml.attributes().value(QLatin1String("r")).toString().toStdString();
        if (!ref.empty()) {
            const auto at = address(ref);
            if (!at) return QStringLiteral("Bad cell address %1").arg(QString::fromStdString(ref));
            // An explicit address overrides the running position, for the row as well as the
            // column, and the cells after it continue from there.
            row = at->first;
            column = at->second;
        }
        if (column >= kColumnLimit) return QStringLiteral("Column beyond the sheet's grid");
        // Advanced before the value is looked at, so a cell without one still takes up its column.
        nextColumn = column + 1;
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        QString value;
        QString inlineText;
        bool hasValue = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"is") {
                inlineText = textsWithin(xml);
                hasValue = true;
            } else {
                // Formulas and other children are skipped; a formula's stored result is in its
                // <v>.
                xml.skipCurrentElement();
            }
        }
        // A cell with formatting alone adds nothing, so it does not lengthen the row or the sheet.
        if (!hasValue) continue;
        XlsxCell cell;
        if (type == u"s") {
            bool ok = false;
            // The value of an "s" cell is an index into the shared strings. One that is unreadable
            // or past the end gives an empty text, not an error.
            const qulonglong index = value.toULongLong(&ok);
            cell = ok && index < strings.size() ? XlsxCell(strings[index]) : XlsxCell(std::string());
        } else if (type == u"inlineStr") {
            cell = XlsxCell(inlineText.toStdString());
        } else if (type == u"b") {
            cell = XlsxCell(value.trimmed() == u"1");
        } else if (type == u"str" || type == u"e" || type == u"d") {
            // Formula texts, error values such as "#N/A" and ISO dates keep the characters in the
            // file.
            cell = XlsxCell(value.toStdString());
        } else {
            cell = numberCell(value);
        }
        // Rows and cells grow only as far as the last value needs. Gaps are filled with empty rows
        // and empty cells, and a second value for the same address replaces the first.
        if (sheet.rows.size() <= row) sheet.rows.resize(row + 1);
        auto& cells = sheet.rows[row];
        if (cells.size() <= column) cells.resize(column + 1);
        cells[column] = std::move(cell);
    }
    // The loop also ends when the XML breaks off or is malformed, so the error must be asked for
    // afterwards.
    if (xml.hasError()) return QStringLiteral("Unreadable sheet: %1").arg(xml.errorString());
    return {};
}

XlsxBook failed(QString error) {
    XlsxBook book;
    book.error = std::move(error);
    return book;
}

} // namespace HIS_LOCAL
} // namespace

std::optional<std::size_t> xlsxColumnIndex(std::string_view letters) {
    // Three letters are enough for "XFD", and the cap keeps the sum below small.
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    std::size_t index = 0;
    for (char c : letters) {
        const char upper = char(std::toupper(static_cast<unsigned char>(c)));
        if (upper < 'A' || upper > 'Z') return std::nullopt;
        // Base 26 with digits from 1 to 26, there being no zero letter. "AA" runs 1, then 1 * 26 +
        // 1 = 27, and the index is 26; "XFD" reaches 16384, the last one allowed.
        index = index * 26 + std::size_t(upper - 'A' + 1);
    }
    if (index > HIS_LOCAL::kColumnLimit) return std::nullopt;
    return index - 1;
}

XlsxBook readXlsx(const QString& path) {
    HIS_LOCAL::Zip zip(path);
    if (!zip.isOpen()) return HIS_LOCAL::failed(QStringLiteral("Not an XLSX workbook"));
    QString error;
    const auto workbook = zip.part("xl/workbook.xml", error);
    // The workbook part is the one that must exist. An empty error means it was absent, so the
    // archive is something else than a workbook.
    if (!workbook) return HIS_LOCAL::failed(error.isEmpty() ? QStringLiteral("Not an XLSX workbook") : error);
    // Relations and shared strings may be missing: an absent part leaves the error empty and an
    // empty table is used, but a damaged one ends the reading.
    const auto relations = zip.part("xl/_rels/workbook.xml.rels", error);
    if (!error.isEmpty()) return HIS_LOCAL::failed(error);
    const auto stringsPart = zip.part("xl/sharedStrings.xml", error);
    if (!error.isEmpty()) return HIS_LOCAL::failed(error);
    const std::vector<std::string> strings = stringsPart ? HIS_LOCAL::sharedStrings(*stringsPart) : std::vector<std::string>{};
    const auto targets = relations ? HIS_LOCAL::relationTargets(*relations) : std::map<std::string, std::string>{};

    XlsxBook book;
    const auto refs = HIS_LOCAL::sheetRefs(*workbook);
    for (std::size_t i = 0; i < refs.size(); ++i) {
        const auto target = targets.find(refs[i].relationId);
        // Without a matching relation the part is guessed from the sheet's position, the first
        // being "xl/worksheets/sheet1.xml".
        const std::string partName =
            target != targets.end() ? target->second : "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        XlsxSheet sheet;
        sheet.name = refs[i].name;
        const auto data = zip.part(partName, error);
        if (!error.isEmpty()) return HIS_LOCAL::failed(error);
        // A sheet the workbook names but the archive lacks reads as empty.
        if (data) {
            const QString sheetError = HIS_LOCAL::readSheet(*data, strings, sheet);
            if (!sheetError.isEmpty()) return HIS_LOCAL::failed(sheetError);
        }
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

} // namespace his
