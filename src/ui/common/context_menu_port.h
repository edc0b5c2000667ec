#pragma once

// A right-click menu behind a small port: the program opens a QMenu at the pointer, tests install
// a scripted choice. The choice arrives in the callback, never at all when the menu closes empty.

#include <functional>
#include <vector>

#include <QPoint>
#include <QString>

#include "core/base/value_label_items.h"

class QWidget;

namespace his {

class ContextMenuPort {
public:
    using Chosen = std::function<void(const QString& value)>;
    virtual ~ContextMenuPort() = default;
    // Offers the items (label, value) at the global position, over `owner`.
    virtual void open(QWidget* owner, const std::vector<DropdownItem>& items, QPoint globalPos, Chosen chosen) = 0;

    // The installed port, else the QMenu one.
    static ContextMenuPort& current();
    // Installs a port (tests); null goes back to the QMenu one.
    static void install(ContextMenuPort* port);
};

} // namespace his
