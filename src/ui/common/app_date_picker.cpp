/*
 * Offers a calendar for choosing a day, a smaller one for choosing month and year, and a form
 * field that opens the first. Both calendars are plain widgets that report through a callback; the
 * coroutines place them in a modal surface and turn that callback into the surface's answer. Each
 * calendar keeps one shown date, moves it with the arrows and builds its cells anew from it in
 * render(). The day calendar also keeps a list of cell texts, which has to be generated again
 * before render() whenever the month changes.
 */
#include "ui/common/app_date_picker.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"

namespace his {

namespace {
namespace HIS_LOCAL {

QFont bodyFont(int weight = 500) {
    theme::TextStyle style = theme::current().bodySmall;
    style.weight = weight;
    return theme::fontFor(theme::current(), style);
}

AppIconButton* arrowButton(uint glyph, const QString& name, std::function<void()> onTap, QWidget* parent) {
    auto* b = new AppIconButton(glyph, std::move(onTap),
                                AppIconButton::Options{theme::current().primaryTone, 18, 28, 28, {}}, parent);
    b->setObjectName(name);
    return b;
}

// The title row of both dialogs: the face at the start, the two arrows at the end.
QHBoxLayout* titleRow(QWidget* face, AppIconButton* previous, AppIconButton* next) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(face);
    row->addStretch(1);
    row->addWidget(previous);
    row->addWidget(next);
    return row;
}

} // namespace HIS_LOCAL
} // namespace

// ---- DateGridCell

