#pragma once

#include <QCoroTask>

#include "ui/common/modal_surface.h"

namespace his {

class AppDrawer;

// A right-edge drawer over the window: the content in an AppDrawer as high as the window and
// 60 % of its width (90 % on a window of 800 pixels or less). A press beside it closes it.
class SideDrawer : public ModalSurface {
    Q_OBJECT
public:
    SideDrawer(QWidget* parent, QWidget* content);
    AppDrawer* drawer() const { return drawer_; }
    static double widthFactorFor(int windowWidth) { return windowWidth > 800 ? 0.6 : 0.9; }

protected:
    void hostResized(const QSize& size) override;

private:
    AppDrawer* drawer_;
};

// Opens the drawer and waits until it closes.
QCoro::Task<void> openSideDrawer(QWidget* parent, QWidget* content);

} // namespace his
