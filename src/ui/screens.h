#pragma once

namespace his {

// Registers the screens of the frame and of every area with the screen registry, each area
// through its own <area>_screens.cpp (once per process; later calls do nothing).
void registerScreens();

} // namespace his
