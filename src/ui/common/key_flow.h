#pragma once

// Keyboard flow where widgets are built: Tab walks them in the order given (their visual order).

#include <initializer_list>
#include <vector>

class QWidget;

namespace his {

// The widgets Tab stops at inside `widget` (itself included), in their focus-chain order; a
// widget that hands its focus on counts as the one it hands it to.
std::vector<QWidget*> tabStops(QWidget* widget);

// Tab goes from each widget (its last stop) to the next one given (its first stop); null
// entries and widgets without a stop are skipped. All widgets belong to one window.
void chainTabOrder(const std::vector<QWidget*>& widgets);
void chainTabOrder(std::initializer_list<QWidget*> widgets);

} // namespace his
