/*
 * Turns appointment slots into painted chips, hover cards and a date card. AppointmentTimeSlots
 * keeps the slot list and the selected id, and build() throws away the old chips and makes new
 * ones whenever setSlots() replaces them. A click goes from the chip, which checks that the slot
 * can be booked, through a closure holding a copy of that slot to the caller's onTap. Chips do not
 * mark themselves as selected: the caller passes the new selection in. Both chip classes share the
 * same painting and sizing helpers.
 */
#include "ui/appointment/booking/appointment_time_slots.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_hover.h"
#include "ui/common/date_field_parts.h"
#include "ui/common/flow_layout.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

namespace palette = theme::appointment;

// A missing time gives an empty text, so callers can pass optional times without checking them.
QString formatted(const std::optional<DateTime>& value, std::string_view pattern) {
    return value ? QString::fromStdString(DateTimeFormatting::formatPattern(*value, pattern)) : QString();
}

// The match is exact and case-sensitive, and both spellings of the cancelled status count as
// closed.
bool isClosed(const std::string& status) {
    return status == "DISABLED" || status == "CANCELED" || status == "CANCELLED" || status == "FULL";
}

// The rounded chip with its text, in the given colours.
void paintChip(QWidget* widget, const QString& text, const QColor& fill, const QColor& ink) {
    // A QPainter may open on a widget only while that widget handles its paint event, so this must
    // be called from paintEvent().
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const int radius = theme::current().radius.sm;
    painter.drawRoundedRect(QRectF(widget->rect()), radius, radius);
    painter.setPen(ink);
    painter.setFont(widget->font());
    painter.drawText(widget->rect(), Qt::AlignCenter, text);
}

// Adds 12 pixels left and right and 6 above and below: a text 30 wide and 16 high gives 54 by 28.
// The result depends on the current font, which is why the theme callbacks call updateGeometry().
QSize chipSize(const QWidget* widget, const QString& text) {
    const QFontMetrics metrics(widget->font());
    return {metrics.horizontalAdvance(text) + 2 * 12, metrics.height() + 2 * 6};
}

QLabel* line(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace HIS_LOCAL
} // namespace

AppointmentTimeSlot::AppointmentTimeSlot(AppointmentSlot slot, std::function<void()> onTap,
                                         std::optional<std::string> selectedId, QWidget* parent)
    : QAbstractButton(parent), slot_(std::move(slot)), onTap_(std::move(onTap)), selectedId_(std::move(selectedId)) {
    setObjectName(QStringLiteral("appointmentTimeSlot"));
    setText(HIS_LOCAL::formatted(slot_.startDateTime, "HH:mm"));
    // The cursor is chosen once, here, while the colours ask hasPassed() again on each paint.
    setCursor(slot_.canBook() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    theme::follow(this, [this] {
        const auto& t = theme::current();
        setFont(theme::fontFor(t, t.bodySmall));
        updateGeometry();
        update();
    });
    // The button stays enabled for slots that cannot be booked, so their clicks still arrive and
    // are dropped here. onTap_ may be empty.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (slot_.canBook() && onTap_) onTap_();
    });
}

// The first match wins: selected, passed, closed, any status other than ACTIVE, then ACTIVE. An
// ACTIVE slot that has passed therefore gets the passed colour, and a slot without a status gets
// the "other" colour.
QColor AppointmentTimeSlot::background() const {
    namespace palette = theme::appointment;
    const std::string status = slot_.status.value_or("");
    // Two empty optionals compare equal, so without the first test every slot lacking an id would
    // look selected while nothing is selected.
    if (selectedId_ && slot_.id == selectedId_) return QColor::fromRgba(palette::selectedFill);
    if (slot_.hasPassed()) return QColor::fromRgba(palette::passedFill);
    if (HIS_LOCAL::isClosed(status)) return QColor::fromRgba(palette::closedFill);
    if (status != "ACTIVE") return QColor::fromRgba(palette::otherFill);
    return QColor::fromRgba(palette::activeFill);
}

