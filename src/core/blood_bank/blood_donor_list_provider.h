#pragma once

// The donor register's state: the grid of donors paged by the server, the check of handed-over
// patients against the register, the registration of the chosen ones, deletion with a reason and
// the status move that follows a stored examination. Failures show the server's message in an
// error toast and change nothing; each change that succeeded asks the grid to load again.

#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/donor_records.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/patient/patient.h"

namespace his {

struct AppTableMeta;

// One patient of a donor check, and whether to register them as a donor.
struct PatientWithDonorStatus {
    Patient patient;
    bool isDonor = false;
};

// How a donor check ended.
enum class DonorCheckOutcome {
    offered,       // some patients are not donors yet: the results list them
    allAreDonors,  // every patient checked is a donor already
};

class BloodDonorListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 10;
    static constexpr int kRowHeight = 34;
    static constexpr int kCheckRange = 100;
    static constexpr const char* kTableKey = "blood_donor_list";

    explicit BloodDonorListProvider(QObject* parent = nullptr);

    // The grid's description: the ten columns over the donor page source, ten rows a page from
    // the server, no row actions (the screen adds them).
    std::shared_ptr<AppTableMeta> gridMeta();
    // One page of donors for the grid: a reply with a row that does not read fails whole, and
    // every failure shows its error toast.
    static QCoro::Task<ResponseHelper<ListResponse<BloodDonor>>> donorPage(BaseFilter filter);
    // Asks the grid to load its page again.
    void getDonors() { emit reloadRequested(); }

    const std::vector<PatientWithDonorStatus>& results() const { return results_; }

    // Whether a donor with that filter exists; a failed search answers no (after its toast).
    static QCoro::Task<bool> searchDonor(BaseFilter filter);
    // Checks the patients one after the other ("patientId" EQ each patient's id) and keeps the
    // ones not yet donors, unflagged. None when a newer check overtook this one (it changes
    // nothing then).
    QCoro::Task<std::optional<DonorCheckOutcome>> searchPatient(std::vector<Patient> patients);
    // A patient registered on the spot: registered as a donor at once.
    QCoro::Task<void> registerNewPatient(Patient patient);
    void toggleDonorStatus(int index, bool value);
    // Registers every flagged result ("REGISTERED" with the patient's id), one after the other;
    // a flagged patient without an id is skipped with a message naming them; refusals show the
    // server's message. Then the results are emptied and, when anything was sent, the grid loads
    // once.
    QCoro::Task<void> createDonors();
    // True on success, after which the grid loads again.
    QCoro::Task<bool> deleteDonor(QString id, QString reason);
    QCoro::Task<bool> updateDonor(QString id, CreateBodyDonor body);
    // Stores the examination; once stored and not cancelled, moves the donor named by the reply's
    // "bloodDonorId" to "EXAMINED" when that is a step forward, then loads the grid. A donor
    // without a patient id is not examined. True when the examination was stored.
    QCoro::Task<bool> createExamination(BloodDonorExamination examination, BloodDonor donor);

signals:
    void changed();
    void reloadRequested();

private:
    void notifyListeners() { emit changed(); }
    // Sends a change on its slot: a failure shows the server's message, a success loads the grid.
    template <class T> QCoro::Task<bool> applyChange(LoadSlot& slot, QCoro::Task<ResponseHelper<T>> call);

    std::vector<PatientWithDonorStatus> results_;
    LoadSlot check_{this};
    LoadSlot register_{this};
    LoadSlot delete_{this};
    LoadSlot update_{this};
    LoadSlot examine_{this};
};

} // namespace his
