#pragma once

// The ward's discharge note and the openers of its dialogs, beside the shared ones of
// PopupFactory.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include "ui/common/popup_factory.h"

class QWidget;

namespace his {
class DialogRegistry;
struct Admission;
struct AdmissionQueue;
struct Patient;
struct Practitioner;

// Where a new admission request comes from: the visit it is made on, the base type asked for
// ("IPD" or "ICU"), the visit's location and the emergency case, when there is one.
struct AdmissionRequestOrigin {
    std::string visitId;
    std::string baseType;
    std::optional<std::string> locationId;
    std::optional<std::string> emergencyCaseId;
};
} // namespace his

namespace his::PopupFactory {

// Discharges the admission with the notes of the "Discharge" dialog; success runs onDone and
// then shows the "Success" popup.
QCoro::Task<NoteOutcome> showIpdDischargeDialog(QWidget* parent, Admission admission, std::function<void()> onDone);

// The doctor-change request of the admission: true once it was sent.
QCoro::Task<std::optional<QVariant>> showIpdChangeDoctorDialog(QWidget* parent, Admission admission);
// The admission request form for the patient: `dialogType` "create" (the practitioner is replaced
// by the logged-in user), "edit" (with the request) or "view"; the origin's base type, "IPD" when
// empty. Answers true after a save. Without a patient it shows the error popup and opens nothing.
QCoro::Task<std::optional<QVariant>> showIPDQueueDetailsDialog(QWidget* parent, Patient patient,
                                                               Practitioner practitioner, AdmissionQueue entry,
                                                               QString dialogType, AdmissionRequestOrigin origin = {});

} // namespace his::PopupFactory

namespace his {
// The admission request form and the doctor change under their names, for other areas.
void registerInpatientPopups(DialogRegistry& dialogs);
} // namespace his
