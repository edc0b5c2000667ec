#pragma once

namespace his {

class DialogRegistry;

// The pharmacy area's dialogs that other areas open: the ward order collection's creation.
void registerPharmacyDialogs(DialogRegistry& dialogs);

} // namespace his
