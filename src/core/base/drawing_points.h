#pragma once

// A free-hand drawing as a pad keeps it, and where one was written.

#include <optional>
#include <vector>

#include <QPointF>
#include <QString>

namespace his {

// A run of present points is a stroke; an absent point ends it.
using DrawingPoints = std::vector<std::optional<QPointF>>;

// Where a drawing was written, or why it was not.
struct DrawingWrite {
    QString path;   // empty when nothing was written
    QString error;  // empty when it was written
};

} // namespace his
