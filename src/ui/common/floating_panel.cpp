/*
 * Keeps an open panel placed under its anchor by listening to the anchor and each ancestor up to
 * the window. open() sets the open flag and lets follow() do the placing; the event filter calls
 * follow() again whenever a watched widget moves, resizes, shows, hides or needs a new layout. An
 * optional barrier covers the window beneath the panel and turns presses into dismissed().
 */
#include "ui/common/floating_panel.h"

#include <QEvent>
#include <QMouseEvent>

namespace his {

namespace {

// A transparent layer over the whole window under the panel; a press on it is reported.
class FloatingBarrier : public QWidget {
public:
    FloatingBarrier(QWidget* window, FloatingPanel* panel) : QWidget(window), panel_(panel) {
        setObjectName(QStringLiteral("floatingBarrier"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        // Only the signal is sent; the panel stays open until someone calls close().
        emit panel_->dismissed();
    }

private:
    FloatingPanel* panel_;
};

} // namespace

FloatingPanel::FloatingPanel(QWidget* anchor, int gap, bool barrier)
    : QFrame(anchor->window()), anchor_(anchor), gap_(gap) {
    setObjectName(QStringLiteral("floatingPanel"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (barrier) barrier_ = new FloatingBarrier(anchor->window(), this);
    hide();
    watchAncestors();
}

// The barrier is a child of the window, so it would outlive the panel otherwise.
FloatingPanel::~FloatingPanel() { delete barrier_; }

void FloatingPanel::watchAncestors() {
    for (QWidget* w = anchor_; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        if (w->isWindow()) break;
    }
}

void FloatingPanel::open() {
    open_ = true;
    follow();
}

void FloatingPanel::close() {
    open_ = false;
    hide();
    if (barrier_) barrier_->hide();
}

void FloatingPanel::follow() {
    if (!open_ || !anchor_) return;
    QWidget* window = parentWidget();
    if (!anchor_->isVisible()) {
        hide();
        if (barrier_) barrier_->hide();
        return;
    }
    if (barrier_) {
        barrier_->setGeometry(window->rect());
        barrier_->show();
        // Raised before the panel, which must end up on top.
        barrier_->raise();
    }
    // An anchor 30 high with a gap of 4 puts the panel 34 below the anchor's top.
    move(anchor_->mapTo(window, QPoint(0, anchor_->height() + gap_)));
    adjustSize();
    show();
    raise();
}

bool FloatingPanel::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        if (open_) follow();
        break;
    default:
        break;
    }
    return false;
}

} // namespace his

#include "moc_floating_panel.cpp"
