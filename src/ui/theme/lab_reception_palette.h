#pragma once

// The fixed colours of the specimen reception (ARGB): the page, the row buttons, the detail
// header's labels and values, the splitter's handle and the barcode change dialog's texts.

#include <cstdint>

namespace his::theme::labReception {

inline constexpr std::uint32_t page = 0xFFF6F8FE;
inline constexpr std::uint32_t receive = 0xFFD30D0D;
inline constexpr std::uint32_t action = 0xFF163194;
inline constexpr std::uint32_t headerLabel = 0xA20C216E;
inline constexpr std::uint32_t headerValue = 0xFF2B4399;
inline constexpr std::uint32_t handle = 0xFFDEE3F8;
inline constexpr std::uint32_t handleShadow = 0xA3DEE3F8;  // the handle's colour at 64 %
inline constexpr std::uint32_t dialogText = 0xA3071F73;

} // namespace his::theme::labReception
