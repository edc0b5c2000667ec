#pragma once

namespace his {

class ScreenRegistry;

// The diet area's screens.
void registerDietScreens(ScreenRegistry& screens);

} // namespace his
