/*
 * Builds the nurse station and the descriptions of its two list tables. The column sets and the
 * shared list settings are combined into a table meta, to which each public function adds its own
 * filter and page source. The calendar hands a new period to the provider, whose changed signal
 * runs render(), and render() passes the period text to the pages that exist. Pages are built by
 * factories that record the new widget in a member, so a null member means a tab not built yet.
 * The episodes table stands outside this path because it has no period.
 */
#include "ui/nursing/nursing_patients_screen.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "core/app/table/table_row.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_repo.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_repo.h"
#include "core/lookup/work_list_tabs.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/tabs_widget.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/nursing/nurse_opd_tab.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using A = Admission;
using E = Episode;
namespace C = WorkListColumns;
using K = EnumTableColumnType;

constexpr int kTablePageSize = 16;
constexpr int kTabGap = 8;

// A column whose key no record writes: its cells stay empty.
AppTableColumnMeta emptyColumn(std::string key, std::string label, std::optional<double> width = std::nullopt) {
    AppTableColumnMeta column = readOnlyColumn(std::move(key), std::move(label), K::string, width);
    // The reader set by readOnlyColumn() is replaced by one that ignores the row and returns a
    // null value, so the cell is blank whatever the record holds.
    column.read = [](const TableRow&) { return Json(); };
    return column;
}

// Holds what both tables share. The caller still has to set the filter and the fetch, and the
// double tap if its rows open something.
std::shared_ptr<AppTableMeta> listMeta(const char* tableKey, TableColumns columns) {
    auto meta = C::tableMeta(EnumTableType::basic, std::move(columns));
    meta->tableKey = tableKey;
    meta->itemCount = kTablePageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    return meta;
}

// Both the title and the path come from nursingTabOf(), so how an admission is turned into a
// workspace address is decided there and not in the table.
void openNursing(const A& admission) {
    const WorkListTabAddress tab = nursingTabOf(admission);
    Ports::tabs().addTab(tab.title, tab.path);
}

// Each column is paired with a number. The numbers are distinct but not listed in sequence, and 1
// and 4 are unused, so look through the whole list before giving a number to a new column. Entries
// made with emptyColumn() show a heading only.
TableColumns ipdColumns() {
    return C::numbered({
        {0, C::rowNumber("№")},
        {2, recordColumn<A>("ward/name", "Ward", [](const A& a) { return nested(a.ward, &Location::name); })},
        {3, recordColumn<A>("admissionDate", "Admission_date", &A::admissionDate, K::datetime)},
        {8, emptyColumn("", "Admission_procedure")},
        {9, C::unsearched(emptyColumn("los", "Los", 40))},
        {11, emptyColumn("", "Diet_orders")},
        {15, C::sized(recordColumn<A>("bed/code", "Bed", [](const A& a) { return nested(a.bed, &Bed::code); }), 100)},
        {16, recordColumn<A>("location/name", "Room", [](const A& a) { return nested(a.location, &Location::name); })},
        {10, C::sized(recordColumn<A>("patient/fullName", "Patient", [](const A& a) { return nested(a.patient, &Patient::fullName); }), 200)},
        {12, C::sized(recordColumn<A>("patient/age", "Age", [](const A& a) { return nested(a.patient, &Patient::ageValue); }), 50)},
        {13, C::unsearched(C::sized(C::labelled(recordColumn<A>("patient/gender", "Gender",
                                                             [](const A& a) { return nested(a.patient, &Patient::gender); }),
                                             genderMap()), 80))},
        {14, emptyColumn("episodeNumber", "Episode_number")},
        {5, C::status(recordColumn<A>("status", "Status", &A::status), &ipdStatusColor())},
        {6, recordColumn<A>("practitioner/fullName", "Attending_doctor",
                            [](const A& a) { return nested(a.practitioner, &Practitioner::fullName); })},
        {7, recordColumn<A>("practitioner/organization/name", "Department", [](const A& a) {
             // Two links have to be followed here, practitioner and then organization. Both are
             // tested before the name is read, and a missing one gives an empty value.
             return a.practitioner && a.practitioner->organization ? a.practitioner->organization->name : std::nullopt;
         })},
    });
}

// Apart from the row number, only the patient, the planned end date and the episode's status are
// read from the record. The "End_date" column therefore shows the planned end, and
// "Episode_status" is the filled status column while "Status" stays blank. The numbers 2 and 11
// are unused.
TableColumns episodeColumns() {
    return C::numbered({
        {0, C::sized(C::rowNumber("№"), 90)},
        {1, emptyColumn("dateTime", "Date")},
        {10, C::sized(recordColumn<E>("patient/fullName", "Patient",
                                      [](const E& e) { return e.patient ? std::optional(e.patient->fullName()) : std::nullopt; }),
                      200)},
        {12, emptyColumn("age", "Age", 50)},
        {13, C::labelled(emptyColumn("gender", "Gender", 80), genderMap())},
        {3, emptyColumn("startDateTime", "Start_date")},
        {4, recordColumn<E>("endDateTime", "End_date", &E::plannedEndDate, K::datetime)},
        {5, C::status(emptyColumn("appointmentStatus", "Status"))},
        {6, emptyColumn("payer", "Payer")},
        {7, recordColumn<E>("status", "Episode_status", &E::status)},
        {8, emptyColumn("responsiblePractitioner", "Responsible_practitioner", 200)},
        {9, emptyColumn("nextEncounterDate", "Next_encounter_date")},
    });
}

} // namespace HIS_LOCAL
} // namespace

