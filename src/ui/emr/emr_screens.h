#pragma once

namespace his {

class ScreenRegistry;

// The clinical record screens.
void registerEmrScreens(ScreenRegistry& screens);

} // namespace his
