/*
 * Turns date-times into field text and dialog answers and back, settles month lengths, and draws
 * the box the single-value fields share. A value passes through DateFieldText::format into
 * DateFieldBox::setText, which asks for a repaint, and paintEvent then picks the text or the hint.
 * Clicks and keys leave the box as tapped(); what happens next is up to whoever is connected.
 * Dialog answers travel as microseconds in a QVariant, so the writing and the reading function
 * must agree on its type.
 */
#include "ui/common/date_field_parts.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/base/date_extensions.h"
#include "core/store/injector.h"
#include "core/store/option_lists.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/field_label.h"

namespace his {

QString DateFieldText::format(const std::optional<DateTime>& value, std::string_view pattern) {
    return QString::fromStdString(DateTimeFormatting::toStringFormatted(value, pattern));
}

QString DateFieldText::formatStored(std::string_view stored, std::string_view pattern) {
    const std::optional<DateTime> value = DateTime::parseIsoToLocal(stored);
    // The size is passed along because a string_view need not end in a zero byte.
    return value ? format(value, pattern) : QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size()));
}

std::optional<DateTime> readFieldDateTime(std::string_view text) { return DateTime::parseIsoToLocal(text); }

DateTime toMinute(const DateTime& value) {
    // Leaving out the seconds makes them 0, so 14:35:48 becomes 14:35:00. If that local time
    // cannot be built, the value comes back as it was, seconds included.
    return makeLocalDateTime(value.year(), value.month(), value.day(), value.hour(), value.minute())
        .value_or(value);
}

int daysInMonth(int year, int month) {
    // Day 0 of the next month stands for the last day of this one: February 2024 asks for day 0 of
    // month 3 and gets 29. December asks for month 13, so this relies on makeLocalDateTime
    // carrying both.
    const auto last = makeLocalDateTime(year, month + 1, 0);
    return last ? last->day() : 31;
}

QVariant dateTimeAnswer(const DateTime& value) {
    return QVariant::fromValue(static_cast<qlonglong>(value.toEpochMicros()));
}

std::optional<DateTime> readDateTimeAnswer(const std::optional<QVariant>& answer) {
    // Accepts just the type dateTimeAnswer() stores; an int or a string is turned down, not
    // converted.
    if (!answer || answer->typeId() != QMetaType::LongLong) return std::nullopt;
    return DateTime::fromEpochMicros(answer->toLongLong());
}

std::optional<DateTime> makeClampedDateTime(int year, int month, int day, int hour, int minute) {
    // The month is settled on its first day before the day is held to it. Year 2023, month 14, day
    // 31 gives 1 February 2024, whose last day is 29, so the result is 29 February 2024. A day
    // below 1 becomes 1.
    const auto first = makeLocalDateTime(year, month, 1);
    if (!first) return std::nullopt;
    const int last = daysInMonth(first->year(), first->month());
    return makeLocalDateTime(first->year(), first->month(), qBound(1, day, last), hour, minute);
}

QString interfaceLanguage() {
    // Without preferences in the injector the answer is "en"; otherwise getLanguage() is passed on
    // unchanged.
    if (!Injector::instance().hasSharedPref()) return QStringLiteral("en");
    return QString::fromStdString(sharedPref().getLanguage());
}

QStringList currentMonthNames() {
    QStringList names;
    for (const char* key : monthKeys()) names << translate(key);
    return names;
}

DateFieldBox::DateFieldBox(Options options, QWidget* parent) : QFrame(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("dateFieldBox"));
    // A disabled box stays out of the tab order, and the mouse and key handlers test enabled again
    // themselves.
    setFocusPolicy(options_.enabled ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(options_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DateFieldBox::setText(const QString& text) {
    text_ = text;
    setToolTip(text);
    update();
}

QString DateFieldBox::displayedText() const { return showsHint() ? options_.hintText : text_; }

QColor DateFieldBox::fillColor() const {
    const auto& t = theme::current();
    return !options_.enabled && options_.greyWhenDisabled ? t.pageBackground : t.inputFill;
}

QFont DateFieldBox::textFont() const {
    const auto& t = theme::current();
    theme::TextStyle style = t.bodySmall;
    style.size = options_.fontSize;
    if (showsHint()) style.weight = 400;
    return theme::fontFor(t, style);
}

QSize DateFieldBox::sizeHint() const {
    const QFontMetrics fm(textFont());
    // At least 16 because the icon is that high. The extra 2 are the border above and below: a 16
    // line with the default padding gives 16 + 7 + 8 + 2 = 33.
    const int line = qMax(fm.height(), 16);
    return {120, line + options_.padding.top() + options_.padding.bottom() + 2};
}

void DateFieldBox::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel pen on whole pixels and keeps it inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? t.focusFrame : t.inputOutline, 1));
    p.setBrush(fillColor());
    p.drawRoundedRect(frame, t.inputRadius, t.inputRadius);
    const QRect inner = rect().marginsRemoved(options_.padding);
    // QRect::right() is the last column inside, so 15 less gives a 16-wide icon ending there: with
    // right at 109 it covers 94 to 109.
    const QRect icon(inner.right() - 15, inner.center().y() - 8, 16, 16);
    QColor iconColor = t.primaryTone;
    iconColor.setAlphaF(0.9);
    Glyph::paint(p, icon, options_.icon, iconColor);
    p.setFont(textFont());
    p.setPen(showsHint() ? t.inputHint : options_.textColor.value_or(t.primaryTone));
    const QRect textBox(inner.left(), inner.top(), icon.left() - inner.left() - 4, inner.height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(displayedText(), Qt::ElideRight, textBox.width()));
}

void DateFieldBox::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged out of the box and released there does not count as a tap.
    if (options_.enabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void DateFieldBox::keyPressEvent(QKeyEvent* event) {
    if (options_.enabled && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                             event->key() == Qt::Key_Enter)) {
        // Returning here keeps the key from the base class, which would let it travel on to the
        // parent.
        emit tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}

void addDateFieldLabel(QVBoxLayout* column, QWidget* owner, const std::optional<QString>& label, bool required,
                       const std::optional<theme::TextStyle>& style, const QString& labelHint, int labelGap,
                       bool gapWithoutLabel) {
    // A missing label still makes a row, an empty one does not.
    const bool row = !label || !label->isEmpty();
    if (row) column->addWidget(new FieldLabel(label.value_or(QString()), required, style, labelHint, owner));
    if ((row || gapWithoutLabel) && labelGap > 0) column->addSpacing(labelGap);
}

QString DateValueField::text() const { return box_->text(); }
void DateValueField::focusInput() { box_->setFocus(Qt::OtherFocusReason); }
// The derived field must have set box_ by now; it starts as null and is used here without a check.
void DateValueField::showValue(const std::optional<DateTime>& value, std::string_view pattern) {
    box_->setText(DateFieldText::format(value, pattern));
}

} // namespace his

#include "moc_date_field_parts.cpp"
