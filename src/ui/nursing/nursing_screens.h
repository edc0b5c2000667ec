#pragma once

namespace his {

class ScreenRegistry;

// The nursing area's screens. Its care-plan activity and task widgets are built; none of its
// screens is yet, so nothing is registered.
void registerNursingScreens(ScreenRegistry& screens);

} // namespace his
