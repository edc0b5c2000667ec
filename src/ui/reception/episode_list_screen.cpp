/*
 * Builds a screen with a period chooser in one card and a searchable grid of episodes in another,
 * both in one scrolling column. tableMeta() gathers what the grid needs: the columns, the first
 * filter, the search call and the row action. The two cards work apart: a chosen period goes
 * through onChangeDate to day_ and back to the calendar, while a double tap goes through
 * openEpisode to the tabs port.
 */
#include "ui/reception/episode_list_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/work_list_tabs.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/common/scrolling_column.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using E = Episode;

// Works on its own copy and returns it, so a width can be set inside the column list's braces.
AppTableColumnMeta sized(AppTableColumnMeta column, double width) {
    column.width = width;
    return column;
}

TableColumns episodeColumns() {
    // Built on the first call and shared by later ones, so a later change in the colour table does
    // not reach it. The labels below are read on each call.
    static const ColorTable colors = lowerCaseCodes(episodeStatusColor());
    AppTableColumnMeta number = readOnlyColumn("", "№", K::rowIndex, 40);
    number.disableSearch = true;
    AppTableColumnMeta status = recordColumn<E>("status", "Episode_status", &E::status, K::status);
    status.colors = colors;
    status.labels = episodeStatus();
    // The practitioner accessor gives no value for an episode without one instead of following a
    // null. The next encounter date is worked out against the clock each time its accessor runs,
    // not once when the columns are built.
    return {
        {0, std::move(number)},
        {10, sized(recordColumn<E>("title", "Title", &E::title), 200)},
        {3, recordColumn<E>("plannedStartDate", "Planned_start_date", &E::plannedStartDate, K::datetime)},
        {4, recordColumn<E>("plannedEndDate", "Planned_end_date", &E::plannedEndDate, K::datetime)},
        {7, std::move(status)},
        {8, sized(recordColumn<E>("practitioner/fullName", "Responsible_practitioner",
                                  [](const E& e) { return e.practitioner ? std::optional(e.practitioner->fullName()) : std::nullopt; }),
                  200)},
        {9, recordColumn<E>("nextEncounterDate", "Next_encounter_date",
                            [](const E& e) { return e.nextEncounterDate(Clock::now()); }, K::datetime)},
    };
}

void openEpisode(const E& episode) {
    const WorkListTabAddress tab = episodeTabOf(episode);
    Ports::tabs().addTab(tab.title, tab.path);
}

} // namespace HIS_LOCAL
} // namespace

// day_ is set to the present moment first, since the calendar below is built from it.
EpisodeListScreen::EpisodeListScreen(QWidget* parent) : QWidget(parent), day_(Clock::now()) {
    setObjectName(QStringLiteral("episodeListScreen"));
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("episodeListScroll"), t.space.md);
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    auto* periodCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    periodCard->setObjectName(QStringLiteral("episodeListPeriodCard"));
    QPointer<EpisodeListScreen> self(this);
    calendar_ = new AppSimpleCalendar(
        day_, std::nullopt,
        [self](const DateTime& start, const DateTime& end) {
            if (self) self->onChangeDate(start, end);
        },
        periodCard);
    calendar_->setObjectName(QStringLiteral("episodeListCalendar"));
    periodCard->setChild(calendar_);
    // The alignment keeps this card at its own width; the grid card, added without one, takes the
    // column's whole width.
    column->addWidget(periodCard, 0, Qt::AlignLeft);

    auto* gridCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    gridCard->setObjectName(QStringLiteral("episodeListGridCard"));
    table_ = new AppTable(tableMeta(), {}, gridCard);
    table_->setObjectName(QStringLiteral("episodeListGrid"));
    gridCard->setChild(table_);
    // Ten rows, the header search and the pager stay in view inside the scrolling column.
    table_->setMinimumHeight(kGridMinimumHeight);
    column->addWidget(gridCard);
    // Takes up spare height below the cards.
    column->addStretch(1);
    page.finish();
}

BaseFilter EpisodeListScreen::getFilter() {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setSort(false, "dateCreated");
    return filter;
}

// The end of the period is ignored. calendar_ is null until the calendar's constructor has
// returned, so a callback made from inside it would only store the day.
void EpisodeListScreen::onChangeDate(const DateTime& start, const DateTime&) {
    day_ = start;
    if (calendar_) calendar_->sync(day_);
}

std::shared_ptr<AppTableMeta> EpisodeListScreen::tableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->tableKey = kTableKey;
    // Set apart from the filter's range: the first search asks for 100 rows, while this is 10.
    meta->itemCount = kRowsPerPage;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->filter = std::make_shared<BaseFilter>(getFilter());
    meta->fetch = pageSource([](BaseFilter f) { return EncounterRepoImpl::instance().searchEpisode(f); });
    meta->columns = HIS_LOCAL::episodeColumns();
    // A free function that uses nothing of the screen, so it needs no QPointer guard, unlike the
    // calendar's callback.
    meta->onDoubleTap = onRow<Episode>(&HIS_LOCAL::openEpisode);
    return meta;
}

} // namespace his

#include "moc_episode_list_screen.cpp"
