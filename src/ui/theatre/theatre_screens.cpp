/*
 * Registers the theatre's screens and its add-surgery dialog under their names. The plan calendar
 * is built from typed route arguments and the other screens need none. The dialog gets its input
 * as JSON, which is turned into typed values before it opens, and its answer goes back as JSON
 * true or as nothing.
 */
#include "ui/theatre/theatre_screens.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/app/dialogs/theatre_dialogs.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/patient/patient.h"
#include "core/store/app_enums.h"
#include "core/theatre/theatre_records.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"
#include "core/app/route_args.h"
#include "ui/theatre/ot_add_surgery_dialog.h"
#include "ui/theatre/ot_dashboard_screen.h"
#include "ui/theatre/ot_plan_calendar_screen.h"
#include "ui/theatre/ot_room_status_screen.h"
#include "ui/theatre/ot_surgery_list_screen.h"
#include "ui/theatre/ot_surgery_queue_screen.h"
#include "ui/theatre/ot_surgery_schedule_screen.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A missing mode, or one that is neither "view" nor "edit", means create. The arguments must be an
// object, which openAddSurgery ensures.
DialogType modeOf(const Json& arguments) {
    const Json mode = arguments.value("mode", Json("create"));
    if (mode == "view") return DialogType::view;
    if (mode == "edit") return DialogType::edit;
    return DialogType::create;
}

// The record under the key; nothing when it is missing or unreadable.
template <class T> std::optional<T> recordOf(const Json& arguments, const char* key) {
    const auto found = arguments.find(key);
    // A missing key or a non-object value, null included, counts as absent and is not logged.
    if (found == arguments.end() || !found->is_object()) return std::nullopt;
    try {
        return T::fromJson(*found);
    } catch (const std::exception& e) {
        // A record that fails to parse is logged and then treated as absent, so the dialog still
        // opens without it.
        diag::printError(std::string("Unreadable ") + key + ": " + e.what());
        return std::nullopt;
    }
}

// The given arguments are read only before the first suspension; what the dialog needs has been
// copied or moved by then.
QCoro::Task<std::optional<Json>> openAddSurgery(QWidget* parent, const Json& given) {
    // Anything but an object becomes an empty one, which opens the dialog in create mode with no
    // surgery, patient or location.
    const Json arguments = given.is_object() ? given : Json::object();
    std::shared_ptr<Surgery> surgery;
    // The surgery is rebuilt from JSON, so it is a separate object from any the caller holds.
    if (std::optional<Surgery> read = recordOf<Surgery>(arguments, "surgery"))
        surgery = std::make_shared<Surgery>(std::move(*read));
    std::optional<std::string> location;
    if (const auto found = arguments.find("formLocationId"); found != arguments.end() && found->is_string())
        location = found->get<std::string>();
    auto* dialog = new OtAddSurgeryDialog(parent, modeOf(arguments), std::move(surgery),
                                          recordOf<Patient>(arguments, "patient"), std::move(location));
    const std::optional<QVariant> answer = co_await showModal(dialog);
    // A false answer and a dialog closed without one both return nothing, so the caller cannot
    // tell them apart.
    if (answer && answer->toBool()) co_return Json(true);
    co_return std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

void registerTheatreScreens(ScreenRegistry& screens) {
    screens.addPlain<OTPSurgeryListScreen>(Screen::OTPSurgeryListScreen);
    screens.addPlain<OTSurgeryQueueScreen>(Screen::OTSurgeryQueueScreen);
    screens.addRouted<SurgeryPlanArgs>(Screen::OTPlanCalendarScreen, [](const SurgeryPlanArgs& args, QWidget* parent) {
        // Without a surgery id the calendar receives an empty optional, not an empty string.
        std::optional<std::string> id;
        if (args.surgeryId) id = args.surgeryId->toStdString();
        return new OTPlanCalendarScreen(std::move(id), parent);
    });
    screens.addPlain<OTSurgeryScheduleScreen>(Screen::OTSurgeryScheduleScreen);
    screens.addPlain<OTReceptionScreen>(Screen::OTReceptionScreen);
    screens.addPlain<OTRoomStatusScreen>(Screen::OTRoomStatusScreen);
    screens.addPlain<OTDashboardScreen>(Screen::OTDashboardScreen);
}

void registerTheatreDialogs(DialogRegistry& dialogs) {
    dialogs.add(theatre_dialogs::kAddSurgery, HIS_LOCAL::openAddSurgery);
}

} // namespace his