DateGridCell::DateGridCell(const QString& text, int value, bool chosen, bool round, QWidget* parent)
    : QAbstractButton(parent), value_(value), chosen_(chosen), round_(round) {
    setText(text);
    setFont(HIS_LOCAL::bodyFont(chosen ? 700 : 500));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The shape picks the accent: round day cells use the secondary colour, square month cells the
// primary tone. The text colour in paintEvent() makes the same choice and has to change along with
// it.
QColor DateGridCell::fillColor() const {
    const auto& t = theme::current();
    if (!chosen_) return t.datePicker;
    return round_ ? t.secondary : t.primaryTone;
}

QSize DateGridCell::sizeHint() const { return round_ ? QSize(36, 36) : QSize(64, 40); }

void DateGridCell::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    if (round_) {
        // The circle takes the shorter side less 2 and is centred: a cell of 40 × 36 gives a
        // diameter of 34, placed 3 from the left and 1 from the top.
        const int side = qMin(width(), height()) - 2;
        p.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
    } else {
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
    }
    p.setPen(chosen_ ? (round_ ? t.onSecondary : t.onPrimary) : t.primaryTone);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- CustomDatePickerDialog

CustomDatePickerDialog::CustomDatePickerDialog(const DateTime& initialDate,
                                               std::function<void(const DateTime&)> onSelect, QWidget* parent)
    : QWidget(parent), shownDate_(initialDate), onSelect_(std::move(onSelect)), language_(interfaceLanguage()) {
    setObjectName(QStringLiteral("customDatePickerDialog"));
    setFixedWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    title_ = new AppTextButton(QString(), [this] { chooseMonth(); }, this);
    title_->setObjectName(QStringLiteral("datePickerTitle"));
    title_->setTextColor(theme::current().primaryTone);
    column->addLayout(HIS_LOCAL::titleRow(
        title_, HIS_LOCAL::arrowButton(Glyph::chevronLeft, QStringLiteral("datePickerPreviousMonth"),
                                       [this] { decrementMonth(); }, this),
        HIS_LOCAL::arrowButton(Glyph::chevronRight, QStringLiteral("datePickerNextMonth"),
                               [this] { incrementMonth(); }, this)));
    column->addWidget(new AppDivider(1, this));
    weekdayRow_ = new QWidget(this);
    auto* weekdays = new QHBoxLayout(weekdayRow_);
    weekdays->setContentsMargins(0, 0, 0, 0);
    weekdays->setSpacing(0);
    // The labels are made once, here; render() replaces the days below them but not this row.
    for (const QString& text : weekdayLabels()) {
        auto* label = new QLabel(text, weekdayRow_);
        label->setObjectName(QStringLiteral("datePickerWeekday"));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(HIS_LOCAL::bodyFont(600));
        weekdays->addWidget(label, 1);
    }
    column->addWidget(weekdayRow_);
    // render() only reads dayCells_, so the list has to be filled first.
    dayCells_ = generateDays(shownDate_);
    render();
}

// Builds the cell texts in reading order, with an empty string for each place before the 1st. If
// the month cannot be formed the list is empty, and so is the grid.
QStringList CustomDatePickerDialog::generateDays(const DateTime& shown) {
    QStringList cells;
    const auto first = makeLocalDateTime(shown.year(), shown.month(), 1);
    if (!first) return cells;
    // One blank for each weekday before the 1st: if that is weekday 3, two blanks go in and day 1
    // lands at index 2, the third column.
    for (int i = 1; i < first->weekday(); ++i) cells << QString();
    const int last = daysInMonth(shown.year(), shown.month());
    for (int d = 1; d <= last; ++d) cells << QString::number(d);
    return cells;
}

QString CustomDatePickerDialog::titleText() const {
    // The names are indexed from 0, months from 1. value() gives an empty string for a missing
    // name, where operator[] would be out of range.
    return currentMonthNames().value(shownDate_.month() - 1) + QStringLiteral(" /") + QString::number(shownDate_.year());
}

QStringList CustomDatePickerDialog::weekdayLabels() const {
    // Monday comes first, in step with the blanks that generateDays() puts before the 1st;
    // changing one order alone would shift the days under wrong labels.
    static const char* const weekdayTextKeys[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // The cut is made after translation, so it counts letters of the shown language: "Wednesday"
    // becomes "We" at width 2.
    const int width = language_ == u"mn" ? 4 : 2;
    QStringList labels;
    for (const char* key : weekdayTextKeys) labels << translate(key).left(width);
    return labels;
}

// Moves the view only and reports nothing to onSelect_. At the turn of the year the month passed
// on is 13 or 0. If no date comes back, the shown date stays and the same month is drawn again.
void CustomDatePickerDialog::moveMonth(int step) {
    if (const auto moved = makeClampedDateTime(shownDate_.year(), shownDate_.month() + step, shownDate_.day()))
        shownDate_ = *moved;
    dayCells_ = generateDays(shownDate_);
    render();
}

void CustomDatePickerDialog::incrementMonth() { moveMonth(1); }
void CustomDatePickerDialog::decrementMonth() { moveMonth(-1); }

void CustomDatePickerDialog::selectDay(int day) {
    // Built from year, month and day alone, so a time of day in the shown date is not passed on to
    // the callback.
    const auto date = makeLocalDateTime(shownDate_.year(), shownDate_.month(), day);
    if (!date) return;
    // The callback may close (and so delete) this dialog.
    QPointer<CustomDatePickerDialog> self(this);
    if (onSelect_) onSelect_(*date);
    if (!self) return;
    // Reached only if the dialog outlived its callback, as when its owner keeps it open; the
    // chosen day is then marked.
    shownDate_ = *date;
    render();
}

void CustomDatePickerDialog::render() {
    title_->setText(titleText());
    title_->updateGeometry();
    // Deleting the old grid takes its cells and its layout along, and Qt removes it from the
    // column, so the new grid added at the end of this method takes its place.
    delete grid_;
    grid_ = new QWidget(this);
    grid_->setObjectName(QStringLiteral("datePickerGrid"));
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(2);
    for (int i = 0; i < dayCells_.size(); ++i) {
        const QString& text = dayCells_[i];
        if (text.isEmpty()) {
            auto* blank = new QWidget(grid_);
            blank->setObjectName(QStringLiteral("datePickerBlank"));
            // Seven cells to a row: index 9 goes to row 1, column 2.
            gridLayout_->addWidget(blank, i / 7, i % 7);
            continue;
        }
        const int day = text.toInt();
        // The mark follows the day number of the shown date, so after a move to another month a
        // day is marked there although the user has not chosen it.
        auto* cell = new DateGridCell(text, day, day == shownDate_.day(), true, grid_);
        cell->setObjectName(QStringLiteral("datePickerDay"));
        connect(cell, &QAbstractButton::clicked, this, [this, day] { selectDay(day); });
        gridLayout_->addWidget(cell, i / 7, i % 7);
    }
    // Equal stretch shares the width among the seven columns, as the weekday labels above share
    // theirs.
    for (int c = 0; c < 7; ++c) gridLayout_->setColumnStretch(c, 1);
    layout()->addWidget(grid_);
}

// Opens the month calendar over this one and shows the month it returns. That answer is the first
// of the month, so the 1st is marked afterwards, whatever day was marked before. Nothing is
// reported to onSelect_, as the user has yet to choose a day.
QCoro::Task<void> CustomDatePickerDialog::chooseMonth() {
    QPointer<CustomDatePickerDialog> self(this);
    auto* surface = new ModalSurface(this);
    surface->setObjectName(QStringLiteral("monthPickerSurface"));
    surface->panelLayout()->addWidget(new date_picker_detail::MonthPickerDialog(
        shownDate_, [surface](const DateTime& date) { surface->leave(dateTimeAnswer(date)); }, surface->panel()));
    const auto answer = co_await showModal(surface);
    // This calendar may have been destroyed while the surface was open, so no member is touched
    // before this test.
    if (!self) co_return;
    const auto chosen = readDateTimeAnswer(answer);
    if (!chosen) co_return;
    shownDate_ = *chosen;
    dayCells_ = generateDays(shownDate_);
    render();
}

// Awaits one choice: a tap on a day closes the surface with that date, and a dismissal gives no
// date. The arrows and the month calendar only change what is shown and do not end the wait.
QCoro::Task<std::optional<DateTime>> showCustomDatePicker(QWidget* parent, DateTime initialDate) {
    auto* surface = new ModalSurface(parent);
    surface->setObjectName(QStringLiteral("datePickerSurface"));
    surface->panelLayout()->addWidget(new CustomDatePickerDialog(
        initialDate, [surface](const DateTime& date) { surface->leave(dateTimeAnswer(date)); }, surface->panel()));
    const auto answer = co_await showModal(surface);
    co_return readDateTimeAnswer(answer);
}

// ---- MonthPickerDialog

namespace date_picker_detail {

MonthPickerDialog::MonthPickerDialog(const DateTime& initialDate, std::function<void(const DateTime&)> onSelect,
                                     QWidget* parent)
    : QWidget(parent), shownDate_(initialDate), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("monthPickerDialog"));
    setFixedWidth(300);
    const int thisYear = Clock::now().year();
    // Next year comes first, then this year and the 119 before it: with 2024 as the current year
    // the menu runs from 2025 down to 1905. The arrows are not bound by this list.
    years_.push_back(thisYear + 1);
    for (int i = 0; i < 120; ++i) years_.push_back(thisYear - i);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    yearFace_ = new QToolButton(this);
    yearFace_->setObjectName(QStringLiteral("monthPickerYear"));
    yearFace_->setPopupMode(QToolButton::InstantPopup);
    yearFace_->setFont(HIS_LOCAL::bodyFont(700));
    menu_ = new QMenu(yearFace_);
    menu_->setObjectName(QStringLiteral("monthPickerYears"));
    menu_->setMaximumSize(120, 200);
    for (int year : years_)
        menu_->addAction(QString::number(year), this, [this, year] { setYear(year); });
    yearFace_->setMenu(menu_);
    column->addLayout(HIS_LOCAL::titleRow(
        yearFace_, HIS_LOCAL::arrowButton(Glyph::chevronLeft, QStringLiteral("monthPickerPreviousYear"),
                                          [this] { setYear(shownDate_.year() - 1); }, this),
        HIS_LOCAL::arrowButton(Glyph::chevronRight, QStringLiteral("monthPickerNextYear"),
                               [this] { setYear(shownDate_.year() + 1); }, this)));
    column->addWidget(new AppDivider(1, this));
    auto* grid = new QWidget(this);
    grid_ = new QGridLayout(grid);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(4);
    column->addWidget(grid);
    render();
}

// Shared by the menu and both arrows. Month and day are kept, and the clamping builder is used
// because 29 February does not exist in every year. If no date results, the old year stays on
// show.
void MonthPickerDialog::setYear(int year) {
    if (const auto moved = makeClampedDateTime(year, shownDate_.month(), shownDate_.day())) shownDate_ = *moved;
    render();
}

void MonthPickerDialog::selectMonth(int month) {
    // The first day stands for the whole month. The shown date is left alone, as the answer
    // travels through the callback.
    const auto date = makeLocalDateTime(shownDate_.year(), month, 1);
    if (date && onSelect_) onSelect_(*date);
}

void MonthPickerDialog::render() {
    yearFace_->setText(QString::number(shownDate_.year()));
    // A deleted widget leaves its layout by itself; the list is cleared right after, so that the
    // next call does not delete the same cells again.
    for (DateGridCell* cell : cells_) delete cell;
    cells_.clear();
    const QStringList names = currentMonthNames();
    for (int m = 1; m <= 12; ++m) {
        auto* cell = new DateGridCell(names.value(m - 1), m, m == shownDate_.month(), false, grid_->parentWidget());
        cell->setObjectName(QStringLiteral("monthPickerMonth"));
        cell->setFixedHeight(40);
        connect(cell, &QAbstractButton::clicked, this, [this, m] { selectMonth(m); });
        // Three rows of four: month 7 goes to row 1, column 2.
        grid_->addWidget(cell, (m - 1) / 4, (m - 1) % 4);
        cells_.push_back(cell);
    }
}

} // namespace date_picker_detail

