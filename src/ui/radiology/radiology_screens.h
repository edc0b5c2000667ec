#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The radiology work list under its route name, and the dialogs radiology offers by name.
void registerRadiologyScreens(ScreenRegistry& screens);
void registerRadiologyDialogs(DialogRegistry& dialogs);

} // namespace his
