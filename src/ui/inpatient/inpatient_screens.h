#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The ward's screens: the admission queue ("IPDQueueListScreen").
void registerInpatientScreens(ScreenRegistry& screens);
// The ward's dialogs that other screens open: "BedTransferDialog".
void registerInpatientDialogs(DialogRegistry& dialogs);

} // namespace his
