#pragma once

namespace his {

class DialogRegistry;

// The dialogs the emergency area offers by name.
void registerEmergencyDialogs(DialogRegistry& dialogs);

} // namespace his
