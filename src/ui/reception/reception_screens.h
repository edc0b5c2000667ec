#pragma once

namespace his {

class ScreenRegistry;

// The reception area's screens: the visit creation screen, the visit detail with its sale order,
// the queue board and the telemedicine answer page.
void registerReceptionScreens(ScreenRegistry& screens);

} // namespace his
