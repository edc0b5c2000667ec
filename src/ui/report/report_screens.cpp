#include "ui/report/report_screens.h"

#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/report/main_dashboard_screen.h"

namespace his {

void registerReportScreens(ScreenRegistry& screens) {
    screens.addPlain<MainDashboardScreen>(Screen::MainDashboardScreen);
}

} // namespace his
