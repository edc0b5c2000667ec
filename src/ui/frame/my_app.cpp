#include "ui/frame/my_app.h"

#include <QApplication>

#include "core/store/injector.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/route_table.h"
#include "ui/frame/router_view.h"
#include "ui/frame/screen_registry.h"
#include "ui/frame/splash_screen.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/tab_navigation.h"
#include "ui/frame/text_samples_screen.h"
#include "core/store/hive_qor_impl.h"
#include "ui/common/toast.h"
#include "core/store/translator.h"
#include "core/store/shared_pref.h"
#include "ui/theme/theme.h"

namespace his {

void registerAppRoutes() {
    static const bool done = [] {
        AppProvider::setRouteFactory([](const AppProvider& app) { return routes::appRoutes(app); });
        ScreenRegistry::instance().add(QStringLiteral("SplashScreen"), [](const PageSpec& spec, const RouterState&) {
            return new SplashScreen(spec.args.value(QStringLiteral("target")).toString());
        });
        ScreenRegistry::instance().add(QStringLiteral("LoginScreen"), [](const PageSpec& spec, const RouterState&) {
            const QVariant label = spec.args.value(QStringLiteral("labelText"));
            return new LoginScreen(label.isValid() && !label.isNull() ? std::optional<QString>(label.toString())
                                                                      : std::nullopt);
        });
        ScreenRegistry::instance().add(QStringLiteral("TextSamplesScreen"),
                                       [](const PageSpec&, const RouterState&) { return new TextSamplesScreen; });
        RouterView::setShellHost([](ShellView* shell) { return new HomeScreen(shell); });
        HiveQorImpl::setErrorToast([](const std::string& text) { Toast::error(QString::fromStdString(text)); });
        return true;
    }();
    (void)done;
}

MyApp::MyApp(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Qorvane HIS"));
    resize(1280, 800);
}

void MyApp::mount(AppProviders& providers) {
    if (routerView_) return;
    registerAppRoutes();
    providers_ = &providers;
    AppProvider& app = providers.app();
    connect(&app, &AppProvider::changed, this, &MyApp::rebuild);
    rebuild();
    routerView_ = new RouterView(app.router(), this);
    setCentralWidget(routerView_);
}

void MyApp::rebuild() {
    if (!providers_) return;
    AppProvider& app = providers_->app();
    if (auto* qapp = qobject_cast<QApplication*>(QCoreApplication::instance()))
        theme::apply(*qapp, app.themeMode());
    const QString language = Injector::instance().hasSharedPref()
                                 ? QString::fromStdString(sharedPref().getLanguage())
                                 : QStringLiteral("en");
    Translator::instance().setLanguage(language);
    setLocale(language == u"mn" ? QLocale(QLocale::Mongolian, QLocale::Mongolia)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace his
