#pragma once

// The workstation's text adjustments (FONT_SIZE, PRIMARY_TEXT_COLOR of the stored settings) as
// the theme takes them.

#include "ui/theme/theme.h"

class QApplication;

namespace his::theme {

// The adjustments the stored settings make: the font-size offset and the colour in place of the
// brand text colour. None without a preferences store or stored settings.
TextAdjust storedTextAdjust();

// From the first call on, every change of the stored settings applies the current theme again
// with the stored adjustments. Later calls do nothing.
void followStoredTextAdjust(QApplication& app);

} // namespace his::theme
