/*
 * Lets the user pick a date and time from five side-by-side lists in a modal dialog. The provider
 * holds the chosen moment and the current column, and the lists only show them. A click or arrow
 * key calls a provider setter, which emits changed(), and render() then copies the state back into
 * the header and columns. Left, Right and End are handled by the dialog, Up and Down by the
 * column. Ok or Cancel passes the result to a callback, through which the awaiting coroutine gets
 * its answer.
 */
#include "ui/common/wheel_date_time_dialog.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/common/date_field_parts.h"
#include "ui/common/modal_surface.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Pads with a zero on the left: 7 becomes "07", 12 stays "12".
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Counts up from first: numbers(0, 24) gives "0" to "23".
QStringList numbers(int first, int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) items << QString::number(first + i);
    return items;
}

QStringList dayItems(const std::vector<int>& days) {
    QStringList items;
    for (int d : days) items << QString::number(d);
    return items;
}

QFont wheelFont(const theme::TextStyle& style, int weight) {
    // Works on a copy, so that changing the weight leaves the shared theme style alone.
    theme::TextStyle s = style;
    s.weight = weight;
    return theme::fontFor(theme::current(), s);
}

} // namespace HIS_LOCAL
} // namespace

// ---- WheelPillButton

WheelPillButton::WheelPillButton(const QString& text, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setFont(HIS_LOCAL::wheelFont(theme::current().bodySmall, 600));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // With an empty callback the button is still drawn and clickable, but nothing is connected.
    if (onTap) connect(this, &QAbstractButton::clicked, this, std::move(onTap));
}

QSize WheelPillButton::sizeHint() const {
    const QFontMetrics fm(font());
    // The extra 2 in each direction is for the 1-pixel outline on both sides; the rest is space
    // around the text.
    return {fm.horizontalAdvance(text()) + 28 + 2, fm.height() + 8 + 2};
}

void WheelPillButton::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ripple = t.text;
    // The fill is fully transparent unless the button is held down.
    ripple.setAlphaF(isDown() ? 0.12 : 0);
    p.setBrush(ripple);
    p.setPen(QPen(t.text, 1));
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole outline inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height gives fully round ends; the limit of 20 takes effect once the box is taller
    // than 40.
    const qreal radius = qMin<qreal>(20, box.height() / 2);
    p.drawRoundedRect(box, radius, radius);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- ListCol

ListCol::ListCol(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("listCol"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(translate(options_.title), this);
    title->setObjectName(QStringLiteral("listColTitle"));
    title->setFont(HIS_LOCAL::wheelFont(t.bodyMedium, t.bodyMedium.weight));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, t.text);
    title->setPalette(titlePalette);
    column->addWidget(title);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("listColList"));
    list_->setFixedHeight(120);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The chosen entry is marked by text colour in paintEntries(), so the list's own selection is
    // turned off.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::ClickFocus);
    list_->setFont(HIS_LOCAL::wheelFont(t.bodyMedium, t.bodyMedium.weight));
    QPalette listPalette = list_->palette();
    listPalette.setColor(QPalette::Base, t.dialog);
    list_->setPalette(listPalette);
    // Catches Up and Down before the list uses them to move its own current row.
    list_->installEventFilter(this);
    column->addWidget(list_);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (options_.onSelect) options_.onSelect(list_->row(item));
    });
    // The items must be in place before the next lines, which measure the widest of them. The
    // width is then fixed; a later setItems() does not change it.
    setItems(options_.items);
    const int widest = list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + 4;
    setFixedWidth(qMax(options_.width, qMax(widest, title->sizeHint().width())));
}

// Pads entries shorter than two characters when a pad text is set: with "0", "7" becomes "07" and
// "15" stays as it is.
QString ListCol::entryText(int index) const {
    const QString text = options_.items.value(index);
    if (options_.padText.isEmpty() || text.size() >= 2) return text;
    return options_.padText.repeated(2 - int(text.size())) + text;
}

void ListCol::setItems(const QStringList& items) {
    options_.items = items;
    list_->clear();
    for (int i = 0; i < items.size(); ++i) list_->addItem(entryText(i));
    // Clearing the list dropped the colours along with the old items, so the new ones are painted
    // again.
    paintEntries();
}

void ListCol::setSelected(int selected) {
    options_.selected = selected;
    paintEntries();
}

