#pragma once

// The fixed colours of the laboratory's grouped tables, the collection and the confirmation
// dialogs (ARGB): a group's band and the status chip of a status the status colours do not name.

#include <cstdint>

namespace his::theme::labCollection {

inline constexpr std::uint32_t band = 0xFFF6F8FE;
inline constexpr std::uint32_t otherStatus = 0xFF163194;

} // namespace his::theme::labCollection