// ---- AppDatePicker

AppDatePicker::AppDatePicker(Options o, FormScope* form, QWidget* parent) : DateValueField(parent), options_(std::move(o)) {
    setObjectName(QStringLiteral("appDatePicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addDateFieldLabel(column, this, options_.label, options_.required, options_.labelTextStyle, options_.labelHint,
                      options_.labelGap, false);
    DateFieldBox::Options box;
    box.icon = Glyph::calendar;
    box.hintText = options_.hintText;
    box.textColor = options_.txtColor;
    box.fontSize = options_.fontSize;
    box.padding = options_.padding;
    box.enabled = options_.enabled;
    box_ = new DateFieldBox(box, this);
    column->addWidget(box_);
    connect(box_, &DateFieldBox::tapped, this, [this] { open(); });
    // The starting date takes the same path as later ones, so the stored date and the shown text
    // begin in step.
    setSelectedDate(options_.selectedDate);
    if (form) form->add(this);
}

// Stores and shows the owner's date without calling onChange, so an owner may call this from its
// own onChange handler without setting off another report.
void AppDatePicker::setSelectedDate(std::optional<DateTime> date) {
    options_.selectedDate = std::move(date);
    showValue(options_.selectedDate, DateFieldText::kDate);
}

QCoro::Task<void> AppDatePicker::open() {
    // A disabled field stays closed even when open() is called from code and not by a tap.
    if (!options_.enabled) co_return;
    QPointer<AppDatePicker> self(this);
    // Without a date the calendar opens at the current one, which is therefore marked, though the
    // field itself stays empty until a day is tapped.
    const DateTime initial = options_.selectedDate.value_or(Clock::now());
    const std::optional<DateTime> chosen = co_await showCustomDatePicker(this, initial);
    if (!self) co_return;
    // Choosing the date already held changes nothing.
    if (chosen && options_.selectedDate && *chosen == *options_.selectedDate) co_return;
    // A dismissal clears the field.
    if (options_.onChange) options_.onChange(chosen);
    // The callback may have destroyed the field, hence the second test. Only the display is
    // updated here; the stored date changes through setSelectedDate().
    if (self) showValue(chosen, DateFieldText::kDate);
}

} // namespace his

#include "moc_app_date_picker.cpp"
