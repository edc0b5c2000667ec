#pragma once

// The parts of the report export dialogs: a caption, a bordered scrolling pane of choice lines
// and a choice line (its label and a "+", or a "−" when the item is chosen).

#include <functional>

#include <QString>

#include "core/base/value_label_items.h"

class QLabel;
class QVBoxLayout;
class QWidget;

namespace his {
class AppCheckbox;
}

namespace his::report_panes {

// A title (strong) or plain caption.
QLabel* caption(const QString& text, QWidget* parent, bool strong);
// A caption over a bordered, scrolling box padded by 12 named `name`; gives the box's column and
// its content widget.
QWidget* pane(const QString& title, const char* name, QVBoxLayout** column, QWidget** content, QWidget* parent);
// Takes every line out of a pane's column.
void clear(QVBoxLayout* column);
// One line named `namePrefix` + the item's value: the label, dimmed, and the "+"/"−" button named
// `toggleName`. `onToggle` runs after the press has ended (it may rebuild the line).
QWidget* choiceLine(const DropdownItem& item, bool chosen, const QString& namePrefix, const QString& toggleName,
                    std::function<void()> onToggle, QWidget* parent);
// The heading of a pane's list: the title, the translated "Check_all" and its box, ticked when
// `all`; a click reports the new value to `onToggle`.
QWidget* checkAllHeading(const QString& title, bool all, std::function<void(bool)> onToggle, AppCheckbox** box,
                         QWidget* parent);

} // namespace his::report_panes
