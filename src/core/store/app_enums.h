#pragma once

namespace his {

// The kinds of busy indicator.
enum class EnumLoading { text, shimmer, svg };

// A dialog's mode.
enum class DialogType { view, create, edit };

} // namespace his
