#pragma once

namespace his {

class ScreenRegistry;

// The reception area's screens: the visit creation screen and the telemedicine answer page.
void registerReceptionScreens(ScreenRegistry& screens);

} // namespace his
