/*
 * Each focus change queues a refresh, which finds the framed box around the focus widget, clears
 * the mark on the previous box and sets it on the new one. The box marked last is the shared state
 * between refreshes.
 */
#include "ui/theme/focus_frame.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace his::theme {

namespace {
namespace HIS_LOCAL {

constexpr char kFrameProperty[] = "focusFrame";
constexpr char kFocusedProperty[] = "focused";

// The QPointer turns null when the box is destroyed, so the next refresh skips it.
QPointer<QWidget>& focusFrameMarked() {
    static QPointer<QWidget> marked;
    return marked;
}

void focusFrameSet(QWidget* box, bool on) {
    if (!box || box->property(kFocusedProperty).toBool() == on) return;
    box->setProperty(kFocusedProperty, on);
    // Changing a property does not re-evaluate the stylesheet's selectors; polishing again does.
    box->style()->unpolish(box);
    box->style()->polish(box);
    box->update();
}

// Runs after the focus change has been handled, so that a widget going away is never touched.
void focusFrameRefresh() {
    QWidget* now = focusFrameOf(QApplication::focusWidget());
    QPointer<QWidget>& marked = focusFrameMarked();
    if (marked == now) return;
    focusFrameSet(marked, false);
    marked = now;
    focusFrameSet(now, true);
}

} // namespace HIS_LOCAL
} // namespace

QWidget* focusFrameOf(QWidget* widget) {
    // The walk ends at the widget's own window, so focus in a dialog marks no box of its parent
    // window.
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(HIS_LOCAL::kFrameProperty).toBool()) return w;
    return nullptr;
}

void markFocusFrame(QWidget* box) {
    if (!box) return;
    box->setProperty(HIS_LOCAL::kFrameProperty, true);
    trackFocusFrames();
}

void trackFocusFrames() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [] {
        QMetaObject::invokeMethod(qApp, &HIS_LOCAL::focusFrameRefresh, Qt::QueuedConnection);
    });
}

} // namespace his::theme
