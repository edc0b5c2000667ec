#pragma once

// A PDF read back by the real readers: pdfinfo for the pages and their sizes, pdftotext for the
// texts, pdftoppm for pictures of a page and zbarimg for its barcodes.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace his::test {

inline QString runReader(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PdfFile {
public:
    explicit PdfFile(const QByteArray& bytes) : path_(dir_.filePath(QStringLiteral("doc.pdf"))) {
        QFile file(path_);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    int pages() const {
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runReader("pdfinfo", {path_}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QSizeF pageSize(int page) const {
        const QString info = runReader("pdfinfo", {"-f", QString::number(page), "-l", QString::number(page), path_});
        const auto m = QRegularExpression(QStringLiteral("size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
    QString text(int page) const {
        return runReader("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", path_, "-"});
    }
    // The page rendered by pdftoppm at the resolution, in pixels; null when it could not be made.
    QImage render(int page, int dpi) const {
        const QString prefix = dir_.filePath(QStringLiteral("render%1-%2").arg(page).arg(dpi));
        runReader("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", "-f", QString::number(page), "-l",
                               QString::number(page), path_, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }
    // The barcodes zbarimg reads on the page, rendered at 600 dpi with a white border.
    QString barcodes(int page) const {
        const QString prefix = dir_.filePath(QStringLiteral("page%1").arg(page));
        runReader("pdftoppm", {"-r", "600", "-png", "-singlefile", "-f", QString::number(page), "-l", QString::number(page),
                               path_, prefix});
        const QString framed = prefix + QStringLiteral("-framed.png");
        runReader("convert", {prefix + ".png", "-bordercolor", "white", "-border", "200", framed});
        return runReader("zbarimg", {"--raw", "-q", framed}).trimmed();
    }

private:
    QTemporaryDir dir_;
    QString path_;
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
