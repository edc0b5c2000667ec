#pragma once

// The fixed colours of the result print list (ARGB), light and dark: the panel's print and
// cancel buttons.

#include "ui/theme/themed_argb.h"

namespace his::theme::labPrint {

inline constexpr ThemedArgb toolButton{0xA6071F73, 0xB3E2E2E6};

} // namespace his::theme::labPrint
