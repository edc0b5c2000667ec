/*
 * Builds the whole application for a test on process-wide singletons: SetUp fills them, mount()
 * builds the providers and the window, and TearDown unwinds them. A test stores any session first,
 * then calls mount(), and after that moves with go() and reads the page. What SetUp and mount()
 * change in the singletons outlives the fixture object, so TearDown has to put the defaults back
 * for the next test.
 */
#pragma once

// A mounted application over an in-memory preferences store, for widget tests.

#include <memory>

#include <gtest/gtest.h>

#include "support/settle.h"
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QCoroTask>
#include <QTest>

#include "core/store/injector.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/screen_names.h"
#include "ui/frame/router_view.h"
#include "ui/frame/frame_screens.h"
#include "ui/frame/my_app.h"
#include "ui/frame/screen_registry.h"
#include "ui/frame/splash_screen.h"
#include "ui/screens.h"
#include "core/base/clock.h"
#include "core/store/translator.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"

namespace his::test {

// The clock is fixed at 2024-05-01 10:00 local time; a session expires at exp seconds.
inline DateTime appFixtureNow() { return DateTime::local(2024, 5, 1, 10, 0); }

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pref_ = std::make_shared<SharedPref>(std::make_unique<MemoryKeyValueStore>(),
                                             std::make_shared<MemorySecretStore>());
        QCoro::waitFor(pref_->init());
        Injector::instance().registerSharedPref(pref_);
        Translator::instance().clear();
        Translator::instance().install("en", {{"Screen_not_built_yet", "Not built yet"},
                                              {"Page_not_found", "Page not found"}});
        Translator::instance().install("mn", {{"Screen_not_built_yet", "Бэлэн болоогүй"},
                                              {"Page_not_found", "Хуудас олдсонгүй"}});
        AppProvider::setDefaultRoute(QStringLiteral("/"));
        SplashScreen::setFadeDuration(20);
        registerScreens();
    }
    void TearDown() override {
        // The window was mounted on *providers_, so it goes before them.
        window_.reset();
        // The registry is shared by the process, so a screen removed by showPendingFor() would
        // stay missing in later tests.
        if (pendingShown_) registerScreensInto(ScreenRegistry::instance());
        providers_.reset();
        Injector::instance().reset();
        AppProvider::setDefaultRoute(QStringLiteral("/"));
        SplashScreen::setFadeDuration(800);
    }

    void storeSession(std::int64_t expSeconds) {
        pref_->setToken("token-1");
        pref_->setLoggedInUser(Json{{"exp", expSeconds}, {"practitionerId", "p1"}});
    }
    // Whole seconds of the fixed clock, the unit of exp: nowSeconds() + 3600 stores a session with
    // one hour left.
    static std::int64_t nowSeconds() { return appFixtureNow().toEpochMicros() / 1000000; }

    // Mounts the root window; the router starts at `start` ("/" = the splash).
    void mount(const QString& start = QStringLiteral("/")) {
        AppProvider::setDefaultRoute(start);
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        window_ = std::make_unique<MyApp>();
        window_->mount(*providers_);
        window_->show();
        QApplication::processEvents();
    }

    // This, router(), view() and page() dereference pointers that mount() fills, so none may be
    // called before it.
    AppProvider& app() { return providers_->app(); }
    Router& router() { return app().router(); }
    RouterView& view() { return *window_->routerView(); }
    QWidget* page() { return view().currentPage(); }
    // Empty text stands for three cases: no current page, no label of that name, or a label
    // without text.
    QString pageText(const char* child) {
        auto* label = page() ? page()->findChild<QLabel*>(QString::fromLatin1(child)) : nullptr;
        return label ? label->text() : QString();
    }
    void go(const QString& location, const QVariant& extra = {}) {
        router().go(location, extra);
        settle();
    }

    // The shared pending page stands in for `screen` until the test ends (a sample page).
    void showPendingFor(ScreenName screen) {
        ScreenRegistry::instance().remove(screen);
        pendingShown_ = true;
    }

    // Declared first, so it is destroyed last and the time stays fixed while the members below go.
    ScopedClock clock_{appFixtureNow()};
    bool pendingShown_ = false;
    std::shared_ptr<SharedPref> pref_;
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<MyApp> window_;
};

} // namespace his::test