// Turns the selected value into a row: month 3 with offset 1 is row 2. A value with no row gives
// -1, and then no entry is highlighted or scrolled to.
int ListCol::chosenIndex() const {
    const int index = options_.selected - options_.offset;
    return index >= 0 && index < list_->count() ? index : -1;
}

void ListCol::paintEntries() {
    const QColor full = theme::current().text;
    QColor faded = full;
    faded.setAlphaF(0.38);
    const int chosen = chosenIndex();
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setForeground(i == chosen ? full : faded);
}

void ListCol::scrollToChosen() {
    const int chosen = chosenIndex();
    if (chosen >= 0) list_->scrollToItem(list_->item(chosen), QAbstractItemView::PositionAtCenter);
}

bool ListCol::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            if (options_.onKeyStep) options_.onKeyStep(step);
            else if (options_.onSelect) options_.onSelect(options_.selected - options_.offset + step);
            // Consumed even when no callback is set, so the list never moves its own current row.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- AppFullCalendarDialogProvider

AppFullCalendarDialogProvider::AppFullCalendarDialogProvider(std::optional<DateTime> initialDate, QObject* parent)
    : QObject(parent), chosen_(initialDate.value_or(Clock::now())), language_(interfaceLanguage()) {}

// The hour is padded only in the "mn" form: five past nine ends in "09:05" there and in "@ 9:05"
// otherwise.
QString AppFullCalendarDialogProvider::value() const {
    if (language_ == u"mn")
        return QString::fromStdString(DateTimeFormatting::toStringFormatted(chosen_, "yyyy оны MM-р сарын dd")) +
               QLatin1Char(' ') + HIS_LOCAL::twoDigits(chosen_.hour()) + QLatin1Char(':') +
               HIS_LOCAL::twoDigits(chosen_.minute());
    return QString::fromStdString(DateTimeFormatting::toStringFormatted(chosen_, "MMMM")) + QLatin1Char(' ') +
           QString::number(chosen_.day()) + QLatin1Char(' ') + QString::number(chosen_.year()) +
           QStringLiteral(" @ ") + QString::number(chosen_.hour()) + QLatin1Char(':') +
           HIS_LOCAL::twoDigits(chosen_.minute());
}

std::vector<int> AppFullCalendarDialogProvider::days() const {
    std::vector<int> days(daysInMonth(chosen_.year(), chosen_.month()));
    for (std::size_t i = 0; i < days.size(); ++i) days[i] = int(i) + 1;
    return days;
}

// Every setter ends here. An empty value keeps the earlier moment, but the column still becomes
// current and changed() is still emitted, so the view is rendered either way.
void AppFullCalendarDialogProvider::choose(std::optional<DateTime> value, int column) {
    if (value) chosen_ = *value;
    focus_ = column;
    focusGiven_ = true;
    emit changed();
}

// Takes a zero-based row, hence the + 1. A change of month or year can leave a day that does not
// exist, such as 31 in February, which is why these two use the clamped maker.
void AppFullCalendarDialogProvider::selectMonth(int index) {
    const DateTime& v = chosen_;
    choose(makeClampedDateTime(v.year(), index + 1, v.day(), v.hour(), v.minute()), MonthColumn);
}

void AppFullCalendarDialogProvider::selectDay(int index) {
    const DateTime& v = chosen_;
    choose(makeLocalDateTime(v.year(), v.month(), index + 1, v.hour(), v.minute()), DayColumn);
}

// Unlike the month and day setters, this takes the year itself; callers convert the row first.
void AppFullCalendarDialogProvider::selectYear(int year) {
    const DateTime& v = chosen_;
    choose(makeClampedDateTime(year, v.month(), v.day(), v.hour(), v.minute()), YearColumn);
}

void AppFullCalendarDialogProvider::selectHour(int hour) {
    const DateTime& v = chosen_;
    choose(makeLocalDateTime(v.year(), v.month(), v.day(), hour, v.minute()), HourColumn);
}

void AppFullCalendarDialogProvider::selectMinute(int minute) {
    const DateTime& v = chosen_;
    choose(makeLocalDateTime(v.year(), v.month(), v.day(), v.hour(), minute), MinuteColumn);
}

void AppFullCalendarDialogProvider::requestFocus(int column) {
    // A column outside the range is moved to the nearest end, so the result can index the dialog's
    // column array.
    focus_ = qBound(int(MonthColumn), column, int(MinuteColumn));
    focusGiven_ = true;
    emit changed();
}

