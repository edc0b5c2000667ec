#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The appointment area's screens and drawers: the booking drawers and dialogs go into the dialog
// registry.
void registerAppointmentScreens(ScreenRegistry& screens);
// The booking drawers, the cancel, update and type dialogs, the request confirmation drawer and
// the details, history and notes dialogs.
void registerAppointmentDialogs(DialogRegistry& dialogs);

} // namespace his
