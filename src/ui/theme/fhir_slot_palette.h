#pragma once

// The fixed colours of the slot chips of an appointment request to another hospital (ARGB), the
// same in both themes: the chosen slot, another free ("ACTIVE") slot, and any other slot.

#include <cstdint>

namespace his::theme::fhirSlot {

inline constexpr std::uint32_t chosenFill = 0xFF1E63D6;
inline constexpr std::uint32_t onChosen = 0xFFFFFFFF;
inline constexpr std::uint32_t freeFill = 0xFFDFF5E3;
inline constexpr std::uint32_t onFree = 0xFF1B5E20;
inline constexpr std::uint32_t otherFill = 0xFF9E9E9E;
inline constexpr std::uint32_t onOther = 0xFFFFFFFF;

} // namespace his::theme::fhirSlot
