/*
 * Builds four form fields for picking times of day, three of them single-valued, through choosers
 * that answer asynchronously. In those three a tap on the box runs the open() coroutine, which
 * hands the pick to onChange and then shows it. open() does not store the pick in options_, so the
 * getter and reset() keep to the value last given to the setter. The fourth field owns its list,
 * times_, and rebuilds its chips from it. A field can be deleted while a chooser is open or inside
 * onChange, so the coroutines test a QPointer before using members again.
 */
#include "ui/common/app_date_time_fields.h"

#include <algorithm>

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/field_label.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/wheel_date_time_dialog.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A field's column: the label row (and its gap) over the box.
QVBoxLayout* fieldColumn(QWidget* field) {
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

DateFieldBox* fieldBox(uint icon, double fontSize, bool enabled, bool greyWhenDisabled, std::optional<QColor> color,
                       QWidget* parent) {
    DateFieldBox::Options o;
    o.icon = icon;
    o.fontSize = fontSize;
    o.enabled = enabled;
    o.greyWhenDisabled = greyWhenDisabled;
    o.textColor = std::move(color);
    return new DateFieldBox(o, parent);
}

QTime timeOf(const DateTime& value) { return QTime(value.hour(), value.minute()); }

// The time of day of a chooser on the day of a value.
std::optional<DateTime> atTime(const DateTime& day, QTime time) {
    // Seconds are dropped: 2024-05-10 08:15:40 with a chosen 14:30 gives 2024-05-10 14:30. The
    // result is empty when makeLocalDateTime yields nothing, so callers have to handle that.
    return makeLocalDateTime(day.year(), day.month(), day.day(), time.hour(), time.minute());
}

} // namespace HIS_LOCAL
} // namespace

// ---- AppDateTimePicker

AppDateTimePicker::AppDateTimePicker(Options o, FormScope* form, QWidget* parent)
    : DateValueField(parent), options_(std::move(o)) {
    setObjectName(QStringLiteral("appDateTimePicker"));
    auto* column = HIS_LOCAL::fieldColumn(this);
    addDateFieldLabel(column, this, options_.label, options_.required, {}, {}, options_.labelGap, true);
    box_ = HIS_LOCAL::fieldBox(Glyph::dateTime, theme::current().bodySmall.size, true, false, {}, this);
    column->addWidget(box_);
    // The returned QCoro task is dropped: the coroutine starts at once and runs on after the task
    // object is gone. Nothing waits for it, so it has to guard itself against the field's
    // deletion.
    connect(box_, &DateFieldBox::tapped, this, [this] { open(); });
    setSelectedDate(options_.selectedDate);
    if (form) form->add(this);
}

void AppDateTimePicker::setSelectedDate(std::optional<DateTime> date) {
    // The parameter is a copy, so the constructor and reset() can pass options_.selectedDate
    // itself. The setter does not call onChange, so a handler may store the new value through it.
    options_.selectedDate = std::move(date);
    showValue(options_.selectedDate, DateFieldText::kDateTime);
}

QCoro::Task<void> AppDateTimePicker::open() {
    QPointer<AppDateTimePicker> self(this);
    // A copy, since options_ may get another value while the choosers are open and both have to
    // start from the same moment. An empty field starts from now.
    const DateTime initial = options_.selectedDate.value_or(Clock::now());
    const QDate initialDay(initial.year(), initial.month(), initial.day());
    const auto day = co_await chooseDate(this, QDate(2000, 1, 1), QDate(2100, 1, 1), initialDay);
    if (!self || !day) co_return;
    // The time chooser follows even when the chosen day is the value's own (a value at midnight
    // could not have its time changed otherwise).
    const auto time = co_await chooseTime(this, HIS_LOCAL::timeOf(initial));
    if (!self || !time) co_return;
    // Joins the two answers to a whole minute: 2024-05-10 and 14:30 give 2024-05-10 14:30. The old
    // value is not compared, so confirming the same date and time reports it again.
    const auto value = makeLocalDateTime(day->year(), day->month(), day->day(), time->hour(), time->minute());
    if (!value) co_return;
    if (options_.onChange) options_.onChange(value);
    // Runs after onChange, so the pick ends up in the box even if the handler passed a different
    // value to setSelectedDate().
    if (self) showValue(value, DateFieldText::kDateTime);
}

// ---- AppFullDatePicker

AppFullDatePicker::AppFullDatePicker(Options o, FormScope* form, QWidget* parent)
    : DateValueField(parent), options_(std::move(o)) {
    setObjectName(QStringLiteral("appFullDatePicker"));
    auto* column = HIS_LOCAL::fieldColumn(this);
    addDateFieldLabel(column, this, options_.label, options_.required, options_.labelTextStyle, options_.labelHint,
                      options_.labelGap, true);
    box_ = HIS_LOCAL::fieldBox(Glyph::dateTime, options_.fontSize, options_.enabled, true, options_.txtColor, this);
    column->addWidget(box_);
    connect(box_, &DateFieldBox::tapped, this, [this] { open(); });
    setSelectedDate(options_.selectedDate);
    if (form) form->add(this);
}

