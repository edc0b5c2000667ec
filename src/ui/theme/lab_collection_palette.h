#pragma once

// The fixed colours of the laboratory's grouped tables, the collection and the confirmation
// dialogs (ARGB), light and dark: a group's band and the status chip of a status the status
// colours do not name.

#include "ui/theme/themed_argb.h"

namespace his::theme::labCollection {

inline constexpr ThemedArgb band{0xFFF6F8FE, 0xFF2E3137};
inline constexpr ThemedArgb otherStatus{0xFF163194, 0xFFB8C4FF};

} // namespace his::theme::labCollection
