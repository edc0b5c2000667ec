#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The operating theatre's screens.
void registerTheatreScreens(ScreenRegistry& screens);

// The dialogs the operating theatre offers by name.
void registerTheatreDialogs(DialogRegistry& dialogs);

} // namespace his
