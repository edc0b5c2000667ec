#include "ui/appointment/appointment_screens.h"

#include "core/app/app_providers.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/base/json.h"
#include "ui/appointment/appointment_dashboard_screen.h"
#include "ui/appointment/appointment_dialogs.h"
#include "ui/appointment/appointment_screen.h"
#include "ui/appointment/appointment_service_screen.h"
#include "ui/appointment/booking_change_dialogs.h"
#include "ui/appointment/booking_dialog_parts.h"
#include "ui/appointment/choose_appointment_type_dialog.h"
#include "ui/appointment/confirm_request_drawer.h"
#include "ui/appointment/create_appointment_drawer.h"
#include "ui/common/drawer_surface.h"
#include "ui/common/screen_ports.h"
#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// recordArgument reads a record by key from an object, so each array item is first wrapped as
// {"patient": item}. Items that give no record are skipped and the rest keep their order; a
// missing or non-array "patients" gives an empty list.
std::vector<Patient> patientsOf(const Json& arguments) {
    std::vector<Patient> out;
    const auto it = arguments.find("patients");
    if (it == arguments.end() || !it->is_array()) return out;
    for (const Json& item : *it) {
        const Json one{{"patient", item}};
        if (auto patient = bookingParts::recordArgument<Patient>(one, "patient")) out.push_back(std::move(*patient));
    }
    return out;
}

// Counterpart of the ISO string that the cancel opener writes; a missing or non-string value gives
// nothing.
std::optional<DateTime> startOf(const Json& arguments) {
    const auto it = arguments.find("startTime");
    if (it == arguments.end() || !it->is_string()) return std::nullopt;
    return DateTime::parseIso(it->get<std::string>());
}

} // namespace HIS_LOCAL
} // namespace

void registerAppointmentScreens(ScreenRegistry& screens) {
    screens.add(Screen::AppointmentScreen, [](const PageSpec&, const RouterState&, QWidget* parent) -> QWidget* {
        // Looked up when the page is made, not at registration, so the providers may come into
        // being later. Without them no page is made.
        AppProviders* providers = AppProviders::current();
        if (!providers) return nullptr;
        return new AppointmentScreen(providers->app(), parent);
    });
    screens.addPlain<AppointmentServiceScreen>(Screen::AppointmentServiceScreen);
    screens.addPlain<AppointmentDashboardScreen>(Screen::AppointmentDashboardScreen);
    // Uses the shared registry, the same one the popup openers ask with has(key).
    registerAppointmentDialogs(DialogRegistry::instance());
}

void registerAppointmentDialogs(DialogRegistry& dialogs) {
    registerBookingDrawers(dialogs);
    registerAppointmentInfoDialogs(dialogs);
    // This handler and those below capture nothing and take their arguments by value. A coroutine
    // lambda's captures live in the lambda object, not in the coroutine's frame, so they could be
    // gone after the first wait.
    dialogs.add(appointment_dialogs::kCancelBooking, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
        auto appointment = bookingParts::recordArgument<Appointment>(arguments, "appointment");
        const std::optional<DateTime> start = HIS_LOCAL::startOf(arguments);
        // Both the record and the time are needed; with either missing the caller sees no answer
        // and treats the booking as not cancelled.
        if (!appointment || !start) co_return std::nullopt;
        co_return co_await showDialogBookingCancel(parent, std::move(*appointment), *start);
    });
    dialogs.add(appointment_dialogs::kUpdateBooking, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
        auto appointment = bookingParts::recordArgument<Appointment>(arguments, "appointment");
        if (!appointment) co_return std::nullopt;
        // Left empty because the caller's callback cannot travel in JSON. showUpdateAppointment
        // runs it itself once this handler answers true.
        std::function<void()> none;
        co_return co_await showDialogBookingUpdate(parent, std::move(*appointment), std::move(none));
    });
    dialogs.add(appointment_dialogs::kChooseType,
                [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
                    std::vector<Patient> patients = HIS_LOCAL::patientsOf(arguments);
                    // With no readable patient there is nobody to book for, so the choice is not
                    // shown.
                    if (patients.empty()) co_return std::nullopt;
                    co_return co_await showChooseAppointmentType(parent, std::move(patients));
                });
    dialogs.add(appointment_dialogs::kConfirmRequest,
                [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
                    auto appointment = bookingParts::recordArgument<Appointment>(arguments, "appointment");
                    if (!appointment) co_return std::nullopt;
                    auto* drawer = new ConfirmAppointmentRequestDrawer(std::move(*appointment));
                    const auto result = co_await showModal(
                        new DrawerSurface(parent, drawer, DrawerSurface::wideOnLargeWindows(), true));
                    // Accepts only a real bool, so a drawer closed in another way gives no answer
                    // instead of false.
                    if (!result || result->typeId() != QMetaType::Bool) co_return std::nullopt;
                    co_return result->toBool();
                });
}

} // namespace his
