#pragma once

// The ward's discharge note and the openers of its dialogs, beside the shared ones of
// PopupFactory.

#include <functional>
#include <optional>

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include "ui/common/popup_factory.h"

class QWidget;

namespace his {
struct Admission;
struct AdmissionQueue;
struct Patient;
struct Practitioner;
} // namespace his

namespace his::PopupFactory {

// Discharges the admission with the notes of the "Discharge" dialog; success runs onDone and
// then shows the "Success" popup.
QCoro::Task<NoteOutcome> showIpdDischargeDialog(QWidget* parent, Admission admission, std::function<void()> onDone);

QCoro::Task<std::optional<QVariant>> showIpdChangeDoctorDialog(QWidget* parent, Admission admission);
QCoro::Task<std::optional<QVariant>> showIPDQueueDetailsDialog(QWidget* parent, Patient patient,
                                                               Practitioner practitioner, AdmissionQueue entry,
                                                               QString dialogType);

} // namespace his::PopupFactory