// Tests in the same order as background(); a change to one must be made in the other, or text and
// fill would come from different states.
QColor AppointmentTimeSlot::foreground() const {
    namespace palette = theme::appointment;
    const std::string status = slot_.status.value_or("");
    if (selectedId_ && slot_.id == selectedId_) return QColor::fromRgba(palette::onSelected);
    if (slot_.hasPassed()) return QColor::fromRgba(palette::passedText);
    if (HIS_LOCAL::isClosed(status)) return QColor::fromRgba(palette::onClosed);
    if (status != "ACTIVE") return QColor::fromRgba(palette::onOther);
    return QColor::fromRgba(palette::activeText);
}

QSize AppointmentTimeSlot::sizeHint() const { return HIS_LOCAL::chipSize(this, text()); }

void AppointmentTimeSlot::paintEvent(QPaintEvent*) { HIS_LOCAL::paintChip(this, text(), background(), foreground()); }

// The texts are set once from the slot and not updated later; build() makes a new card with each
// new chip.
SlotHoverChild::SlotHoverChild(const AppointmentSlot& slot, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("slotHoverChild"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.xs);
    // A missing status skips the translation and leaves the value after the colon empty, as
    // missing times and names do.
    const QString status = slot.status ? translate(capitalizeCode(QString::fromStdString(*slot.status))) : QString();
    const QString rows[][2] = {
        {translate("Start_time"), HIS_LOCAL::formatted(slot.startDateTime, "yyyy-MM-dd HH:mm")},
        {translate("End_time"), HIS_LOCAL::formatted(slot.endDateTime, "yyyy-MM-dd HH:mm")},
        {translate("Service"), QString::fromStdString(slot.service ? slot.service->name.value_or("") : "")},
        {translate("Specialty"), QString::fromStdString(slot.speciality ? slot.speciality->name.value_or("") : "")},
        {translate("Status"), status},
    };
    for (const auto& row : rows) {
        auto* label = HIS_LOCAL::line(row[0] + QStringLiteral(": ") + row[1], "slotHoverLine", this);
        labels_.push_back(label);
        column->addWidget(label);
    }
    // The text colour is set on each label's palette, so a theme change has to visit all of them;
    // labels_ is filled before the callback is registered.
    theme::follow(this, [this] {
        for (QLabel* label : labels_) {
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, theme::current().onHoverCard);
            label->setPalette(pal);
        }
    });
}

QStringList SlotHoverChild::lines() const {
    QStringList texts;
    for (const QLabel* label : labels_) texts << label->text();
    return texts;
}

