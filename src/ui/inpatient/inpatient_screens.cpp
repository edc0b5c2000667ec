/*
 * Connects the ward's screens and dialogs to the application's registries, so that other areas can
 * open them by identifier instead of including their classes. Screens that need only a parent are
 * registered by type alone, while those that need arguments come with a factory. Registering the
 * screens also registers the dialogs, on the shared dialog registry.
 */
#include "ui/inpatient/inpatient_screens.h"

#include "core/app/route_args.h"
#include "core/app/screen_names.h"
#include "ui/common/screen_ports.h"
#include "ui/frame/screen_registry.h"
#include "ui/inpatient/admission_transfer_request_screen.h"
#include "ui/inpatient/bed_screens.h"
#include "ui/inpatient/bed_transfer_dialog.h"
#include "ui/inpatient/icu_admission_list.h"
#include "ui/inpatient/icu_queue_screen.h"
#include "ui/inpatient/icu_dashboard_screen.h"
#include "ui/inpatient/inpatient_popups.h"
#include "ui/inpatient/ipd_admission_list_screen.h"
#include "ui/inpatient/ipd_patient_details_screen.h"
#include "ui/inpatient/ipd_admit_details_dialog.h"
#include "ui/inpatient/ipd_dashboard_screen.h"
#include "ui/inpatient/ipd_queue_list_screen.h"
#include "ui/inpatient/stay_dialogs.h"

namespace his {

// The three routed screens unpack a typed argument struct: the transfer request takes the whole
// struct, the patient details only its id, and the admission list only its status. A new screen
// with constructor arguments besides the parent belongs with these.
void registerInpatientScreens(ScreenRegistry& screens) {
    screens.addPlain<IPDQueueListScreen>(Screen::IPDQueueListScreen);
    screens.addPlain<ErBedScreen>(Screen::ErBedScreen);
    screens.addPlain<IPDBedScreen>(Screen::IPDBedScreen);
    screens.addPlain<ICUBedScreen>(Screen::ICUBedScreen);
    screens.addPlain<ICUQueueScreen>(Screen::ICUQueueScreen);
    screens.addPlain<ICUAdmissionList>(Screen::ICUAdmissionList);
    screens.addPlain<IPDDashboardScreen>(Screen::IPDDashboardScreen);
    screens.addPlain<ICUDashboardScreen>(Screen::ICUDashboardScreen);
    screens.addPlain<CardiacIntensiveCUList>(Screen::CardiacIntensiveCUList);
    screens.addPlain<PediatricIntensiveList>(Screen::PediatricIntensiveList);
    screens.addPlain<SurgicalTraumaIntensiveList>(Screen::SurgicalTraumaIntensiveList);

    screens.addRouted<TransferRequestArgs>(Screen::AdmissionTransferRequestScreen,
                                           [](const TransferRequestArgs& args, QWidget* parent) {
                                               return new AdmissionTransferRequestScreen(args, parent);
                                           });
    screens.addRouted<RecordIdArgs>(Screen::IPDPatientDetailsScreen, [](const RecordIdArgs& args, QWidget* parent) {
        return new IPDPatientDetailsScreen(args.id, parent);
    });
    screens.addRouted<AdmissionListArgs>(Screen::IPDAdmissionListScreen, [](const AdmissionListArgs& args, QWidget* parent) {
        return new IPDAdmissionListScreen(args.status, parent);
    });
    // This targets the shared instance, so a caller that has run this function need not call
    // registerInpatientDialogs for that registry.
    registerInpatientDialogs(DialogRegistry::instance());
}

// Kept separate from the screens so that the dialogs can be put into a registry of the caller's
// choice.
void registerInpatientDialogs(DialogRegistry& dialogs) {
    registerIPDAdmitDetailsDialog(dialogs);
    registerBedTransferDialog(dialogs);
    registerStayDialogs(dialogs);
    registerInpatientPopups(dialogs);
}

} // namespace his
