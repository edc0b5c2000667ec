#pragma once

namespace his {

class ScreenRegistry;

// The appointment area's screens and drawers: the booking drawers go into the dialog registry.
void registerAppointmentScreens(ScreenRegistry& screens);

} // namespace his
