/*
 * Describes the donation grid and carries out the update and deletion of a donation. The column
 * readers walk from a donation through optional records, either donor and patient or examination
 * and practitioner, and cope with a gap at each step. gridMeta() joins these columns to
 * donationPage(), which fetches one page per filter. Both changes go through
 * applyBloodBankChange() with a slot of their own and getDonations(), whose signal asks the grid
 * to load again.
 */
#include "core/blood_bank/blood_donation_provider.h"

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
namespace blood_donation_detail {

using K = EnumTableColumnType;
using D = BloodDonation;

// Wraps a reader of Patient into a reader of a donation. std::invoke lets read be a lambda or a
// member function such as &Patient::fullName. A missing donor or patient gives no value, whereas a
// patient lacking the field gives "" through the callers' value_or(""). The closure keeps its own
// copy of read because it outlives this call.
template <class F> auto donorPatient(F read) {
    return [read](const D& d) {
        return d.bloodDonor && d.bloodDonor->patient ? std::optional(std::invoke(read, *d.bloodDonor->patient))
                                                     : std::nullopt;
    };
}

// The member pointer selects which practitioner to read, so the doctor and nurse columns share one
// null check.
auto examinationPractitioner(std::optional<Practitioner> BloodDonorExamination::*who) {
    return [who](const D& d) -> std::optional<std::string> {
        // Unary * binds tighter than .*, so this opens the examination first and then tests the
        // optional practitioner inside it; the extra parentheses on the next line open that second
        // optional.
        if (!d.bloodDonorExamination || !(*d.bloodDonorExamination.*who)) return std::nullopt;
        return (*d.bloodDonorExamination.*who)->fullName();
    };
}

TableColumns donationColumns() {
    // Gender and status are made ahead of the list because their labels or colours are assigned
    // after construction; they are moved in under keys 7 and 12.
    AppTableColumnMeta gender = recordColumn<D>("bloodDonor/patient/gender", "Gender",
                                                donorPatient([](const Patient& p) { return p.gender.value_or(""); }),
                                                K::string, 80);
    gender.labels = genderMap();
    AppTableColumnMeta status = recordColumn<D>("donationStatus", "Donation_status", &D::donationStatus, K::status);
    status.labels = statusMap();
    status.colors = bloodDonationStatusColor();
    // The visited date is the donor record's creation date, not a date of the donation itself.
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<D>("bloodBags/code", "Barcode", [](const D& d) { return nested(d.bloodBags, &BloodBag::code); },
                            K::barcode, 140)},
        {2, recordColumn<D>("bloodDonor/dateCreated", "Visited_date",
                            [](const D& d) { return nested(d.bloodDonor, &BloodDonor::dateCreated); }, K::date, 100)},
        {3, recordColumn<D>("bloodDonorId", "Donor_id", &D::bloodDonorId, K::string, 100)},
        {4, recordColumn<D>("bloodDonor/patient/fullName", "Donor_name", donorPatient(&Patient::fullName), K::string, 170)},
        {5, recordColumn<D>("bloodDonor/patient/rdNumber", "National_id",
                            donorPatient([](const Patient& p) { return p.rdNumber.value_or(""); }), K::string, 110)},
        {6, recordColumn<D>("bloodDonor/patient/age", "Age",
                            [](const D& d) {
                                // Json() is JSON null, so a donation without a donor or patient
                                // has a null age rather than an empty text.
                                return d.bloodDonor && d.bloodDonor->patient ? d.bloodDonor->patient->ageValue() : Json();
                            },
                            K::string, 80)},
        {7, std::move(gender)},
        {8, recordColumn<D>("bloodDonor/patient/bloodGroup", "Blood_group",
                            donorPatient([](const Patient& p) { return p.bloodGroup.value_or(""); }), K::string, 100)},
        {9, recordColumn<D>("bloodDonor/firstContactNumber", "Contact_number",
                            [](const D& d) { return d.bloodDonor ? d.bloodDonor->firstContactNumber() : std::string(); },
                            K::string, 130)},
        {10, recordColumn<D>("bloodDonorExamination/doctor/fullName", "Doctor",
                             examinationPractitioner(&BloodDonorExamination::doctor), K::string, 150)},
        {11, recordColumn<D>("bloodDonorExamination/nurse/fullName", "Nurse_name",
                             examinationPractitioner(&BloodDonorExamination::nurse), K::string, 150)},
        {12, std::move(status)},
    };
}

} // namespace blood_donation_detail
using namespace blood_donation_detail;

BloodDonationProvider::BloodDonationProvider(QObject* parent) : QObject(parent) {}

std::shared_ptr<AppTableMeta> BloodDonationProvider::gridMeta() {
    // The lambda captures nothing, since donationPage() is static, so the page source holds no
    // pointer to this provider.
    return bloodBankGridMeta(kTableKey, EnumTableType::basic, true,
                             pageSource([](BaseFilter filter) { return donationPage(std::move(filter)); }), donationColumns());
}

QCoro::Task<ResponseHelper<ListResponse<BloodDonation>>> BloodDonationProvider::donationPage(BaseFilter filter) {
    co_return co_await bloodBankPage(DivavEduvRepoImpl::instance().searchBloodDonation(filter), "Donation_list_not_read");
}

QCoro::Task<bool> BloodDonationProvider::updateDonation(BloodDonation row, CreateBodyBloodDonation body) {
    // The id names the record to change, so a row without one is turned down before any request is
    // made.
    if (!row.id || row.id->empty()) co_return false;
    // Overwrites whatever status the form put in the body, an absent one included, so an edit
    // cannot move the donation to another status.
    body.donationStatus = row.donationStatus;
    co_return co_await applyBloodBankChange(update_, DivavEduvRepoImpl::updateBloodDonation(*row.id, body),
                                            this, &BloodDonationProvider::getDonations);
}

QCoro::Task<bool> BloodDonationProvider::deleteDonation(QString id, QString reason) {
    // Only the id is checked; an empty reason is passed on as it is.
    if (id.isEmpty()) co_return false;
    co_return co_await applyBloodBankChange(
        delete_, DivavEduvRepoImpl::deleteBloodDonation(id.toStdString(), DeleteBody(reason.toStdString())),
        this, &BloodDonationProvider::getDonations);
}

} // namespace his

#include "moc_blood_donation_provider.cpp"