// The resizable content follows the viewport's width and the chips wrap within it, so only
// vertical scrolling is offered. build() comes last because it needs the flow layout.
AppointmentTimeSlots::AppointmentTimeSlots(std::vector<AppointmentSlot> items, Options options,
                                           std::optional<std::string> selectedId, QWidget* parent)
    : QScrollArea(parent), slots_(std::move(items)), options_(std::move(options)), selectedId_(std::move(selectedId)) {
    setObjectName(QStringLiteral("appointmentTimeSlots"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    content_ = new QWidget(viewport());
    content_->setObjectName(QStringLiteral("appointmentTimeSlotsContent"));
    flow_ = new FlowLayout(content_, options_.spacing, options_.runSpacing);
    flow_->setLinesCentred(options_.centred);
    setWidget(content_);
    build();
}

// Replaces both list and selection; an empty selectedId clears the highlight.
void AppointmentTimeSlots::setSlots(std::vector<AppointmentSlot> items, std::optional<std::string> selectedId) {
    slots_ = std::move(items);
    selectedId_ = std::move(selectedId);
    build();
}

void AppointmentTimeSlots::build() {
    // Deletion is deferred because a tap can lead the caller to setSlots() while the chip's click
    // handler is still running; deleting at once would destroy the chip and the closure being
    // executed.
    while (QLayoutItem* item = flow_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const AppointmentSlot& slot : slots_) {
        std::function<void()> tap;
        // The slot is captured by value, so the closure does not depend on slots_, which
        // setSlots() replaces. Without a caller's onTap the closure stays empty: wrapping an empty
        // function would pass the chip's check and throw when called.
        if (options_.onTap) tap = [onTap = options_.onTap, slot] { onTap(slot); };
        auto* chip = new AppointmentTimeSlot(slot, std::move(tap), selectedId_);
        auto* hover = new AppHover(chip, new SlotHoverChild(slot), content_);
        hover->setObjectName(QStringLiteral("slotHover_") + QString::fromStdString(slot.id.value_or("")));
        flow_->addWidget(hover);
    }
}

// Each layout entry is a hover wrapper, so the chip is looked up among its descendants. Going
// through the layout leaves out old chips still awaiting deletion.
std::vector<AppointmentTimeSlot*> AppointmentTimeSlots::chips() const {
    std::vector<AppointmentTimeSlot*> found;
    for (int i = 0; i < flow_->count(); ++i)
        if (QWidget* hover = flow_->itemAt(i)->widget())
            if (auto* chip = hover->findChild<AppointmentTimeSlot*>()) found.push_back(chip);
    return found;
}

// Both texts are fixed at construction, so showing another selection takes new chips. Selection is
// plain equality: time "09:30" is selected only when the selected text is "09:30" too.
TimeSlot::TimeSlot(QString time, QString selected, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), time_(std::move(time)), selected_(std::move(selected)) {
    setObjectName(QStringLiteral("timeSlot"));
    setText(time_);
    setCursor(Qt::PointingHandCursor);
    theme::follow(this, [this] {
        const auto& t = theme::current();
        setFont(theme::fontFor(t, t.bodySmall));
        updateGeometry();
        update();
    });
    // An empty function is not connected, since calling it on a click would throw.
    if (onTap) connect(this, &QAbstractButton::clicked, this, std::move(onTap));
}

QColor TimeSlot::background() const {
    return QColor::fromRgba(isSelected() ? theme::appointment::timeSelectedFill : theme::appointment::timeFill);
}

QColor TimeSlot::foreground() const {
    return QColor::fromRgba(isSelected() ? theme::appointment::onTimeSelected : theme::appointment::timeText);
}

QSize TimeSlot::sizeHint() const { return HIS_LOCAL::chipSize(this, time_); }

void TimeSlot::paintEvent(QPaintEvent*) { HIS_LOCAL::paintChip(this, time_, background(), foreground()); }

// names and texts run in parallel, so entry i of one belongs to entry i of the other. Without a
// start time all four labels are still made, but blank.
AppointmentSlotTimeCard::AppointmentSlotTimeCard(const AppointmentSlot& slot, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("appointmentSlotTimeCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    const auto& start = slot.startDateTime;
    const char* names[] = {"slotCardMonth", "slotCardDay", "slotCardWeekday", "slotCardTime"};
    const QString texts[] = {HIS_LOCAL::formatted(start, translatedPattern("Date_pattern_month_short", "MMM")), HIS_LOCAL::formatted(start, "dd"),
                             start ? weekdayText(*start, interfaceLanguage()) : QString(),
                             HIS_LOCAL::formatted(start, "HH:mm")};
    for (int i = 0; i < 4; ++i) {
        auto* label = HIS_LOCAL::line(texts[i], names[i], this);
        label->setAlignment(Qt::AlignCenter);
        labels_.push_back(label);
        column->addWidget(label);
    }
    // Every label gets the small font first, then the day number at index 1 gets the large one;
    // the reverse order would undo it. Reordering the texts means changing that index.
    theme::follow(this, [this] {
        const auto& t = theme::current();
        for (QLabel* label : labels_) label->setFont(theme::fontFor(t, t.bodySmall));
        labels_[1]->setFont(theme::fontFor(t, t.headlineLarge));
    });
}

// Keeps the order on the card: month, day, weekday, time.
QStringList AppointmentSlotTimeCard::lines() const {
    QStringList texts;
    for (const QLabel* label : labels_) texts << label->text();
    return texts;
}

QString AppointmentSlotTimeCard::weekdayText(const DateTime& day, const QString& language) {
    // The weekday's name in the interface language: whole in Mongolian, its first three letters else.
    const QString name = QString::fromStdString(DateTimeFormatting::formatPattern(day, "EEEE"));
    // "Wednesday" becomes "Wed"; a name shorter than three characters is returned whole.
    return language == QStringLiteral("mn") ? name : name.left(3);
}

} // namespace his

#include "moc_appointment_time_slots.cpp"
