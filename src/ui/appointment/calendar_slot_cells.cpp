/*
 * Draws the calendar's booked and free cells and the card that hovering over a booked one brings
 * up. Both cells build their texts once, in the constructor, and paint their rounded background
 * themselves in paintEvent(), while the stylesheet colours the texts by their role. A mouse press
 * or release opens a menu, and the value of the picked item goes to choose(), which runs the
 * matching dialog or request as a coroutine. Results reach the owner through the callbacks given
 * at construction; the cells do not change their own slot or appointment.
 */
#include "ui/appointment/calendar_slot_cells.h"

#include <algorithm>
#include <cstdint>

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/appointment/appointment_dialog_states.h"
#include "core/appointment/appointment_repo.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_dialogs.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_hover.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kRadius = 8;

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or(std::string())); }

QString timeOf(const std::optional<DateTime>& value, std::string_view pattern) {
    return value ? QString::fromStdString(DateTimeFormatting::formatPattern(*value, pattern)) : QString();
}

QString genderLabel(const std::optional<Patient>& patient) {
    if (!patient || !patient->gender) return {};
    return genderMap().label(*patient->gender).value_or(QString());
}

// A status missing from the table is shown by its raw code, whereas genderLabel() leaves an
// unknown gender blank.
QString statusLabel(const std::optional<std::string>& status) {
    if (!status) return {};
    return statusMap().label(*status).value_or(QString::fromStdString(*status));
}

// Works on a copy of the theme's style, so the fixed size of 10 stays within the cells.
// lineHeight() measures this same font, and the least height of a short booking depends on it.
QFont cellFont() {
    const auto& t = theme::current();
    theme::TextStyle style = t.titleSmall;
    style.size = 10;
    return theme::fontFor(t, style);
}

// The text laid into at most `lines` lines of the width, the last cut with an ellipsis.
QString elidedLines(const QString& whole, const QFont& font, int width, int lines) {
    const QFontMetrics metrics(font);
    // The same measure as the label's size hint: a text given its hint's width shows whole.
    if (metrics.horizontalAdvance(whole) <= width) return whole;
    // A single line needs no wrapping, so the plain elision is enough.
    if (lines <= 1) return metrics.elidedText(whole, Qt::ElideRight, width);
    QTextLayout layout(whole, font);
    QTextOption option;
    // Breaks between words where it can and inside a word that is wider than the line, so a long
    // name still fits.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList shown;
    int at = 0;
    // Lays out all lines but the last. With two lines allowed, the first comes from the layout and
    // everything after it becomes the second, cut if it is too long.
    while (shown.size() < lines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        shown << whole.mid(line.textStart(), line.textLength()).trimmed();
        // Marks the first character not yet shown, which is where the last line begins.
        at = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // The rest is cut as one piece, which puts the ellipsis at the very end. Nothing is added when
    // the earlier lines already used up the text.
    if (at < whole.size()) shown << metrics.elidedText(whole.mid(at).trimmed(), Qt::ElideRight, width);
    return shown.join(u'\n');
}

// A cell's text: as wide as the whole text where there is room, cut with an ellipsis (into at
// most `lines` lines) down to nothing where there is not, so that a narrow cell never pushes its
// neighbours; the whole text is the tooltip while it is cut, unless the cell gives one of its own.
class CellText : public QLabel {
public:
    CellText(QString whole, int lines, QString ownToolTip, QWidget* parent)
        : QLabel(parent), whole_(std::move(whole)), lines_(lines), ownToolTip_(std::move(ownToolTip)) {
        // Names and notes are data, so characters that look like markup must appear as typed.
        setTextFormat(Qt::PlainText);
        setToolTip(ownToolTip_);
        // The full text is set first; it is cut once a resize tells how wide the label is.
        QLabel::setText(whole_);
    }
    // The whole text on its lines: one line as long as the text, or several as long as its
    // longest word or its share of the text.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        int width = metrics.horizontalAdvance(whole_);
        if (lines_ > 1) {
            int word = 0;
            for (const QString& piece : whole_.split(u' ', Qt::SkipEmptyParts)) word = std::max(word, metrics.horizontalAdvance(piece));
            // The share is rounded up. A text of 101 pixels on two lines asks for 51, but if its
            // longest word takes 60, it asks for 60 so that the word stays whole.
            width = std::max(word, (width + lines_ - 1) / lines_);
        }
        const QMargins m = contentsMargins();
        return {width + m.left() + m.right(), QLabel::sizeHint().height()};
    }
    // Counts just the margins in the width, which is what allows a layout to squeeze the label;
    // the height still keeps one line.
    QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        return {m.left() + m.right(), QFontMetrics(font()).height() + m.top() + m.bottom()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // styledLabel() sets the font after construction, and a new font changes the measures, so
        // the cut is worked out again.
        if (event->type() == QEvent::FontChange) elide();
    }

private:
    // Starts from whole_ each time and not from the text on show, so a cell that grows wider gets
    // its lost words back.
    void elide() {
        // Margins wider than the label would give a negative width, hence the lower bound of 0.
        const QString shown = elidedLines(whole_, font(), std::max(0, contentsRect().width()), lines_);
        if (ownToolTip_.isEmpty()) setToolTip(shown == whole_ ? QString() : whole_);
        // A new text can make the layout run again and resize the label, which leads back here.
        // Skipping an equal text lets that settle.
        if (shown != text()) QLabel::setText(shown);
    }

    QString whole_;
    int lines_;
    QString ownToolTip_;
};

