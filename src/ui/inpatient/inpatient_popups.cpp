// The discharge note, the admission request form and the doctor change.
#include "ui/inpatient/inpatient_popups.h"

#include <exception>

#include <QPointer>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/base/log.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_create_request_provider.h"
#include "core/inpatient/ipd_repo.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/inpatient/ipd_change_doctor_dialog.h"
#include "ui/inpatient/ipd_queue_details_dialog.h"

namespace his::PopupFactory {

namespace {
namespace HIS_LOCAL {

// The discharge is filed under the admission's admitting practitioner, not under whoever typed the
// notes.
CreateBodyPatientDischarge discharge(const Admission& admission, const QString& notes) {
    CreateBodyPatientDischarge body;
    body.admissionId = admission.id;
    body.practitionerId = admission.admittingPractitionerId;
    body.notes = notes.toStdString();
    return body;
}

// Matches without regard to case, so "Edit" and "edit" are the same. Text other than "edit" or
// "view" falls back to create.
DialogType modeOf(const QString& dialogType) {
    const QString mode = dialogType.toLower();
    if (mode == QLatin1String("edit")) return DialogType::edit;
    if (mode == QLatin1String("view")) return DialogType::view;
    return DialogType::create;
}

// Gathers the form's inputs and leaves out what is only an empty shell. An entry without an id is
// not passed as a request, even when the mode is edit, and a practitioner counts only with an id
// or a full name. An empty base type becomes "IPD", while "ICU" is kept.
IPDCreateRequestInputs requestInputs(Patient patient, Practitioner practitioner, AdmissionQueue entry,
                                     const QString& dialogType, AdmissionRequestOrigin origin) {
    IPDCreateRequestInputs inputs;
    inputs.mode = modeOf(dialogType);
    if (entry.id && !entry.id->empty()) inputs.request = std::move(entry);
    inputs.patient = std::move(patient);
    if (practitioner.id || practitioner.fullNAME) inputs.practitioner = std::move(practitioner);
    if (!origin.visitId.empty()) inputs.visitId = origin.visitId;
    inputs.baseType = origin.baseType.empty() ? std::string("IPD") : origin.baseType;
    inputs.fromLocationId = origin.locationId;
    inputs.emergencyCaseId = origin.emergencyCaseId;
    return inputs;
}

// A missing key or a value that is not an object quietly gives a default record. Only a record
// that is present but fails to parse is logged, and it too becomes the default, so a bad argument
// never throws into the dialog opener.
template <class R> R readOr(const Json& arguments, const char* key) {
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_object()) return R();
    try {
        return R::fromJson(arguments[key]);
    } catch (const std::exception& e) {
        diag::print(std::string("admission request: ") + key + ": " + e.what());
        return R();
    }
}

// A missing key and a value of another type, such as a number, both read as empty text.
std::string textAt(const Json& arguments, const char* key) {
    return arguments.is_object() && arguments.contains(key) && arguments[key].is_string() ? arguments[key].get<std::string>()
                                                                                          : std::string();
}

// Folds empty text into no value, so that an empty location or case id is not handed on as if it
// were a real one.
std::optional<std::string> optionalTextAt(const Json& arguments, const char* key) {
    const std::string text = textAt(arguments, key);
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

} // namespace HIS_LOCAL
} // namespace

// The outcome tells three cases apart: no text means the notes were cancelled and nothing was
// sent, text without success means the discharge was refused, and both together mean it went
// through. The caller gets this outcome even when the parent widget has gone.
QCoro::Task<NoteOutcome> showIpdDischargeDialog(QWidget* parent, Admission admission, std::function<void()> onDone) {
    const QPointer<QWidget> view = parent;
    NoteOutcome out;
    out.text = co_await showCreateNotes(parent, nullptr, std::nullopt, std::nullopt, QStringLiteral("Discharge"));
    if (!out.text) co_return out;
    const auto reply = co_await IpdRepoImpl::instance().dischargePatient(HIS_LOCAL::discharge(admission, *out.text));
    out.succeeded = reply.isSuccess;
    // The call may outlast the screen. The result is still returned, but no popup is shown and
    // onDone is skipped, since it may belong to that screen.
    if (!view) co_return out;
    if (!reply.isSuccess) {
        showError(view, failureText(reply, "Error"));
        co_return out;
    }
    if (onDone) onDone();
    // onDone may have closed the parent, so the pointer is tested once more.
    if (view) showSuccess(view, translate("Success"));
    co_return out;
}

QCoro::Task<std::optional<QVariant>> showIpdChangeDoctorDialog(QWidget* parent, Admission admission) {
    return showModal(new IPDChangeDoctorDialog(parent, std::move(admission)));
}

// The patient check comes first, before the arguments are moved into the inputs. No value comes
// back both when the patient is missing and when the form is left without an answer.
QCoro::Task<std::optional<QVariant>> showIPDQueueDetailsDialog(QWidget* parent, Patient patient,
                                                               Practitioner practitioner, AdmissionQueue entry,
                                                               QString dialogType, AdmissionRequestOrigin origin) {
    // A request is always for a patient: without one nothing opens.
    if (!patient.id || patient.id->empty()) {
        // Not awaited: the popup closes itself.
        (void)showError(parent, translate("Admission_request_needs_patient"));
        co_return std::nullopt;
    }
    IPDCreateRequestInputs inputs = HIS_LOCAL::requestInputs(std::move(patient), std::move(practitioner),
                                                             std::move(entry), dialogType, std::move(origin));
    auto* dialog = new IPDQueueDetailsDialog(parent, std::move(inputs));
    const std::optional<QVariant> answer = co_await showModal(dialog);
    co_return answer;
}

} // namespace his::PopupFactory

namespace his {

// Lets other areas open the form by name with JSON arguments. These are read leniently by the
// helpers above; a patient that cannot be read becomes an empty one, which
// showIPDQueueDetailsDialog turns away with its popup.
void registerInpatientPopups(DialogRegistry& dialogs) {
    dialogs.add(inpatient_dialogs::kAdmissionRequest, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
        using namespace PopupFactory;
        AdmissionRequestOrigin origin;
        origin.visitId = PopupFactory::HIS_LOCAL::textAt(arguments, "visitId");
        origin.baseType = PopupFactory::HIS_LOCAL::textAt(arguments, "baseType");
        origin.locationId = PopupFactory::HIS_LOCAL::optionalTextAt(arguments, "locationId");
        origin.emergencyCaseId = PopupFactory::HIS_LOCAL::optionalTextAt(arguments, "emergencyCaseId");
        // The empty AdmissionQueue has no id, so requestInputs sets no request and the form starts
        // a new one.
        const std::optional<QVariant> answer = co_await showIPDQueueDetailsDialog(
            parent, PopupFactory::HIS_LOCAL::readOr<Patient>(arguments, "patient"), PopupFactory::HIS_LOCAL::readOr<Practitioner>(arguments, "practitioner"),
            AdmissionQueue(), QStringLiteral("create"), std::move(origin));
        // Keeps a form left without an answer (no value) distinct from one that answered false.
        if (!answer) co_return std::nullopt;
        co_return answer->toBool();
    });
}

} // namespace his
