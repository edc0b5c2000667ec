/*
 * Puts the eight laboratory screens into the application's screen registry, each widget class
 * filed under the Screen value of the same name.
 */
#include "ui/lab/lab_screens.h"

#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/lab/lab_admin_screen.h"
#include "ui/lab/lab_confirmation.h"
#include "ui/lab/lab_dashboard_screen.h"
#include "ui/lab/lab_examination.h"
#include "ui/lab/lab_print.h"
#include "ui/lab/lab_process.h"
#include "ui/lab/lab_report_screen.h"
#include "ui/lab/lab_visit_screen.h"

namespace his {

// A new laboratory screen needs a line of its own here: the template argument picks the widget
// class and the function argument the name it is found by.
void registerLabScreens(ScreenRegistry& screens) {
    screens.addPlain<LabAdminScreen>(Screen::LabAdminScreen);
    screens.addPlain<LabConfirmation>(Screen::LabConfirmation);
    screens.addPlain<LabDashboardScreen>(Screen::LabDashboardScreen);
    screens.addPlain<LabExamination>(Screen::LabExamination);
    screens.addPlain<LabPrint>(Screen::LabPrint);
    screens.addPlain<LabProcess>(Screen::LabProcess);
    screens.addPlain<LabReportScreen>(Screen::LabReportScreen);
    screens.addPlain<LabVisitScreen>(Screen::LabVisitScreen);
}

} // namespace his
