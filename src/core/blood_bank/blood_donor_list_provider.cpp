/*
 * Runs the donor register: its grid, the check of patients against it, and the changes to its
 * records. searchPatient() fills results_, toggleDonorStatus() flags entries in it, and
 * createDonors() takes the list away and registers the flagged ones; registerNewPatient() adds a
 * flagged entry and goes straight to that last step. Each kind of operation has its own LoadSlot,
 * whose ticket is tested after an await to learn whether a newer run has taken over.
 * createExamination() ends in updateDonor() when the donor's status has to advance.
 */
#include "core/blood_bank/blood_donor_list_provider.h"

#include <exception>
#include <string>
#include <utility>

#include <functional>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_bodies.h"
#include "core/base/notifier.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_bank_grid.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/net/reply_message.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {

namespace blood_donor_list_detail {

using K = EnumTableColumnType;
using D = BloodDonor;

// Serves the full name, which is a method and has to be invoked; the optional fields of the
// patient are read with nested() instead.
template <class F> auto patientField(F read) {
    return [read](const D& d) { return d.patient ? std::optional(std::invoke(read, *d.patient)) : std::nullopt; };
}

TableColumns donorColumns() {
    AppTableColumnMeta gender = recordColumn<D>("patient/gender", "Gender",
                                                [](const D& d) { return nested(d.patient, &Patient::gender); }, K::string, 70);
    gender.labels = genderMap();
    AppTableColumnMeta status = recordColumn<D>("donorStatus", "Donor_status", &D::donorStatus, K::status);
    status.colors = bloodDonorStatusColor();
    // The "Donor_id" column shows the patient's id. The donor record's own id, which updateDonor()
    // takes, is not among the columns.
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<D>("dateCreated", "Date", &D::dateCreated, K::date, 110)},
        {2, recordColumn<D>("patientId", "Donor_id", &D::patientId, K::string, 80)},
        {3, recordColumn<D>("patient/fullName", "Donor_name", patientField(&Patient::fullName), K::string, 190)},
        {4, recordColumn<D>("patient/rdNumber", "National_id", [](const D& d) { return nested(d.patient, &Patient::rdNumber); },
                            K::string, 110)},
        {5, recordColumn<D>("patient/age", "Age", [](const D& d) { return d.patient ? d.patient->ageValue() : Json(); },
                            K::string, 70)},
        {6, std::move(gender)},
        {7, recordColumn<D>("patient/bloodGroup", "Blood_group", [](const D& d) { return nested(d.patient, &Patient::bloodGroup); },
                            K::string, 100)},
        {8, recordColumn<D>("firstContactNumber", "Contact_number", &D::firstContactNumber, K::string, 130)},
        {9, std::move(status)},
    };
}

} // namespace blood_donor_list_detail
using namespace blood_donor_list_detail;

BloodDonorListProvider::BloodDonorListProvider(QObject* parent) : QObject(parent) {}

std::shared_ptr<AppTableMeta> BloodDonorListProvider::gridMeta() {
    return bloodBankGridMeta(kTableKey, EnumTableType::full, false,
                             pageSource([](BaseFilter filter) { return donorPage(std::move(filter)); }), donorColumns());
}

QCoro::Task<ResponseHelper<ListResponse<BloodDonor>>> BloodDonorListProvider::donorPage(BaseFilter filter) {
    co_return co_await bloodBankPage(DivavEduvRepoImpl::instance().searchDonor(filter), "Donor_list_not_read");
}

QCoro::Task<bool> BloodDonorListProvider::searchDonor(BaseFilter filter) {
    const ResponseHelper<ListResponse<BloodDonor>> found = co_await guardedBloodBankCall(DivavEduvRepoImpl::instance().searchDonor(filter));
    // The caller sees the same false for a failed search as for no match, so searchPatient()
    // offers a patient whose lookup failed.
    if (!found.isSuccess) {
        showBloodBankFailure(found);
        co_return false;
    }
    co_return found.result && !found.result->data.empty();
}

QCoro::Task<std::optional<DonorCheckOutcome>> BloodDonorListProvider::searchPatient(std::vector<Patient> patients) {
    // Beginning a new check makes the ticket of an earlier one test false, which is how the
    // earlier one learns that it was overtaken.
    const LoadSlot::Ticket ticket = check_.begin();
    std::vector<PatientWithDonorStatus> found;
    for (Patient& patient : patients) {
        BaseFilter filter;
        filter.setRange(kCheckRange, 0);
        filter.setFilterAnd("patientId", "EQ", Json(patient.id.value_or("")));
        // A patient without an id cannot be a donor yet: offered, and refused at registration.
        bool isDonor = false;
        if (patient.id && !patient.id->empty()) {
            isDonor = co_await searchDonor(std::move(filter));
            // Tested before anything is stored: the findings stay in a local list until the loop
            // ends, so an overtaken check leaves results_ as it was.
            if (!ticket) co_return std::nullopt;
        }
        // The false here is the registration flag, not the answer of the search. Of three patients
        // whose second is a donor, the first and third are listed, both unflagged.
        if (!isDonor) found.push_back({std::move(patient), false});
    }
    results_ = std::move(found);
    notifyListeners();
    // An empty input also ends as allAreDonors, with results_ emptied.
    co_return results_.empty() ? DonorCheckOutcome::allAreDonors : DonorCheckOutcome::offered;
}

