/*
 * Lets the user choose a period on two month panels side by side and answers it from a modal
 * dialog. A tapped day goes through the panel's own provider to a callback that sets the start or
 * the end in the shared range provider. That provider's change signal makes the content hand the
 * range back to both panels and rewrite the summary line. A panel redraw replaces its day and
 * month widgets, so pointers to them last only until the next one. Applying packs the two dates
 * into a map, which closes the surface and is unpacked again by the awaiting function.
 */
#include "ui/common/calendar/range_date_picker.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVariantMap>

#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/date_field_parts.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Two panels of this width take 600 of the dialog's fixed 630, leaving 30 for the margins, the
// spacing and the rule between them.
constexpr int kPanelWidth = 300;
// Six rows of 36 take 216, which leaves 43 for the five gaps between them; a taller grid scrolls.
constexpr int kDayGridHeight = 259;
constexpr int kChipRowHeight = 25;
// A column is about 42 wide (300 / 7) and its circle 36, so a strip of 16 runs from x = 26 to the
// right edge. It starts under the circle and closes the gap to the next cell.
constexpr int kEndStrip = 16;
// The tint of the days between the ends: the accent at 30 %.
constexpr int kRangeAlpha = 77;

// Works on a copy of the style, so the theme's own weight stays as it is.
QFont font(const theme::TextStyle& style, int weight) {
    theme::TextStyle s = style;
    s.weight = weight;
    return theme::fontFor(theme::current(), s);
}

// The area takes ownership of the content, which is why callers may create it without a parent.
// Being resizable, it stretches the content to its own width, and the day columns share that
// width.
QScrollArea* scrollingArea(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

QString dateText(const DateTime& value) {
    return QString::fromStdString(DateTimeFormatting::toStringFormatted(value, "yyyy-MM-dd"));
}

// Writing and reading the answer both take their keys from here, so the two sides cannot drift
// apart.
QString answerKey(bool start) { return start ? QStringLiteral("start") : QStringLiteral("end"); }

// "You selected from <start> to <end>(<days> day)", the two dates passed through `emphasis`.
QString summary(const AppDateRangePickerProvider& range, const std::function<QString(const QString&)>& emphasis) {
    // The callback lets one sentence serve as plain text and as rich text; it sees just the dates,
    // not the words around them.
    return QStringLiteral("You selected from ") + emphasis(dateText(range.start())) + QStringLiteral(" to ") +
           emphasis(dateText(range.end())) + QStringLiteral("(") + QString::number(range.days()) + QStringLiteral(" ") +
           translate("Day").toLower() + QStringLiteral(")");
}

// Gives a period only when both dates can be read. No answer at all, or one unreadable date, gives
// nothing rather than half a period. An answer that is not a map turns into an empty one, so both
// lookups find no value.
std::optional<CalendarPeriod> readPeriod(const std::optional<QVariant>& answer) {
    if (!answer) return std::nullopt;
    const QVariantMap map = answer->toMap();
    const std::optional<DateTime> start = readDateTimeAnswer(map.value(answerKey(true)));
    const std::optional<DateTime> end = readDateTimeAnswer(map.value(answerKey(false)));
    if (!start || !end) return std::nullopt;
    return CalendarPeriod{*start, *end};
}

} // namespace HIS_LOCAL
} // namespace

// ---- DayCardView

