/*
 * Draws a list of points as a picture and stores it as a PNG under a name made from the local
 * time. saveImage settles the folder, the name and the error text first, then does the drawing and
 * the disk work in the background. The caller gets either a path or an error text, with the other
 * left empty.
 */
#include "ui/common/drawing/image_utility.h"

#include <utility>

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPen>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/base/background.h"
#include "core/base/clock.h"
#include "core/store/translator.h"
#include "ui/theme/print_ink.h"

namespace his {

QImage ImageUtility::drawPoints(const DrawingPoints& points) {
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::printInk(), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Writing i + 1 < size keeps an empty list from wrapping the unsigned count. A point with a
    // break on both sides draws nothing.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i] && points[i + 1]) painter.drawLine(*points[i], *points[i + 1]);
    painter.end();
    return image;
}

QString ImageUtility::fileNameFor(const DateTime& local) {
    return QString::asprintf("%04d-%02d-%02d %02d-%02d-%02d-%03d.png", local.year(), local.month(), local.day(),
                             local.hour(), local.minute(), local.second(), local.millisecond());
}

QCoro::Task<DrawingWrite> ImageUtility::saveImage(DrawingPoints points) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = fileNameFor(Clock::now().toLocal());
    const QString failed = translate("Drawing_not_saved");
    // The job owns copies of everything it uses, so it does not depend on the caller's data while
    // it runs.
    QFuture<DrawingWrite> work = runInBackground([points = std::move(points), folder, name, failed]() -> DrawingWrite {
        if (folder.isEmpty() || !QDir().mkpath(folder)) return {QString(), failed};
        // A taken name loses its four characters ".png" and gains a number: "x.png" becomes "x
        // (2).png", then "x (3).png".
        QString path = QDir(folder).filePath(name);
        // Two saves in one millisecond keep both pictures.
        for (int n = 2; QFile::exists(path); ++n)
            path = QDir(folder).filePath(name.chopped(4) + QStringLiteral(" (%1).png").arg(n));
        // QSaveFile puts the picture under its final name only at commit, so a failed save leaves
        // no partial file there.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !drawPoints(points).save(&file, "PNG") || !file.commit())
            return {QString(), failed};
        return {path, QString()};
    });
    co_return co_await work;
}

} // namespace his
