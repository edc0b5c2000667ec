/*
 * Shows a strip of consecutive day cells with a month label, two arrows and a pop-up grid of
 * months. Two values steer it: state_ decides which days are in the strip, while date_, set by the
 * constructor and sync(), decides the month label and the highlighted cell. A tap on an arrow or a
 * day goes through state_, redraws the strip and is reported through onChange_. The highlight
 * follows only when the owner answers with sync(), so an owner that ignores the callback keeps the
 * old date marked.
 */
#include "ui/common/calendar/app_linear_calendar.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "core/base/date_extensions.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kGridWidth = 320;
constexpr int kGridRow = 40;
// The grid opens left of and below the press.
constexpr QPoint kGridOffset{-300, 20};

QString patternText(const DateTime& value, std::string_view pattern) {
    return QString::fromStdString(DateTimeFormatting::formatPattern(value, pattern));
}

} // namespace HIS_LOCAL
} // namespace

// ---- StripDayCell

StripDayCell::StripDayCell(const DateTime& day, bool chosen, QWidget* parent)
    : QAbstractButton(parent), day_(day), chosen_(chosen) {
    setObjectName(QStringLiteral("stripDay"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // paintEvent draws dayText() itself; this only gives the button the same text.
    setText(dayText());
}

QString StripDayCell::dayText() const { return HIS_LOCAL::patternText(day_, "dd"); }

// Weekdays count from 1 and the keys from 0, so weekday 1 takes entry 0 and weekday 7 takes entry
// 6.
QString StripDayCell::weekdayText() const { return translate(shortWeekdayKeys()[std::size_t(day_.weekday() - 1) % 7]); }

QSize StripDayCell::sizeHint() const { return {48, 48}; }

void StripDayCell::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (chosen_) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.rowHighlight);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), t.radius.lg, t.radius.lg);
    }
    // The lower half takes the odd pixel: a height of 49 splits into 24 and 25.
    const QRect top(0, 0, width(), height() / 2), bottom(0, height() / 2, width(), height() - height() / 2);
    theme::TextStyle bold = t.titleSmall;
    p.setPen(t.primaryTone);
    p.setFont(theme::fontFor(t, bold));
    p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, dayText());
    p.setPen(t.mutedText);
    p.setFont(theme::fontFor(t, t.labelSmall));
    p.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, weekdayText());
}

// ---- StripMonthGrid

StripMonthGrid::StripMonthGrid(int selectedMonth, std::function<void(int)> onChoose, QWidget* window)
    : QFrame(window) {
    setObjectName(QStringLiteral("stripMonthGrid"));
    const auto& t = theme::current();
    setFixedWidth(HIS_LOCAL::kGridWidth);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(t.space.sm, t.space.sm, t.space.sm, t.space.sm);
    grid->setSpacing(t.space.xs);
    const QStringList& names = months();
    for (int m = 1; m <= 12; ++m) {
        // value() gives an empty name instead of reading past the end if the list is shorter than
        // twelve.
        auto* cell = new DateGridCell(names.value(m - 1), m, m == selectedMonth, false, this);
        cell->setObjectName(QStringLiteral("stripMonth"));
        cell->setFixedHeight(HIS_LOCAL::kGridRow);
        connect(cell, &QAbstractButton::clicked, this, [onChoose, m] { onChoose(m); });
        // Four months to a row: month 6 lands in row 1, column 1, counted from 0.
        grid->addWidget(cell, (m - 1) / 4, (m - 1) % 4);
    }
    // The grid lies in no layout, and onTapMonth needs its real size to place it before it is
    // shown.
    adjustSize();
}

// ---- AppLinearCalendar

