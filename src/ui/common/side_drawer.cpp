/*
 * Pins a modal panel to the window's top right and recomputes its size whenever the host reports
 * one.
 */
#include "ui/common/side_drawer.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "ui/common/app_widgets.h"

namespace his {

SideDrawer::SideDrawer(QWidget* parent, QWidget* content) : ModalSurface(parent) {
    setObjectName(QStringLiteral("sideDrawer"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->setContentsMargins(0, 0, 0, 0);
    setPanelAlignment(Qt::AlignRight | Qt::AlignTop);
    drawer_ = new AppDrawer(content, std::nullopt, std::nullopt, panel());
    panelLayout()->addWidget(drawer_);
}

void SideDrawer::hostResized(const QSize& size) {
    // A 1000 pixel host gives 600, an 800 pixel one 720. Drawer and panel take the same width, so
    // the content fills the panel.
    const int width = int(size.width() * widthFactorFor(size.width()));
    drawer_->setDrawerWidth(width);
    panel()->setFixedSize(width, size.height());
}

QCoro::Task<void> openSideDrawer(QWidget* parent, QWidget* content) {
    co_await showModal(new SideDrawer(parent, content));
}

} // namespace his
