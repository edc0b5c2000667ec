/*
 * Supplies the examination grid with its columns and server pages, and carries out the changes
 * started from a row. Edits and deletions pass through a shared helper that is handed getExamines
 * as the reload step. Recording a donation takes two calls in a fixed order, first the donation
 * and then the donor's status, with the set of examinations already used updated between them. The
 * offer rule is checked again inside createDonation, since the code after it relies on what that
 * rule proves.
 */
#include "core/blood_bank/donor_examine_provider.h"

#include <functional>
#include <optional>
#include <utility>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_bodies.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_bank_grid.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"

namespace his {
namespace donor_examine_detail {

using K = EnumTableColumnType;
using E = BloodDonorExamination;

// Wraps a reader of Patient so that it can be used on an examination. The reader may be a lambda
// or a member function, hence std::invoke. Without a donor or patient the cell has no value at
// all, whereas a patient who merely lacks a gender gives "".
template <class F> auto donorPatient(F read) {
    return [read](const E& e) {
        return e.donor && e.donor->patient ? std::optional(std::invoke(read, *e.donor->patient)) : std::nullopt;
    };
}

TableColumns examinationColumns() {
    AppTableColumnMeta gender = recordColumn<E>("donor/patient/gender", "Gender",
                                                donorPatient([](const Patient& p) { return p.gender.value_or(""); }),
                                                K::string, 90);
    gender.labels = genderMap();
    AppTableColumnMeta status = recordColumn<E>(
        "donor/donorStatus", "Status", [](const E& e) { return nested(e.donor, &BloodDonor::donorStatus); }, K::status);
    status.colors = bloodDonorStatusColor();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<E>("dateCreated", "Date", &E::dateCreated, K::date, 95)},
        {2, recordColumn<E>("bloodDonorId", "Donor_id", &E::bloodDonorId, K::string, 80)},
        {3, recordColumn<E>("donor/patient/fullName", "Donor_name", donorPatient(&Patient::fullName), K::string, 170)},
        {4, recordColumn<E>("donor/patient/rdNumber", "National_id",
                            donorPatient([](const Patient& p) { return p.rdNumber.value_or(""); }), K::string, 110)},
        {5, recordColumn<E>("donor/patient/age", "Age",
                            [](const E& e) { return e.donor && e.donor->patient ? e.donor->patient->ageValue() : Json(); },
                            K::string, 60)},
        {6, std::move(gender)},
        {7, recordColumn<E>("donor/patient/bloodGroup", "Blood_group",
                            donorPatient([](const Patient& p) { return p.bloodGroup.value_or(""); }), K::string, 100)},
        {8, recordColumn<E>("donor/firstContactNumber", "Contact_number",
                            [](const E& e) { return e.donor ? e.donor->firstContactNumber() : std::string(); }, K::string, 130)},
        {9, recordColumn<E>("doctor/fullName", "Doctor_name", [](const E& e) { return nested(e.doctor, &Practitioner::fullName); },
                            K::string, 150)},
        {10, recordColumn<E>("nurse/fullName", "Nurse_name", [](const E& e) { return nested(e.nurse, &Practitioner::fullName); },
                             K::string, 150)},
        {11, std::move(status)},
        {12, recordColumn<E>("cancelReason", "Reason_for_cancellation", &E::cancelReason, K::string, 170)},
    };
}

} // namespace donor_examine_detail
using namespace donor_examine_detail;

DonorExamineProvider::DonorExamineProvider(QObject* parent) : QObject(parent) {}

std::shared_ptr<AppTableMeta> DonorExamineProvider::gridMeta() {
    return bloodBankGridMeta(kTableKey, EnumTableType::basic, true,
                             pageSource([](BaseFilter filter) { return examinationPage(std::move(filter)); }), examinationColumns());
}

QCoro::Task<ResponseHelper<ListResponse<BloodDonorExamination>>> DonorExamineProvider::examinationPage(BaseFilter filter) {
    co_return co_await bloodBankPage(DivavEduvRepoImpl::instance().searchBloodDonorExamination(filter),
                                     "Examine_list_not_read");
}

bool DonorExamineProvider::offersDonation(const BloodDonorExamination& e) const {
    // The local set closes the gap in which the row still shows the donor's old status, either
    // until the grid has loaded again or because the donor's move failed.
    if (!e.id || e.id->empty() || e.isCancelled() || donated_.count(*e.id)) return false;
    // createDonation dereferences the donor and the patient id without further tests, so these
    // conditions must stay at least this strict.
    if (!e.donor || !e.donor->patientId || e.donor->patientId->empty()) return false;
    return e.donor->status() != BloodDonorStatus::Donated;
}

QCoro::Task<bool> DonorExamineProvider::updateExamination(QString id, BloodDonorExamination examination) {
    // An empty id ends here with false, before any call is made or the load slot is used.
    if (id.isEmpty()) co_return false;
    co_return co_await applyBloodBankChange(
        update_, DivavEduvRepoImpl::updateBloodDonorExamination(id.toStdString(), examination), this, &DonorExamineProvider::getExamines);
}

QCoro::Task<bool> DonorExamineProvider::deleteExamine(QString id, QString reason) {
    if (id.isEmpty()) co_return false;
    co_return co_await applyBloodBankChange(
        delete_, DivavEduvRepoImpl::deleteBloodDonorExamination(id.toStdString(), DeleteBody(reason.toStdString())),
        this, &DonorExamineProvider::getExamines);
}

QCoro::Task<bool> DonorExamineProvider::createDonation(CreateBodyBloodDonation body, BloodDonorExamination examination) {
    if (!offersDonation(examination)) co_return false;
    const LoadSlot::Ticket ticket = donate_.begin();
    // Overwrites whatever status the caller put in the body.
    body.donationStatus = std::string(toWire(BloodDonorStatus::Registered));
    const auto stored = co_await guardedBloodBankCall(DivavEduvRepoImpl::createBloodDonation(body));
    // The provider may be destroyed during the wait. The result is still returned, but no member
    // may be used from here on.
    if (!ticket.holderAlive()) co_return stored.isSuccess;
    if (!stored.isSuccess) {
        showBloodBankFailure(stored);
        co_return false;
    }
    // Inserted before the second call, so the examination is not offered again while the donor is
    // being moved or if that move fails.
    donated_.insert(*examination.id);
    // The reference points into the examination parameter, which is taken by value and lives in
    // the coroutine's frame, so it stays valid across the next wait.
    const BloodDonor& donor = *examination.donor;
    // The body's donor id wins; the examination's donor is the fallback. If both are missing the
    // text is empty and the move is skipped.
    const std::string donorId = body.bloodDonorId.value_or(donor.id.value_or(""));
    // An examined donor passes, rank 1 to 2. A cancelled one has rank -1 and keeps its status,
    // though the donation stays stored.
    if (!donorId.empty() && donorStatusMovesForward(donor.status(), BloodDonorStatus::Donated)) {
        CreateBodyDonor move;
        move.patientId = *donor.patientId;
        move.donorStatus = std::string(toWire(BloodDonorStatus::Donated));
        const auto moved = co_await guardedBloodBankCall(DivavEduvRepoImpl::updateDonor(donorId, move));
        // The answer is true whatever became of the move, because the donation itself is already
        // stored.
        if (!ticket.holderAlive()) co_return true;
        if (!moved.isSuccess) showBloodBankFailure(moved);
    }
    getExamines();
    co_return true;
}

} // namespace his

#include "moc_donor_examine_provider.cpp"
