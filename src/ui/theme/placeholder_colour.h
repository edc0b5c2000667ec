#pragma once

// The hints of line and text edits in the theme's hint colour. With a colour in the application's
// stylesheet, Qt 6.4 draws every placeholder in half that colour (it has no stylesheet property
// for them): 4.3:1 in the dark theme, and not the hint colour of either theme. Each edit's palette
// is given the hint colour whenever it is shown or restyled.

class QColor;
class QWidget;

namespace his::theme {

// Follows the application's edits from now on; runs once per process (apply() starts it).
void trackPlaceholders();
// An edit whose hint has a colour of its own (a disabled field's); kept over restyles.
void setPlaceholderColor(QWidget* edit, const QColor& color);

} // namespace his::theme
