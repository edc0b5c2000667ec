/*
 * Puts a title above a time grid with one column per day from first_ to last_. The constructor and
 * setRange() both end in rebuild(), which turns the range into column titles and these into
 * CalendarLayoutData. The first call creates the grid widget and later ones refill it, so the
 * column layout must be in place before the first call.
 */
#include "ui/common/calendar/appointment_calendar_layout.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A column of this width and an hour of this height keep a month readable beside the panel.
constexpr int kDayWidth = 140;
constexpr int kHourHeight = 64;

CalendarLayoutData gridData(const QStringList& titles) {
    CalendarLayoutData data;
    data.startHour = AppointmentCalendarLayout::kFirstHour;
    data.endHour = AppointmentCalendarLayout::kLastHour;
    for (const QString& title : titles) data.headers.push_back(CalendarHeader{title, {}});
    data.style.cellWidth = kDayWidth;
    data.style.cellHeight = kHourHeight;
    return data;
}

} // namespace HIS_LOCAL
} // namespace

AppointmentCalendarLayout::AppointmentCalendarLayout(DateTime firstDay, DateTime lastDay, QWidget* parent)
    : QWidget(parent), first_(firstDay), last_(lastDay), title_(new QLabel(translate("Appointment_calendar"), this)) {
    setObjectName(QStringLiteral("appointmentCalendarLayout"));
    title_->setObjectName(QStringLiteral("appointmentCalendarTitle"));
    theme::follow(title_, [label = title_] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, t.titleMedium));
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    column->addWidget(title_);
    rebuild();
}

QStringList AppointmentCalendarLayout::dayTitles() const {
    QStringList titles;
    // Both ends are cut to the start of their local day, so the last day counts whatever its hour:
    // 30 January 15:00 to 1 February 09:00 gives 01-30, 01-31 and 02-01. A last day before the
    // first gives no titles.
    const DateTime end = last_.toLocal().startOfDay();
    for (DateTime day = first_.toLocal().startOfDay(); day <= end; day = day.addDays(1))
        titles << QStringLiteral("%1-%2").arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.day(), 2, 10, QLatin1Char('0'));
    return titles;
}

void AppointmentCalendarLayout::setRange(DateTime firstDay, DateTime lastDay) {
    // Leaving early keeps the grid's scroll position, which a rebuild would reset.
    if (first_.sameFields(firstDay) && last_.sameFields(lastDay)) return;
    first_ = firstDay;
    last_ = lastDay;
    rebuild();
}

void AppointmentCalendarLayout::rebuild() {
    CalendarLayoutData data = HIS_LOCAL::gridData(dayTitles());
    if (calendar_) {
        calendar_->rebuild(std::move(data));
        return;
    }
    calendar_ = new CalendarLayout(std::move(data), this);
    calendar_->setObjectName(QStringLiteral("appointmentCalendarGrid"));
    layout()->addWidget(calendar_);
    // The cast holds because the constructor installs a QVBoxLayout. The stretch gives the grid
    // the spare height.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(calendar_, 1);
}

} // namespace his

#include "moc_appointment_calendar_layout.cpp"
