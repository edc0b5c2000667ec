/*
 * Fills the registry it is given with the dashboard and report screens, pairing each widget class
 * with its screen name.
 */
#include "ui/report/report_screens.h"

#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/report/main_dashboard_screen.h"
#include "ui/report/report_ambulatory_list_screen.h"
#include "ui/report/report_dashboard_screen.h"
#include "ui/report/report_emd_list_screen.h"
#include "ui/report/report_ipd_list_screen.h"

namespace his {

// The registry may be a temporary one, as in screenInventory, so the registrations go to the
// argument and not to the shared instance.
void registerReportScreens(ScreenRegistry& screens) {
    screens.addPlain<MainDashboardScreen>(Screen::MainDashboardScreen);
    screens.addPlain<ReportAmbulatoryListScreen>(Screen::ReportAmbulatoryListScreen);
    screens.addPlain<ReportIpdListScreen>(Screen::ReportIpdListScreen);
    screens.addPlain<ReportEmdListScreen>(Screen::ReportEmdListScreen);
    screens.addPlain<ReportDashboardScreen>(Screen::ReportDashboardScreen);
}

} // namespace his
