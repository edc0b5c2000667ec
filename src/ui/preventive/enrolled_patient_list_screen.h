#pragma once

// The patients enrolled in a preventive programme ("/enrolled-patients"): their care plans, newest
// first, 15 a page, searched from the grid's header. Patients handed over from the patient list
// open the enrolment dialog, a saved enrolment and a refresh of the tab reload the list; a double
// click opens the care plan. And the empty page of its child route "create-program".

#include <memory>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/patient/patient.h"
#include "core/preventive/enrolled_patient_provider.h"

namespace his {

class AppCard;
class AppTable;
class HandOverWatcher;
class RefreshWatch;
struct AppTableMeta;

class EnrolledPatientListScreen : public QWidget {
    Q_OBJECT
public:
    explicit EnrolledPatientListScreen(QWidget* parent = nullptr);
    ~EnrolledPatientListScreen() override;

    EnrolledPatientProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

    // The enrolment dialog for the patients; a saved enrolment reloads the list.
    QCoro::Task<void> showEnrollDialog(std::vector<Patient> patients);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    EnrolledPatientProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    HandOverWatcher* handOver_ = nullptr;
    RefreshWatch* refresh_ = nullptr;
};

// The page of "/enrolled-patients/create-program": only the word that it is not available yet.
class CreateAppointmentPackageScreen : public QWidget {
    Q_OBJECT
public:
    explicit CreateAppointmentPackageScreen(QWidget* parent = nullptr);
};

} // namespace his
