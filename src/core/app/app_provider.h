#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/app/router.h"
#include "core/net/load_slot.h"
#include "core/app/theme_mode.h"
#include "core/base/json.h"

namespace his {

struct Patient;
struct Practitioner;

// The application-wide state: the router and its login flag, the interface language, the
// theme mode, the logged practitioner, the patients picked in the shared search, the labels of
// template inputs and the tab paths that must reload.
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
    // Takes one path out of the set (notifies only when it was there); other marks stay.
    void removeRefreshPath(const QString& path);

    // The practitioner of the session, fetched at the first need; null until then.
    const std::shared_ptr<const Practitioner>& loggedPractitioner() const { return loggedPractitioner_; }
    // Forgets the practitioner of an earlier session and notifies (a new login); a fetch still
    // running for the earlier session keeps nothing.
    void clearLoggedPractitioner();
    // The held practitioner, else the stored user's practitioner fetched, kept, stored and
    // notified; null when the fetch fails (a later call tries again). A fetch overtaken by a
    // newer one or by a new session answers its own caller but keeps nothing.
    QCoro::Task<std::shared_ptr<const Practitioner>> getLoggedUser();

    const std::vector<Patient>& patients() const { return patients_; }
    void setPatients(std::vector<Patient> patients);

    using LabelsByLanguage = std::map<std::string, std::string>;
    const std::map<std::string, LabelsByLanguage>& templateInputs() const { return templateInputs_; }
    // Merges the labels of template inputs (input key -> the input's JSON: "localizedNames",
    // "inputs"[]."codes"[]."localizedLabels") under their English labels; notifies once.
    void setTemplateInputs(const Json& inputs);
    // The label in the stored interface language, else in English, else the label itself.
    std::string getInput(const std::string& label) const;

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
    std::shared_ptr<const Practitioner> loggedPractitioner_;
    std::vector<Patient> patients_;
    std::map<std::string, LabelsByLanguage> templateInputs_;
    QStringList publicPaths_;
    Router* router_ = nullptr;
    LoadSlot practitionerSlot_{this};
};

} // namespace his
