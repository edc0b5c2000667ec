#pragma once

// The fixed colours of the slot chips of an appointment request to another hospital (ARGB),
// light and dark: the chosen slot, another free ("ACTIVE") slot, and any other slot.

#include "ui/theme/themed_argb.h"

namespace his::theme::fhirSlot {

inline constexpr ThemedArgb chosenFill{0xFF1E63D6, 0xFF2F52C2};
inline constexpr ThemedArgb onChosen{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb freeFill{0xFFDFF5E3, 0xFF173532};
inline constexpr ThemedArgb onFree{0xFF1B5E20, 0xFF7DD3C8};
inline constexpr ThemedArgb otherFill{0xFF666666, 0xFF5A5D66};
inline constexpr ThemedArgb onOther{0xFFFFFFFF, 0xFFFFFFFF};

} // namespace his::theme::fhirSlot
