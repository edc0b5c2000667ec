// The openers of other areas' dialogs and drawers. Those not built yet open a stand-in that names
// the dialog and its arguments.
#include "ui/common/popup_factory.h"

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

QCoro::Task<void> ignored(QCoro::Task<std::optional<QVariant>> shown) { co_await std::move(shown); }

// A dialog an area registered, which answers nothing.
QCoro::Task<std::optional<QVariant>> registered(QWidget* parent, std::string name, Json arguments) {
    co_await DialogRegistry::instance().openOver(parent, name, arguments);
    co_return std::nullopt;
}

StandInSubject patientListSubject(bool hasCallback) {
    return {QStringLiteral("PatientListDrawer"),
            {QStringLiteral("onPatientChosen: ") + (hasCallback ? QStringLiteral("given") : QStringLiteral("null"))}};
}

StandInSubject quickRegistrationSubject() { return {QStringLiteral("QuickRegistrationDrawer"), {}}; }

Json dismissibleArgument(bool dismissible) { return Json{{"dismissible", dismissible}}; }
Json callbackArgument(bool hasCallback) { return Json{{"hasCallback", hasCallback}}; }

// The patient of a dialog's answer; nothing for an answer that is not a patient's map.
std::optional<Patient> patientOf(const std::optional<Json>& answer) {
    if (!answer || !answer->is_object()) return std::nullopt;
    try {
        return Patient::fromJson(*answer);
    } catch (const std::exception& e) {
        diag::printError(std::string("Unreadable patient: ") + e.what());
        return std::nullopt;
    }
}

// The patients of a list answer; maps that are not patients are left out.
std::vector<Patient> patientsOf(const std::optional<Json>& answer) {
    std::vector<Patient> patients;
    if (!answer || !answer->is_array()) return patients;
    for (const Json& entry : *answer)
        if (std::optional<Patient> patient = patientOf(entry)) patients.push_back(std::move(*patient));
    return patients;
}

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<void> patientQuickRegister(QWidget* parent) { co_await quickRegisterPatient(parent, true); }

QCoro::Task<std::optional<Patient>> quickRegisterPatient(QWidget* parent, bool dismissible) {
    const std::string name = "QuickRegistrationDrawer";
    if (!DialogRegistry::instance().has(name)) {
        co_await showStandInDrawer(parent, HIS_LOCAL::quickRegistrationSubject(), DrawerSurface::fixed(800),
                                   dismissible);
        co_return std::nullopt;
    }
    const Json arguments = HIS_LOCAL::dismissibleArgument(dismissible);
    const std::optional<Json> created = co_await DialogRegistry::instance().openOver(parent, name, arguments);
    co_return HIS_LOCAL::patientOf(created);
}

QCoro::Task<void> showAuditHistoryDialog(QWidget* parent, std::string auditPath) {
    return HIS_LOCAL::ignored(showModal(new DialogAuditHistory(parent, std::move(auditPath))));
}

QCoro::Task<std::optional<QVariant>> showHealthSummary(QWidget* parent, std::string patientId) {
    const std::string name = "EmrHealthSummaryDialog";
    if (DialogRegistry::instance().has(name))
        return HIS_LOCAL::registered(parent, name, Json{{"patientId", patientId}});
    return showStandInDialog(parent, {QStringLiteral("EmrHealthSummaryDialog"), {standInLine("patient", patientId)}},
                             true);
}

QCoro::Task<void> surgeryQuickRegister(QWidget* parent, Patient patient, std::optional<std::string> formLocationId,
                                       std::function<void()>) {
    return HIS_LOCAL::ignored(showStandInDialog(
        parent,
        {QStringLiteral("OtAddSurgeryDialog"),
         {QStringLiteral("mode: create"), standInIdLine("patient", patient),
          standInLine("formLocationId", formLocationId.value_or("null"))}},
        true));
}

QCoro::Task<std::optional<QVariant>> showCreateDutyRoster(QWidget* parent, std::optional<DateTime> date) {
    return showStandInDialog(parent,
                             {QStringLiteral("AddShift"),
                              {standInLine("date", date ? date->toDateString() : std::string("null"))}},
                             true);
}

QCoro::Task<std::optional<QVariant>> showCreateNursingTask(QWidget* parent) {
    return showStandInDialog(parent, {QStringLiteral("SetupTask"), {QStringLiteral("mode: create")}}, true);
}

QCoro::Task<std::optional<std::vector<Patient>>> showPatientList(QWidget* parent, bool hasCallback) {
    const std::string name = "PatientListDrawer";
    if (!DialogRegistry::instance().has(name)) {
        co_await showStandInDrawer(parent, HIS_LOCAL::patientListSubject(hasCallback), DrawerSurface::fraction(0.7),
                                   true);
        co_return std::nullopt;
    }
    const Json arguments = HIS_LOCAL::callbackArgument(hasCallback);
    const std::optional<Json> applied = co_await DialogRegistry::instance().openOver(parent, name, arguments);
    if (!applied || !applied->is_array()) co_return std::nullopt;
    co_return HIS_LOCAL::patientsOf(applied);
}

} // namespace his::PopupFactory
