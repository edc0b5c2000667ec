#include "ui/inpatient/inpatient_screens.h"

#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/inpatient/bed_transfer_dialog.h"
#include "ui/inpatient/ipd_queue_list_screen.h"

namespace his {

void registerInpatientScreens(ScreenRegistry& screens) {
    screens.addPlain<IPDQueueListScreen>(Screen::IPDQueueListScreen);
}

void registerInpatientDialogs(DialogRegistry& dialogs) { registerBedTransferDialog(dialogs); }

} // namespace his