DayCardView::DayCardView(DayCard card, QWidget* parent) : QAbstractButton(parent), card_(std::move(card)) {
    setObjectName(QStringLiteral("rangeDay"));
    // The paint handler draws text(), so the number set here is the one shown.
    setText(QString::number(card_.day.day()));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The width follows the grid column while the height stays at the size hint's 36, which the
    // blank cells repeat.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Selection is tested first, so a selected day gets the full accent even when it also lies in the
// range.
QColor DayCardView::fillColor() const {
    const QColor accent = theme::current().accent;
    if (card_.isSelected) return accent;
    if (card_.isInRange) return theme::withAlpha(accent, HIS_LOCAL::kRangeAlpha);
    return Qt::transparent;
}

QSize DayCardView::sizeHint() const { return {36, 36}; }

// Paints from back to front: the strip that links an end to the range, then the day's own shape,
// then the number. Another order would let the tint cover the circle or the text.
void DayCardView::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // An end that is not marked as selected gets a transparent strip, so the branches below leave
    // no visible trace for it.
    const QColor joint = card_.isSelected ? theme::withAlpha(t.accent, HIS_LOCAL::kRangeAlpha) : QColor(Qt::transparent);
    // A day that is both ends has no single side to link to, so the tint fills the whole cell
    // behind the circle.
    if (card_.isRangeStart && card_.isRangeEnd) {
        p.fillRect(rect(), joint);
    } else if (card_.isRangeStart) {
        // The start is linked on its right, towards the later days; the end below mirrors this on
        // its left.
        p.fillRect(QRect(width() - HIS_LOCAL::kEndStrip, 0, HIS_LOCAL::kEndStrip, height()), joint);
    } else if (card_.isRangeEnd) {
        p.fillRect(QRect(0, 0, HIS_LOCAL::kEndStrip, height()), joint);
    }
    p.setBrush(fillColor());
    // Days in the range are full rectangles. The grid has no horizontal spacing, so neighbours
    // touch and read as one band.
    if (card_.isInRange) {
        p.drawRect(rect());
    } else {
        // The circle takes the shorter side and is centred: in a cell of 42 by 36 it is 36 wide
        // and starts at x = 3.
        const int side = qMin(width(), height());
        p.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
    }
    p.setPen(card_.isSelected ? t.onSecondary : t.deepText);
    p.setFont(HIS_LOCAL::font(t.bodySmall, 600));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- MonthCardView

MonthCardView::MonthCardView(MonthCard card, QWidget* parent) : QAbstractButton(parent), card_(std::move(card)) {
    setObjectName(QStringLiteral("rangeMonth"));
    setText(QString::fromStdString(card_.label));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(HIS_LOCAL::kChipRowHeight);
}

QSize MonthCardView::sizeHint() const { return {44, HIS_LOCAL::kChipRowHeight}; }

void MonthCardView::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.accent, t.space.hairline));
    p.setBrush(card_.isSelected ? t.accent : QColor(Qt::transparent));
    // The outline is drawn centred on its path, so half a pixel of inset keeps a one-pixel line
    // inside the widget. For 44 by 25 the path runs from 0.5 to 43.5 and from 0.5 to 24.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.sm, t.radius.sm);
    p.setPen(card_.isSelected ? t.onSecondary : t.deepText);
    p.setFont(HIS_LOCAL::font(t.bodySmall, 600));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- AppCalendarDialog

AppCalendarDialog::AppCalendarDialog(DateTime date, DateTime otherDate, bool isStart,
                                     std::function<void(const DateTime&)> onSelect, QWidget* parent)
    : QWidget(parent), date_(date), otherDate_(otherDate), isStart_(isStart), provider_(std::move(onSelect)) {
    setObjectName(isStart ? QStringLiteral("rangeStartPanel") : QStringLiteral("rangeEndPanel"));
    setFixedWidth(HIS_LOCAL::kPanelWidth);
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* weekdays = new QHBoxLayout;
    weekdays->setSpacing(0);
    for (const char* name : AppCalendarProvider::weekdayLabels()) {
        // Takes the first character alone, so a label such as "Mon" would show as "M".
        auto* label = new QLabel(QString::fromLatin1(name, 1), this);
        label->setObjectName(QStringLiteral("rangeWeekday"));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(HIS_LOCAL::font(t.bodySmall, 700));
        // Equal stretch without spacing gives the initials the same column widths as the day grid
        // below.
        weekdays->addWidget(label, 1);
    }
    column->addLayout(weekdays);
    days_ = new QWidget;
    dayGrid_ = new QGridLayout(days_);
    dayGrid_->setContentsMargins(0, 0, 0, 0);
    dayGrid_->setHorizontalSpacing(0);
    dayGrid_->setVerticalSpacing(t.space.md);
    // Keeps the rows of a short month together at the top instead of spreading them over the fixed
    // height.
    dayGrid_->setAlignment(Qt::AlignTop);
    auto* dayArea = HIS_LOCAL::scrollingArea(days_, this);
    dayArea->setFixedHeight(HIS_LOCAL::kDayGridHeight);
    dayArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(dayArea);
    chips_ = new QWidget;
    chipRow_ = new QHBoxLayout(chips_);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(t.space.sm);
    auto* chipArea = HIS_LOCAL::scrollingArea(chips_, this);
    chipArea->setFixedHeight(HIS_LOCAL::kChipRowHeight);
    chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar here would take its height out of the 25-pixel row and cut into the chips.
    chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(chipArea);
    connect(&provider_, &AppCalendarProvider::changed, this, &AppCalendarDialog::render);
    // Connecting draws nothing by itself, so the first cards are built here, once both layouts
    // exist.
    render();
}

