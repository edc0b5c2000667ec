/*
 * Builds the table descriptions for a grid of prescriptions and for the lines of one prescription.
 * Both go through the same paged template, and differ in where rows come from: the prescription
 * grid fetches pages through the repository with a filter made from the current period, while the
 * lines are turned into rows straight from the record in memory. Column getters return nothing
 * when a joined record is missing, so a partly filled prescription still gives a row.
 */
#include "core/pharmacy/pharmacy_prescriptions_state.h"

#include <optional>
#include <string>

#include "core/app/table/table_row.h"
#include "core/erp/drug.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/store/color_tables.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using P = Prescription;
using L = PrescriptionDetails;

TableColumns prescriptionColumns() {
    // Built apart from the list below because its colour map has to be set before the column is
    // moved in.
    AppTableColumnMeta status = recordColumn<P>("status", "Status", &P::status, K::status);
    status.colors = ebarimtStatusColorMap();
    return {
        {10, readOnlyColumn("", "№", K::rowIndex, 50)},
        {20, recordColumn<P>("dateCreated", "Date_created", &P::dateCreated, K::datetime)},
        {40, recordColumn<P>("patient/code", "Patient_ID", [](const P& p) { return nested(p.patient, &Patient::code); })},
        {50, recordColumn<P>("patient/fullName", "Full_name",
                             [](const P& p) { return p.patient ? std::optional(p.patient->fullName()) : std::nullopt; })},
        {80, recordColumn<P>("practitioner/fullName", "Practitioner",
                             [](const P& p) { return p.practitioner ? std::optional(p.practitioner->fullName()) : std::nullopt; })},
        {100, std::move(status)},
    };
}

// A line may have no drug, so the shared pointer is tested before its name is read; such a line
// gives no value here and in latinName.
std::optional<std::string> drugName(const L& line) { return line.drug ? line.drug->name : std::nullopt; }
std::optional<std::string> latinName(const L& line) {
    return line.drug ? std::optional(line.drug->latinName) : std::nullopt;
}

TableColumns lineColumns() {
    return {
        {10, readOnlyColumn("", "№", K::rowIndex, 50)},
        {30, recordColumn<L>("requestedDate", "Start_date", &L::requestedDate, K::datetime)},
        {31, recordColumn<L>("stopDate", "Stop_date", &L::stopDate, K::datetime)},
        {40, recordColumn<L>("drug/name", "Name", &drugName)},
        {41, recordColumn<L>("drug/latin_name", "Latin_name", &latinName)},
        {50, recordColumn<L>("dose", "Dose", [](const L& l) { return l.dose.value_or(Json()); })},
        {80, recordColumn<L>("frequencyMapped", "Frequency", &L::frequencyMapped)},
        {81, recordColumn<L>("duration", "Duration", &L::duration)},
    };
}

// A grid of 16 rows of 34 a page with the header search and the pager, no summary.
std::shared_ptr<AppTableMeta> pagedMeta(EnumTableType type, TableColumns columns) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = type;
    meta->rowHeight = PharmacyPrescriptionsState::kRowHeight;
    meta->itemCount = PharmacyPrescriptionsState::kRowsPerPage;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->columns = std::move(columns);
    return meta;
}

} // namespace HIS_LOCAL
} // namespace

PharmacyPrescriptionsState::PharmacyPrescriptionsState(QObject* parent) : BillingPeriod(parent) {}

BaseFilter PharmacyPrescriptionsState::initialFilter() const {
    BaseFilter filter;
    filter.setFilterAnd("dateCreated", "BET", Json(filterValue()));
    return filter;
}

std::shared_ptr<AppTableMeta> PharmacyPrescriptionsState::gridMeta() const {
    auto meta = HIS_LOCAL::pagedMeta(EnumTableType::full, HIS_LOCAL::prescriptionColumns());
    meta->filter = std::make_shared<BaseFilter>(initialFilter());
    // The page source gets the filter by value and moves it into the search, so the filter held by
    // the description is not consumed by a fetch.
    meta->fetch = pageSource([](BaseFilter f) { return PharmacyRepoImpl::instance().searchPrescription(std::move(f)); });
    return meta;
}

std::shared_ptr<AppTableMeta> prescriptionLinesMeta(const Prescription& prescription) {
    auto meta = HIS_LOCAL::pagedMeta(EnumTableType::basic, HIS_LOCAL::lineColumns());
    // A prescription without a list counts as 0 lines, the same as one with an empty list.
    const int lines = prescription.details ? int(prescription.details->size()) : 0;
    meta->totalCount = lines;
    // The lines are not fetched by page, so the page total is not divided by the page size: 40
    // lines give a total of 40 and 1 page, no lines give 0 and 0.
    meta->totalPage = lines > 0 ? 1 : 0;
    return meta;
}

TableRows prescriptionLineRows(const Prescription& prescription) {
    TableRows rows;
    // No list gives no rows, which agrees with the total of 0 in prescriptionLinesMeta.
    if (!prescription.details) return rows;
    rows.reserve(prescription.details->size());
    // One row per line in the record's order, so the row count equals the total that
    // prescriptionLinesMeta sets.
    for (const PrescriptionDetails& line : *prescription.details) rows.push_back(TableRow::of(line));
    return rows;
}

} // namespace his

#include "moc_pharmacy_prescriptions_state.cpp"