void AppFullCalendarDialogProvider::nextFocus() {
    // Stops at the last column without wrapping round, and emits nothing there.
    if (focus_ < MinuteColumn) requestFocus(focus_ + 1);
}

void AppFullCalendarDialogProvider::previousFocus() {
    if (focus_ > MonthColumn) requestFocus(focus_ - 1);
}

// ---- AppFullCalendarDialog

AppFullCalendarDialog::AppFullCalendarDialog(std::optional<DateTime> initialDate,
                                             std::function<void(std::optional<DateTime>)> onSelect, QWidget* parent)
    : QWidget(parent), provider_(std::move(initialDate)), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("appFullCalendarDialog"));
    setFocusPolicy(Qt::StrongFocus);
    const auto& t = theme::current();
    setFixedWidth(provider_.language() == u"mn" ? 400 : 380);
    setMinimumHeight(233);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(8);
    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("wheelHeader"));
    header_->setFont(theme::fontFor(t, t.titleLarge));
    QPalette headerPalette = header_->palette();
    headerPalette.setColor(QPalette::WindowText, t.text);
    header_->setPalette(headerPalette);
    column->addWidget(header_);

    auto& p = provider_;
    const DateTime& v = p.chosen();
    using Provider = AppFullCalendarDialogProvider;
    // Months and days count from 1, so their offset is 1, while the callbacks pass on the bare row
    // and the setters add the 1 back.
    columns_[Provider::MonthColumn] = new ListCol(
        {"Month", currentMonthNames(), v.month(), 1, {}, 80, [&p](int i) { p.selectMonth(i); }, {}}, this);
    columns_[Provider::DayColumn] = new ListCol(
        {"Day", HIS_LOCAL::dayItems(p.days()), v.day(), 1, {}, 50, [&p](int i) { p.selectDay(i); }, {}}, this);
    // Arrow keys have their own callback here: they step from the chosen year rather than from a
    // row, so the year can move beyond the listed range.
    columns_[Provider::YearColumn] = new ListCol(
        {"Year", HIS_LOCAL::numbers(Provider::kFirstYear, Provider::kYearCount), v.year(), Provider::kFirstYear, {},
         40, [&p](int i) { p.selectYear(Provider::kFirstYear + i); },
         [&p](int step) { p.selectYear(p.chosen().year() + step); }},
        this);
    columns_[Provider::HourColumn] = new ListCol(
        {"Hour", HIS_LOCAL::numbers(0, 24), v.hour(), 0, {}, 40, [&p](int h) { p.selectHour(h); }, {}}, this);
    // Only the minutes get a pad text, so minute 5 is listed as "05".
    columns_[Provider::MinuteColumn] = new ListCol(
        {"Minute", HIS_LOCAL::numbers(0, 60), v.minute(), 0, QStringLiteral("0"), 50,
         [&p](int m) { p.selectMinute(m); }, {}},
        this);
    // Indexed by column number, as is the values array in render(); both must keep the order of
    // the provider's column constants.
    static const char* const names[] = {"wheelMonth", "wheelDay", "wheelYear", "wheelHour", "wheelMinute"};
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (int i = 0; i < 5; ++i) {
        columns_[i]->setObjectName(QString::fromLatin1(names[i]));
        // Qt runs the filter installed last first, so the dialog sees each key before the column's
        // own filter does.
        columns_[i]->list()->installEventFilter(this);
        row->addWidget(columns_[i]);
        // The stretch separates the date columns from the time columns.
        if (i == Provider::YearColumn) row->addStretch(1);
    }
    column->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new WheelPillButton(translate("Cancel"), [this] { onSelect_(std::nullopt); }, this);
    cancel->setObjectName(QStringLiteral("wheelCancel"));
    auto* ok = new WheelPillButton(QStringLiteral("Ok"), [this] { confirm(); }, this);
    ok->setObjectName(QStringLiteral("wheelOk"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);

    connect(&provider_, &AppFullCalendarDialogProvider::changed, this, &AppFullCalendarDialog::render);
    render();
    // The lists scroll to the opening value once they are laid out.
    QTimer::singleShot(100, this, [this] {
        for (ListCol* c : columns_) c->scrollToChosen();
    });
}

QString AppFullCalendarDialog::headerText() const { return header_->text(); }

