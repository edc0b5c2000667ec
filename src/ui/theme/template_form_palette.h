#pragma once

// The fixed colours of the template form (ARGB), light and dark: the add and delete icons, the
// default border of a bordered cluster and the ground of its label; on paper, the header band of
// a bordered cluster (printed, so the same in both themes).

#include "ui/theme/themed_argb.h"

namespace his::theme::templateForm {

inline constexpr ThemedArgb repeatIcon{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb clusterBorder{0xFFA0B1EC, 0xFF6B7BB8};
inline constexpr ThemedArgb labelGround{0xFFFFFFFF, 0xFF1A1C1E};
inline constexpr ThemedArgb printHeaderGround{0xFFF5F5F5, 0xFFF5F5F5};
inline constexpr ThemedArgb printHeaderBorder{0xFFE0E0E0, 0xFFE0E0E0};

} // namespace his::theme::templateForm
