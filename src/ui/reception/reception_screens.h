#pragma once

namespace his {

class ScreenRegistry;

// The reception area's screens: the telemedicine answer page.
void registerReceptionScreens(ScreenRegistry& screens);

} // namespace his
