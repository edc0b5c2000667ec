#pragma once

// Shows which field holds the keyboard focus: the framed box around the focus widget (the nearest
// of it and its ancestors with the "focusFrame" property) carries "focused" = true, and the
// stylesheet draws its frame in the theme's focus colour.

class QWidget;

namespace his::theme {

// Follows the application's focus from now on; runs once per process.
void trackFocusFrames();
// Marks `box` as a framed box that shows the focus of what is inside it (and starts following).
void markFocusFrame(QWidget* box);
// The framed box that shows the focus of `widget`; null when none.
QWidget* focusFrameOf(QWidget* widget);

} // namespace his::theme
