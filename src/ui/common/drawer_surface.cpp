/*
 * Shows content in a panel as tall as the window, at its right edge. A width rule, stored as a
 * function of the window's width, is evaluated in hostResized, which sizes the drawer and the
 * panel together.
 */
#include "ui/common/drawer_surface.h"

#include <QBoxLayout>
#include <QFrame>

#include "ui/common/app_widgets.h"

namespace his {

DrawerSurface::DrawerSurface(QWidget* parent, QWidget* content, WidthRule width, bool dismissible)
    : ModalSurface(parent), width_(std::move(width)) {
    setObjectName(QStringLiteral("drawerSurface"));
    // The drawer paints its own rounded panel.
    panel()->setObjectName(QStringLiteral("drawerPanel"));
    panel()->setAutoFillBackground(false);
    setPanelAlignment(Qt::AlignRight);
    setBarrierDismissible(dismissible);
    drawer_ = new AppDrawer(content, std::nullopt, std::nullopt, panel());
    panelLayout()->addWidget(drawer_);
    // Must come last, since hostResized uses both width_ and drawer_. It gives the panel its size
    // from the start when a host window is already known.
    if (hostWindow()) hostResized(hostWindow()->size());
}

DrawerSurface::WidthRule DrawerSurface::fraction(double factor) {
    return [factor](int windowWidth) { return int(windowWidth * factor); };
}

DrawerSurface::WidthRule DrawerSurface::fixed(int width) {
    return [width](int) { return width; };
}

DrawerSurface::WidthRule DrawerSurface::wideOnLargeWindows() {
    // At 800 pixels the drawer is 720 wide; at 801 it drops to 480, as the fraction is cut off.
    return [](int windowWidth) { return int(windowWidth * (windowWidth > 800 ? 0.6 : 0.9)); };
}

void DrawerSurface::hostResized(const QSize& size) {
    // An empty rule falls back to half the window, and the result is at least 1.
    const int width = qMax(1, width_ ? width_(size.width()) : size.width() / 2);
    drawer_->setFixedWidth(width);
    panel()->setFixedSize(width, size.height());
}

QCoro::Task<void> openSideDrawer(QWidget* parent, QWidget* content) {
    co_await showModal(new DrawerSurface(parent, content, DrawerSurface::wideOnLargeWindows(), true));
}

} // namespace his

#include "moc_drawer_surface.cpp"
