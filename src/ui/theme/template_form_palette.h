#pragma once

// The fixed colours of the template form (ARGB), the same in both themes: the add and delete
// icons, the default border of a bordered cluster and the ground of its label; on paper, the
// header band of a bordered cluster.

#include <cstdint>

namespace his::theme::templateForm {

inline constexpr std::uint32_t repeatIcon = 0xFF2B4399;
inline constexpr std::uint32_t clusterBorder = 0xFFA0B1EC;
inline constexpr std::uint32_t labelGround = 0xFFFFFFFF;
inline constexpr std::uint32_t printHeaderGround = 0xFFF5F5F5;
inline constexpr std::uint32_t printHeaderBorder = 0xFFE0E0E0;

} // namespace his::theme::templateForm