// Stores the ends and redraws without touching the panel's provider. No tap is reported back, so
// an update from the dialog does not set the range a second time.
void AppCalendarDialog::setRange(const DateTime& date, const DateTime& otherDate) {
    date_ = date;
    otherDate_ = otherDate;
    render();
}


// Searches the cards of the month on show; blank cells are not among them. Day 31 in a month of 30
// days gives null. The pointer is good until the next redraw.
DayCardView* AppCalendarDialog::dayView(int dayOfMonth) const {
    for (DayCardView* view : dayViews())
        if (view->dayOfMonth() == dayOfMonth) return view;
    return nullptr;
}


namespace {
namespace HIS_LOCAL {
// Empties a layout; a cell may be the one reporting its tap, so the cells go once it is done.
void clearCells(QLayout* layout) {
    // takeAt() hands the item over to the caller, so the item is deleted here apart from its
    // widget. A stretch has no widget, and only its item goes.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop; without hiding, the old cards would stay visible
            // among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}
} // namespace HIS_LOCAL
} // namespace

// Rebuilds the day grid and the chips from the provider and the two stored ends. It can run inside
// the click of a card it is replacing, so the old widgets are scheduled for deletion, while the
// lists of pointers are emptied at once.
void AppCalendarDialog::render() {
    HIS_LOCAL::clearCells(dayGrid_);
    dayViews_.clear();
    monthViews_.clear();
    const auto& cells = provider_.days();
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        QWidget* cell;
        if (cells[i]) {
            auto* day = new DayCardView(provider_.dayCard(*cells[i], date_, otherDate_, isStart_), days_);
            dayViews_.push_back(day);
            // The handler runs long after this loop, so it holds its own copy of the date rather
            // than a reference into the provider's cells.
            const DateTime tapped = cells[i]->startOfDay();
            connect(day, &QAbstractButton::clicked, this, [this, tapped] { provider_.onChangeSelectedDate(tapped); });
            cell = day;
        } else {
            cell = new QWidget(days_);
            cell->setObjectName(QStringLiteral("rangeBlank"));
            // The same height as a day card, so blanks line up with the days in their row.
            cell->setFixedHeight(36);
        }
        // Seven cells make a row: index 9 lands in row 1, column 2, both counted from 0.
        dayGrid_->addWidget(cell, i / 7, i % 7);
    }
    for (int c = 0; c < 7; ++c) dayGrid_->setColumnStretch(c, 1);

    HIS_LOCAL::clearCells(chipRow_);
    for (const MonthCard& card : provider_.monthCards()) {
        auto* chip = new MonthCardView(card, chips_);
        monthViews_.push_back(chip);
        const DateTime month = card.month;
        connect(chip, &QAbstractButton::clicked, this, [this, month] { provider_.onChangeSelectedMonth(month); });
        chipRow_->addWidget(chip);
    }
    // Takes up the spare width, so the chips stay packed to the left. It is cleared with them on
    // the next redraw, so stretches do not pile up.
    chipRow_->addStretch(1);
}

// ---- the dialog

