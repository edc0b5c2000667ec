/*
 * Turns a sideways drag into dragged(dx) steps, each measured from the previous position: a press
 * at 300 moved to 304 and then 301 reports 4 and -3.
 */
#include "ui/common/pane_drag_handle.h"

#include <QMouseEvent>
#include <QPainter>

namespace his {

PaneDragHandle::PaneDragHandle(QColor theme::Tokens::* role, QWidget* parent) : QWidget(parent), role_(role) {
    setFixedWidth(kWidth);
    setCursor(Qt::SplitHCursor);
}

void PaneDragHandle::mousePressEvent(QMouseEvent* event) { lastX_ = event->globalPosition().x(); }

void PaneDragHandle::mouseMoveEvent(QMouseEvent* event) {
    // Global, because the handle itself may move while it is dragged.
    const double x = event->globalPosition().x();
    const double dx = x - lastX_;
    lastX_ = x;
    if (dx != 0) emit dragged(dx);
}

void PaneDragHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::current().*role_);
}

} // namespace his

#include "moc_pane_drag_handle.cpp"