AppLinearCalendar::AppLinearCalendar(DateTime date, std::function<void(const DateTime&)> onChange, QWidget* parent)
    : QWidget(parent), date_(date), onChange_(std::move(onChange)), state_(date) {
    setObjectName(QStringLiteral("appLinearCalendar"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* month = new QLabel(this);
    month->setObjectName(QStringLiteral("stripMonthButton"));
    month->setCursor(Qt::PointingHandCursor);
    month->setAlignment(Qt::AlignCenter);
    month->setMargin(t.space.sm);
    month->setFont(theme::fontFor(t, t.titleSmall));
    month->installEventFilter(this);
    monthButton_ = month;
    row->addWidget(month);
    row->addSpacing(t.space.lg);
    previous_ = new AppIconButton(Glyph::chevronLeft, [this] { onTapLeft(); }, this);
    previous_->setObjectName(QStringLiteral("stripPrevious"));
    row->addWidget(previous_);
    days_ = new QHBoxLayout;
    days_->setSpacing(0);
    row->addLayout(days_, 1);
    next_ = new AppIconButton(Glyph::chevronRight, [this] { onTapRight(); }, this);
    next_->setObjectName(QStringLiteral("stripNext"));
    row->addWidget(next_);
    // Comes last because render() writes into monthButton_ and days_, which must exist by then.
    render();
}

// The grid is a child of the window, not of the calendar, so it would outlive the calendar and
// call back into it.
AppLinearCalendar::~AppLinearCalendar() { closeGrid(); }

QString AppLinearCalendar::monthText() const { return translate(shortMonthKeys()[std::size_t(date_.month() - 1) % 12]); }

void AppLinearCalendar::sync(DateTime date) {
    date_ = date;
    render();
}

// Redraws before telling the owner, so a sync() made inside the callback draws last and its date
// is the one that shows.
void AppLinearCalendar::report(const DateTime& date) {
    render();
    if (onChange_) onChange_(date);
}

// The argument is evaluated first, so state_ has already moved when report() redraws from it.
void AppLinearCalendar::onTapRight() { report(state_.next()); }

void AppLinearCalendar::onTapLeft() { report(state_.previous()); }

// Opens the grid near the press, given in this widget's coordinates, or closes it if it is already
// open.
void AppLinearCalendar::onTapMonth(const QPoint& pressAt) {
    if (grid_) {
        closeGrid();
        return;
    }
    QWidget* host = window();
    grid_ = new StripMonthGrid(state_.selected().month(), [this](int m) { onChooseMonth(m); }, host);
    // Kept inside the window, so that every month can be reached.
    QPoint at = mapTo(host, pressAt) + HIS_LOCAL::kGridOffset;
    // In a window 1000 px wide the 320 px grid may start at 0 to 680: a press at x = 900 opens it
    // at 600, and one at x = 100 would give -200 and is moved to 0. The inner max keeps the upper
    // bound from falling below 0 in a window smaller than the grid.
    at.setX(std::clamp(at.x(), 0, std::max(0, host->width() - grid_->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, host->height() - grid_->height())));
    grid_->move(at);
    grid_->raise();
    grid_->show();
}

// Reports the first day of the chosen month in the year of the strip's selected date. The owner is
// told before state_ moves, so a sync() inside the callback still draws the old days, and the
// final render() is what brings in the new month's.
void AppLinearCalendar::onChooseMonth(int month) {
    const DateTime first = makeLocalDateTime(state_.selected().year(), month, 1).value_or(state_.selected());
    if (onChange_) onChange_(first);
    closeGrid();
    state_.chooseMonth(month);
    render();
}

// Often runs inside the click of one of the grid's own cells, so deletion waits for the event
// loop. The pointer is cleared at once, so the next press opens a new grid.
void AppLinearCalendar::closeGrid() {
    if (grid_) grid_->deleteLater();
    grid_ = nullptr;
}

// Gives the plain label its press handling. A left press is consumed here; other buttons and
// events take the normal way.
bool AppLinearCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == monthButton_ && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            onTapMonth(monthButton_->mapTo(this, press->position().toPoint()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppLinearCalendar::render() {
    // The cast holds because the constructor stores a QLabel in monthButton_.
    static_cast<QLabel*>(monthButton_)->setText(monthText());
    // A cell may be the one reporting its tap: it goes once its click is done.
    for (StripDayCell*& cell : cells_) {
        if (!cell) continue;
        days_->removeWidget(cell);
        // Hidden at once, because deletion comes later and the old cell would otherwise stay
        // visible among the new ones.
        cell->hide();
        cell->deleteLater();
        cell = nullptr;
    }
    for (int i = 0; i < DayStripState::kDays; ++i) {
        const DateTime day = state_.dates()[i];
        auto* cell = new StripDayCell(day, DateTimeFormatting::isSameDay(day, date_), this);
        // The day is captured by value, since the strip's dates may have changed by the time the
        // cell is tapped.
        connect(cell, &QAbstractButton::clicked, this, [this, day] { report(state_.tapDay(day)); });
        days_->addWidget(cell, 1);
        cells_[i] = cell;
    }
}

} // namespace his

#include "moc_app_linear_calendar.cpp"
