#include "ui/emr/episodes_tab.h"

#include "core/app/ui_ports.h"
#include "core/emr/emr_order_list_provider.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/work_list_tabs.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "ui/emr/day_range_table_tab.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace C = WorkListColumns;
using E = Episode;
using R = LcOpenEhrReferral;

void openEpisode(const E& episode) {
    const WorkListTabAddress tab = episodeTabOf(episode);
    Ports::tabs().addTab(tab.title, tab.path);
}

TableColumns episodeColumns() {
    static const ColorTable colors = lowerCaseCodes(episodeStatusColor());
    return C::numbered({
        {0, C::rowNumber()},
        {10, C::sized(recordColumn<E>("title", "Title", &E::title), 200)},
        {3, recordColumn<E>("plannedStartDate", "Planned_start_date", &E::plannedStartDate, EnumTableColumnType::datetime)},
        {4, recordColumn<E>("plannedEndDate", "Planned_end_date", &E::plannedEndDate, EnumTableColumnType::datetime)},
        {7, C::labelled(C::status(recordColumn<E>("status", "Episode_status", &E::status), &colors), episodeStatus())},
    });
}

TableColumns referralColumns() {
    return C::numbered({
        {0, C::rowNumber("#")},
        {1, recordColumn<R>("dateTime", "Date", &R::dateTime, EnumTableColumnType::datetime)},
        {2, recordColumn<R>("department", "Department", &R::department)},
        {3, recordColumn<R>("specialty", "Specialty", &R::specialty)},
        {4, recordColumn<R>("referTo", "Physician", &R::referTo)},
        {5, C::status(recordColumn<R>("appointmentStatus", "Status", &R::appointmentStatus))},
        {6, recordColumn<R>("reason", "Referral_reason", &R::reason)},
        {7, recordColumn<R>("emergency", "Emergency", &R::emergency)},
        {8, recordColumn<R>("notes", "Request_note", &R::notes)},
    });
}

// Labelled only: what they do for a referral is not settled.
std::vector<AppTableCellActionMeta> referralActions(const TableRow&) {
    return {C::consultationAction("Make_appointment", {}), C::consultationAction("Cancel", {})};
}

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<AppTableMeta> episodesMeta(const AppProvider& app) {
    auto meta = WorkListColumns::tableMeta(EnumTableType::full, HIS_LOCAL::episodeColumns());
    meta->filter = std::make_shared<BaseFilter>(episodesFilter(loggedPractitionerId(app)));
    meta->fetch = pageSource([](BaseFilter f) { return EncounterRepoImpl::instance().searchEpisode(f); });
    meta->itemCount = 10;
    meta->onDoubleTap = onRow<Episode>(&HIS_LOCAL::openEpisode);
    return meta;
}

DayRangeTableTab* makeEpisodesTab(AppProvider& app, std::string dateRange, QWidget* parent) {
    AppProvider* held = &app;
    // The range only renews the grid.
    auto* tab = new DayRangeTableTab(std::move(dateRange), [held](const std::string&) { return episodesMeta(*held); }, parent);
    tab->setObjectName(QStringLiteral("episodesTab"));
    tab->setTableName(QStringLiteral("emr_tab_view_episodes_table"));
    return tab;
}

std::shared_ptr<AppTableMeta> referralsMeta(int rowCount) {
    auto meta = WorkListColumns::tableMeta(EnumTableType::full, HIS_LOCAL::referralColumns());
    meta->showSearch = false;
    meta->itemCount = rowCount;
    meta->page = 0;
    meta->totalCount = rowCount;
    meta->rowActions = &HIS_LOCAL::referralActions;
    return meta;
}

DayRangeTableTab* makeReferralsTab(const EmrOrderListProvider& list, QWidget* parent) {
    const EmrOrderListProvider* held = &list;
    auto* tab = new DayRangeTableTab({}, [held](const std::string&) { return referralsMeta(int(held->referrals().size())); }, parent);
    tab->setRowsFor([held] {
        TableRows rows;
        for (const auto& referral : held->referrals()) rows.push_back(TableRow::of(referral));
        return rows;
    });
    tab->setObjectName(QStringLiteral("referralsTab"));
    tab->setTableName(QStringLiteral("emr_tab_view_referrals_table"));
    tab->setBuiltAfreshWhenShown(true);
    return tab;
}

} // namespace his
