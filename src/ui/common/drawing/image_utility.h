#pragma once

// Drawings kept as pictures in the user's documents folder.

#include <QCoroTask>
#include <QImage>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/drawing_points.h"

namespace his {

class ImageUtility {
public:
    static constexpr int kSide = 300;

    // Black lines 5 wide between consecutive points (a break ends a stroke) on a transparent
    // 300 × 300 picture.
    static QImage drawPoints(const DrawingPoints& points);
    // "yyyy-MM-dd HH-mm-ss-zzz.png" of the local time: no ":", which Windows refuses in a name.
    static QString fileNameFor(const DateTime& local);
    // Draws the points and writes the picture as PNG into the documents folder, named by the
    // current local date and time, off the UI thread; the file's path or the error.
    static QCoro::Task<DrawingWrite> saveImage(DrawingPoints points);
};

} // namespace his
