#include "ui/appointment/appointment_screens.h"

#include "ui/appointment/create_appointment_drawer.h"
#include "ui/common/screen_ports.h"

namespace his {

void registerAppointmentScreens(ScreenRegistry&) { registerAppointmentDialogs(DialogRegistry::instance()); }

} // namespace his
