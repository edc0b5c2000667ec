#pragma once

// Enrolling patients in a preventive programme: a package of the service catalogue becomes one
// care plan per patient, its services the plan's activities, sent in one request.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/directory/practitioner.h"
#include "core/directory/service_package.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

class EnrollPatientProvider : public QObject {
    Q_OBJECT
public:
    // Keyed by service id, in the package's order.
    using Activities = std::vector<std::pair<std::string, CreateCarePlanActivity>>;

    // Starts now, with nothing chosen, and loads the package types.
    explicit EnrollPatientProvider(std::vector<Patient> patients, QObject* parent = nullptr);

    const std::vector<DropdownItem>& packageTypes() const { return packageTypes_; }
    const std::vector<Patient>& patients() const { return patients_; }
    const std::optional<QString>& packageTypeId() const { return packageTypeId_; }
    const std::vector<ServicePackage>& packages() const { return packages_; }
    bool isLoading() const { return loading_; }
    const std::optional<Practitioner>& practitioner() const { return practitioner_; }
    const DateTime& startDate() const { return startDate_; }
    const std::optional<ServicePackage>& selectedPackage() const { return selectedPackage_; }
    const Activities& activities() const { return activities_; }
    // The activity of the service; nullptr when the chosen package has no such service.
    const CreateCarePlanActivity* activity(const std::string& serviceId) const;

    // The first 100 package types; a failure leaves the list as it was.
    QCoro::Task<void> loadPackageTypes();
    // Chooses the type and loads its packages (the chosen package stays until another is picked).
    void onChangePackageType(const QString& typeId);
    // The chosen type's first 100 packages. A newer load drops the reply of a running one, so
    // only the latest type's packages are shown; a failure leaves the list as it was.
    QCoro::Task<void> getPackages();
    // Chooses the package of the list and makes one activity per service of it ("QD", 1, the
    // plan's start), replacing the activities of any package chosen before.
    void onChangePackage(const QString& packageId);
    // The suggestion's value: the practitioner's JSON text. Text that does not read is ignored.
    void onChangePractitioner(const QString& json);
    // The plan's start; the activities keep their own dates. No date changes nothing.
    void onChangeStartDate(const std::optional<DateTime>& date);
    void onChangeFrequency(const QString& frequency, const std::string& serviceId);
    // Set from the service rows without a notice: a chosen date (none changes nothing) and the
    // typed repeat count (1 when it is no number).
    void setActivityStartDate(const std::string& serviceId, const std::optional<DateTime>& date);
    void setActivityRepeatCount(const std::string& serviceId, const QString& text);

    // Why nothing can be sent yet, as a translation key; nullptr when it can.
    const char* saveRefusal() const;
    // The body of the care plans: every patient in "patientIds", "patientId" "".
    CreateBodyCarePlan body() const;
    // The refusal as the error popup, or one request for every patient: on success the success
    // toast and true; on failure the server's message in the error popup.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    CreateCarePlanActivity* findActivity(const std::string& serviceId);

    std::vector<DropdownItem> packageTypes_;
    std::vector<Patient> patients_;
    std::optional<QString> packageTypeId_;
    std::vector<ServicePackage> packages_;
    bool loading_ = false;
    bool saving_ = false;
    std::optional<Practitioner> practitioner_;
    DateTime startDate_;
    std::optional<ServicePackage> selectedPackage_;
    Activities activities_;
    LoadSlot types_{this};
    LoadSlot packagesSlot_{this};
};

} // namespace his
