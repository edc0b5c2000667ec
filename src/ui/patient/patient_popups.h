#pragma once

// The patient's black-list note and list, beside the shared popups of PopupFactory. Shared
// widgets open them by name through the dialog registry (registerPatientDialogs).

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include "ui/common/popup_factory.h"

class QWidget;

namespace his::PopupFactory {

// Stores the black-list reason of the "Notes" dialog on the patient; success runs onSaved with
// the text and shows the "Success" toast.
QCoro::Task<NoteOutcome> showInputBlackListReason(QWidget* parent, std::string patientId,
                                                  std::function<void(const QString&)> onSaved);
QCoro::Task<std::optional<QVariant>> showBlackListDialog(QWidget* parent, std::string patientId);

} // namespace his::PopupFactory
