#pragma once

// The fixed colours of the messaging screen's message bubbles (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::messaging {

// A message whose description mentions someone ("@").
inline constexpr ThemedArgb mentionBubble{0xFFFFAC00, 0xFFFFAC00};
// Any other message.
inline constexpr ThemedArgb bubble{0xFF28A745, 0xFF28A745};
// The text inside the bubbles.
inline constexpr ThemedArgb bubbleText{0xFFFFFFFF, 0xFFFFFFFF};

} // namespace his::theme::messaging
