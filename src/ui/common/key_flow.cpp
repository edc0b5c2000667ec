/*
 * Finds the widgets within a given one that the Tab key stops at, and links the stops of several
 * widgets into one tab order, each stop following the one before it in the list.
 */
#include "ui/common/key_flow.h"

#include <QWidget>

namespace his {

namespace {
namespace HIS_LOCAL {

QWidget* focusTarget(QWidget* widget) {
    while (widget && widget->focusProxy()) widget = widget->focusProxy();
    return widget;
}

bool takesTab(QWidget* widget) { return !widget->focusProxy() && (widget->focusPolicy() & Qt::TabFocus); }

} // namespace HIS_LOCAL
} // namespace

std::vector<QWidget*> tabStops(QWidget* widget) {
    std::vector<QWidget*> stops;
    if (!widget) return stops;
    QWidget* first = HIS_LOCAL::focusTarget(widget);
    if (first != widget && !widget->isAncestorOf(first)) {  // it hands its focus to a widget outside it
        if (HIS_LOCAL::takesTab(first)) stops.push_back(first);
        return stops;
    }
    if (HIS_LOCAL::takesTab(widget)) stops.push_back(widget);
    // The focus chain is a ring, so the walk ends on returning to widget; the ancestor test skips
    // stops outside it.
    for (QWidget* w = widget->nextInFocusChain(); w && w != widget; w = w->nextInFocusChain())
        if (widget->isAncestorOf(w) && HIS_LOCAL::takesTab(w)) stops.push_back(w);
    return stops;
}

void chainTabOrder(const std::vector<QWidget*>& widgets) {
    QWidget* last = nullptr;
    for (QWidget* widget : widgets) {
        for (QWidget* stop : tabStops(widget)) {
            // last advances even when no link is made: with a and b in one window and c in
            // another, a-b is linked and b-c is not.
            if (last && last != stop && last->window() == stop->window()) QWidget::setTabOrder(last, stop);
            last = stop;
        }
    }
}

void chainTabOrder(std::initializer_list<QWidget*> widgets) { chainTabOrder(std::vector<QWidget*>(widgets)); }

} // namespace his
