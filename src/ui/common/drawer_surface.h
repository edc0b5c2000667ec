#pragma once

// A side drawer shown as a modal surface: an AppDrawer holding the content at the window's right
// edge, full height, its width a rule of the window's width. Awaited with showModal.

#include <functional>

#include <QCoroTask>

#include "ui/common/modal_surface.h"

namespace his {

class AppDrawer;

class DrawerSurface : public ModalSurface {
    Q_OBJECT
public:
    // The drawer's width for a window width.
    using WidthRule = std::function<int(int windowWidth)>;

    DrawerSurface(QWidget* parent, QWidget* content, WidthRule width, bool dismissible);
    AppDrawer* drawer() const { return drawer_; }

    static WidthRule fraction(double factor);
    static WidthRule fixed(int width);
    // 60 % of the window, 90 % of a window of 800 pixels or less.
    static WidthRule wideOnLargeWindows();

protected:
    void hostResized(const QSize& size) override;

private:
    AppDrawer* drawer_;
    WidthRule width_;
};

// Opens a dismissible drawer of the wide rule and waits until it closes.
QCoro::Task<void> openSideDrawer(QWidget* parent, QWidget* content);

} // namespace his
