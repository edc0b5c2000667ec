/*
 * Puts three radiology screens into the screen registry, each under the Screen value of the same
 * name, and passes the dialog registry on to the write-report dialog's own registration function,
 * which supplies the name and the opener.
 */
#include "ui/radiology/radiology_screens.h"

#include "ui/common/screen_ports.h"
#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/radiology/radiology_dashboard_screen.h"
#include "ui/radiology/radiology_order_list_screen.h"
#include "ui/radiology/radiology_services_screen.h"
#include "ui/radiology/radiology_write_report_dialog.h"

namespace his {

void registerRadiologyScreens(ScreenRegistry& screens) {
    screens.addPlain<RadiologyOrderListScreen>(Screen::RadiologyOrderListScreen);
    screens.addPlain<RadiologyServicesScreen>(Screen::RadiologyServicesScreen);
    screens.addPlain<RadiologyDashboardScreen>(Screen::RadiologyDashboardScreen);
}

void registerRadiologyDialogs(DialogRegistry& dialogs) { registerRadiologyWriteReportDialog(dialogs); }

} // namespace his
