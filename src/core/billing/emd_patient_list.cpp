/*
 * Describes the grid of insurance claim lines for the chosen period. gridMeta puts together the
 * layout, the columns, a fresh filter and a fetch function that passes the grid's filter to the
 * insurance repository. The description is a snapshot: after the period changes, gridMeta must be
 * called again for the grid to follow it.
 */
#include "core/billing/emd_patient_list.h"

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/orders/emd_records.h"
#include "core/orders/emd_repo.h"
#include "core/patient/patient.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using E = EmdDiagnosis;

AppTableColumnMeta summed(AppTableColumnMeta column) {
    column.summary = TableSummaryFunction::sum;
    return column;
}

// The patient columns allow for a claim line without a patient: the name is then absent and the
// age a null value.
TableColumns claimLineColumns() {
    // Built apart from the list because its search has to be switched off before it is moved in.
    AppTableColumnMeta status = recordColumn<E>("status", "Status", &E::status, K::status);
    status.disableSearch = true;
    return {
        {10, readOnlyColumn("", "№", K::rowIndex, 50)},
        {20, recordColumn<E>("dateCreated", "Date_created", &E::dateCreated, K::datetime)},
        {30, recordColumn<E>("patient/fullName", "Patient",
                             [](const E& e) { return e.patient ? std::optional(e.patient->fullName()) : std::nullopt; })},
        {40, recordColumn<E>("patient/code", "Patient_ID", [](const E& e) { return nested(e.patient, &Patient::code); })},
        {70, recordColumn<E>("patient/age", "Age", [](const E& e) { return e.patient ? e.patient->ageValue() : Json(); },
                             K::string, 50)},
        {4, recordColumn<E>("icdCode", "Icd", &E::icdCode, K::string, 60)},
        {110, recordColumn<E>("checkUpNum", "Sequence", &E::checkUpNum, K::string, 90)},
        {80, recordColumn<E>("parentServiceNumber", "Emd_service_number", &E::parentServiceNumber, K::string, 190)},
        {90, summed(recordColumn<E>("totalAmount", "Total_amount", &E::totalAmount, K::currency, 100))},
        {2, summed(recordColumn<E>("discountAmount", "Discount_amount", &E::discountAmount, K::currency, 110))},
        {3, summed(recordColumn<E>("payedAmount", "Payed_amount", &E::payedAmount, K::currency, 110))},
        {100, std::move(status)},
    };
}

} // namespace HIS_LOCAL
} // namespace

// The repository is held by reference and not owned, so one passed in must outlive this state and
// the grids made from it.
EmdPatientListState::EmdPatientListState(EmdRepo* emdRepo, QObject* parent)
    : BillingPeriod(parent), emdRepo_(emdRepo ? *emdRepo : static_cast<EmdRepo&>(EmdRepoImpl::instance())) {}

BaseFilter EmdPatientListState::initialFilter() const {
    BaseFilter filter = periodFilter(kFirstRange);
    filter.setSort(false, "dateCreated");
    return filter;
}

std::shared_ptr<AppTableMeta> EmdPatientListState::gridMeta() const {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = kRowHeight;
    meta->itemCount = kRowsPerPage;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = true;
    meta->filter = std::make_shared<BaseFilter>(initialFilter());
    // The fetch function captures the repository and not this state, so a grid may go on fetching
    // after the state has gone.
    EmdRepo* repo = &emdRepo_;
    meta->fetch = pageSource([repo](BaseFilter f) { return repo->searchEmdDiagnosis(f); });
    meta->columns = HIS_LOCAL::claimLineColumns();
    meta->auditPath = kAuditPath;
    return meta;
}

} // namespace his

#include "moc_emd_patient_list.cpp"