// role: how the stylesheet colours it ("booked", "fulfilled", "badge", "free", "dimmed", "hover",
// "payment").
QLabel* styledLabel(QLabel* label, const char* name, const char* role) {
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(cellFont());
    // The property is set before the label is first shown, so the stylesheet finds it when it
    // styles the label. Changing it later would need the style to be applied anew.
    label->setProperty("calendarCell", QString::fromLatin1(role));
    return label;
}

// A line of the hover card, shown whole.
QLabel* cellLabel(const QString& shown, const char* name, const char* role, QWidget* parent) {
    return styledLabel(new QLabel(shown, parent), name, role);
}

// A text of a cell on the grid, cut to the cell's width.
QLabel* cellText(const QString& whole, const char* name, const char* role, QWidget* parent, int lines = 1,
                 const QString& ownToolTip = {}) {
    return styledLabel(new CellText(whole, lines, ownToolTip, parent), name, role);
}

// The height of one line of the cells' text.
int lineHeight() { return QFontMetrics(cellFont()).height(); }

QHBoxLayout* row(QVBoxLayout* column) {
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(theme::current().space.xs);
    column->addLayout(line);
    return line;
}

void paintBox(QWidget* widget, const QRect& box, const QColor& fill) {
    // An invalid colour means no background at all.
    if (!fill.isValid()) return;
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, kRadius, kRadius);
}

// A menu of the items over the widget, from 1 px right and 10 px down of its top-left corner.
QMenu* popupMenu(QWidget* over, const std::vector<DropdownItem>& items) {
    auto* menu = new QMenu(over);
    menu->setObjectName(QStringLiteral("slotCellMenu"));
    // The menu deletes itself on closing, so the returned pointer must not be relied on after
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    convertToPopupMenuItem(items, menu);
    // One pixel less than the cell makes up for the shift to the right: over a cell 120 wide, a
    // menu of 119 starting at 1 ends at the cell's right edge.
    menu->setMinimumWidth(std::max(0, over->width() - 1));
    // Returns at once and does not wait for a choice, so the caller still has time to connect to
    // the menu's triggered signal.
    menu->popup(over->mapToGlobal(QPoint(1, 10)));
    return menu;
}

} // namespace HIS_LOCAL
} // namespace

// ---- Hover card

