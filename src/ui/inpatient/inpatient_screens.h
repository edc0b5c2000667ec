#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The ward's screens: the admission queue ("IPDQueueListScreen"); and the dialogs the ward offers
// by name: the admit-to-bed dialog ("IPDAdmitDetailsDialog").
void registerInpatientScreens(ScreenRegistry& screens);
void registerInpatientDialogs(DialogRegistry& dialogs);

} // namespace his
