#pragma once

#include <functional>
#include <memory>

#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "providers/app/router.h"
#include "providers/app/theme_mode.h"

namespace his {

// The application-wide state: the router and its login flag, the interface language, the
// theme mode and the tab paths that must reload.
class AppProvider : public QObject {
    Q_OBJECT
public:
    using RouteFactory = std::function<RouteConfig(const AppProvider&)>;
    // The route tree the router is built from (the UI installs it before the first read).
    static void setRouteFactory(RouteFactory factory);

    // Reads the stored session and language from the registered preferences store.
    explicit AppProvider(QObject* parent = nullptr);
    ~AppProvider() override;

    bool loginState() const { return loginState_; }
    void setLoginState(bool value);
    QLocale locale() const { return locale_; }
    QString languageCode() const { return languageCode_; }
    EThemeMode themeMode() const { return themeMode_; }
    const QSet<QString>& refreshPaths() const { return refreshPaths_; }
    const QStringList& publicPaths() const { return publicPaths_; }

    // loginState = the preferences store's session check.
    void checkLogin();
    // Switches the interface language (stored, translator switched, listeners notified);
    // the same code again does nothing.
    void changeLanguage(const QString& code);
    void toggleLanguage();
    void setThemeMode(EThemeMode mode);
    void setRefreshPath(const QString& path);
    void clearRefreshPath();

    // Built at the first read over the installed route tree; starts at the initial location
    // the first time a view asks it to.
    Router& router();
    // The redirect run before every navigation.
    std::optional<QString> redirect(const RouterState& state) const;

    // The platform's default route; "/" (the normal case) starts at "/splash".
    static void setDefaultRoute(const QString& route);

signals:
    void changed();
    void loginStateChanged(bool loggedIn);

private:
    bool loginState_ = false;
    QLocale locale_;
    QString languageCode_;
    EThemeMode themeMode_ = EThemeMode::light;
    QSet<QString> refreshPaths_;
    QStringList publicPaths_;
    Router* router_ = nullptr;
};

} // namespace his
