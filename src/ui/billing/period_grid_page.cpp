/*
 * Lays out the page shared by billing lists over a period, with a chooser card above a card whose
 * RebuildHost holds the grid. Dates picked in the calendar go to the BillingPeriod, and its
 * changed signal comes back here. The host gets a new revision only if the period's grid key
 * differs from the one on view. The grid is made by the caller's builder, so the caller decides
 * what its callbacks reach and has to drop it in time.
 */
#include "ui/billing/period_grid_page.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QPointer>
#include <QVBoxLayout>

#include "core/billing/billing_period.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

// The cast gives null as well when the host's child is some widget other than an AppTable.
AppTable* PeriodGridPage::table() const { return gridHost ? qobject_cast<AppTable*>(gridHost->child()) : nullptr; }

// A plain delete takes effect before this returns, where deleteLater would leave the grid alive
// for a while. With the pointer cleared, table() answers null and a second call does nothing.
void PeriodGridPage::dropGrid() {
    delete gridHost;
    gridHost = nullptr;
}

AppSimpleCalendar* addPeriodCard(QVBoxLayout* column, QWidget* content, const QString& name, const DateTime& start,
                                 std::function<void(const DateTime& start, const DateTime& end)> onPeriod) {
    const auto& t = theme::current();
    auto* periodCard = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    periodCard->setObjectName(name + QStringLiteral("PeriodCard"));
    auto* calendar = new AppSimpleCalendar(start, std::nullopt, std::move(onPeriod), periodCard);
    calendar->setObjectName(name + QStringLiteral("Calendar"));
    periodCard->setChild(calendar);
    column->addWidget(periodCard, 0, Qt::AlignLeft);
    column->addSpacing(t.space.sm);
    return calendar;
}

PeriodGridPage buildPeriodGridPage(QWidget* screen, BillingPeriod& period, const QString& name, int gridMinimumHeight,
                                   std::function<QWidget*(QWidget* parent)> buildGrid) {
    const auto& t = theme::current();
    PeriodGridPage parts;
    ScrollingColumn page(screen, name + QStringLiteral("Scroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    // The calendar belongs to the screen's widgets and can outlive a period that is a member of
    // the screen, so the callbacks hold a guarded pointer that turns null with it.
    QPointer<BillingPeriod> holder(&period);
    parts.calendar =
        addPeriodCard(column, content, name, period.startDate(), [holder](const DateTime& start, const DateTime& end) {
            if (holder) holder->onChangeDateValue(start, end);
        });

    auto* gridCard = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    gridCard->setObjectName(name + QStringLiteral("GridCard"));
    auto* host = new RebuildHost(std::move(buildGrid), 0, gridCard);
    host->setObjectName(name + QStringLiteral("GridHost"));
    host->setMinimumHeight(gridMinimumHeight);
    gridCard->setChild(host);
    column->addWidget(gridCard);
    column->addStretch(1);
    page.finish();
    parts.gridHost = host;

    // The key of the grid on view, and the revision that builds the next one.
    struct Shown {
        std::string key;
        int revision = 0;
    };
    // Shared because the slot is a non-mutable lambda and could not change a copy captured by
    // value. Revision 0 matches the one the host was created with.
    auto shown = std::make_shared<Shown>(Shown{period.gridKey(), 0});
    QPointer<RebuildHost> grid(host);
    // With key A on view, a change that still gives A is ignored; a change to B stores B and sets
    // revision 1. The host is the context object, so deleting it also ends this connection.
    QObject::connect(&period, &BillingPeriod::changed, host, [holder, grid, shown] {
        if (!holder || !grid || shown->key == holder->gridKey()) return;
        shown->key = holder->gridKey();
        grid->setRevision(++shown->revision);
    });
    return parts;
}

} // namespace his
