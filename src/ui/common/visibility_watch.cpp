/*
 * Keeps the visible share of a widget up to date and signals its changes. Event filters on the
 * widget and its ancestors, plus the scroll bars around it, trigger a new measurement, and a new
 * parent makes the filters be rebuilt first.
 */
#include "ui/common/visibility_watch.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace his {

VisibilityWatch::VisibilityWatch(QWidget* watched) : QObject(watched), watched_(watched) {
    attach();
    fraction_ = measure();
}

// Drops the old filters and connections before adding new ones, so it can run again after each
// parent change. The guarded pointers skip objects already destroyed.
void VisibilityWatch::attach() {
    for (const QPointer<QObject>& object : filtered_)
        if (object) object->removeEventFilter(this);
    filtered_.clear();
    for (const QPointer<QObject>& bar : bars_)
        if (bar) disconnect(bar, nullptr, this, nullptr);
    bars_.clear();
    // The widget and everything around it up to the window: their moves, folds and scrolling
    // change what shows.
    for (QWidget* w = watched_; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        filtered_.emplace_back(w);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w) {
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                connect(bar, &QScrollBar::valueChanged, this, &VisibilityWatch::update);
                bars_.emplace_back(bar);
            }
        }
    }
}

double VisibilityWatch::measure() const {
    if (doomed_ || !watched_->isVisible() || watched_->width() <= 0 || watched_->height() <= 0) return 0;
    QWidget* window = watched_->window();
    const QRect own(watched_->mapTo(window, QPoint(0, 0)), watched_->size());
    QRect shown = own;
    // Up to the widget's own window: a dialog's parent window lies outside it.
    for (QWidget* around = watched_->parentWidget(); around && !shown.isEmpty();
         around = around == window ? nullptr : around->parentWidget())
        shown &= QRect(around == window ? QPoint(0, 0) : around->mapTo(window, QPoint(0, 0)), around->size());
    if (shown.isEmpty()) return 0;
    // Areas are compared as doubles, which avoids integer overflow and division. A 200x100 widget
    // with 50 rows showing gives 10000 / 20000 = 0.5.
    return double(shown.width()) * shown.height() / (double(own.width()) * own.height());
}

void VisibilityWatch::update() {
    const double before = fraction_;
    fraction_ = measure();
    if (fraction_ == before) return;
    emit visibilityChanged(fraction_);
    // Sent after visibilityChanged, and only on the step down to 0, not on repeated measurements
    // of 0.
    if (fraction_ == 0 && before > 0) emit leftView();
}

bool VisibilityWatch::eventFilter(QObject* object, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        // The chain of ancestors has changed, so filters and scroll bars must be collected again
        // before measuring.
        attach();
        update();
        break;
    case QEvent::DeferredDelete:
        // Told before the deletion starts, while every widget is still whole.
        doomed_ = true;
        update();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(object, event);
}

} // namespace his

#include "moc_visibility_watch.cpp"
