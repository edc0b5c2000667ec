#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The emergency queue under its route name.
void registerEmergencyScreens(ScreenRegistry& screens);

// The dialogs the emergency area offers by name.
void registerEmergencyDialogs(DialogRegistry& dialogs);

} // namespace his
