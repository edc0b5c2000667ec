#pragma once

// Enrolling patients in a preventive programme: the patients on the left; on the right the
// package type and package, then the practitioner, the plan's start and one row per service of
// the package (start date, frequency, repeat count).

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/preventive/enroll_patient_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDropdown;
class AppSolidButton;
class DialogRegistry;
class RebuildHost;

class PreventiveEnrollPatientDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PreventiveEnrollPatientDialog(QWidget* parent, std::vector<Patient> patients);

    // True once the patients were enrolled; nothing after "Cancel" or the close cross.
    static QCoro::Task<std::optional<bool>> open(QWidget* parent, std::vector<Patient> patients);

    EnrollPatientProvider& provider() { return provider_; }
    AppDropdown* packageTypeField() const { return packageType_; }
    AppDropdown* packageField() const { return package_; }
    // The practitioner, start date and service rows; empty while no package is chosen.
    QWidget* packageGroup() const;

    // What "Save" runs: closes with true once the plans were created.
    QCoro::Task<void> save();

private:
    QWidget* buildPatients(QWidget* parent);
    QWidget* buildDetails(QWidget* parent);
    QWidget* buildPackageGroup(QWidget* parent);
    QWidget* buildServiceRow(const Service& service, bool first, QWidget* parent);
    void choosePackage(const std::optional<QString>& packageId);
    void render();

    EnrollPatientProvider provider_;
    AppDropdown* packageType_ = nullptr;
    AppDropdown* package_ = nullptr;
    RebuildHost* group_ = nullptr;
    int groupRevision_ = 0;
};

// Registers the dialog by name for the enrolled-patients list.
void registerPreventiveEnrollPatientDialog(DialogRegistry& dialogs);

} // namespace his
