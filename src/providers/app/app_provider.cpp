/*
 * Keeps the login flag, language, theme and reload paths of the running application and builds its
 * router on demand. Setters store a value first and then emit a signal; a change of the login flag
 * also refreshes the router once it exists. The route factory and default route are process-wide
 * and are read only when router() first builds, so setting them later has no effect on that
 * router.
 */
#include "providers/app/app_provider.h"

#include "injector/injector.h"
#include "utils/language/translator.h"
#include "utils/prefs/shared_pref.h"

namespace his {

namespace {

// A function-local static is created at first use, so the factory can be installed before any
// AppProvider exists.
AppProvider::RouteFactory& appRouteFactory() {
    static AppProvider::RouteFactory factory;
    return factory;
}

QString& appDefaultRoute() {
    static QString route = QStringLiteral("/");
    return route;
}

// Only the exact code "mn" selects Mongolian; any other text, even an empty one, gives US English.
QLocale appLocaleFor(const QString& code) {
    return code == u"mn" ? QLocale(QLocale::Mongolian, QLocale::Mongolia)
                         : QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

void AppProvider::setRouteFactory(RouteFactory factory) { appRouteFactory() = std::move(factory); }

void AppProvider::setDefaultRoute(const QString& route) { appDefaultRoute() = route; }

AppProvider::AppProvider(QObject* parent)
    : QObject(parent),
      publicPaths_{QStringLiteral("/splash"), QStringLiteral("/auth/sign_in"),
                   QStringLiteral("/auth/otp_screen"), QStringLiteral("/auth/recovery_pass"),
                   QStringLiteral("/auth/welcome_screen")} {
    // The toggles must show the language actually in use, so start from the stored one.
    languageCode_ = Injector::instance().hasSharedPref()
                        ? QString::fromStdString(sharedPref().getLanguage())
                        : QStringLiteral("mn");
    locale_ = appLocaleFor(languageCode_);
    checkLogin();
    emit changed();
}

AppProvider::~AppProvider() = default;

void AppProvider::setLoginState(bool value) {
    // An unchanged value emits nothing, so checkLogin() can be repeated without refreshing the
    // router.
    if (loginState_ == value) return;
    loginState_ = value;
    emit loginStateChanged(value);
}

void AppProvider::checkLogin() {
    setLoginState(Injector::instance().hasSharedPref() && sharedPref().isLoggedIn());
}

void AppProvider::changeLanguage(const QString& code) {
    if (code == languageCode_) return;
    languageCode_ = code;
    locale_ = appLocaleFor(code);
    if (Injector::instance().hasSharedPref()) sharedPref().setLanguage(code.toStdString());
    // The translator switches before the signal, so listeners that read their texts again get the
    // new language.
    Translator::instance().setLanguage(code);
    emit changed();
}

void AppProvider::toggleLanguage() {
    changeLanguage(languageCode_ == u"mn" ? QStringLiteral("en") : QStringLiteral("mn"));
}

void AppProvider::setThemeMode(EThemeMode mode) {
    themeMode_ = mode;
    emit changed();
}

void AppProvider::setRefreshPath(const QString& path) {
    QSet<QString> next = refreshPaths_;
    next.insert(path);
    refreshPaths_ = std::move(next);
    emit changed();
}

void AppProvider::clearRefreshPath() {
    refreshPaths_.clear();
    emit changed();
}

std::optional<QString> AppProvider::redirect(const RouterState& state) const {
    // Asks the store rather than loginState_, so the answer does not depend on checkLogin() having
    // run. Guests are tested first: "/" leads them to the welcome screen and a logged-in user to
    // the dashboard.
    const bool loggedIn = Injector::instance().hasSharedPref() && sharedPref().isLoggedIn();
    if (!loggedIn && !publicPaths_.contains(state.path)) return QStringLiteral("/auth/welcome_screen");
    if (state.path == u"/") return QStringLiteral("/dashboard");
    return std::nullopt;
}

Router& AppProvider::router() {
    if (!router_) {
        RouteConfig config = appRouteFactory() ? appRouteFactory()(*this) : RouteConfig{};
        router_ = new Router(std::move(config), appDefaultRoute(), this);
        router_->setRedirect([this](const RouterState& st) { return redirect(st); });
        connect(this, &AppProvider::loginStateChanged, router_, &Router::refresh);
    }
    return *router_;
}

} // namespace his
