// The openers of other areas' dialogs and drawers. Those not built yet open a stand-in that names
// the dialog and its arguments.
#include "ui/common/popup_factory.h"

#include "core/app/dialogs/emr_dialogs.h"
#include "core/app/dialogs/nursing_dialogs.h"
#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/dialogs/theatre_dialogs.h"
#include "core/base/date_time.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "core/base/log.h"
#include "ui/common/history/audit_history_dialog.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"

namespace his::PopupFactory {

namespace {
namespace HIS_LOCAL {

// Turns a dialog task into one without a result. The task is taken by value, so it lives in this
// coroutine's frame until the dialog has finished.
QCoro::Task<void> ignored(QCoro::Task<std::optional<QVariant>> shown) { co_await std::move(shown); }

// A dialog an area registered, which answers nothing.
template <class Args>
QCoro::Task<std::optional<QVariant>> registered(QWidget* parent, DialogKey<Args, Json> key, Args arguments) {
    // The dialog's own answer is dropped, so callers get an empty optional however it closed.
    co_await DialogRegistry::instance().openOver(parent, key, arguments);
    co_return std::nullopt;
}

StandInSubject patientListSubject(bool hasCallback) {
    return {QString::fromLatin1(patient_dialogs::kPatientList.name),
            {QStringLiteral("onPatientChosen: ") + (hasCallback ? QStringLiteral("given") : QStringLiteral("null"))}};
}

StandInSubject quickRegistrationSubject() { return {QString::fromLatin1(patient_dialogs::kQuickRegistration.name), {}}; }

// Gives a one-key object such as {"dismissible": true}.
Json dismissibleArgument(bool dismissible) { return Json{{"dismissible", dismissible}}; }
Json callbackArgument(bool hasCallback) { return Json{{"hasCallback", hasCallback}}; }

// The patient of a dialog's answer; nothing for an answer that is not a patient's map.
std::optional<Patient> patientOf(const std::optional<Json>& answer) {
    // Covers a closed dialog and an answer of the wrong shape, so fromJson sees only objects.
    if (!answer || !answer->is_object()) return std::nullopt;
    try {
        return Patient::fromJson(*answer);
    } catch (const std::exception& e) {
        // A map that fromJson rejects with an exception is logged and treated as no patient, so a
        // bad answer does not throw into the awaiting caller.
        diag::printError(std::string("Unreadable patient: ") + e.what());
        return std::nullopt;
    }
}

// The patients of a list answer; maps that are not patients are left out.
std::vector<Patient> patientsOf(const std::optional<Json>& answer) {
    // Order and duplicates are kept. An answer [map, 7, map] yields two patients when both maps
    // are readable, as patientOf turns the 7 away.
    std::vector<Patient> patients;
    if (!answer || !answer->is_array()) return patients;
    for (const Json& entry : *answer)
        if (std::optional<Patient> patient = patientOf(entry)) patients.push_back(std::move(*patient));
    return patients;
}

// A plain function, not a coroutine: date is turned into text before it returns, so the reference
// need not outlive the call.
QCoro::Task<std::optional<QVariant>> addShiftStandIn(QWidget* parent, const std::optional<DateTime>& date) {
    return showStandInDialog(parent,
                             {QString::fromLatin1(nursing_dialogs::kAddShift.name),
                              {standInLine("date", date ? date->toDateString() : std::string("null"))}},
                             true);
}

// The registered add-shift form: true once a shift was saved.
QCoro::Task<std::optional<QVariant>> addShift(QWidget* parent, std::optional<DateTime> date) {
    AddShiftArgs arguments;
    arguments.date = date;
    const std::optional<bool> saved = co_await DialogRegistry::instance().openOver(parent, nursing_dialogs::kAddShift, arguments);
    // No answer stays empty, whereas false comes back as a QVariant holding false, so callers can
    // tell a closed form from one that answered false.
    if (!saved) co_return std::nullopt;
    co_return QVariant(*saved);
}

// The registered task setup: true once a task was saved.
QCoro::Task<std::optional<QVariant>> setupTask(QWidget* parent) {
    // A named local stays in the coroutine frame until the dialog answers; an empty object stands
    // for no arguments.
    const Json noArguments = Json::object();
    const std::optional<bool> saved = co_await DialogRegistry::instance().openOver(parent, nursing_dialogs::kSetupTask, noArguments);
    if (!saved) co_return std::nullopt;
    co_return QVariant(*saved);
}

} // namespace HIS_LOCAL
} // namespace

// Shares the drawer and its fallback with quickRegisterPatient and drops the created patient.
QCoro::Task<void> patientQuickRegister(QWidget* parent) { co_await quickRegisterPatient(parent, true); }

QCoro::Task<std::optional<Patient>> quickRegisterPatient(QWidget* parent, bool dismissible) {
    constexpr DialogKey<Json, Json> key = patient_dialogs::kQuickRegistration;
    if (!DialogRegistry::instance().has(key)) {
        co_await showStandInDrawer(parent, HIS_LOCAL::quickRegistrationSubject(), DrawerSurface::fixed(800),
                                   dismissible);
        co_return std::nullopt;
    }
    const Json arguments = HIS_LOCAL::dismissibleArgument(dismissible);
    const std::optional<Json> created = co_await DialogRegistry::instance().openOver(parent, key, arguments);
    // An unreadable answer looks the same to the caller as a drawer closed without registering.
    co_return HIS_LOCAL::patientOf(created);
}

QCoro::Task<void> showAuditHistoryDialog(QWidget* parent, std::string auditPath) {
    return HIS_LOCAL::ignored(showModal(new DialogAuditHistory(parent, std::move(auditPath))));
}

QCoro::Task<std::optional<QVariant>> showHealthSummary(QWidget* parent, std::string patientId) {
    if (DialogRegistry::instance().has(emr_dialogs::kHealthSummary))
        return HIS_LOCAL::registered(parent, emr_dialogs::kHealthSummary, PatientIdArgs{patientId});
    return showStandInDialog(parent, {QString::fromLatin1(emr_dialogs::kHealthSummary.name), {standInLine("patient", patientId)}},
                             true);
}

QCoro::Task<void> surgeryQuickRegister(QWidget* parent, Patient patient, std::optional<std::string> formLocationId,
                                       std::function<void()>) {
    if (DialogRegistry::instance().has(theatre_dialogs::kAddSurgery)) {
        // Serialised before the task is created, so the dialog gets a snapshot of patient, not a
        // reference to it.
        Json arguments{{"mode", "create"}, {"patient", patient.toJson()}};
        // The key is left out when there is no location, instead of being sent as null.
        if (formLocationId) arguments["formLocationId"] = *formLocationId;
        return HIS_LOCAL::ignored(HIS_LOCAL::registered(parent, theatre_dialogs::kAddSurgery, std::move(arguments)));
    }
    return HIS_LOCAL::ignored(showStandInDialog(
        parent,
        {QStringLiteral("OtAddSurgeryDialog"),
         {QStringLiteral("mode: create"), standInIdLine("patient", patient),
          standInLine("formLocationId", formLocationId.value_or("null"))}},
        true));
}

QCoro::Task<std::optional<QVariant>> showCreateDutyRoster(QWidget* parent, std::optional<DateTime> date) {
    if (!DialogRegistry::instance().has(nursing_dialogs::kAddShift)) return HIS_LOCAL::addShiftStandIn(parent, date);
    return HIS_LOCAL::addShift(parent, date);
}

QCoro::Task<std::optional<QVariant>> showCreateNursingTask(QWidget* parent) {
    if (!DialogRegistry::instance().has(nursing_dialogs::kSetupTask))
        return showStandInDialog(parent, {QString::fromLatin1(nursing_dialogs::kSetupTask.name), {QStringLiteral("mode: create")}},
                                 true);
    return HIS_LOCAL::setupTask(parent);
}

QCoro::Task<std::optional<std::vector<Patient>>> showPatientList(QWidget* parent, bool hasCallback) {
    constexpr DialogKey<Json, Json> key = patient_dialogs::kPatientList;
    if (!DialogRegistry::instance().has(key)) {
        // The fraction is of the window's width: 0.7 of 1000 pixels is 700.
        co_await showStandInDrawer(parent, HIS_LOCAL::patientListSubject(hasCallback), DrawerSurface::fraction(0.7),
                                   true);
        co_return std::nullopt;
    }
    // Tells the drawer only whether a callback exists; the chosen patients travel back in the
    // answer.
    const Json arguments = HIS_LOCAL::callbackArgument(hasCallback);
    const std::optional<Json> applied = co_await DialogRegistry::instance().openOver(parent, key, arguments);
    // Keeps "closed" and "applied with none" apart: no array gives an empty optional, while []
    // gives an optional holding an empty vector.
    if (!applied || !applied->is_array()) co_return std::nullopt;
    co_return HIS_LOCAL::patientsOf(applied);
}

} // namespace his::PopupFactory