AppointmentHoverWidget::AppointmentHoverWidget(const Appointment& appointment, const AppointmentSlot& slot,
                                               QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("appointmentHoverWidget"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xxs);
    // A booking without a patient keeps its patient lines, with empty values, so the card has the
    // same layout for each booking.
    const std::optional<Patient>& patient = appointment.patient;
    const QString sep = QStringLiteral(" : ");
    const QString fullName = patient ? QString::fromStdString(patient->fullName()) : QString();
    const QString age =
        patient && patient->ageDuration ? QString::fromStdString(patient->ageDuration->getFullAge()) : QString();
    const QString phone = patient ? HIS_LOCAL::text(patient->phone) : QString();
    const QString specialty = appointment.speciality ? HIS_LOCAL::text(appointment.speciality->name) : QString();
    const QString location = appointment.location ? HIS_LOCAL::text(appointment.location->name) : QString();
    const QString payment = appointment.paymentStatus ? HIS_LOCAL::statusLabel(appointment.paymentStatus) : QString();
    const std::optional<Argb> paid =
        colorOfLowered(paymentStatusColor(), HIS_LOCAL::text(appointment.paymentStatus));
    // A payment status without a colour in the table falls back to the card's normal text colour.
    paymentColor_ = paid ? QColor::fromRgba(*paid) : t.onHoverCard;

    auto addLine = [&](const QString& shown) {
        auto* label = HIS_LOCAL::cellLabel(shown, "hoverLine", "hover", this);
        label->setFont(theme::fontFor(t, t.bodyMedium));
        column->addWidget(label);
        // Each line is also kept in lines_, in the order shown, for lines() to read back.
        lines_.push_back(label);
    };
    addLine(translate("Patient") + sep + fullName);
    addLine(translate("Age") + sep + age);
    addLine(translate("Gender") + sep + HIS_LOCAL::genderLabel(patient));
    addLine(translate("Phone") + sep + phone);
    addLine(translate("Status") + sep + HIS_LOCAL::statusLabel(appointment.status));
    addLine(translate("Specialty") + sep + specialty);
    addLine(translate("Location") + sep + location);
    {
        // The payment line is split into two labels so that its value can have a colour of its own
        // while the key looks like the other lines.
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("hoverPaymentLine"));
        auto* parts = new QHBoxLayout(line);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(0);
        auto* key = HIS_LOCAL::cellLabel(translate("Payment_status") + sep, "hoverPaymentKey", "hover", line);
        auto* value = HIS_LOCAL::cellLabel(payment, "hoverPaymentValue", "payment", line);
        // Lowered so that the stylesheet can match the status whatever case it arrives in.
        value->setProperty("paymentStatus", HIS_LOCAL::text(appointment.paymentStatus).toLower());
        key->setFont(theme::fontFor(t, t.bodyMedium));
        value->setFont(theme::fontFor(t, t.bodyMedium));
        parts->addWidget(key);
        parts->addWidget(value);
        parts->addStretch(1);
        column->addWidget(line);
        lines_.push_back(line);
    }
    // The note and the cancel reason appear only when they apply, so a card has 9 lines, or up to
    // 11 with both.
    if (appointment.lastNote) addLine(translate("Note") + sep + HIS_LOCAL::text(appointment.lastNote->note));
    addLine(translate("Date") + sep + HIS_LOCAL::timeOf(slot.startDateTime, "MM/dd/yy, hh:mm"));
    if (appointment.status == "CANCELLED")
        addLine(translate("Cancelled_reason") + QStringLiteral(": ") + HIS_LOCAL::text(appointment.cancellationReason));
}

// Gives the card's text line by line. A plain line is a label itself; the payment line is a widget
// whose two labels are joined, key first, as they were created in that order.
QStringList AppointmentHoverWidget::lines() const {
    QStringList out;
    for (QWidget* line : lines_) {
        if (auto* label = qobject_cast<QLabel*>(line)) {
            out << label->text();
            continue;
        }
        QString joined;
        for (const QLabel* part : line->findChildren<QLabel*>()) joined += part->text();
        out << joined;
    }
    return out;
}

// ---- Booked cell

