#pragma once

// The fixed colours of the report lists (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::report {

// A sent sick-leave certificate's chip: amber.
inline constexpr ThemedArgb sentCertificate{0xFFFAA219, 0xFFFAA219};

} // namespace his::theme::report
