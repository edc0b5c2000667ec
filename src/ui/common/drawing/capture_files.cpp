/*
 * Turns image bytes into PNG files of their own in one temporary folder per run. saveStrokes
 * renders and encodes strokes, then hands them to writeCapture, which asks captureFolder for the
 * folder, so the first capture creates it. A failure comes back as an empty path, never as a
 * half-written file's name.
 */
#include "ui/common/drawing/capture_files.h"

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "core/base/log.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Letters, digits, "_" and "-" of the stem: a name never reaches another folder.
QString safeStem(const QString& stem) {
    QString out;
    for (const QChar c : stem)
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')) out += c;
    // A stem such as "../" has nothing left, so the time stands in; its format yields only
    // characters allowed above.
    if (out.isEmpty()) out = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    return out;
}

} // namespace HIS_LOCAL
} // namespace

QString captureFolder() {
    // QTemporaryDir makes the folder with owner-only access under the system's temporary folder.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qorvane-his-XXXXXX"));
        // A failed folder stays in the static too, so it is logged once and not tried again during
        // the run.
        if (!dir->isValid()) diag::printError("The capture folder cannot be made: " + dir->errorString().toStdString());
        return dir;
    }();
    return folder->isValid() ? folder->path() : QString();
}

QString writeCapture(const QByteArray& bytes, const QString& stem, QObject* owner) {
    const QString folder = captureFolder();
    if (folder.isEmpty() || bytes.isEmpty()) return {};
    // The X's are replaced by unique characters, so two captures with one stem do not overwrite
    // each other.
    QTemporaryFile file(folder + QLatin1Char('/') + HIS_LOCAL::safeStem(stem) + QStringLiteral("-XXXXXX.png"));
    file.setAutoRemove(false);
    // Writes are buffered, so a full disk may show only at the flush.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        diag::printError("The capture cannot be written: " + file.errorString().toStdString());
        // Auto-removal is off, so a partly written file has to be removed here.
        file.remove();
        return {};
    }
    const QString path = file.fileName();
    file.close();
    // The path is captured by value because the owner outlives this call.
    if (owner) QObject::connect(owner, &QObject::destroyed, [path] { QFile::remove(path); });
    return path;
}

bool removeCapture(const QString& path) { return !path.isEmpty() && QFile::remove(path); }

QString saveStrokes(const StrokePoints& points, QSize padSize, const QString& name, QObject* owner) {
    return writeCapture(encodePng(renderStrokes(points, padSize)), name, owner);
}

} // namespace his
