#pragma once

// The ink of printed documents: black on paper whatever the screen's theme.

#include <QColor>

namespace his::theme {

inline QColor printInk() { return QColor(0, 0, 0); }

} // namespace his::theme
