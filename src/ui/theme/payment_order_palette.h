#pragma once

// The fixed colours of a payment order's status on its detail (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::paymentOrder {

inline constexpr ThemedArgb paid{0xFF15757F, 0xFF6FCFD8};
inline constexpr ThemedArgb unpaid{0xFF955C03, 0xFFFAA219};
inline constexpr ThemedArgb otherStatus{0xFF2B4399, 0xFFA9B8F2};

} // namespace his::theme::paymentOrder
