/*
 * Sets up the root window and keeps its theme, language, locale and title in step with the
 * application state. Construction runs the registered window services and installs the popup and
 * dialog ports; mount() then connects the state's signals, applies the state once and puts the
 * router's view in the centre. Later changes come back through rebuild(), while signing in or out
 * touches only the title.
 */
#include "ui/frame/my_app.h"

#include <utility>
#include <vector>

#include <QApplication>

#include "core/store/injector.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/route_table.h"
#include "core/directory/practitioner.h"
#include "ui/frame/retranslation.h"
#include "ui/frame/router_view.h"
#include "core/store/hive_qor_impl.h"
#include "ui/common/toast.h"
#include "ui/common/screen_ports.h"
#include "core/store/translator.h"
#include "core/store/shared_pref.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::vector<WindowService>& windowServices() {
    // Created on the first call, so services can be added from static initialisers whatever their
    // order. The window constructor reads the list once: a service added later reaches only
    // windows made after it.
    static std::vector<WindowService> services;
    return services;
}

} // namespace HIS_LOCAL
} // namespace

void addWindowService(WindowService service) { HIS_LOCAL::windowServices().push_back(std::move(service)); }

void registerAppRoutes() {
    static const bool done = [] {
        AppProvider::setRouteFactory([](const AppProvider& app) { return routes::appRoutes(app); });
        HiveQorImpl::setErrorToast([](const std::string& text) { Toast::error(QString::fromStdString(text)); });
        return true;
    }();
    (void)done;
}

MyApp::MyApp(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromLatin1(kTitle));
    resize(1280, 800);
    for (const WindowService& service : HIS_LOCAL::windowServices()) service(this);
    popups_ = std::make_unique<PopupScreenPort>(this);
    Ports::install(popups_.get());
    Ports::install(&DialogRegistry::instance());
}

MyApp::~MyApp() {
    // Another window may have installed its own port since, so only this window's is withdrawn.
    // This has to happen here, before the member popups_ deletes the port.
    if (&Ports::popup() == popups_.get()) Ports::install(static_cast<IPopupPort*>(nullptr));
}

void MyApp::mount(AppProviders& providers) {
    if (routerView_) return;
    registerAppRoutes();
    providers_ = &providers;
    AppProvider& app = providers.app();
    connect(&app, &AppProvider::changed, this, &MyApp::rebuild);
    connect(&app, &AppProvider::loginStateChanged, this, &MyApp::signedInChanged);
    // Applied before the router view is made, so its pages are built with the theme and language
    // already set.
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
    // Skipped on the first build, when nothing has been shown yet. After "en", a switch to "mn"
    // passes ("en", "mn"), with the translator already on the new language.
    if (!shownLanguage_.isEmpty()) retranslateShownTexts(shownLanguage_, language);
    shownLanguage_ = language;
    setLocale(language == u"mn" ? QLocale(QLocale::Mongolian, QLocale::Mongolia)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
    followSignedInUser();
}

// A practitioner that became known for the session names the title.
void MyApp::followSignedInUser() {
    const AppProvider& app = providers_->app();
    const std::shared_ptr<const Practitioner>& practitioner = app.loggedPractitioner();
    // Compares the object, not its code: rebuild() comes here on each state change, and a title
    // set elsewhere for the same practitioner must survive that.
    if (!app.loginState() || !practitioner || practitioner == titled_) return;
    titled_ = practitioner;
    const QString code = QString::fromStdString(practitioner->code.value_or(std::string()));
    setWindowTitle(code.isEmpty() ? QString::fromLatin1(kTitle) : QString::fromLatin1(kTitle) + QStringLiteral(" | ") + code);
}

void MyApp::signedInChanged(bool signedIn) {
    if (signedIn) {
        followSignedInUser();
        return;
    }
    // Forgotten so that signing in again with the same practitioner object names the title anew.
    titled_.reset();
    setWindowTitle(QString::fromLatin1(kTitle));
}

} // namespace his

#include "moc_my_app.cpp"