// Copies the provider's state into the widgets. It calls no setter of the provider, so changed()
// cannot loop back into it.
void AppFullCalendarDialog::render() {
    const DateTime& v = provider_.chosen();
    header_->setText(provider_.value());
    // Must follow setText(), because the size is chosen for the text now in the header.
    fitHeader();
    using Provider = AppFullCalendarDialogProvider;
    const QStringList days = HIS_LOCAL::dayItems(provider_.days());
    ListCol* day = columns_[Provider::DayColumn];
    // Refilled only when the month's length changes, for example from 31 to 30 days; otherwise the
    // list keeps its items and scroll position.
    if (day->list()->count() != days.size()) day->setItems(days);
    const int values[] = {v.month(), v.day(), v.year(), v.hour(), v.minute()};
    for (int i = 0; i < 5; ++i) {
        // Compared before setSelected() overwrites the old value. The year list is left where it
        // is when its value changes.
        const bool moved = columns_[i]->selected() != values[i];
        columns_[i]->setSelected(values[i]);
        if (moved && i != Provider::YearColumn) columns_[i]->scrollToChosen();
    }
    // The keyboard focus moves only when the current column differs from the one last focused, so
    // a plain change of value does not set it again.
    if (provider_.focusGiven() && provider_.focusIndex() != renderedFocus_) {
        renderedFocus_ = provider_.focusIndex();
        columns_[renderedFocus_]->list()->setFocus(Qt::OtherFocusReason);
    }
}

// The header at 26 pixels, smaller where a long value would not fit the line.
void AppFullCalendarDialog::fitHeader() {
    QFont font = header_->font();
    // 36 is the 18-pixel margin on both sides: a 400-pixel dialog leaves 364 for the text. If even
    // 12 pixels is too wide, 12 is used.
    const int room = width() - 36;
    for (int pixels = 26; pixels >= 12; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(header_->text()) <= room) break;
    }
    header_->setFont(font);
}

// Hands over the chosen moment; closing the dialog is left to the callback.
void AppFullCalendarDialog::confirm() {
    if (onSelect_) onSelect_(provider_.chosen());
}

// Returns whether the key was used, so that callers can pass the others on.
bool AppFullCalendarDialog::handleKey(int key) {
    switch (key) {
    case Qt::Key_Left: provider_.previousFocus(); return true;
    case Qt::Key_Right: provider_.nextFocus(); return true;
    case Qt::Key_End: confirm(); return true;
    default: return false;
    }
}

// Reached when the dialog itself has the focus, as it does right after opening.
void AppFullCalendarDialog::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event->key())) QWidget::keyPressEvent(event);
}

bool AppFullCalendarDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QListWidget*>(watched)) {
        // Left, Right and End act whichever column has the focus; a focused list becomes current.
        for (int i = 0; i < 5; ++i)
            if (columns_[i]->list() == watched && provider_.focusIndex() != i && provider_.focusGiven()) {
                // Recorded before requestFocus(), whose changed() signal runs render() at once;
                // render() then finds this column already marked and does not set the focus again.
                renderedFocus_ = i;
                provider_.requestFocus(i);
            }
        // Runs after the column has been made current, so Left and Right step from the list that
        // received the key.
        if (handleKey(static_cast<QKeyEvent*>(event)->key())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AppFullCalendarDialog::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.text, 1));
    p.setBrush(t.dialog);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QCoro::Task<std::optional<DateTime>> showHisAppDatePicker(QWidget* parent, std::optional<DateTime> initialDate) {
    auto* surface = new ModalSurface(parent);
    surface->setObjectName(QStringLiteral("wheelDatePickerSurface"));
    auto* dialog = new AppFullCalendarDialog(
        std::move(initialDate),
        [surface](std::optional<DateTime> value) {
            // The moment travels through the surface as an encoded answer, which
            // readDateTimeAnswer() decodes below. Cancel passes no value and leaves without an
            // answer.
            if (value) surface->leave(dateTimeAnswer(*value));
            else surface->leave();
        },
        surface->panel());
    surface->panelLayout()->addWidget(dialog);
    // Gives the dialog the focus so that Left, Right and End work before any list is clicked.
    dialog->setFocus(Qt::OtherFocusReason);
    // The coroutine is suspended here until the modal surface delivers its answer.
    const auto answer = co_await showModal(surface);
    co_return readDateTimeAnswer(answer);
}

} // namespace his

#include "moc_wheel_date_time_dialog.cpp"
