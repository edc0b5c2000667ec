#include "ui/nursing/nursing_screens.h"

#include "core/app/route_args.h"
#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "ui/nursing/nursing_emr_screen.h"
#include "ui/nursing/nursing_notes_data_screen.h"
#include "ui/nursing/nursing_patients_screen.h"
#include "ui/nursing/nursing_screen.h"

namespace his {

void registerNursingScreens(ScreenRegistry& screens) {
    screens.addPlain<NursingPatientsScreen>(Screen::NursingPatientsScreen);
    screens.addPlain<NursingEmrScreen>(Screen::NursingEmrScreen);
    screens.addPlain<NursingNotesDataScreen>(Screen::NursingNotesDataScreen);
    screens.addRouted<NursingRouteArgs>(Screen::NursingScreen, [](const NursingRouteArgs& args, QWidget* parent) {
        return new NursingScreen(args, parent);
    });
}

} // namespace his
