/*
 * Ties each of the five dialysis screen classes to its Screen name in the registry that the caller
 * passes in. A new dialysis screen needs its own line here to be registered with the others.
 */
#include "ui/dialysis/dialysis_screens.h"

#include "core/app/screen_names.h"
#include "ui/dialysis/dialysis_examination.h"
#include "ui/dialysis/dialysis_list_screens.h"
#include "ui/frame/screen_registry.h"

namespace his {

void registerDialysisScreens(ScreenRegistry& screens) {
    screens.addPlain<DialysisDashboardScreen>(Screen::DialysisDashboardScreen);
    screens.addPlain<DialysisAppointment>(Screen::DialysisAppointment);
    screens.addPlain<DialysisPatient>(Screen::DialysisPatient);
    screens.addPlain<DialysisSession>(Screen::DialysisSession);
    screens.addPlain<DialysisExamination>(Screen::DialysisExamination);
}

} // namespace his
