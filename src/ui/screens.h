#pragma once

namespace his {

class ScreenRegistry;

// Registers the screens of the frame and of every area with the screen registry, each area
// through its own <area>_screens.cpp (once per process; later calls do nothing).
void registerScreens();
// Registers (again) every area's screens into the registry.
void registerScreensInto(ScreenRegistry& screens);

} // namespace his
