#pragma once

// The whole application window (frame, router and screens) over the test's preferences.

#include <memory>

#include <QSize>
#include <QString>

#include "support/settle.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "ui/frame/my_app.h"
#include "ui/frame/router_view.h"
#include "ui/screens.h"

namespace his::test {

class MountedWindow {
public:
    // Starts at `start`; the default route goes back to "/" when the window is dropped.
    explicit MountedWindow(const QString& start = QStringLiteral("/dashboard"), QSize size = QSize(1400, 900)) {
        registerScreens();
        AppProvider::setDefaultRoute(start);
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        window_ = std::make_unique<MyApp>();
        window_->mount(*providers_);
        window_->resize(size);
        window_->show();
        settle();
    }
    ~MountedWindow() {
        window_.reset();
        settle();
        providers_.reset();
        AppProvider::setDefaultRoute(QStringLiteral("/"));
    }
    MountedWindow(const MountedWindow&) = delete;
    MountedWindow& operator=(const MountedWindow&) = delete;

    AppProvider& app() { return providers_->app(); }
    MyApp& window() { return *window_; }
    QWidget* currentPage() { return window_->routerView()->currentPage(); }

private:
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<MyApp> window_;
};

} // namespace his::test
