/*
 * Binds the nursing screen classes and dialog forms to the keys by which they are opened. Screens
 * that need route arguments are given a factory lambda, while the others are registered by their
 * type alone. One call to registerNursingScreens sets up the whole area, because it ends by
 * registering the dialogs as well.
 */
#include "ui/nursing/nursing_screens.h"

#include "core/app/dialogs/nursing_dialogs.h"
#include "core/app/route_args.h"
#include "core/app/screen_names.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/frame/screen_registry.h"
#include "ui/nursing/add_shift_dialog.h"
#include "ui/nursing/care_plan_details_screen.h"
#include "ui/nursing/duty_roster_screen.h"
#include "ui/nursing/nursing_medications_screen.h"
#include "ui/nursing/nursing_care_plan_dialog.h"
#include "ui/nursing/nursing_emr_screen.h"
#include "ui/nursing/nursing_notes_data_screen.h"
#include "ui/nursing/nursing_patients_screen.h"
#include "ui/nursing/nursing_screen.h"
#include "ui/nursing/nursing_task_list_screen.h"
#include "ui/nursing/nurse_dashboard.h"
#include "ui/nursing/overtime_list_screen.h"
#include "ui/nursing/shift_list_screen.h"
#include "ui/nursing/setup_task_dialog.h"

namespace his {

void registerNursingScreens(ScreenRegistry& screens) {
    screens.addPlain<NursingPatientsScreen>(Screen::NursingPatientsScreen);
    screens.addPlain<NursingEmrScreen>(Screen::NursingEmrScreen);
    screens.addPlain<NursingNotesDataScreen>(Screen::NursingNotesDataScreen);
    // The route's arguments go straight to the constructor, so a screen belongs to the one stay it
    // was built for.
    screens.addRouted<NursingRouteArgs>(Screen::NursingScreen, [](const NursingRouteArgs& args, QWidget* parent) {
        return new NursingScreen(args, parent);
    });
    screens.addPlain<DutyRosterScreen>(Screen::DutyRosterScreen);
    screens.addPlain<NursingTaskListScreen>(Screen::NursingTaskListScreen);
    screens.addPlain<NursingMedicationsScreen>(Screen::NursingMedicationsScreen);
    screens.addPlain<ShiftListScreen>(Screen::ShiftListScreen);
    screens.addPlain<OvertimeListScreen>(Screen::OvertimeListScreen);
    screens.addPlain<NurseDashboard>(Screen::NurseDashboard);
    screens.addRouted<OptionalRecordIdArgs>(Screen::CarePlanDetailsScreen,
                                            [](const OptionalRecordIdArgs& args, QWidget* parent) {
                                                return new CarePlanDetailsScreen(args, parent);
                                            });
    // The screens go into the registry passed in, but the dialogs go into the shared
    // DialogRegistry instance, so a call with a separate screen registry still changes the shared
    // dialogs.
    registerNursingDialogs(DialogRegistry::instance());
}

void registerNursingDialogs(DialogRegistry& dialogs) {
    // The caller's date is handed to the form, and the optional bool of showModalBool is passed
    // back unchanged.
    dialogs.add(nursing_dialogs::kAddShift, [](QWidget* parent, AddShiftArgs args) -> QCoro::Task<std::optional<bool>> {
        co_return co_await showModalBool(new AddShift(parent, args.date));
    });
    // The Json parameter has no name because this form takes no arguments; whatever the caller
    // sends is ignored.
    dialogs.add(nursing_dialogs::kSetupTask, [](QWidget* parent, Json) -> QCoro::Task<std::optional<bool>> {
        co_return co_await showModalBool(new SetupTask(parent));
    });
    registerNursingCarePlanDialog(dialogs);
}

} // namespace his
