#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The preventive-care screens under their route names, and the dialogs the area offers by name.
void registerPreventiveScreens(ScreenRegistry& screens);
void registerPreventiveDialogs(DialogRegistry& dialogs);

} // namespace his
