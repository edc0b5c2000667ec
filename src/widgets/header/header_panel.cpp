/*
 * Shows and hides a panel that belongs to a header button. toggle() flips the state, at once or
 * after the optional delay, and open() moves the panel onto the button's window before placing and
 * raising it. The event filter closes an open panel when the button loses focus and places it
 * again when the window is resized.
 */
#include "widgets/header/header_panel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QTimer>

namespace his {

HeaderPanel::HeaderPanel(QAbstractButton* button, QWidget* panel, Placement placement)
    : QObject(button), button_(button), panel_(panel), placement_(placement) {
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(this);
    panel->setParent(button);  // hidden until the first opening moves it onto the window
    panel->hide();
    if (placement_.openDelayMs > 0) {
        delay_ = new QTimer(this);
        delay_->setSingleShot(true);
        delay_->setInterval(placement_.openDelayMs);
        connect(delay_, &QTimer::timeout, this, [this] { open_ ? close() : open(); });
    }
}

// open() may have given the panel to the window, so it would not go away with the button and is
// deleted here.
HeaderPanel::~HeaderPanel() { delete panel_.data(); }

void HeaderPanel::toggle() {
    // Closing relies on the button's FocusOut, so the button must hold the focus first.
    if (button_) button_->setFocus(Qt::MouseFocusReason);
    if (delay_) {
        delay_->start();
        return;
    }
    open_ ? close() : open();
}

void HeaderPanel::open() {
    if (!button_ || !panel_) return;
    QWidget* window = button_->window();
    if (window != window_) {
        if (window_) window_->removeEventFilter(this);
        window_ = window;
        window_->installEventFilter(this);
    }
    if (panel_->parentWidget() != window_) panel_->setParent(window_);
    panel_->adjustSize();
    place();
    panel_->show();
    panel_->raise();
    if (!open_) {
        open_ = true;
        emit openChanged(true);
    }
}

void HeaderPanel::close() {
    // Drops a waiting toggle, which would otherwise open the panel again.
    if (delay_) delay_->stop();
    if (panel_) panel_->hide();
    if (open_) {
        open_ = false;
        emit openChanged(false);
    }
}

void HeaderPanel::place() {
    if (!panel_ || !window_) return;
    const int width = window_->width();
    // With a window 1000 wide, rightFactor 0.1 and right 20, the gap is 120, so a panel 200 wide
    // starts at x 680.
    const int right = int(width * placement_.rightFactor) + placement_.right;
    panel_->move(width - right - panel_->width(), placement_.top);
}

bool HeaderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ && event->type() == QEvent::FocusOut && open_) {
        // Another control took the focus; a window that merely went inactive keeps the panel.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) close();
    } else if (watched == window_ && event->type() == QEvent::Resize && open_) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace his