void AppFullDatePicker::setSelectedDate(std::optional<DateTime> date) {
    options_.selectedDate = std::move(date);
    showValue(options_.selectedDate, DateFieldText::kDateTime);
}

QCoro::Task<void> AppFullDatePicker::open() {
    // The tap is connected whatever the enabled option says, so this test is what keeps a disabled
    // field from opening.
    if (!options_.enabled) co_return;
    QPointer<AppFullDatePicker> self(this);
    const DateTime initial = options_.selectedDate.value_or(Clock::now());
    const auto chosen = co_await showHisAppDatePicker(this, initial);
    if (!self) co_return;
    // Cancel, a dismissal and Ok on the value already held keep the field as it is.
    if (!chosen || (options_.selectedDate && *chosen == *options_.selectedDate)) co_return;
    // The comparison above uses the answer before it is cut to the minute: with 10:15:30 held, an
    // answer of 10:15:30 counts as unchanged, while 10:15:00 would pass for a new value. It reads
    // the held value after the await, so a change made meanwhile counts.
    const std::optional<DateTime> value = toMinute(*chosen);
    if (options_.onChange) options_.onChange(value);
    if (self) showValue(value, DateFieldText::kDateTime);
}

// ---- AppTimePicker

AppTimePicker::AppTimePicker(Options o, FormScope* form, QWidget* parent) : DateValueField(parent), options_(std::move(o)) {
    setObjectName(QStringLiteral("appTimePicker"));
    auto* column = HIS_LOCAL::fieldColumn(this);
    addDateFieldLabel(column, this, options_.label, options_.required, options_.labelTextStyle, options_.labelHint,
                      options_.labelGap, true);
    box_ = HIS_LOCAL::fieldBox(Glyph::dateTime, options_.fontSize, options_.enabled, false, {}, this);
    column->addWidget(box_);
    connect(box_, &DateFieldBox::tapped, this, [this] { open(); });
    setSelectedTime(options_.selectedTime);
    if (form) form->add(this);
}

void AppTimePicker::setSelectedTime(std::optional<DateTime> time) {
    options_.selectedTime = std::move(time);
    showValue(options_.selectedTime, DateFieldText::kTime);
}

QCoro::Task<void> AppTimePicker::open() {
    if (!options_.enabled) co_return;
    QPointer<AppTimePicker> self(this);
    const auto time = co_await chooseTime(this, HIS_LOCAL::timeOf(options_.selectedTime.value_or(Clock::now())));
    // Only a deleted field stops here. An empty answer goes on as an empty value, so a dismissal
    // is reported through onChange and clears the box, unlike in the two date-time fields.
    if (!self) co_return;
    // Only the time of day changes; the day stays (today when there was no value).
    const std::optional<DateTime> value =
        time ? HIS_LOCAL::atTime(options_.selectedTime.value_or(Clock::today()), *time) : std::nullopt;
    if (options_.onChange) options_.onChange(value);
    if (self) showValue(value, DateFieldText::kTime);
}

// ---- AppChooseMultipleTime