AppointmentCalendarSlot::AppointmentCalendarSlot(int duration, Appointment appointment, AppointmentSlot slot,
                                                 std::function<void()> onCancelled, QWidget* parent)
    : QFrame(parent),
      duration_(duration),
      appointment_(std::move(appointment)),
      slot_(std::move(slot)),
      onCancelled_(std::move(onCancelled)) {
    setObjectName(QStringLiteral("appointmentCalendarSlot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built from the members, because the arguments have been moved into them by now. The box is
    // made without a parent and handed to the hover widget.
    hover_ = new AppHover(buildBox(), new AppointmentHoverWidget(appointment_, slot_), this);
    hover_->setObjectName(QStringLiteral("appointmentSlotHover"));
    layout->addWidget(hover_);
    // The cell fills its place on the grid, the full length of its slot; a short booking keeps
    // room for its one line of text.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A short booking takes 4 pixels a minute but never less than one line of text: 3 minutes give
    // 12 pixels, raised to 14 if the font's line is 14 high.
    if (isShort()) setFixedHeight(std::max(duration_ * 4, HIS_LOCAL::lineHeight()));
}

// A short booking gets a single row with name and phone. A longer one adds age and gender below,
// and a stretch pushes the start time and the minutes badge to the bottom.
QWidget* AppointmentCalendarSlot::buildBox() {
    const auto& t = theme::current();
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("appointmentSlotBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(theme::margins(t.space.xs, isShort() ? 0 : t.space.xs));
    column->setSpacing(0);
    const char* color = appointment_.status == "FULFILLED" ? "fulfilled" : "booked";
    const std::optional<Patient>& patient = appointment_.patient;
    QString name;
    if (patient) {
        // The short name is taken from the patient's JSON form; if it is absent or not a string,
        // the name stays empty.
        const Json written = patient->toJson();
        if (const auto it = written.find("nameSm"); it != written.end() && it->is_string())
            name = QString::fromStdString(it->get<std::string>());
    }
    const QString phone = patient ? HIS_LOCAL::text(patient->phone) : QString();
    auto* top = HIS_LOCAL::row(column);
    // The name takes the free width; short of room, the name and the phone give up alike (a
    // stretch factor would hand the name's whole width to the phone).
    QLabel* nameText = HIS_LOCAL::cellText(name, "slotName", color, box, isShort() ? 1 : 2);
    nameText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    top->addWidget(nameText);
    if (isShort()) {
        top->addWidget(HIS_LOCAL::cellText(phone, "slotPhone", color, box));
        return box;
    }
    // The name may wrap to two lines here, so the phone is held at the top, level with the first.
    top->addWidget(HIS_LOCAL::cellText(phone, "slotPhone", color, box), 0, Qt::AlignTop);

    auto* second = HIS_LOCAL::row(column);
    const std::optional<std::int64_t> years = patient ? patient->shownAge() : std::nullopt;
    // An unknown age still fills the placeholder, with nothing, so that no raw "%1" style marker
    // is left in the text.
    const QString age = translate("Age_in_years").arg(years ? QString::number(*years) : QString());
    second->addWidget(HIS_LOCAL::cellText(age, "slotAge", color, box));
    second->addStretch(1);
    second->addWidget(HIS_LOCAL::cellText(HIS_LOCAL::genderLabel(patient), "slotGender", color, box));

    column->addStretch(1);

    auto* bottom = HIS_LOCAL::row(column);
    bottom->addWidget(HIS_LOCAL::cellText(HIS_LOCAL::timeOf(slot_.startDateTime, "HH:mm"), "slotStart", color, box));
    bottom->addStretch(1);
    auto* badge = HIS_LOCAL::cellText(translatePlural("Minutes_short", duration_), "slotBadge", "badge", box);
    badge->setContentsMargins(theme::margins(t.space.xs, 0));
    bottom->addWidget(badge);
    return box;
}

QColor AppointmentCalendarSlot::background() const {
    // A status without a colour of its own (FINISHED, IN_PROGRESS) would leave the white text
    // on the white grid.
    const std::optional<Argb> color =
        colorOfLowered(appointmentStatusColor(), HIS_LOCAL::text(appointment_.status));
    return QColor::fromRgba(color.value_or(theme::appointment::statusFallback));
}

// Tests the same status as buildBox() does for the text role. The two must agree, since
// paintEvent() picks a fill to be readable against this colour.
QColor AppointmentCalendarSlot::textColor() const {
    return QColor::fromRgba(appointment_.status == "FULFILLED" ? theme::appointment::fulfilledText
                                                               : theme::appointment::onBookedCell);
}

// Searches by the object name given in styledLabel(). Null for a text the cell does not have, such
// as "slotAge" in a short booking.
QLabel* AppointmentCalendarSlot::label(const char* name) const {
    return findChild<QLabel*>(QString::fromLatin1(name));
}

std::vector<DropdownItem> AppointmentCalendarSlot::menuItems() const { return bookedSlotMenu(appointment_); }

void AppointmentCalendarSlot::openMenu() {
    // An earlier menu is closed first, so the cell has one open menu at most.
    if (menu_) menu_->close();
    menu_ = HIS_LOCAL::popupMenu(this, menuItems());
    // Passing this as the context drops the connection if the cell is destroyed while the menu is
    // open. The action carries the item's value, not its translated label.
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) { (void)choose(action->data().toString()); });
}

// Runs the action behind a menu value; a value that matches no branch does nothing. The plain
// strings must equal the values that bookedSlotMenu() gives its items.
QCoro::Task<void> AppointmentCalendarSlot::choose(QString value) {
    // A cell that has been taken off the screen starts no dialog.
    if (!isVisible()) co_return;
    if (value == QLatin1String("Cancel_appointment")) {
        const DateTime start = slot_.startDateTime.value_or(DateTime());
        // A copy is given away, so onCancelled_ is still there if the user backs out and cancels
        // later.
        std::function<void()> done = onCancelled_;
        co_await PopupFactory::showAppointmentCancel(this, appointment_, start, std::move(done));
    } else if (value == QLatin1String("Notes")) {
        // The local copy lives in the coroutine, so the id stays valid while the dialog is open
        // even if the cell goes away.
        const std::string id = appointment_.id.value_or(std::string());
        co_await showDialogViewNotes(this, id);
    } else if (value == QLatin1String("View")) {
        co_await PopupFactory::showAppointmentDetails(this, appointment_);
    } else if (value == QLatin1String("To_pay")) {
        const std::string path = toPayPath(appointment_.visitId);
        // An empty path means there is nothing to open, so no tab is added.
        if (path.empty()) co_return;
        const std::string name = appointment_.patient ? appointment_.patient->fullName() : std::string();
        Ports::tabs().addTab(translate("Payment").toStdString() + " (" + name + ")", path);
    } else if (value == QLatin1String("Status_history")) {
        const std::string id = slot_.id.value_or(std::string());
        co_await PopupFactory::showAppointmentHistory(this, id);
    }
}

void AppointmentCalendarSlot::paintEvent(QPaintEvent*) {
    HIS_LOCAL::paintBox(this, rect(), theme::readableFill(theme::current(), background(), textColor()));
}

void AppointmentCalendarSlot::mousePressEvent(QMouseEvent* event) {
    // The menu of a booked cell opens on the right button's press; other buttons keep the default
    // handling.
    if (event->button() == Qt::RightButton) {
        event->accept();
        openMenu();
        return;
    }
    QFrame::mousePressEvent(event);
}

// ---- Free cell

RenderEmptySlot::RenderEmptySlot(DateTime start, AppointmentSlot slot,
                                 std::function<void(const AppointmentSlot&)> onSlotChanged, int duration,
                                 std::function<void()> onBook, QWidget* parent)
    : QFrame(parent),
      start_(start),
      slot_(std::move(slot)),
      onSlotChanged_(std::move(onSlotChanged)),
      duration_(duration),
      onBook_(std::move(onBook)) {
    setObjectName(QStringLiteral("renderEmptySlot"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    // verticalMargin() is added to the text's own margin because paintEvent() insets the box by
    // the same amount. Both must use it, or the text would leave the box.
    column->setContentsMargins(t.space.xs, verticalMargin() + t.space.xxs, t.space.xs, verticalMargin() + t.space.xxs);
    column->setSpacing(0);
    const char* color = isDimmed() ? "dimmed" : "free";
    const bool disabled = slot_.status == "DISABLED";
    // For a disabled slot the reason is the title's own tooltip and stays there even when the
    // title fits; other slots show a tooltip only for a cut title.
    title_ = HIS_LOCAL::cellText(translate(disabled ? "Inactive" : "Available_time"), "emptySlotTitle", color, this, 1,
                                 disabled ? HIS_LOCAL::text(slot_.reason) : QString());
    column->addWidget(title_);
    if (hasTitleGap()) column->addSpacing(t.space.xs);
    // Joins start and computed end: 09:45 with a duration of 30 reads "09:45-10:15".
    const QString span = QString::fromStdString(DateTimeFormatting::formatPattern(start_, "HH:mm")) +
                         QStringLiteral("-") +
                         QString::fromStdString(DateTimeFormatting::formatPattern(start_.addSeconds(duration_ * 60LL), "HH:mm"));
    span_ = HIS_LOCAL::cellText(span, "emptySlotSpan", color, this);
    column->addWidget(span_);
    column->addStretch(1);
    // Shown only for a slot that counts more than one: an active count of 2 with a slot count of 5
    // reads "2/5", and a missing active count reads as 0.
    if (slot_.slotCount.value_or(0) > 1) {
        const QString count = QString::number(slot_.activeSlotCount.value_or(0)) + QStringLiteral("/") +
                              QString::number(*slot_.slotCount);
        count_ = HIS_LOCAL::cellText(count, "emptySlotCount", color, this);
        count_->setContentsMargins(0, 0, t.space.xs, 0);
        column->addWidget(count_, 0, Qt::AlignRight);
    }
}

// Reads the clock on each call, so the answer can change without any change to the slot. At the
// exact start time an active slot is not dimmed yet; it is from the next moment on.
bool RenderEmptySlot::isDimmed() const { return Clock::now() > start_ || slot_.status != "ACTIVE"; }

QColor RenderEmptySlot::background() const {
    return QColor::fromRgba(isDimmed() ? theme::appointment::passedFill : theme::appointment::activeFill);
}

QColor RenderEmptySlot::textColor() const {
    return QColor::fromRgba(isDimmed() ? theme::appointment::passedText
                                       : theme::appointment::activeText);
}

std::vector<DropdownItem> RenderEmptySlot::menuItems() const { return freeSlotMenu(slot_); }

void RenderEmptySlot::openMenu() {
    if (menu_) menu_->close();
    menu_ = HIS_LOCAL::popupMenu(this, menuItems());
    // The value is read from the action and passed to choose(), whose task runs on its own without
    // being waited for.
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) { (void)choose(action->data().toString()); });
}

// Sends the picked value to its action. Enabling and disabling are waited for here, while booking
// is left to the owner's callback.
QCoro::Task<void> RenderEmptySlot::choose(QString value) {
    if (!isVisible()) co_return;
    if (value == QLatin1String("Disable")) {
        co_await disable();
    } else if (value == QLatin1String("Appointment_booking")) {
        // The menu may have stayed open past the start.
        if (slot_.canBook() && onBook_) onBook_();
    } else if (value == QLatin1String("Enable")) {
        co_await enable();
    } else if (value == QLatin1String("history")) {
        const std::string id = slot_.id.value_or(std::string());
        co_await PopupFactory::showAppointmentHistory(this, id);
    }
}

// Asks the server to enable the slot and passes the returned slot to the owner, leaving slot_ as
// it was. A failed reply, or one without a slot, changes nothing.
QCoro::Task<void> RenderEmptySlot::enable() {
    const QPointer<RenderEmptySlot> self(this);
    const std::string id = slot_.id.value_or(std::string());
    auto reply = co_await AppointmentRepoImpl::instance().enableAppointmentSlot(id);
    // The grid may have dropped this cell during the request, so self is tested before
    // onSlotChanged_ is read.
    if (!self || !reply.isSuccess || !reply.result) co_return;
    if (onSlotChanged_) onSlotChanged_(*reply.result);
}

QCoro::Task<void> RenderEmptySlot::disable() {
    const QPointer<RenderEmptySlot> self(this);
    // No value means that there is no changed slot to report, so the owner is not called.
    const std::optional<AppointmentSlot> changed = co_await PopupFactory::disableAppointmentSlot(this, slot_);
    if (!self || !changed) co_return;
    if (onSlotChanged_) onSlotChanged_(*changed);
}

void RenderEmptySlot::paintEvent(QPaintEvent*) {
    const int margin = verticalMargin();
    // The box is inset at top and bottom, which leaves a gap between cells: a cell 60 high with a
    // margin of 2 gets a box of 56.
    HIS_LOCAL::paintBox(this, rect().adjusted(0, margin, 0, -margin),
                        theme::readableFill(theme::current(), background(), textColor()));
}

// A free cell opens its menu when the left or right button is released, unlike a booked cell,
// which reacts to the press.
void RenderEmptySlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        event->accept();
        openMenu();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void RenderEmptySlot::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // The first release of a double click has usually opened the menu already, and an open one is
    // left in place.
    if (!menu_) openMenu();
}

} // namespace his

#include "moc_calendar_slot_cells.cpp"
