/*
 * Connects the day-service and physiotherapy screens and dialogs to the application's registries,
 * so that they can be opened by screen identifier or dialog name. Screens needing only a parent
 * are registered plainly, while those opened with route arguments get a factory that unpacks them.
 * Dialogs take their arguments as JSON, which is checked and turned into typed values before the
 * dialog opens.
 */
#include "ui/day_service/day_service_screens.h"

#include "core/app/dialogs/day_service_dialogs.h"
#include "core/app/route_args.h"
#include "core/app/screen_names.h"
#include "ui/common/screen_ports.h"
#include "ui/day_service/day_service_detail_screen.h"
#include "ui/day_service/day_service_enroll_dialog.h"
#include "ui/day_service/day_service_finish_dialog.h"
#include "ui/day_service/day_service_form_template_screen.h"
#include "ui/day_service/day_service_screen.h"
#include "ui/day_service/physio_therapy_appointment_screen.h"
#include "ui/day_service/physio_therapy_dashboard_screen.h"
#include "ui/day_service/physio_therapy_details_screen.h"
#include "ui/day_service/physio_therapy_finished_patient_screen.h"
#include "ui/day_service/physio_therapy_patient_list_screen.h"
#include "ui/day_service/preventive_enroll_patient_dialog.h"
#include "ui/frame/screen_registry.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The arguments are taken by value because this is a coroutine: the copy lives in its frame, while
// the caller's reference may end before the dialog does.
QCoro::Task<std::optional<bool>> openEnrollment(QWidget* parent, Json arguments) {
    Patient patient;
    // The outer value is tested first, so that the key is only looked up in an object. {"patient":
    // {...}} goes on to parsing; an array, a missing key or {"patient": 5} ends with no answer and
    // no dialog.
    if (arguments.is_object() && arguments.contains("patient") && arguments["patient"].is_object()) {
        try {
            patient = Patient::fromJson(arguments["patient"]);
        } catch (const std::exception&) {
            // A record that cannot be parsed gives the same empty result as a missing one, so the
            // caller cannot tell the two apart and sees no exception.
            co_return std::nullopt;  // no patient to enrol
        }
    } else {
        co_return std::nullopt;
    }
    co_return co_await DayServiceEnrollPatientDialog::open(parent, std::move(patient));
}

} // namespace HIS_LOCAL
} // namespace

void registerDayServiceScreens(ScreenRegistry& screens) {
    screens.addPlain<DayServiceFormTemplateScreen>(Screen::DayServiceFormTemplateScreen);
    screens.addPlain<DayServiceScreen>(Screen::DayServiceScreen);
    screens.addPlain<DayServicePatientListScreen>(Screen::DayServicePatientListScreen);
    // The detail screen cannot be built from a parent alone: it needs the queue entry carried in
    // the route arguments.
    screens.addRouted<DayServiceDetailArgs>(Screen::DayServicePatientDetailScreen,
                                            [](const DayServiceDetailArgs& args, QWidget* parent) {
                                                return new DayServicePatientDetailScreen(args.queue, parent);
                                            });
    screens.addPlain<DayServiceQueueScreen>(Screen::DayServiceQueueScreen);
    screens.addPlain<PhysioTherapyDashboardScreen>(Screen::PhysioTherapyDashboardScreen);
    screens.addPlain<PhysioTherapyPatientListScreen>(Screen::PhysioTherapyPatientListScreen);
    screens.addPlain<PhysioTherapyPatientDetailsScreen>(Screen::PhysioTherapyPatientDetailsScreen);
    screens.addPlain<PhysioTherapyFinishedPatientScreen>(Screen::PhysioTherapyFinishedPatientScreen);
    screens.addRouted<PhysioAppointmentArgs>(Screen::PhysioTherapyAppointmentScreen,
                                             [](const PhysioAppointmentArgs& args, QWidget* parent) {
                                                 // The plan is optional: without one in the arguments
                                                 // it stays empty and the appointment screen still
                                                 // opens.
                                                 std::optional<PhysioTherapyModelDemoModel> plan;
                                                 if (args.plan) plan = physioPlanFrom(*args.plan);
                                                 return new PhysioTherapyAppointmentScreen(std::move(plan), parent);
                                             });
}

// Only the enrolment dialog needs an adapter here; the other dialogs register themselves through
// their own functions.
void registerDayServiceDialogs(DialogRegistry& dialogs) {
    dialogs.add(day_service_dialogs::kEnrollPatient,
                [](QWidget* parent, const Json& arguments) { return HIS_LOCAL::openEnrollment(parent, arguments); });
    registerPreventiveEnrollPatientDialog(dialogs);
    registerDayServiceFinishDialogs(dialogs);
}

} // namespace his
