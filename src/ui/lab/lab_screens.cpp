#include "ui/lab/lab_screens.h"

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

void registerLabScreens(ScreenRegistry& screens) {
    screens.addPlain<LabAdminScreen>(QStringLiteral("LabAdminScreen"));
    screens.addPlain<LabConfirmation>(QStringLiteral("LabConfirmation"));
    screens.addPlain<LabDashboardScreen>(QStringLiteral("LabDashboardScreen"));
    screens.addPlain<LabExamination>(QStringLiteral("LabExamination"));
    screens.addPlain<LabPrint>(QStringLiteral("LabPrint"));
    screens.addPlain<LabProcess>(QStringLiteral("LabProcess"));
    screens.addPlain<LabReportScreen>(QStringLiteral("LabReportScreen"));
    screens.addPlain<LabVisitScreen>(QStringLiteral("LabVisitScreen"));
}

} // namespace his
