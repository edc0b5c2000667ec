#pragma once

// The fixed colours of the specimen reception (ARGB), light and dark: the page, the row buttons,
// the detail header's labels and values, the splitter's handle and the barcode change dialog's
// texts.

#include "ui/theme/themed_argb.h"

namespace his::theme::labReception {

inline constexpr ThemedArgb page{0xFFF6F8FE, 0xFF1A1C1E};
inline constexpr ThemedArgb receive{0xFFD30D0D, 0xFFFFB4AB};
inline constexpr ThemedArgb action{0xFF163194, 0xFFB8C4FF};
inline constexpr ThemedArgb headerLabel{0xA20C216E, 0xB3E2E2E6};
inline constexpr ThemedArgb headerValue{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb handle{0xFFDEE3F8, 0xFF44474E};
inline constexpr ThemedArgb handleShadow{0xA3DEE3F8, 0xA344474E};  // the handle's colour at 64 %
inline constexpr ThemedArgb dialogText{0xA3071F73, 0xB3E2E2E6};

} // namespace his::theme::labReception
