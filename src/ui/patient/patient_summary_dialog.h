#pragma once

// The "Summary" dialog of one patient: the medication, investigation and immunization tables
// under their headings, as wide as the window. Nothing fills them yet: they stay empty.

#include <vector>

#include <QCoroTask>

#include "core/app/registry/registry_layouts.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppTable;

class PatientSummaryDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // The table height of each section.
    static constexpr int kTableHeight = 300;

    PatientSummaryDialog(QWidget* parent, Patient patient);

    // Shows the dialog until it is closed.
    static QCoro::Task<void> open(QWidget* parent, Patient patient);

    PatientSummaryDialogProvider& holder() { return *holder_; }
    const std::vector<AppTable*>& tables() const { return tables_; }

private:
    PatientSummaryDialogProvider* holder_;
    std::vector<AppTable*> tables_;
};

} // namespace his
