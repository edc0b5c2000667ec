#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The day-service screens under their route names, and the dialogs the area offers by name.
void registerDayServiceScreens(ScreenRegistry& screens);
void registerDayServiceDialogs(DialogRegistry& dialogs);

} // namespace his
