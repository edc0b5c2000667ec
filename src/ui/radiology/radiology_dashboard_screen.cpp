/*
 * Shows a calendar inside a card and ties it to the provider that holds the period. A period
 * chosen in the calendar goes through its callback to the provider, and the provider's changed
 * signal runs render, which passes the start date back to the calendar.
 */
#include "ui/radiology/radiology_dashboard_screen.h"

#include <QVBoxLayout>

#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/theme/theme.h"

namespace his {

RadiologyDashboardScreen::RadiologyDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("radiologyDashboardScreen"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(0);
    card_ = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("radiologyDashboardCard"));
    calendar_ = new AppSimpleCalendar(provider_.startDate(), std::nullopt,
                                      [this](const DateTime& start, const DateTime& end) { provider_.onChangeDate(start, end); },
                                      card_);
    calendar_->setObjectName(QStringLiteral("radiologyDashboardCalendar"));
    card_->setChild(calendar_);
    column->addWidget(card_, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Connected once calendar_ is set, since render uses it without a null check.
    connect(&provider_, &RadiologyDashboardProvider::changed, this, &RadiologyDashboardScreen::render);
}

void RadiologyDashboardScreen::render() { calendar_->sync(provider_.startDate()); }

} // namespace his

#include "moc_radiology_dashboard_screen.cpp"
