/*
 * Describes a grid of admissions and wraps it in a tab that works over a day range. The tab holds
 * a builder that makes the description from a range; the filter inside it joins that range with
 * the logged practitioner, and the grid fetches its pages through the inpatient repository. A
 * row's consultation action leads to the nursing tab of that admission.
 */
#include "ui/emr/ipd_patients_tab.h"

#include "core/app/ui_ports.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_repo.h"
#include "core/lookup/work_list_tabs.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "ui/emr/day_range_table_tab.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using A = Admission;
namespace C = WorkListColumns;

// A column an admission has no value for: always an empty cell.
AppTableColumnMeta noValueColumn(std::string key, std::string label) {
    // The reader ignores the row and gives a null value, so the key only names the column and no
    // field has to exist behind it.
    AppTableColumnMeta column = readOnlyColumn(std::move(key), std::move(label));
    column.read = [](const TableRow&) { return Json(); };
    return column;
}

// The admission alone decides the address; title and path come from one lookup, so they belong
// together.
void openNursing(const A& admission) {
    const WorkListTabAddress tab = nursingTabOf(admission);
    Ports::tabs().addTab(tab.title, tab.path);
}

TableColumns columns() {
    // The number beside a column is its identifier and not its position: Bed is listed fourth but
    // carries 15. Keep a column's number when moving it.
    return C::numbered({
        {0, C::rowNumber()},
        {1, recordColumn<A>("admissionDate", "Date", &A::admissionDate, EnumTableColumnType::date)},
        {2, recordColumn<A>("ward/name", "Ward", [](const A& a) { return nested(a.ward, &Location::name); })},
        {15, recordColumn<A>("fullBed", "Bed", &A::fullBed)},
        {16, noValueColumn("room", "Room")},
        {10, C::sized(recordColumn<A>("patient/fullName", "Patient", [](const A& a) { return nested(a.patient, &Patient::fullName); }), 200)},
        {12, C::sized(recordColumn<A>("patient/age", "Age", [](const A& a) { return nested(a.patient, &Patient::ageValue); }), 50)},
        {13, C::sized(C::labelled(recordColumn<A>("patient/gender", "Gender", [](const A& a) { return nested(a.patient, &Patient::gender); }),
                                  genderMap()), 80)},
        {14, noValueColumn("episodeNumber", "Episode_number")},
        {5, C::status(recordColumn<A>("status", "Status", &A::status), &ipdStatusColor())},
        {6, recordColumn<A>("practitioner/fullName", "Attending_doctor",
                            [](const A& a) { return nested(a.practitioner, &Practitioner::fullName); })},
        {7, noValueColumn("department", "Department")},
        {8, noValueColumn("payer", "Payer")},
    });
}

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<AppTableMeta> ipdPatientsMeta(const AppProvider& app, const std::string& dateRange) {
    auto meta = WorkListColumns::tableMeta(EnumTableType::basic, HIS_LOCAL::columns());
    // The practitioner is read once, while the description is built. A later login reaches the
    // filter only through a new build.
    meta->filter = std::make_shared<BaseFilter>(ipdPatientsFilter(dateRange, loggedPractitionerId(app)));
    meta->fetch = pageSource([](BaseFilter f) { return IpdRepoImpl::instance().searchAdmission(f); });
    meta->itemCount = 10;
    meta->rowActions = [](const TableRow&) {
        return std::vector<AppTableCellActionMeta>{
            WorkListColumns::consultationAction("Start_consultation", onRow<Admission>(&HIS_LOCAL::openNursing))};
    };
    return meta;
}

DayRangeTableTab* makeIpdPatientsTab(AppProvider& app, std::string dateRange, QWidget* parent) {
    // The builder outlives this call, so it keeps a pointer to the provider, which must live as
    // long as the tab can still build.
    AppProvider* held = &app;
    auto* tab = new DayRangeTableTab(std::move(dateRange), [held](const std::string& r) { return ipdPatientsMeta(*held, r); },
                                     parent);
    tab->setObjectName(QStringLiteral("ipdPatientsTab"));
    tab->setTableName(QStringLiteral("emr_tab_view_ipd_patients_table"));
    return tab;
}

} // namespace his
