#pragma once

// The ruled edges of table parts (the loading placeholder's bars, ruled form tables): solid
// lines of width 1 on the chosen edges only.

#include <optional>

#include <QColor>

class QPainter;
class QRect;

namespace his {

struct BorderSides {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
};

struct TableBorder {
    BorderSides sides;
    QColor color;
    int width = 1;

    // Draws the chosen edges inside `rect`.
    void paint(QPainter& painter, const QRect& rect) const;
};

// buildBorder({.left = true, .bottom = true}); the colour is the theme's border when none is given.
TableBorder buildBorder(BorderSides sides = {}, std::optional<QColor> borderColor = std::nullopt);

} // namespace his
