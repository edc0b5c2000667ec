#pragma once

// The fixed colours of a stay's insurance seal (ARGB), light and dark: the card without a seal
// and the seal's cancel button, the card with one; also the insurer's cancelled and taken states.

#include "ui/theme/themed_argb.h"

namespace his::theme::insuranceSeal {

inline constexpr ThemedArgb unsealed{0xFFC62828, 0xFFC62828};
inline constexpr ThemedArgb sealed{0xFF1E7B45, 0xFF1E7B45};
// The card's label, on either fill.
inline constexpr ThemedArgb label{0xFFFFFFFF, 0xFFFFFFFF};

} // namespace his::theme::insuranceSeal