namespace range_picker_detail {

RangeDatePickerContent::RangeDatePickerContent(ModalSurface* surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
    setObjectName(QStringLiteral("rangeDatePicker"));
    const auto& t = theme::current();
    setFixedSize(630, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.sm, t.space.sm, t.space.sm, t.space.sm);
    auto* panels = new QHBoxLayout;
    // Builds one half of the dialog, from title to panel. It captures by reference, which is fine
    // because it is called only within this constructor.
    const auto side = [&](bool start) {
        auto* part = new QVBoxLayout;
        auto* title = new QLabel(translate(start ? "Start_date" : "End_date"), this);
        title->setObjectName(start ? QStringLiteral("rangeStartTitle") : QStringLiteral("rangeEndTitle"));
        title->setFont(HIS_LOCAL::font(t.titleMedium, t.titleMedium.weight));
        part->addWidget(title);
        part->addWidget(new AppDivider(1, this));
        // A panel takes the end it chooses first and the other end second, so the end panel gets
        // the two dates swapped.
        auto* panel = new AppCalendarDialog(
            start ? provider_.start() : provider_.end(), start ? provider_.end() : provider_.start(), start,
            [this, start](const DateTime& day) {
                // Just routes the day to its end; the order of the two dates is tested in apply().
                if (start)
                    provider_.setStart(day);
                else
                    provider_.setEnd(day);
            },
            this);
        part->addWidget(panel);
        part->addStretch(1);
        panels->addLayout(part);
        return panel;
    };
    start_ = side(true);
    auto* line = new QFrame(this);
    line->setFixedSize(t.space.hairline, 340);
    line->setProperty("role", QStringLiteral("rule"));
    panels->addWidget(line, 0, Qt::AlignVCenter);
    end_ = side(false);
    column->addLayout(panels, 1);

    auto* bottom = new QHBoxLayout;
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("rangeSummary"));
    // The summary carries span tags around the dates, which must be rendered rather than shown as
    // text.
    summary_->setTextFormat(Qt::RichText);
    summary_->setFont(HIS_LOCAL::font(t.bodyMedium, t.bodyMedium.weight));
    bottom->addWidget(summary_, 1);
    // The local button hides the method of the same name, hence the explicit this-> in its
    // handler.
    auto* apply = new AppOutlinedButton(translate("Apply"), [this] { this->apply(); }, this);
    apply->setObjectName(QStringLiteral("rangeApply"));
    apply->setBorderRole(&theme::Tokens::accent);
    apply->setTextRole(&theme::Tokens::primaryTone);
    apply->setPadding(theme::buttonPadding());
    bottom->addWidget(apply);
    column->addLayout(bottom);
    // Connected last, because render() uses both panels and the summary label, which must exist by
    // then.
    connect(&provider_, &AppDateRangePickerProvider::changed, this, &RangeDatePickerContent::render);
    render();
}

// The same sentence as the label, but without its markup.
QString RangeDatePickerContent::summaryText() const {
    return HIS_LOCAL::summary(provider_, [](const QString& text) { return text; });
}

void RangeDatePickerContent::render() {
    // Both panels are updated on a change to either end, since each also draws the other end and
    // the days between.
    start_->setRange(provider_.start(), provider_.end());
    end_->setRange(provider_.end(), provider_.start());
    const QString colour = theme::css(theme::current().primaryTone);
    summary_->setText(HIS_LOCAL::summary(provider_, [&colour](const QString& text) {
        // Both arguments are filled in by one call, so a percent sign in the text is not taken for
        // another placeholder.
        return QStringLiteral("<span style=\"font-weight:700; color:%1;\">%2</span>").arg(colour, text.toHtmlEscaped());
    }));
}

void RangeDatePickerContent::apply() {
    // A refused range leaves through this branch without closing the surface, so the choice stays
    // and can be corrected.
    if (!provider_.canApply()) {
        PopupFactory::showInfo(surface_, QStringLiteral("Start date should be before end date"));
        return;
    }
    QVariantMap answer;
    answer.insert(HIS_LOCAL::answerKey(true), dateTimeAnswer(provider_.start()));
    answer.insert(HIS_LOCAL::answerKey(false), dateTimeAnswer(provider_.end()));
    // Closes the surface with the map as its answer, which showRangeDatePicker() is waiting for.
    surface_->leave(answer);
}

} // namespace range_picker_detail

QCoro::Task<std::optional<CalendarPeriod>> showRangeDatePicker(QWidget* parent) {
    auto* surface = new ModalSurface(parent);
    surface->setObjectName(QStringLiteral("rangeDatePickerSurface"));
    surface->panelLayout()->addWidget(new range_picker_detail::RangeDatePickerContent(surface, surface->panel()));
    const std::optional<QVariant> answer = co_await showModal(surface);
    // Closing without applying brings no answer, and readPeriod() turns that into an empty result.
    co_return HIS_LOCAL::readPeriod(answer);
}

} // namespace his

#include "moc_range_date_picker.cpp"
