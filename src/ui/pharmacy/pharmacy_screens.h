#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The pharmacy area's screens: the ward drug-order collections and a collection's detail.
void registerPharmacyScreens(ScreenRegistry& screens);
// The pharmacy area's dialogs that other areas open: the ward order collection's creation.
void registerPharmacyDialogs(DialogRegistry& dialogs);

} // namespace his
