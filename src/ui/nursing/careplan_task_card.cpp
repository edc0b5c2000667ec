/*
 * Shows one care-plan task as text lines inside a painted rounded border and turns a long press
 * into a drag that carries the task's id. The activity and the task are fixed when the card is
 * built; the practitioner can be looked up again later through setPractitioners, which then
 * renders the texts anew. A left press starts a timer, wandering off or releasing stops it, and
 * its timeout runs startDrag, which hands the finished drag to runDrag.
 */
#include "ui/nursing/careplan_task_card.h"

#include <cstdint>
#include <exception>
#include <string>

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/base/delay_timer.h"
#include "core/base/log.h"
#include "core/nursing/care_plan_status.h"
#include "core/nursing/care_plan_task_states.h"
#include "core/store/translator.h"
#include "ui/nursing/task_assign_practitioner.h"
#include "ui/theme/care_plan_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// "<label>: <b>value</b>", the value escaped.
QString line(const char* key, const QString& value) {
    // The labels render rich text, so without the escaping a name holding an angle bracket would
    // be read as markup instead of being shown as typed.
    return translate(key) + QStringLiteral(": <b>") + value.toHtmlEscaped() + QStringLiteral("</b>");
}

// An id missing from the map, a record that is not an object and a record that fails to parse all
// fall through to the practitioner joined to the task, which may be empty too.
std::optional<Practitioner> practitionerFrom(const IdsMapResponse::Records& practitioners, const CarePlanTask& task) {
    if (task.practitionerId) {
        const auto it = practitioners.find(*task.practitionerId);
        if (it != practitioners.end() && it->second.is_object()) {
            // One malformed record is logged and passed over, so it does not stop the card from
            // being built.
            try {
                return Practitioner::fromJson(it->second);
            } catch (const std::exception& e) {
                diag::print(std::string("care-plan task practitioner: ") + e.what());
            }
        }
    }
    return task.practitioner;
}

QLabel* textLine(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Set explicitly because line() puts bold markup into the text; the format is then not left to
    // Qt's guess.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

} // namespace HIS_LOCAL
} // namespace

CareplanTaskCard::CareplanTaskCard(CarePlanActivity activity, CarePlanTask task,
                                   const IdsMapResponse::Records& practitioners, QWidget* parent)
    : QWidget(parent), activity_(std::move(activity)), task_(std::move(task)),
      practitioner_(HIS_LOCAL::practitionerFrom(practitioners, task_)) {
    // The initialisers before this body read task_, not the moved-from parameter. That relies on
    // task_ being declared before practitioner_ in the class, as members are initialised in
    // declaration order.
    setObjectName(QStringLiteral("careplanTaskCard"));
    const auto& t = theme::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(t.space.m, t.space.m, t.space.m, t.space.m);
    layout->setSpacing(t.space.xs);
    scheduled_ = HIS_LOCAL::textLine(this, "careplanTaskScheduled");
    layout->addWidget(scheduled_);
    assigned_ = HIS_LOCAL::textLine(this, "careplanTaskAssigned");
    layout->addWidget(assigned_);
    status_ = HIS_LOCAL::textLine(this, "careplanTaskStatus");
    layout->addWidget(status_);
    if (!task_.assigned()) {
        // The id is copied into the callback, so assigning does not reach back into the card.
        const std::string taskId = task_.id.value_or("");
        picker_ = new TaskAssignPractitioner(
            [taskId](std::optional<std::string> practitionerId) { return assignCareplanTask(taskId, std::move(practitionerId)); },
            activity_.serviceId, this);
        layout->addWidget(picker_);
    }
    longPress_ = new DelayTimer(this);
    // One press held for the full 500 ms gives one timeout, and so one drag.
    longPress_->setSingleShot(true);
    longPress_->setInterval(std::chrono::milliseconds(kLongPressMs));
    connect(longPress_, &DelayTimer::timeout, this, &CareplanTaskCard::startDrag);
    // Writes to the labels created above, so it has to come after them.
    renderTexts();
}

