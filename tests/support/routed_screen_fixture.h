#pragma once

// A screen test at a route: a signed-in workstation in English on the stub (no button pause,
// fresh status tables), the application state at the screen's route, and a main window of the
// given size to hold the screen. Dialogs still open, the window and the state go at the end.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QSize>

#include <gtest/gtest.h>

#include "support/server_fixture.h"
#include "support/settle.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/base/json.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/modal_surface.h"

namespace his::test {

class RoutedScreenFixture : public ServerFixture {
protected:
    // Signs in; the test adds its stubs, then calls openAt.
    void SetUp() override {
        ServerFixture::SetUp();
        setAssetRoot({});
        ASSERT_TRUE(UtilsLocalization::initLanguages());
        Translator::instance().setLanguage("en");
        resetStatusTables();
        AppSolidButton::setPauseMs(0);
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        prefs().setToken("token-1");
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        settle();
        window_.reset();
        settle();
        providers_.reset();
        AppProvider::setDefaultRoute(QStringLiteral("/"));
        AppSolidButton::setPauseMs(1000);
        resetStatusTables();
        ServerFixture::TearDown();
    }

    // The application state at `path`.
    void routeTo(const QString& path) {
        AppProvider::setDefaultRoute(path);
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        providers_->app().router().go(path);
        settle();
    }
    // A shown main window of `size` for the screen.
    void showWindow(QSize size = QSize(1280, 800)) {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(size);
        window_->show();
        settle();
    }
    void openAt(const QString& path, QSize size = QSize(1280, 800)) {
        routeTo(path);
        showWindow(size);
    }
    // A new screen as the window's page.
    template <class Screen> Screen* placeScreen() {
        auto* screen = new Screen(window_.get());
        window_->setCentralWidget(screen);
        settle();
        return screen;
    }

    AppProvider& app() { return providers_->app(); }

    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<QMainWindow> window_;
};

} // namespace his::test
