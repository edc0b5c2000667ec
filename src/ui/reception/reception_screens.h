#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The reception area's screens: the visit creation screen, the visit detail with its sale order,
// the queue board and the telemedicine answer page.
void registerReceptionScreens(ScreenRegistry& screens);
// The reception area's dialogs: the sale order's coupon input (a stand-in until it is built).
void registerReceptionDialogs(DialogRegistry& dialogs);

} // namespace his
