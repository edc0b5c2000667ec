#pragma once

// The fixed colours of an invoice's state and payment state in the paid invoice list (ARGB),
// light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::invoiceState {

inline constexpr ThemedArgb pending{0xFFFAA219, 0xFFFAA219};  // also "UNPAID" and any other state
inline constexpr ThemedArgb paid{0xFF15757F, 0xFF6FCFD8};
inline constexpr ThemedArgb expired{0xFFF45252, 0xFFF45252};

} // namespace his::theme::invoiceState
