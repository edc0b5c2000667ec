// The openers of other areas' dialogs and drawers. Those not built yet open a stand-in that names
// the dialog and its arguments.
#include "ui/common/popup_factory.h"

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/date_time.h"
#include "core/base/json_text.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_records.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "core/base/log.h"
#include "ui/common/history/audit_history_dialog.h"
#include "ui/common/history/black_list_reasons_dialog.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"

namespace his::PopupFactory {

namespace {
namespace HIS_LOCAL {

// "name: id" of a record; "null" when it has no id.
QString idLine(const char* name, const BaseBody& record) {
    const Json map = record.toJson();
    const auto it = map.is_object() ? map.find("id") : map.end();
    return QLatin1String(name) + QStringLiteral(": ") +
           QString::fromStdString(map.is_object() && it != map.end() ? textForm(*it) : std::string("null"));
}

QString textLine(const char* name, const std::string& value) {
    return QLatin1String(name) + QStringLiteral(": ") + QString::fromStdString(value);
}

QCoro::Task<std::optional<QVariant>> dialog(QWidget* parent, StandInSubject subject, bool dismissible) {
    auto* stand = new StandInDialog(parent, std::move(subject));
    stand->setBarrierDismissible(dismissible);
    co_return co_await showModal(stand);
}

QCoro::Task<std::optional<QVariant>> drawer(QWidget* parent, StandInSubject subject, DrawerSurface::WidthRule width,
                                            bool dismissible) {
    co_return co_await showModal(new StandInDrawer(parent, std::move(subject), std::move(width), dismissible));
}

QCoro::Task<void> ignored(QCoro::Task<std::optional<QVariant>> shown) { co_await std::move(shown); }

// A dialog an area registered, which answers nothing.
QCoro::Task<std::optional<QVariant>> registered(QWidget* parent, std::string name, Json arguments) {
    co_await DialogRegistry::instance().openOver(parent, name, arguments);
    co_return std::nullopt;
}

// A drawer's answer: true after a booking; nothing for anything else.
QCoro::Task<std::optional<bool>> booked(QCoro::Task<std::optional<QVariant>> shown) {
    const auto answer = co_await std::move(shown);
    if (!answer || answer->typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return answer->toBool();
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

int equipmentDrawerWidth(int windowWidth) { return int(windowWidth * (windowWidth > 800 ? 0.6 : 0.9)); }

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<std::optional<bool>> showCreateAppointment(QWidget* parent, Practitioner practitioner, AppointmentSlot slot) {
    return showCreateAppointment(parent, std::move(practitioner), std::move(slot), std::nullopt);
}

QCoro::Task<std::optional<bool>> showCreateAppointment(QWidget* parent, Practitioner practitioner, AppointmentSlot slot,
                                                       std::optional<Location> location) {
    QStringList args{HIS_LOCAL::idLine("practitioner", practitioner), HIS_LOCAL::idLine("slot", slot),
                     QStringLiteral("patient: null")};
    args << (location ? HIS_LOCAL::idLine("location", *location) : QStringLiteral("location: null"));
    return HIS_LOCAL::booked(HIS_LOCAL::drawer(parent, {QStringLiteral("CreateAppointmentPatientDrawer"), args},
                                               DrawerSurface::fraction(0.5), false));
}

QCoro::Task<std::optional<bool>> equipmentAppointment(QWidget* parent, AppointmentSlot slot) {
    return HIS_LOCAL::booked(HIS_LOCAL::drawer(
        parent, {QStringLiteral("CreateEquipmentAppointmentDrawer"), {HIS_LOCAL::idLine("slot", slot)}},
        HIS_LOCAL::equipmentDrawerWidth, true));
}

QCoro::Task<void> patientQuickRegister(QWidget* parent) { co_await quickRegisterPatient(parent, true); }

QCoro::Task<std::optional<Patient>> quickRegisterPatient(QWidget* parent, bool dismissible) {
    const std::string name = "QuickRegistrationDrawer";
    if (!DialogRegistry::instance().has(name)) {
        co_await HIS_LOCAL::drawer(parent, HIS_LOCAL::quickRegistrationSubject(), DrawerSurface::fixed(800),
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
    return HIS_LOCAL::dialog(parent, {QStringLiteral("EmrHealthSummaryDialog"), {HIS_LOCAL::textLine("patient", patientId)}},
                             true);
}

QCoro::Task<std::optional<QVariant>> showBlackListDialog(QWidget* parent, std::string patientId) {
    return showModal(new PatientBlackListReasonsDialog(parent, std::move(patientId)));
}

QCoro::Task<void> showAppointmentHistory(QWidget* parent, std::string id) {
    return HIS_LOCAL::ignored(HIS_LOCAL::dialog(
        parent, {QStringLiteral("DialogAppointmentHistory"), {HIS_LOCAL::textLine("appointment", id)}}, false));
}

QCoro::Task<void> showAppointmentDetails(QWidget* parent, Appointment appointment) {
    return HIS_LOCAL::ignored(HIS_LOCAL::dialog(
        parent, {QStringLiteral("DialogAppointmentDetails"), {HIS_LOCAL::idLine("appointment", appointment)}}, false));
}

QCoro::Task<void> showUpdateAppointment(QWidget* parent, Appointment appointment, std::function<void()>) {
    // The booking update dialog takes the callback once it is built.
    return HIS_LOCAL::ignored(HIS_LOCAL::dialog(
        parent, {QStringLiteral("DialogBookingUpdate"), {HIS_LOCAL::idLine("appointment", appointment)}}, false));
}

QCoro::Task<void> surgeryQuickRegister(QWidget* parent, Patient patient, std::optional<std::string> formLocationId,
                                       std::function<void()>) {
    return HIS_LOCAL::ignored(HIS_LOCAL::dialog(
        parent,
        {QStringLiteral("OtAddSurgeryDialog"),
         {QStringLiteral("mode: create"), HIS_LOCAL::idLine("patient", patient),
          HIS_LOCAL::textLine("formLocationId", formLocationId.value_or("null"))}},
        true));
}

QCoro::Task<std::optional<QVariant>> showIpdChangeDoctorDialog(QWidget* parent, Admission admission) {
    return HIS_LOCAL::dialog(
        parent, {QStringLiteral("IPDChangeDoctorDialog"), {HIS_LOCAL::idLine("admission", admission)}}, true);
}

QCoro::Task<std::optional<QVariant>> showIPDQueueDetailsDialog(QWidget* parent, Patient patient,
                                                               Practitioner practitioner, AdmissionQueue entry,
                                                               QString dialogType) {
    return HIS_LOCAL::dialog(parent,
                             {QStringLiteral("IPDQueueDetailsDialog"),
                              {QStringLiteral("type: ") + dialogType, HIS_LOCAL::idLine("entry", entry),
                               HIS_LOCAL::idLine("patient", patient), HIS_LOCAL::idLine("practitioner", practitioner),
                               QStringLiteral("text: IPD")}},
                             true);
}

QCoro::Task<std::optional<QVariant>> showCreateDutyRoster(QWidget* parent, std::optional<DateTime> date) {
    return HIS_LOCAL::dialog(parent,
                             {QStringLiteral("AddShift"),
                              {HIS_LOCAL::textLine("date", date ? date->toDateString() : std::string("null"))}},
                             true);
}

QCoro::Task<std::optional<QVariant>> showCreateNursingTask(QWidget* parent) {
    return HIS_LOCAL::dialog(parent, {QStringLiteral("SetupTask"), {QStringLiteral("mode: create")}}, true);
}

QCoro::Task<std::optional<std::vector<Patient>>> showPatientList(QWidget* parent, bool hasCallback) {
    const std::string name = "PatientListDrawer";
    if (!DialogRegistry::instance().has(name)) {
        co_await HIS_LOCAL::drawer(parent, HIS_LOCAL::patientListSubject(hasCallback), DrawerSurface::fraction(0.7),
                                   true);
        co_return std::nullopt;
    }
    const Json arguments = HIS_LOCAL::callbackArgument(hasCallback);
    const std::optional<Json> applied = co_await DialogRegistry::instance().openOver(parent, name, arguments);
    if (!applied || !applied->is_array()) co_return std::nullopt;
    co_return HIS_LOCAL::patientsOf(applied);
}

} // namespace his::PopupFactory
