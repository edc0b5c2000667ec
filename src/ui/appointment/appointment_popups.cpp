// The booking's note actions, its cancel notice and the stand-in openers of its dialogs and
// drawers.
#include "ui/appointment/appointment_popups.h"

#include <QPointer>

#include "core/app/dialogs/appointment_dialogs.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_bodies.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/date_extensions.h"
#include "core/base/notifier.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/base/json_record.h"
#include "core/store/translator.h"
#include "core/patient/patient.h"
#include "core/reception/reception_quick_appointment_provider.h"
#include "ui/common/context_scope.h"
#include "ui/common/pop_ups.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"

namespace his::PopupFactory {

namespace {
namespace HIS_LOCAL {

// Converts the dialog's QString to UTF-8 std::string, the form the request body takes; the two ids
// go through unchanged.
CreateBodyAppointmentNote appointmentNote(const std::string& appointmentId, const QString& note,
                                          const std::string& practitionerId) {
    return CreateBodyAppointmentNote(appointmentId, note.toStdString(), practitionerId);
}

StandInSubject bookingCancel(const Appointment& appointment, const DateTime& startTime) {
    return {QString::fromLatin1(appointment_dialogs::kCancelBooking.name),
            {QStringLiteral("appointment: ") + QString::fromStdString(appointment.id.value_or("null")),
             QStringLiteral("start: ") + QString::fromStdString(startTime.toIsoString())}};
}

// Mongolian for "the booking of this date and time was cancelled". The text is fixed here and does
// not go through translate, unlike "Error" and "Success" below.
QString cancelledNotice(const DateTime& startTime) {
    return QString::fromStdString(
        DateTimeFormatting::formatPattern(startTime, "yyyy-MM-dd өдрийн HH:mm захиалга цуцлагдлаа."));
}

// Turns a task with an answer into one without, for openers that promise only to end when the
// dialog has closed. The task is taken by value so that it lives in this coroutine's frame while
// it is awaited. ignoredAnswer does the same for the registry's Json answers.
QCoro::Task<void> ignored(QCoro::Task<std::optional<QVariant>> shown) { co_await std::move(shown); }
QCoro::Task<void> ignoredAnswer(QCoro::Task<std::optional<Json>> shown) { co_await std::move(shown); }

// A drawer's answer: true after a booking; nothing for anything else.
QCoro::Task<std::optional<bool>> booked(QCoro::Task<std::optional<QVariant>> shown) {
    const auto answer = co_await std::move(shown);
    // QVariant::toBool would also convert other types, so a number 1 would count as a booking. The
    // type test lets only a real bool through, and a surface closed without an answer gives
    // nothing too.
    if (!answer || answer->typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return answer->toBool();
}

// A registered drawer's answer: true after a booking; nothing for anything else.
QCoro::Task<std::optional<bool>> bookedIn(QWidget* parent, DialogKey<Json, bool> key, Json arguments) {
    return DialogRegistry::instance().openOver(parent, key, std::move(arguments));
}

// The registered cancel dialog reads these two keys back and expects the start time as an ISO
// string. If a key or that form changes on one side only, the dialog ends without an answer and
// nothing is cancelled.
Json cancelArguments(const Appointment& appointment, const DateTime& startTime) {
    Json arguments = Json::object();
    arguments["appointment"] = appointment.toJson();
    arguments["startTime"] = startTime.toIsoString();
    return arguments;
}

// The update dialog's done callback runs after its "Updated" popup.
QCoro::Task<void> afterUpdate(QCoro::Task<std::optional<bool>> shown, std::function<void()> onDone) {
    // Three cases skip the callback: no answer, the answer false, and an empty onDone, which would
    // throw if it were called.
    const std::optional<bool> updated = co_await std::move(shown);
    if (updated && *updated && onDone) onDone();
}

// A missing record becomes JSON null, so its key is still present in the arguments.
template <class R> Json argument(const std::optional<R>& record) { return record ? record->toJson() : Json(); }

// The width is cut to whole pixels and jumps at the limit: a window of 800 gives 720, one of 801
// gives 480 and one of 1000 gives 600.
int equipmentDrawerWidth(int windowWidth) { return int(windowWidth * (windowWidth > 800 ? 0.6 : 0.9)); }

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<NoteOutcome> createAppointmentNote(QWidget* parent, std::string appointmentId, std::string practitionerId,
                                               std::function<void(const AppointmentNote&)> onCreated) {
    // The widget may be destroyed while the dialog or the request is awaited. The QPointer then
    // turns null, where the raw parent would dangle.
    const QPointer<QWidget> view = parent;
    NoteOutcome out;
    out.text = co_await showCreateNotes(parent, nullptr);
    // Tests whether there was an answer, not how long it is. Without one nothing is sent, and the
    // outcome goes back with no text.
    if (!out.text) co_return out;
    const auto reply = co_await AppointmentRepoImpl::instance().createAppointmentNote(
        HIS_LOCAL::appointmentNote(appointmentId, *out.text, practitionerId));
    // Set before the view is tested, so the caller learns the result of the request even when the
    // widget has gone. In that case neither popup nor callback follows.
    out.succeeded = reply.isSuccess;
    if (!view) co_return out;
    if (!reply.isSuccess) {
        showError(view, translate("Error"));
        co_return out;
    }
    // A successful reply may carry no note; the callback is then skipped but the toast still
    // appears.
    if (onCreated && reply.result) onCreated(*reply.result);
    // Needs no widget, so it works even if onCreated has just closed the view.
    Notifier::success(translate("Success"));
    co_return out;
}

// The slot is taken by value: the coroutine still needs it after the dialog, when a caller's
// reference could be dead.
QCoro::Task<std::optional<AppointmentSlot>> disableAppointmentSlot(QWidget* parent, AppointmentSlot slot) {
    const QPointer<QWidget> view = parent;
    const auto reason = co_await showCreateNotes(parent, nullptr, std::nullopt, std::nullopt, QStringLiteral("Disable"));
    if (!reason) co_return std::nullopt;
    const std::string slotId = slot.id.value_or(std::string());
    auto reply = co_await AppointmentRepoImpl::instance().disableAppointmentSlot(slotId, reason->toStdString());
    // By now the request has been answered. An empty result therefore does not prove that the slot
    // is still enabled, only that there is no view left to show it in.
    if (!view) co_return std::nullopt;
    if (!reply.isSuccess) {
        showError(view, failureText(reply, "Failed"));
        co_return std::nullopt;
    }
    // A member of a local is not moved by itself on return, hence the explicit move and the
    // non-const reply. The result can be empty even on success.
    co_return std::move(reply.result);
}

QCoro::Task<void> showAppointmentCancel(QWidget* parent, Appointment appointment, DateTime startTime,
                                        std::function<void()> onCancelled) {
    const QPointer<QWidget> view = parent;
    constexpr DialogKey<Json, bool> key = appointment_dialogs::kCancelBooking;
    std::optional<bool> cancelled;
    if (DialogRegistry::instance().has(key)) {
        const Json arguments = HIS_LOCAL::cancelArguments(appointment, startTime);
        cancelled = co_await HIS_LOCAL::bookedIn(parent, key, arguments);
    } else {
        cancelled = co_await HIS_LOCAL::booked(
            showModal(new StandInDialog(parent, HIS_LOCAL::bookingCancel(appointment, startTime))));
    }
    // No answer and the answer false both mean the booking stands: no callback, no notice.
    if (!cancelled || !*cancelled) co_return;
    // Runs even when the parent widget has gone, so the callback must guard whatever it captured.
    if (onCancelled) onCancelled();
    // The view is tested after the callback because the callback may itself close it.
    if (view) showDialogInfo(view, HIS_LOCAL::cancelledNotice(startTime));
}

std::optional<Patient> quickAppointmentPatient(const QWidget* caller) {
    // The screen stores a QPointer in its context, so there are two empty cases: no such context
    // around the caller, or a provider that has since been destroyed.
    const auto* holder = findContext<QPointer<ReceptionQuickAppointmentProvider>>(caller);
    if (!holder || !*holder) return std::nullopt;
    return (*holder)->patient();
}

QCoro::Task<std::optional<bool>> showCreateAppointment(QWidget* parent, Practitioner practitioner, AppointmentSlot slot) {
    // The fourth argument selects the overload with optional records. The patient is left to its
    // default, so it is looked up around the parent.
    return showCreateAppointment(parent, std::move(practitioner), std::move(slot), std::nullopt);
}

QCoro::Task<std::optional<bool>> showCreateAppointment(QWidget* parent, std::optional<Practitioner> practitioner,
                                                       AppointmentSlot slot, std::optional<Location> location,
                                                       std::optional<Patient> patient) {
    // A patient handed in wins over the screen's. The lookup happens once, before the drawer
    // opens, so a later choice on the screen does not reach this booking.
    if (!patient) patient = quickAppointmentPatient(parent);
    constexpr DialogKey<Json, bool> key = appointment_dialogs::kBookSlot;
    if (DialogRegistry::instance().has(key))
        return HIS_LOCAL::bookedIn(parent, key,
                                   Json{{"practitioner", HIS_LOCAL::argument(practitioner)},
                                        {"slot", slot.toJson()},
                                        {"location", HIS_LOCAL::argument(location)},
                                        {"patient", HIS_LOCAL::argument(patient)}});
    QStringList args{practitioner ? standInIdLine("practitioner", *practitioner) : QStringLiteral("practitioner: null"),
                     standInIdLine("slot", slot),
                     patient ? standInIdLine("patient", *patient) : QStringLiteral("patient: null")};
    args << (location ? standInIdLine("location", *location) : QStringLiteral("location: null"));
    return HIS_LOCAL::booked(showStandInDrawer(parent, {QString::fromLatin1(appointment_dialogs::kBookSlot.name), args},
                                               DrawerSurface::fraction(0.5), false));
}

QCoro::Task<std::optional<bool>> equipmentAppointment(QWidget* parent, AppointmentSlot slot) {
    constexpr DialogKey<Json, bool> key = appointment_dialogs::kBookEquipment;
    // The patient is passed as null on purpose of the key being present; unlike
    // showCreateAppointment, this opener does not look for one around the parent.
    if (DialogRegistry::instance().has(key))
        return HIS_LOCAL::bookedIn(parent, key, Json{{"slot", slot.toJson()}, {"patient", Json()}});
    return HIS_LOCAL::booked(showStandInDrawer(
        parent, {QString::fromLatin1(appointment_dialogs::kBookEquipment.name), {standInIdLine("slot", slot)}},
        HIS_LOCAL::equipmentDrawerWidth, true));
}

QCoro::Task<void> showAppointmentHistory(QWidget* parent, std::string id) {
    constexpr DialogKey<Json, Json> key = appointment_dialogs::kHistory;
    // Not a coroutine itself: it returns the task of ignoredAnswer or of ignored, whichever fits
    // the answer type of the surface it opened.
    if (DialogRegistry::instance().has(key))
        return HIS_LOCAL::ignoredAnswer(DialogRegistry::instance().openOver(parent, key, Json{{"slotId", id}}));
    return HIS_LOCAL::ignored(
        showStandInDialog(parent, {QString::fromLatin1(appointment_dialogs::kHistory.name), {standInLine("slot", id)}}, false));
}

QCoro::Task<void> showAppointmentDetails(QWidget* parent, Appointment appointment) {
    constexpr DialogKey<Json, Json> key = appointment_dialogs::kDetails;
    if (DialogRegistry::instance().has(key))
        return HIS_LOCAL::ignoredAnswer(
            DialogRegistry::instance().openOver(parent, key, Json{{"appointment", appointment.toJson()}}));
    return HIS_LOCAL::ignored(showStandInDialog(
        parent, {QString::fromLatin1(appointment_dialogs::kDetails.name), {standInIdLine("appointment", appointment)}}, false));
}

QCoro::Task<void> showUpdateAppointment(QWidget* parent, Appointment appointment, std::function<void()> onDone) {
    constexpr DialogKey<Json, bool> key = appointment_dialogs::kUpdateBooking;
    if (!DialogRegistry::instance().has(key))
        return HIS_LOCAL::ignored(showStandInDialog(
            parent, {QString::fromLatin1(appointment_dialogs::kUpdateBooking.name), {standInIdLine("appointment", appointment)}}, false));
    // onDone is moved into afterUpdate, whose frame keeps it alive until the dialog has answered.
    return HIS_LOCAL::afterUpdate(HIS_LOCAL::bookedIn(parent, key, Json{{"appointment", appointment.toJson()}}),
                                  std::move(onDone));
}

} // namespace his::PopupFactory
