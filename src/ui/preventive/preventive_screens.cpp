/*
 * Fills the registries through which the preventive area's screens and dialogs are reached. The
 * first function ties each screen class to its route name, and the second hands the dialog
 * registry to two helpers that add their own dialogs. Neither keeps any state: what they add lives
 * in the registry passed in.
 */
#include "ui/preventive/preventive_screens.h"

#include "core/app/route_args.h"
#include "core/app/screen_names.h"
#include "ui/common/screen_ports.h"
#include "ui/frame/screen_registry.h"
#include "ui/preventive/enrolled_patient_list_screen.h"
#include "ui/preventive/episode_details_screen.h"
#include "ui/preventive/immunization_certificate_dialog.h"
#include "ui/preventive/preventive_report_dialog.h"
#include "ui/preventive/preventive_report_screen.h"
#include "ui/preventive/preventive_screen.h"
#include "ui/preventive/vaccination_screens.h"

namespace his {

void registerPreventiveScreens(ScreenRegistry& screens) {
    screens.addPlain<PreventiveReportScreen>(Screen::PreventiveReportScreen);
    screens.addPlain<PreventiveScreen>(Screen::PreventiveScreen);
    screens.addPlain<EnrolledPatientListScreen>(Screen::EnrolledPatientListScreen);
    screens.addPlain<CreateAppointmentPackageScreen>(Screen::CreateAppointmentPackageScreen);
    screens.addPlain<PreventiveImmunizationProfile>(Screen::PreventiveImmunizationProfile);
    screens.addPlain<VaccineDetails>(Screen::VaccineDetails);
    screens.addPlain<VaccineEnroll>(Screen::VaccineEnroll);
    // This screen cannot be built without a record id, so it is registered with typed route
    // arguments and a factory that passes the id and the parent on to the constructor.
    screens.addRouted<RecordIdArgs>(Screen::EpisodeDetailsScreen, [](const RecordIdArgs& args, QWidget* parent) {
        return new EpisodeDetailsScreen(args.id, parent);
    });
}

void registerPreventiveDialogs(DialogRegistry& dialogs) {
    registerImmunizationDialogs(dialogs);
    registerPreventiveReportDialog(dialogs);
}

} // namespace his
