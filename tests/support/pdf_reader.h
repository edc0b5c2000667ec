#pragma once

// A PDF read back in this process by the libraries of the usual readers: poppler for the pages,
// their sizes, texts and pictures, zbar for the barcodes. The document is parsed once; what is
// asked again comes from a cache.

#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

namespace his::test {

class PdfFile {
public:
    explicit PdfFile(const QByteArray& bytes);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // The number of pages; -1 when the bytes are no PDF.
    int pages() const;
    // Page `page` (from 1) in points; empty when there is no such page.
    QSizeF pageSize(int page) const;
    // The page's text laid out physically, as `pdftotext -layout` gives it.
    QString text(int page) const;
    // The page rendered at the resolution, anti-aliased on white; null when it could not be made.
    QImage render(int page, int dpi) const;
    // The barcodes zbar reads on the page, rendered at 300 dpi in a white border, one a line.
    QString barcodes(int page) const;

private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

// Whitespace in extracted text may collapse or widen. Manrope swaps a hyphen between digits for
// a glyph of its own that carries no character, so such a hyphen may read as a blank.
inline bool holds(const QString& text, const QString& words) {
    QString pattern;
    for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!pattern.isEmpty()) pattern += QStringLiteral("\\s*");
        pattern += QRegularExpression::escape(word).replace(QStringLiteral("\\-"), QStringLiteral("[-\\s]"));
    }
    return QRegularExpression(pattern).match(text).hasMatch();
}

} // namespace his::test
