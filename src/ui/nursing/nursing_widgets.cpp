/*
 * Holds the small building blocks of the nursing screens, each a self-contained widget that takes
 * its data through its constructor and draws sizes and colours from the current theme. The header
 * chip keeps its translation key so that it can look its text up again. The card and the drag
 * frame paint themselves, while the task tile is composed of labels and reports clicks through a
 * callback. The widgets share no state with one another.
 */
#include "ui/nursing/nursing_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/nursing/nursing_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/theme/nursing_palette.h"
#include "ui/theme/theme.h"

namespace his {

// The value goes through setValue(), so a missing one is treated the same way at construction as
// later.
NursingHeaderInfoCard::NursingHeaderInfoCard(QString labelKey, std::optional<QString> value, QWidget* parent)
    : QFrame(parent), labelKey_(std::move(labelKey)) {
    setObjectName(QStringLiteral("nursingHeaderInfoCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme::current().space.s, theme::current().space.xs, theme::current().space.s, theme::current().space.xs);
    row->setSpacing(theme::current().space.s);
    label_ = new QLabel(translate(labelKey_), this);
    label_->setObjectName(QStringLiteral("nursingInfoLabel"));
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("nursingInfoValue"));
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label_);
    row->addWidget(value_);
    setValue(std::move(value));
}

// No value clears the label to empty text, so an old value is never left standing.
void NursingHeaderInfoCard::setValue(std::optional<QString> value) { value_->setText(value.value_or(QString())); }

QString NursingHeaderInfoCard::labelText() const { return label_->text(); }
QString NursingHeaderInfoCard::valueText() const { return value_->text(); }

void NursingHeaderInfoCard::changeEvent(QEvent* event) {
    // The label is a key or a text as it stands; a language switch looks it up again.
    if (event->type() == QEvent::LanguageChange) label_->setText(translate(labelKey_));
    QFrame::changeEvent(event);
}

// The top margin is the strip's height plus the normal padding, which makes the child start below
// the strip that paintEvent() draws. The card takes the child over by reparenting it; a null child
// gives an empty card.
NurseCard::NurseCard(QWidget* child, QColor colour, QWidget* parent) : QFrame(parent), colour_(colour) {
    setObjectName(QStringLiteral("nurseCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::current().space.sm, kStripHeight + theme::current().space.sm, theme::current().space.sm, theme::current().space.sm);
    if (child) {
        child->setParent(this);
        column->addWidget(child);
    }
}

// Paints in two passes: first the whole card with its border, then the same rounded shape in the
// card's colour, clipped to the top. The order matters, since the card's fill would otherwise
// cover the strip.
void NurseCard::paintEvent(QPaintEvent*) {
    const theme::Tokens& tokens = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens.cardBorder, 1));
    p.setBrush(tokens.card);
    // A 1 px pen is centred on its path, so the box is drawn in by half a pixel to keep the border
    // whole. At a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, theme::current().radius.lg, theme::current().radius.lg);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    // Clipping the full shape, instead of drawing a low rectangle, gives the strip the card's
    // rounded top corners and a straight lower edge.
    p.setClipRect(QRectF(box.left(), box.top(), box.width(), kStripHeight));
    p.drawRoundedRect(box, theme::current().radius.lg, theme::current().radius.lg);
}

// The days left are worked out once, from the scheduled date and the clock at construction. A tile
// left open past midnight keeps its number, and a changed task needs a new tile.
NurseActivityListTile::NurseActivityListTile(QString title, const CarePlanTask& task, QWidget* parent)
    : QWidget(parent), daysLeft_(nursingDaysLeft(task.scheduledDate, Clock::now())) {
    setObjectName(QStringLiteral("nurseActivityListTile"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.xs);
    column->addWidget(new AppDivider(1, this));

    auto* row = new QHBoxLayout;
    row->setSpacing(theme::current().space.md);
    column->addLayout(row);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme::current().space.xxs);
    auto* heading = new QLabel(QStringLiteral("• ") + title, this);
    heading->setObjectName(QStringLiteral("nurseTaskTitle"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(16);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    texts->addWidget(heading);
    // Both the service and its name may be missing; either case gives an empty line, and the label
    // is still created.
    const QString service = task.service && task.service->name ? QString::fromStdString(*task.service->name) : QString();
    auto* serviceLine = new QLabel(service, this);
    serviceLine->setObjectName(QStringLiteral("nurseTaskService"));
    texts->addWidget(serviceLine);
    auto* note = new QLabel(QString::fromStdString(task.note.value_or("")), this);
    note->setObjectName(QStringLiteral("nurseTaskNote"));
    note->setWordWrap(true);
    texts->addWidget(note);
    row->addLayout(texts, 1);

    auto* deadline = new QFrame(this);
    deadline->setObjectName(QStringLiteral("nurseTaskDeadline"));
    auto* box = new QVBoxLayout(deadline);
    box->setContentsMargins(theme::current().space.sm, theme::current().space.xs, theme::current().space.sm, theme::current().space.xs);
    box->addWidget(new QLabel(translate("Deadline") + QStringLiteral(" : "), deadline));
    box->addWidget(new AppDivider(1, deadline));
    auto* daysRow = new QHBoxLayout;
    days_ = new QLabel(QString::number(daysLeft_), deadline);
    days_->setObjectName(QStringLiteral("nurseTaskDaysLeft"));
    QFont daysFont = days_->font();
    daysFont.setWeight(QFont::Black);
    days_->setFont(daysFont);
    // The colour is chosen inside the callback, so each run takes the ink again from onTime()
    // rather than reusing a stored colour.
    theme::follow(days_, [this] {
        const QColor ink = QColor::fromRgba(onTime() ? theme::nursing::deadlineOnTime : theme::nursing::deadlinePressing);
        theme::setDataInk(days_, ink);
    });
    daysRow->addWidget(days_);
    daysRow->addWidget(new QLabel(translate("Day_from_now"), deadline));
    box->addLayout(daysRow);
    row->addWidget(deadline, 0, Qt::AlignTop);
}

bool NurseActivityListTile::onTime() const { return nursingDeadlineOnTime(daysLeft_); }

// The hand cursor is tied to the callback: passing an empty function makes the tile inert and
// restores the arrow.
void NurseActivityListTile::setOnOpen(std::function<void()> onOpen) {
    onOpen_ = std::move(onOpen);
    setCursor(onOpen_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The callback runs only for a left button released inside the tile, and only if one has been set.
// It comes last, after the base class has handled the event.
void NurseActivityListTile::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) onOpen_();
}

DraggingListItem::DraggingListItem(std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent), colour_(std::move(colour)) {
    setObjectName(QStringLiteral("draggingListItem"));
    setFixedSize(kSize);
    setAttribute(Qt::WA_TranslucentBackground);
}

QColor DraggingListItem::borderColour() const {
    return colour_ ? *colour_ : QColor::fromRgba(theme::nursing::dragBorder);
}

// Shared by pixmap() and paintEvent(), so the dragged picture and the widget look alike. The
// opacity is set before drawing and therefore applies to border and fill together.
void DraggingListItem::paintFrame(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(kOpacity);
    p.setPen(QPen(borderColour(), 1));
    p.setBrush(theme::current().card);
    p.drawRoundedRect(QRectF(0, 0, kSize.width(), kSize.height()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QPixmap DraggingListItem::pixmap() const {
    // A new pixmap has undefined content, so it is cleared to transparent first; otherwise the
    // area outside the rounded corners could show garbage.
    QPixmap picture(kSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    paintFrame(p);
    return picture;
}

void DraggingListItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFrame(p);
}

} // namespace his

#include "moc_nursing_widgets.cpp"
