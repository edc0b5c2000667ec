/*
 * Holds the application-wide state and connects it to navigation. Construction loads the stored
 * language and session; later changes update a member and then emit changed(), so listeners read
 * the new value. A login change has its own signal, which makes the router refresh and run
 * redirect() again. Each use of the preferences first checks that a store is registered. The route
 * factory and default route are process-wide and must be set before the first call to router().
 */
#include "core/app/app_provider.h"

#include "core/patient/patient.h"
#include "core/directory/practitioner.h"
#include "core/store/injector.h"
#include "core/directory/practitioner_repo.h"
#include "core/store/translator.h"
#include "core/store/shared_pref.h"

namespace his {

namespace {

// Empty until setRouteFactory is called; router() then falls back to an empty RouteConfig.
AppProvider::RouteFactory& appRouteFactory() {
    static AppProvider::RouteFactory factory;
    return factory;
}

QString& appDefaultRoute() {
    static QString route = QStringLiteral("/");
    return route;
}

// Any code other than "mn" gives the US English locale.
QLocale appLocaleFor(const QString& code) {
    return code == u"mn" ? QLocale(QLocale::Mongolian, QLocale::Mongolia)
                         : QLocale(QLocale::English, QLocale::UnitedStates);
}

// Merges the localized labels of one entry under the English label among them, if any.
void appMergeLabels(std::map<std::string, AppProvider::LabelsByLanguage>& out, const Json& labels) {
    if (!labels.is_array()) return;
    // A missing key or a value that is not a string reads as empty text instead of throwing.
    const auto textOf = [](const Json& o, const char* key) {
        const auto it = o.is_object() ? o.find(key) : o.end();
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const Json* english = nullptr;
    for (const Json& l : labels)
        if (l.is_object() && textOf(l, "id") == "en") {
            english = &l;
            break;
        }
    if (!english) return;
    // For labels en "Weight" and mn "Жин", the entry "Weight" holds both texts. An existing entry
    // is extended, and a language that comes again overwrites its earlier text.
    auto& entry = out[textOf(*english, "value")];
    for (const Json& l : labels)
        if (l.is_object()) entry[textOf(l, "id")] = textOf(l, "value");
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
    // Without this check, each repeated checkLogin() would make the router refresh.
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
    // The translator is switched before changed() is emitted, so listeners that fetch their texts
    // again get the new language.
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

// Notifies even when the path was already marked, unlike removeRefreshPath.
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

void AppProvider::removeRefreshPath(const QString& path) {
    if (!refreshPaths_.contains(path)) return;
    QSet<QString> next = refreshPaths_;
    next.remove(path);
    refreshPaths_ = std::move(next);
    emit changed();
}

void AppProvider::clearLoggedPractitioner() {
    // Invalidates the ticket of a running fetch, so that getLoggedUser cannot put the earlier
    // session's practitioner back after the reset.
    practitionerSlot_.cancel();
    loggedPractitioner_.reset();
    emit changed();
}

QCoro::Task<std::shared_ptr<const Practitioner>> AppProvider::getLoggedUser() {
    // A copy: QCoro moves from an lvalue handed to co_return.
    if (loggedPractitioner_) co_return std::shared_ptr<const Practitioner>(loggedPractitioner_);
    std::string id;
    if (Injector::instance().hasSharedPref())
        if (const auto user = sharedPref().getLoggedInUser()) {
            const auto it = user->find("practitionerId");
            // The type check keeps get from throwing on a stored id that is not a string.
            if (it != user->end() && it->is_string()) id = it->get<std::string>();
        }
    // Taken before the suspension, so that a newer fetch or a cancel during the wait can be
    // noticed afterwards.
    const LoadSlot::Ticket ticket = practitionerSlot_.begin();
    auto reply = co_await PractitionerRepoImpl::instance().getPractitioner(id);
    std::shared_ptr<const Practitioner> fetched;
    if (reply.isSuccess && reply.result) fetched = std::make_shared<const Practitioner>(std::move(*reply.result));
    // The session may have changed during the wait. An overtaken fetch returns its own result and
    // leaves the member, the store and the listeners alone.
    if (!ticket) co_return fetched;
    if (fetched) {
        loggedPractitioner_ = fetched;
        if (Injector::instance().hasSharedPref()) sharedPref().setLoggedPractitioner(loggedPractitioner_->toJson());
        emit changed();
    }
    // Reached after a failed fetch too, in which case the member was not touched.
    co_return std::shared_ptr<const Practitioner>(loggedPractitioner_);
}

void AppProvider::setPatients(std::vector<Patient> patients) {
    patients_ = std::move(patients);
    emit changed();
}

void AppProvider::setTemplateInputs(const Json& inputs) {
    // Parts of an unexpected shape are skipped one by one, so the rest still merges. The signal is
    // sent once at the end, even if nothing was merged.
    if (inputs.is_object())
        for (const Json& input : inputs) {
            if (!input.is_object()) continue;
            if (const auto names = input.find("localizedNames"); names != input.end())
                appMergeLabels(templateInputs_, *names);
            const auto items = input.find("inputs");
            if (items == input.end() || !items->is_array()) continue;
            for (const Json& item : *items) {
                // For an item that is not an object this is item.end(), so the next check skips it
                // together with items lacking codes.
                const auto codes = item.is_object() ? item.find("codes") : item.end();
                if (codes == item.end() || !codes->is_array()) continue;
                for (const Json& code : *codes)
                    if (code.is_object())
                        if (const auto labels = code.find("localizedLabels"); labels != code.end())
                            appMergeLabels(templateInputs_, *labels);
            }
        }
    emit changed();
}

std::string AppProvider::getInput(const std::string& label) const {
    const auto entry = templateInputs_.find(label);
    if (entry == templateInputs_.end()) return label;
    // The language comes from the store, not from languageCode_. With "mn" stored and only an
    // English text, the English one is returned; an empty translation counts as found.
    const std::string language = Injector::instance().hasSharedPref() ? sharedPref().getLanguage() : "en";
    if (const auto it = entry->second.find(language); it != entry->second.end()) return it->second;
    if (const auto it = entry->second.find("en"); it != entry->second.end()) return it->second;
    return label;
}

std::optional<QString> AppProvider::redirect(const RouterState& state) const {
    const bool loggedIn = Injector::instance().hasSharedPref() && sharedPref().isLoggedIn();
    // Must come before the "/" check: a logged-out user at "/" goes to the welcome screen, not the
    // dashboard. Logged-in users may still open the public paths.
    if (!loggedIn && !publicPaths_.contains(state.path)) return QStringLiteral("/auth/welcome_screen");
    if (state.path == u"/") return QStringLiteral("/dashboard");
    return std::nullopt;
}

Router& AppProvider::router() {
    if (!router_) {
        RouteConfig config = appRouteFactory() ? appRouteFactory()(*this) : RouteConfig{};
        // The provider is the parent, so the router is deleted with it and the redirect lambda can
        // capture this. The factory and default route are read only here; setting them later has
        // no effect on this router.
        router_ = new Router(std::move(config), appDefaultRoute(), this);
        router_->setRedirect([this](const RouterState& st) { return redirect(st); });
        // Applies the redirect again on login or logout without a navigation by the user.
        connect(this, &AppProvider::loginStateChanged, router_, &Router::refresh);
    }
    return *router_;
}

} // namespace his

#include "moc_app_provider.cpp"
