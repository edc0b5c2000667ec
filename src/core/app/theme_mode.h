#pragma once

namespace his {

// Theme of the root view.
enum class EThemeMode { light, dark };

} // namespace his
