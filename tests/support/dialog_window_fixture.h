#pragma once

// The stub server and a shown main window for dialog tests: the buttons' press pause is off
// while it stands, and every modal surface a test left open is taken down before the window goes.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QSize>

#include "support/server_fixture.h"
#include "support/settle.h"
#include "ui/common/app_buttons.h"
#include "ui/common/modal_surface.h"

namespace his::test {

class DialogWindowFixture : public ServerFixture {
protected:
    // From SetUp, after the server fixture's own and the test texts.
    void showWindow(QSize size) {
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QMainWindow>();
        window_->resize(size);
        window_->show();
        settle();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        settle();
        window_.reset();
        settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }

    std::unique_ptr<QMainWindow> window_;
};

} // namespace his::test