QCoro::Task<void> BloodDonorListProvider::registerNewPatient(Patient patient) {
    // Without this, a check still waiting for a reply could later replace results_ with its own
    // findings. Once cancelled, it returns no outcome.
    check_.cancel();
    // The patient joins whatever is listed, and createDonors() handles the list as a whole: with A
    // flagged and B not, adding C registers A and C.
    results_.push_back({std::move(patient), true});
    notifyListeners();
    co_await createDonors();
}

void BloodDonorListProvider::toggleDonorStatus(int index, bool value) {
    // The size is cast to int so that the comparison stays signed. An index outside the list
    // changes nothing and emits nothing.
    if (index < 0 || index >= static_cast<int>(results_.size())) return;
    results_[static_cast<std::size_t>(index)].isDonor = value;
    notifyListeners();
}

QCoro::Task<void> BloodDonorListProvider::createDonors() {
    const LoadSlot::Ticket ticket = register_.begin();
    // Takes the list before the first await, so the view empties at once and later edits of
    // results_ cannot disturb the loop.
    std::vector<PatientWithDonorStatus> walk = std::exchange(results_, {});
    notifyListeners();
    bool sent = false;
    for (const PatientWithDonorStatus& result : walk) {
        if (!result.isDonor) continue;
        if (!result.patient.id || result.patient.id->empty()) {
            Notifier::warning(translate("Patient_without_id_not_registered") + QStringLiteral(": ") +
                              QString::fromStdString(result.patient.fullName()));
            continue;
        }
        CreateBodyDonor body;
        body.patientId = *result.patient.id;
        body.donorStatus = toWire(BloodDonorStatus::Registered);
        const ResponseHelper<BloodDonor> reply = co_await guardedBloodBankCall(DivavEduvRepoImpl::createDonor(body));
        if (!ticket) co_return;
        // Set for a refused registration too, so the grid reloads once after any answered request;
        // if every flagged patient lacked an id, it does not reload.
        sent = true;
        if (!reply.isSuccess) showBloodBankFailure(reply);
    }
    if (sent) getDonors();
}

template <class T>
QCoro::Task<bool> BloodDonorListProvider::applyChange(LoadSlot& slot, QCoro::Task<ResponseHelper<T>> call) {
    const LoadSlot::Ticket ticket = slot.begin();
    const ResponseHelper<T> reply = co_await guardedBloodBankCall(std::move(call));
    // A newer change on the same slot has taken over, so this one reports its result without a
    // toast or a reload.
    if (!ticket) co_return reply.isSuccess;
    if (!reply.isSuccess) {
        showBloodBankFailure(reply);
        co_return false;
    }
    getDonors();
    co_return true;
}

QCoro::Task<bool> BloodDonorListProvider::deleteDonor(QString id, QString reason) {
    if (id.isEmpty()) co_return false;
    // Deletion and update use separate slots, so neither overtakes the other.
    co_return co_await applyChange(delete_, DivavEduvRepoImpl::deleteDonor(id.toStdString(), DeleteBody(reason.toStdString())));
}

QCoro::Task<bool> BloodDonorListProvider::updateDonor(QString id, CreateBodyDonor body) {
    if (id.isEmpty()) co_return false;
    co_return co_await applyChange(update_, DivavEduvRepoImpl::updateDonor(id.toStdString(), body));
}

QCoro::Task<bool> BloodDonorListProvider::createExamination(BloodDonorExamination examination, BloodDonor donor) {
    // Refused before the examination is sent, because the status change further down needs this
    // patient id for its body.
    if (!donor.patientId || donor.patientId->empty()) co_return false;
    const LoadSlot::Ticket ticket = examine_.begin();
    const ResponseHelper<BloodDonorExamination> stored =
        co_await guardedBloodBankCall(DivavEduvRepoImpl::createBloodDonorExamination(examination));
    if (!ticket) co_return stored.isSuccess;
    if (!stored.isSuccess) {
        showBloodBankFailure(stored);
        co_return false;
    }
    // The donor to update is the one named by the reply, not by the donor argument, which supplies
    // only the patient id and current status.
    const std::optional<std::string> donorId = stored.result ? stored.result->bloodDonorId : std::nullopt;
    // Each of these cases leaves the donor's status alone and still returns true, since the
    // examination is stored. A donor already at or past Examined is not moved back.
    if (examination.isCancelled() || !donorId || donorId->empty() ||
        !donorStatusMovesForward(donor.status(), BloodDonorStatus::Examined))
        co_return true;
    CreateBodyDonor body;
    body.patientId = *donor.patientId;
    body.donorStatus = toWire(BloodDonorStatus::Examined);
    // The result is not used: a failed update shows its own message, and a successful one reloads
    // the grid through applyChange().
    co_await updateDonor(QString::fromStdString(*donorId), std::move(body));
    co_return true;
}

} // namespace his

#include "moc_blood_donor_list_provider.cpp"
