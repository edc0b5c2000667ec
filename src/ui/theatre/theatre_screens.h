#pragma once

namespace his {

class DialogRegistry;

// The dialogs the operating theatre offers by name.
void registerTheatreDialogs(DialogRegistry& dialogs);

} // namespace his