// Starts again from the task's id, so a record that was missing when the card was built is picked
// up now, and one that has gone gives way to the joined practitioner.
void CareplanTaskCard::setPractitioners(const IdsMapResponse::Records& practitioners) {
    practitioner_ = HIS_LOCAL::practitionerFrom(practitioners, task_);
    renderTexts();
}

void CareplanTaskCard::renderTexts() {
    // Shown in local time; the task keeps the time as it was read for writing back.
    const QString when = task_.scheduledDate
                             ? QString::fromStdString(DateTimeFormatting::formatPattern(task_.scheduledDate->toLocal(), "HH:mm"))
                             : translate("Not assigned");
    scheduled_->setText(HIS_LOCAL::line("Scheduled", when));
    assigned_->setVisible(task_.assigned());
    if (task_.assigned()) {
        // Stays empty when the task is assigned but its practitioner is unknown: the line is still
        // shown, with no value. A short name "Ann" with code "17" reads "Ann(17)", and a missing
        // code leaves empty brackets.
        QString who;
        if (practitioner_)
            who = QString::fromStdString(practitioner_->nameSm()) + QStringLiteral("(") +
                  QString::fromStdString(practitioner_->code.value_or("")) + QStringLiteral(")");
        assigned_->setText(HIS_LOCAL::line("Assigned", who));
    }
    status_->setText(HIS_LOCAL::line("Status", statusLabel(task_.status)));
}

QColor CareplanTaskCard::borderColor() const {
    const auto color = carePlanStatusColorOf(task_.status);
    return QColor::fromRgba(color ? *color : std::uint32_t(theme::carePlan::cardBorder));
}

QPixmap CareplanTaskCard::dragPixmap() const {
    QPixmap pixmap(kDragSize);
    // A new pixmap has undefined content; clearing it keeps the corners outside the rounded
    // outline see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const auto color = carePlanStatusColorOf(task_.status);
    p.setPen(QPen(QColor::fromRgba(color ? *color : std::uint32_t(theme::carePlan::statusFallback)), 1));
    p.setBrush(QColor::fromRgba(theme::carePlan::dragFill));
    // A pen 1 wide is centred on its path, so the path moves in by half a pixel to keep the whole
    // stroke inside. For 250 by 80 it runs from 0.5 to 249.5 across and from 0.5 to 79.5 down.
    p.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    return pixmap;
}

void CareplanTaskCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColor(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void CareplanTaskCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressedAt_ = event->position().toPoint();
        longPress_->start();
    }
    // Accepting the press makes Qt send the following moves and the release to this card, and the
    // handlers below need both to stop the timer.
    event->accept();
}

// The distance is the sum of both axes: with a start distance of 10, moving 6 across and 5 down
// gives 11 and cancels. Moving back does not start the timer again.
void CareplanTaskCard::mouseMoveEvent(QMouseEvent* event) {
    // A press that wanders off is no long press.
    if (longPress_->isActive() &&
        (event->position().toPoint() - pressedAt_).manhattanLength() > QApplication::startDragDistance())
        longPress_->stop();
    event->accept();
}

void CareplanTaskCard::mouseReleaseEvent(QMouseEvent* event) {
    // A tap does nothing.
    longPress_->stop();
    event->accept();
}

void CareplanTaskCard::startDrag() {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kTaskMime), QByteArray::fromStdString(task_.id.value_or("")));
    drag->setMimeData(data);
    drag->setPixmap(dragPixmap());
    // The picture's centre, (125, 40), sits under the pointer.
    drag->setHotSpot(QPoint(kDragSize.width() / 2, kDragSize.height() / 2));
    runDrag(drag);
}

// exec returns when the drag has ended, and the drag object is then left to the event loop to
// delete. An override that does not delete it leaves it as a child of the card until the card
// itself goes.
void CareplanTaskCard::runDrag(QDrag* drag) {
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
}

} // namespace his

#include "moc_careplan_task_card.cpp"
