#include "ui/radiology/radiology_screens.h"

#include "ui/common/screen_ports.h"
#include "ui/frame/screen_registry.h"
#include "ui/radiology/radiology_dashboard_screen.h"
#include "ui/radiology/radiology_order_list_screen.h"
#include "ui/radiology/radiology_services_screen.h"
#include "ui/radiology/radiology_write_report_dialog.h"

namespace his {

void registerRadiologyScreens(ScreenRegistry& screens) {
    screens.addPlain<RadiologyOrderListScreen>(QStringLiteral("RadiologyOrderListScreen"));
    screens.addPlain<RadiologyServicesScreen>(QStringLiteral("RadiologyServicesScreen"));
    screens.addPlain<RadiologyDashboardScreen>(QStringLiteral("RadiologyDashboardScreen"));
}

void registerRadiologyDialogs(DialogRegistry& dialogs) { registerRadiologyWriteReportDialog(dialogs); }

} // namespace his
