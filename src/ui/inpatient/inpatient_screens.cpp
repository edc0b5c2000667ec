#include "ui/inpatient/inpatient_screens.h"

#include "core/app/screen_names.h"
#include "ui/common/screen_ports.h"
#include "ui/frame/screen_registry.h"
#include "ui/inpatient/ipd_admit_details_dialog.h"
#include "ui/inpatient/bed_screens.h"
#include "ui/inpatient/bed_transfer_dialog.h"
#include "ui/inpatient/ipd_queue_list_screen.h"

namespace his {

void registerInpatientScreens(ScreenRegistry& screens) {
    screens.addPlain<IPDQueueListScreen>(Screen::IPDQueueListScreen);
    screens.addPlain<ErBedScreen>(Screen::ErBedScreen);
    screens.addPlain<IPDBedScreen>(Screen::IPDBedScreen);
    screens.addPlain<ICUBedScreen>(Screen::ICUBedScreen);
    registerInpatientDialogs(DialogRegistry::instance());
}

void registerInpatientDialogs(DialogRegistry& dialogs) {
    registerIPDAdmitDetailsDialog(dialogs);
    registerBedTransferDialog(dialogs);
}

} // namespace his