// The period text is written into the filter when the meta is made, so one meta serves one period.
// The inpatient tab receives this function itself as its builder and can call it again with
// another text.
std::shared_ptr<AppTableMeta> nurseIpdTableMeta(const std::string& periodText) {
    auto meta = HIS_LOCAL::listMeta("nurse_ipd_table", HIS_LOCAL::ipdColumns());
    auto filter = std::make_shared<BaseFilter>();
    filter->setFilterAnd("admissionDate", "BET", Json(periodText));
    meta->filter = std::move(filter);
    meta->fetch = pageSource([](BaseFilter f) { return IpdRepoImpl::instance().searchAdmission(f); });
    meta->onDoubleTap = onRow<Admission>(&HIS_LOCAL::openNursing);
    return meta;
}

// The filter starts with no condition, and no double tap is set, so this meta gives an episode row
// nothing to open.
std::shared_ptr<AppTableMeta> nurseEpisodeTableMeta() {
    auto meta = HIS_LOCAL::listMeta("nurse_episode_table", HIS_LOCAL::episodeColumns());
    meta->filter = std::make_shared<BaseFilter>();
    meta->fetch = pageSource([](BaseFilter f) { return EncounterRepoImpl::instance().searchEpisode(f); });
    return meta;
}

NursingPatientsScreen::NursingPatientsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nursingPatientsScreen"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(HIS_LOCAL::kTabGap);
    // The calendar's callback keeps a plain pointer to the member provider, so it must not run
    // after the screen is gone.
    NursePatientsProvider* holder = &provider_;
    period_ = new AppSimpleCalendar(provider_.startDate(), std::nullopt,
                                    [holder](const DateTime& start, const DateTime& end) { holder->onChangeDate(start, end); },
                                    this);
    period_->setObjectName(QStringLiteral("nursingPatientsPeriod"));
    column->addWidget(period_, 0, Qt::AlignLeft);

    // The factories run later than this constructor's setup may suggest, so they read the period
    // text when they are called and not here. A tab first opened after a change of period starts
    // with the current one.
    NursingPatientsScreen* self = this;
    std::vector<TabPage> pages;
    pages.push_back({QStringLiteral("OPD_appointments"), [self](QWidget* parent) -> QWidget* {
                         self->opd_ = new TabViewOpdAppointmentsNursing(self->provider_.periodText(), parent);
                         return self->opd_;
                     }});
    pages.push_back({QStringLiteral("IPD_patients"), [self](QWidget* parent) -> QWidget* {
                         // A new period builds a fresh table.
                         self->ipd_ = new DayRangeTableTab(self->provider_.periodText(), &nurseIpdTableMeta, parent);
                         self->ipd_->setObjectName(QStringLiteral("nurseIpdTab"));
                         self->ipd_->setTableName(QStringLiteral("nurseIpdTable"));
                         return self->ipd_;
                     }});
    pages.push_back({QStringLiteral("Episodes"), [self](QWidget* parent) -> QWidget* {
                         // The tab expects a period and a builder that takes it. An empty period
                         // and a builder that ignores its argument fit the undated table into the
                         // same widget.
                         self->episodes_ = new DayRangeTableTab({}, [](const std::string&) { return nurseEpisodeTableMeta(); },
                                                                parent);
                         self->episodes_->setObjectName(QStringLiteral("nurseEpisodesTab"));
                         self->episodes_->setTableName(QStringLiteral("nurseEpisodeTable"));
                         return self->episodes_;
                     }});
    tabs_ = new TabsWidget(std::move(pages), this);
    tabs_->setObjectName(QStringLiteral("nursingPatientsTabs"));
    tabs_->tabBar()->setExpanding(true);
    column->addWidget(tabs_, 1);

    // No first render() is needed: the calendar was given the start date above, and each dated
    // page reads the period as it is built.
    connect(&provider_, &NursePatientsProvider::changed, this, &NursingPatientsScreen::render);
}

// Runs on each change the provider reports. If only the outpatient tab has been opened, opd_ gets
// the new text and ipd_ is still null and skipped; its factory will read the same provider later.
// The episodes page is left alone since its rows do not depend on the period.
void NursingPatientsScreen::render() {
    period_->sync(provider_.startDate());
    if (opd_) opd_->setPeriodText(provider_.periodText());
    if (ipd_) ipd_->setDateRange(provider_.periodText());
}

} // namespace his

#include "moc_nursing_patients_screen.cpp"
