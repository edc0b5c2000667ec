#pragma once

// Captures that must be written to disk (drawings to be uploaded as files): each under a name of
// its own in the application's own temporary folder, which only the user can enter. A file goes
// once it is uploaded (removeCapture) or when the form that owns it closes.

#include <QByteArray>
#include <QString>

#include "ui/common/drawing/strokes.h"

class QObject;

namespace his {

// The folder, made once per run with owner-only access and removed at exit; empty when it
// cannot be made.
QString captureFolder();
// Writes `bytes` to a new file whose name starts with `stem` (the date and time without one)
// and ends in ".png"; the file is removed when `owner`, when given, is destroyed. Answers the
// path, empty when nothing was written.
QString writeCapture(const QByteArray& bytes, const QString& stem, QObject* owner);
bool removeCapture(const QString& path);
// The pad's strokes as drawn at the pad's size, written as a capture.
QString saveStrokes(const StrokePoints& points, QSize padSize, const QString& name, QObject* owner);

} // namespace his
