#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The ward's screens: the admission queue ("IPDQueueListScreen"), with the ward's dialogs.
void registerInpatientScreens(ScreenRegistry& screens);
// The ward's dialogs that other screens open by name: the admit-to-bed dialog
// ("IPDAdmitDetailsDialog") and the bed transfer ("BedTransferDialog").
void registerInpatientDialogs(DialogRegistry& dialogs);

} // namespace his
