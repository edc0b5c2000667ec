#pragma once

// The parts the nursing problem plans' screen and dialogs build their rows from.

#include <functional>

#include <QColor>

#include "ui/theme/theme.h"

class QHBoxLayout;
class QWidget;

namespace his {

class AppIconButton;

// A row layout on the host without margins, its parts `gap` apart.
QHBoxLayout* planRowLayout(QWidget* host, int gap);
// A square icon button of `size` whose icon (of `iconSize`) takes the theme's colour of `role`.
AppIconButton* planIconButton(uint glyph, const char* name, std::function<void()> onTap, QColor theme::Tokens::* role,
                              int size, int iconSize, QWidget* parent);

} // namespace his
