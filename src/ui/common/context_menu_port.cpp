/*
 * Shows a list of items as a popup menu and passes the picked item's value to a callback. The
 * popup does not block: opening returns at once and the callback runs later, from the menu's
 * signal. One static pointer decides which implementation callers get.
 */
#include "ui/common/context_menu_port.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "ui/common/app_dropdowns.h"

namespace his {
namespace {
namespace HIS_LOCAL {

class QMenuPort final : public ContextMenuPort {
public:
    void open(QWidget* owner, const std::vector<DropdownItem>& items, QPoint globalPos, Chosen chosen) override {
        // An empty list opens nothing, so the callback never runs.
        if (items.empty()) return;
        auto* menu = new QMenu(owner);
        menu->setObjectName(QStringLiteral("contextMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        convertToPopupMenuItem(items, menu);
        QObject::connect(menu, &QMenu::triggered, menu, [chosen = std::move(chosen)](QAction* action) {
            if (chosen) chosen(action->data().toString());
        });
        menu->popup(globalPos);
    }
};

ContextMenuPort* installed = nullptr;

} // namespace HIS_LOCAL
} // namespace

ContextMenuPort& ContextMenuPort::current() {
    static HIS_LOCAL::QMenuPort menus;
    return HIS_LOCAL::installed ? *HIS_LOCAL::installed : menus;
}

// Only the pointer is stored: the port must outlive its installation.
void ContextMenuPort::install(ContextMenuPort* port) { HIS_LOCAL::installed = port; }

} // namespace his
