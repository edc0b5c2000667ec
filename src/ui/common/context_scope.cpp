#include "ui/common/context_scope.h"

#include <QPointer>

namespace his {
namespace {
namespace HIS_LOCAL {

// Owned by the window it links to its opener.
class LogicalParentLink final : public QObject {
public:
    LogicalParentLink(QWidget* window, QWidget* opener) : QObject(window), opener(opener) {
        setObjectName(QStringLiteral("logicalParentLink"));
    }
    QPointer<QWidget> opener;
};

LogicalParentLink* linkOf(const QWidget* w) {
    for (QObject* child : w->children())
        if (auto* link = dynamic_cast<LogicalParentLink*>(child)) return link;
    return nullptr;
}

} // namespace HIS_LOCAL
} // namespace

void setLogicalParent(QWidget* window, QWidget* opener) {
    // A window never leads back into itself.
    if (!window || (opener && opener->window() == window)) return;
    if (auto* link = HIS_LOCAL::linkOf(window)) {
        link->opener = opener;
        return;
    }
    new HIS_LOCAL::LogicalParentLink(window, opener);
}

const QWidget* contextParent(const QWidget* w) {
    if (w->isWindow())
        if (const auto* link = HIS_LOCAL::linkOf(w); link && link->opener) return link->opener;
    return w->parentWidget();
}

} // namespace his
