#pragma once

// The donor register ("/blood-donor-list"): the donors in one card, ten a page from the server.
// A donor's row menu examines them, shows their details or deletes them with a reason. Patients
// another screen hands over are taken once and checked against the register: the ones not yet
// donors are offered for registration, and when none is left a new patient may be registered on
// the spot.

#include <memory>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/blood_bank/blood_donor_list_provider.h"
#include "core/blood_bank/donor_records.h"
#include "core/patient/patient.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class BloodDonorListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/blood-donor-list";

    explicit BloodDonorListScreen(QWidget* parent = nullptr);
    ~BloodDonorListScreen() override;

    BloodDonorListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }

    // The row actions.
    QCoro::Task<void> examine(BloodDonor donor);
    QCoro::Task<void> showDetails(BloodDonor donor);
    QCoro::Task<void> remove(BloodDonor donor);
    // The check of handed-over patients, ending in the result dialog or the new-patient popup.
    QCoro::Task<void> checkPatients(std::vector<Patient> patients);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void takePendingPatients();
    QCoro::Task<void> offerNewPatient();

    BloodDonorListProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    bool patientsPosted_ = false;
};

} // namespace his