AppChooseMultipleTime::AppChooseMultipleTime(Options o, FormScope* form, QWidget* parent)
    : QWidget(parent), options_(std::move(o)), times_(options_.selectedTimes) {
    // The initialiser list copies times_ out of options_, which works because options_ is declared
    // first in the class. From here on changes go to times_ alone, and options_.selectedTimes
    // keeps the starting list.
    setObjectName(QStringLiteral("appChooseMultipleTime"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* column = HIS_LOCAL::fieldColumn(this);
    addDateFieldLabel(column, this, options_.label, options_.required, {}, {}, 4, false);
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("multipleTimeBox"));
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    auto* scroll = new QScrollArea(box_);
    scroll->setObjectName(QStringLiteral("multipleTimeStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(20);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    strip_ = new QWidget;
    strip_->setAutoFillBackground(false);
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    stripLayout_->setSpacing(4);
    scroll->setWidget(strip_);
    row->addWidget(scroll, 1);
    counter_ = new QLabel(box_);
    counter_->setObjectName(QStringLiteral("multipleTimeCounter"));
    counter_->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    row->addWidget(counter_);
    auto* clock = new AppGlyph(Glyph::clock, 16, theme::current().primaryTone, box_);
    clock->setObjectName(QStringLiteral("multipleTimeClock"));
    row->addWidget(clock);
    column->addWidget(box_);
    render();
    if (form) form->add(this);
}

QString AppChooseMultipleTime::counterText() const {
    // Counts the times beyond the first three, so five times give "+2". The test guards the
    // subtraction, as size() is unsigned and would wrap. Whether the chips fit the strip plays no
    // part.
    return times_.size() > 3 ? QStringLiteral("+") + QString::number(times_.size() - 3) : QString();
}

QList<QWidget*> AppChooseMultipleTime::chips() const {
    // Finds the chips by the object name set in render(), so the two must change together. After
    // removeTime() the old chip is still listed until the queued redraw has run.
    return strip_->findChildren<QWidget*>(QStringLiteral("multipleTimeChip"), Qt::FindDirectChildrenOnly);
}

void AppChooseMultipleTime::render() {
    const auto& t = theme::current();
    // Deletes the old widgets at once, so chips() cannot return them afterwards. It must therefore
    // not run inside a chip's own click. The stretch item has no widget, and deleting null does
    // nothing.
    while (QLayoutItem* item = stripLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    placeholder_ = nullptr;
    if (times_.empty()) {
        placeholder_ = new QLabel(translate("Select_option"), strip_);
        placeholder_->setObjectName(QStringLiteral("multipleTimePlaceholder"));
        placeholder_->setFont(theme::fontFor(t, t.bodySmall));
        QPalette pal = placeholder_->palette();
        pal.setColor(QPalette::WindowText, t.inputHint);
        placeholder_->setPalette(pal);
        stripLayout_->addWidget(placeholder_);
    }
    for (const DateTime& time : times_) {
        auto* chip = new QWidget(strip_);
        chip->setObjectName(QStringLiteral("multipleTimeChip"));
        chip->setAutoFillBackground(true);
        QPalette pal = chip->palette();
        pal.setColor(QPalette::Window, t.primaryTone);
        pal.setColor(QPalette::WindowText, t.onPrimary);
        chip->setPalette(pal);
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(4, 0, 2, 0);
        chipRow->setSpacing(2);
        auto* text = new QLabel(DateFieldText::format(time, DateFieldText::kTime), chip);
        text->setObjectName(QStringLiteral("multipleTimeChipText"));
        text->setFont(theme::fontFor(t, t.bodySmall));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        chipRow->addWidget(text);
        // The lambda keeps its own copy of the time, since a reference into times_ would dangle
        // once the vector changes. removeTime() receives a reference to that copy, which lives as
        // long as the button's handler.
        auto* remove = new AppIconButton(Glyph::remove, [this, time] { removeTime(time); },
                                         AppIconButton::Options{t.onPrimary, 12, 16, 16, {}}, chip);
        remove->setObjectName(QStringLiteral("multipleTimeRemove"));
        remove->setFocusPolicy(Qt::NoFocus);
        chipRow->addWidget(remove);
        stripLayout_->addWidget(chip);
    }
    stripLayout_->addStretch(1);
    counter_->setText(counterText());
    counter_->setVisible(!counterText().isEmpty());
}

void AppChooseMultipleTime::report() {
    if (options_.onChange) options_.onChange(times_);
}

QCoro::Task<void> AppChooseMultipleTime::addTime() {
    QPointer<AppChooseMultipleTime> self(this);
    const auto time = co_await chooseTime(this, HIS_LOCAL::timeOf(Clock::now()));
    if (!self || !time) co_return;
    const auto value = HIS_LOCAL::atTime(Clock::today(), *time);
    if (!value) co_return;
    times_.push_back(*value);
    report();
    // Redraws directly, since the chooser was not started from a chip's button and no chip is in
    // the middle of its click.
    if (self) render();
}

void AppChooseMultipleTime::removeTime(const DateTime& time) {
    // Looks up by value, not position: with 08:00 listed twice, one call takes out the first of
    // them. A time that is no longer listed, as after a second click before the redraw, is ignored
    // without a report.
    const auto it = std::find(times_.begin(), times_.end(), time);
    if (it == times_.end()) return;
    times_.erase(it);
    QPointer<AppChooseMultipleTime> self(this);
    report();
    // The chip whose button called this goes with the redraw, after its click has ended.
    if (self) QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
}

// Presses anywhere outside the remove icons reach the field: its other parts take none.
void AppChooseMultipleTime::mousePressEvent(QMouseEvent* event) { event->accept(); }

void AppChooseMultipleTime::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The pressed widget keeps the mouse until the release, which may then happen outside it, so
    // dragging off the field cancels. rect() takes in the label row as well as the box.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) addTime();
}

void AppChooseMultipleTime::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        addTime();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppChooseMultipleTime::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hasFocus() ? t.focusFrame : t.inputOutline, 1));
    p.setBrush(t.inputFill);
    // The field paints this behind its child box_. The half-pixel inset keeps the 1-pixel outline
    // inside the box: one 100 wide at x 0 is drawn from 0.5 to 99.5.
    p.drawRoundedRect(QRectF(box_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), t.inputRadius, t.inputRadius);
}

void AppChooseMultipleTime::focusInput() { setFocus(Qt::OtherFocusReason); }

} // namespace his

#include "moc_app_date_time_fields.cpp"
