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

void VisibilityWatch::attach() {
    for (const QPointer<QObject>& object : filtered_)
        if (object) object->removeEventFilter(this);
    filtered_.clear();
    for (const QPointer<QObject>& bar : bars_)
        if (bar) disconnect(bar, nullptr, this, nullptr);
    bars_.clear();
    viewport_ = nullptr;
    // The widget and every parent up to the viewport: their moves shift what shows.
    for (QWidget* w = watched_; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        filtered_.emplace_back(w);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w) {
            viewport_ = w;
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                connect(bar, &QScrollBar::valueChanged, this, &VisibilityWatch::update);
                bars_.emplace_back(bar);
            }
            break;
        }
    }
}

double VisibilityWatch::measure() const {
    if (!watched_->isVisible() || watched_->width() <= 0 || watched_->height() <= 0) return 0;
    QWidget* frame = viewport_ ? viewport_.data() : watched_->window();
    const QRect own(watched_->mapTo(frame, QPoint(0, 0)), watched_->size());
    const QRect shown = own.intersected(frame->rect());
    if (shown.isEmpty()) return 0;
    return double(shown.width()) * shown.height() / (double(own.width()) * own.height());
}

void VisibilityWatch::update() {
    const double before = fraction_;
    fraction_ = measure();
    if (fraction_ == before) return;
    emit visibilityChanged(fraction_);
    if (fraction_ == 0 && before > 0) emit leftView();
}

bool VisibilityWatch::eventFilter(QObject* object, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        attach();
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
