/*
 * Takes one screen from a typed name and password to a stored session and the first route.
 * tryLogin takes a ticket, splits the tenant off the name, logs in and hands the reply to
 * processLoginResponse, which stores the tokens, asks getInfo for the user, checks the expiry and
 * then prepares menu, tabs and route. After an await the ticket is tested before the controller's
 * state is touched, because a newer attempt or a closed screen may have ended this one.
 */
#include "core/app/login_controller.h"

#include <chrono>

#include <QLocale>

#include <qcoro/qcorotimer.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/auth_records.h"
#include "core/app/brand_colors.h"
#include "core/app/session_repos.h"
#include "core/app/side_bar_provider.h"
#include "core/app/tab_controller.h"
#include "core/base/clock.h"
#include "core/base/notifier.h"
#include "core/base/string_extensions.h"
#include "core/directory/practitioner_bodies.h"
#include "core/net/reply_message.h"
#include "core/store/env.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {

namespace {

// The claims of the token with the practitioner id, as the stored user; the error text when the
// claims cannot be read.
std::optional<LoggedUser> loginUserOf(const std::string& token, const std::string& practitionerId,
                                      std::string& error) {
    Json claims;
    // Claims that parse but are not an object, such as an array, could not take the
    // "practitionerId" key below. The parser leaves no error text in that case, so a fixed one
    // stands in.
    if (!StringExtensions::parseJwt(token, claims, &error) || !claims.is_object()) {
        if (error.empty()) error = "The access token cannot be read";
        return std::nullopt;
    }
    claims["practitionerId"] = practitionerId;
    // A claim that does not fit the record throws here; it becomes the error text, so callers have
    // one failure path.
    try {
        return LoggedUser::fromJson(claims);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

// The open tabs after a login: one, titled "Dashboard", on the start path.
Json loginFirstTabs(const QString& startPath) {
    TabModel tab;
    tab.title = translate("Dashboard").toStdString();
    tab.path = startPath.toStdString();
    Json list = Json::array();
    list.push_back(tab.toJson());
    return list;
}

CreateLoginBody loginBodyOf(const std::string& username, const std::string& password) {
    CreateLoginBody body;
    body.username = username;
    body.password = password;
    return body;
}

// The popup text of a login that gave no session: the reply's message, else its error text,
// else "Error"; an empty text counts as none. A reply in 200..299 that gave no session could not
// be read, and its message, the status text ("OK"), says nothing: its error text, else "Error".
template <class Reply>
QString loginRefusalText(const Reply& reply) {
    // A 200 with the message "OK" and no readable session skips that message, while a 401 with its
    // own message shows it.
    const bool unread = reply.statusCode >= 200 && reply.statusCode <= 299;
    if (const auto own = reply.ownMessage(); !unread && own) return QString::fromStdString(*own);
    if (reply.error && !reply.error->empty()) return QString::fromStdString(*reply.error);
    return translate("Error");
}

// Lets the constructor and the text getters work before the preferences are registered; they then
// use their defaults.
bool loginHasPrefs() { return Injector::instance().hasSharedPref(); }

} // namespace

const char* loginGreetingKey(const std::vector<std::string>& roles) {
    static constexpr std::pair<const char*, const char*> greetings[] = {
        {"DOCTOR", "doctor_wish_you_happy_day"},
        {"RECEPTION", "reception_wish_you_happy_day"},
        {"LABORATORY", "laboratory_wish_you_happy_day"},
        {"CASHIER", "cashier_wish_you_happy_day"},
    };
    // The outer loop runs over the roles, so their order decides and not the table's: "cashier"
    // before "DOCTOR" gives the cashier's greeting.
    for (const std::string& role : roles)
        for (const auto& [name, key] : greetings)
            if (QString::fromStdString(role).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return key;
    return "wish_you_happy_day";
}

QString loginStartPath(const QString& label) {
    // The lookup is exact, case included: "registration" has its own path, but "Registration"
    // falls back to "/dashboard".
    static const QHash<QString, QString> paths = {
        {QStringLiteral("Dashboard"), QStringLiteral("/dashboard")},
        {QStringLiteral("registration"), QStringLiteral("/register-patient")},
        {QStringLiteral("publicHealthPrograms"), QStringLiteral("/preventive")},
        {QStringLiteral("radiology"), QStringLiteral("/radiology-list")},
        {QStringLiteral("divavEduv"), QStringLiteral("/blood-bank-dashboard")},
        {QStringLiteral("laboratory"), QStringLiteral("/lab/dashboard")},
        {QStringLiteral("finance"), QStringLiteral("/billing/paymentDashboard")},
        {QStringLiteral("OPD"), QStringLiteral("/outpatient")},
        {QStringLiteral("IPD"), QStringLiteral("/nursing-dashboard")},
        {QStringLiteral("ICU & Critical Care"), QStringLiteral("/icu-dashboard")},
        {QStringLiteral("Physio therapy"), QStringLiteral("/physio-therapy-dashboard")},
        {QStringLiteral("DayService"), QStringLiteral("/day-service-patient-list")},
        {QStringLiteral("Emergency"), QStringLiteral("/emergency-triage")},
    };
    return paths.value(label, QStringLiteral("/dashboard"));
}

std::pair<std::string, std::optional<std::string>> loginSplitTenant(const std::string& name) {
    const auto tenantSetting = Env::get("HAVE_TENANT");
    if (tenantSetting && *tenantSetting != "true") return {name, std::nullopt};
    const auto dash = name.find('-');
    if (dash == std::string::npos) return {name, std::nullopt};
    // The user name ends at the second dash or at the end of the text. In "acme-doctor1-x" the
    // dashes are at 4 and 12, so 12 - 4 - 1 = 7 characters from 5 give "doctor1", and the first 4
    // give "acme".
    const auto next = name.find('-', dash + 1);
    return {name.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1),
            name.substr(0, dash)};
}

const QStringList& LoginController::locations() {
    // Each entry must also be a key in loginStartPath, spelled the same, or choosing it would lead
    // to "/dashboard".
    static const QStringList list = {QStringLiteral("OPD"), QStringLiteral("IPD"), QStringLiteral("DayService"),
                                     QStringLiteral("ICU & Critical Care"), QStringLiteral("Physio therapy"),
                                     QStringLiteral("Emergency")};
    return list;
}

// clinical_ compares the member labelText_, since the parameter has been moved from by then. This
// relies on labelText_ being declared before clinical_ in the class. Without a label it is false.
LoginController::LoginController(LoginView& view, std::optional<QString> labelText, AppProviders* providers,
                                 QObject* parent)
    : QObject(parent),
      view_(view),
      providers_(providers),
      labelText_(std::move(labelText)),
      clinical_(labelText_ == QStringLiteral("Clinical_services")),
      today_(Clock::today().year(), Clock::today().month(), Clock::today().day()) {
    startPath_ = loginStartPath(labelText_.value_or(QStringLiteral("Dashboard")));
    getLoginName();
}

LoginController::~LoginController() = default;

QString LoginController::todayText() const {
    const bool mn = loginHasPrefs() && sharedPref().getLanguage() == "mn";
    if (mn) return today_.toString(QStringLiteral("yyyy оны MM-р сарын dd"));
    // The English locale fixes the weekday's language whatever the system uses, as in "2024-03-05,
    // Tuesday".
    return QLocale(QLocale::English).toString(today_, QStringLiteral("yyyy-MM-dd, dddd"));
}

const char* LoginController::greetingKey() const {
    if (!loginHasPrefs()) return loginGreetingKey({});
    // Roles are looked up by the whole text of the field, tenant part included, which is the key
    // processLoginResponse stores them under.
    return loginGreetingKey(sharedPref().getLoggedUserRoles(loginName_.toStdString()));
}

void LoginController::setLoginName(const QString& name) {
    // An equal value sends no signal, so a field that writes back what it was just given does not
    // start another round.
    if (name == loginName_) return;
    loginName_ = name;
    emit changed();
}

void LoginController::setPassword(const QString& password) {
    if (password == password_) return;
    password_ = password;
    emit changed();
}

void LoginController::onChangeRemember(std::optional<bool> value) {
    const bool next = value.value_or(false);
    if (next == remember_) return;
    remember_ = next;
    emit changed();
}

void LoginController::onChangeNavigationPath(const QString& label) {
    startPath_ = loginStartPath(label);
    emit changed();
}

void LoginController::chooseLocation(std::optional<QString> location) {
    // Set before the call below, whose signal then announces the location and the path together.
    location_ = std::move(location);
    onChangeNavigationPath(location_.value_or(QStringLiteral("Dashboard")));
}

void LoginController::togglePasswordHidden() {
    passwordHidden_ = !passwordHidden_;
    emit changed();
}

void LoginController::getLoginName() {
    if (!loginHasPrefs()) return;
    const auto name = sharedPref().getLoginName();
    if (!name || name->empty()) return;
    loginName_ = QString::fromStdString(*name);
    // A stored name means the box was ticked at the last attempt, as tryLogin stores an empty name
    // when it is not.
    remember_ = true;
    emit changed();
}

// The answer depends on the stored session alone; without providers it is still true and just the
// route change is left out.
bool LoginController::leaveIfSignedIn() {
    if (!loginHasPrefs() || !sharedPref().isLoggedIn()) return false;
    if (providers_) providers_->app().router().go(QStringLiteral("/dashboard"));
    return true;
}

void LoginController::setLoading(bool loading) {
    loading_ = loading;
    emit changed();
}

void LoginController::openLoginError(const QString& message) {
    // Set before the view is called, so that a view running the callback at once still ends with
    // the flag cleared. While it is set, tryLogin does nothing.
    errorPopup_ = true;
    emit changed();
    // The popup may be confirmed after this controller is gone; the guarded pointer turns the
    // callback into a no-op then.
    QPointer<LoginController> self(this);
    view_.showLoginError(message, [self] {
        if (!self) return;
        self->errorPopup_ = false;
        emit self->changed();
    });
}

void LoginController::dropSession() { sharedPref().clearToken(); }

QCoro::Task<void> LoginController::tryLogin() {
    if (loading_ || errorPopup_) co_return;
    const LoadSlot::Ticket ticket = attempt_.begin();
    // Name and password are copied before the first await, so typing during the request does not
    // change what is sent.
    const std::string whole = loginName_.toStdString();
    const std::string password = password_.toStdString();
    try {
        SharedPref& prefs = sharedPref();
        prefs.clearToken();
        const auto split = loginSplitTenant(whole);
        if (split.second) prefs.setTenantId(*split.second);
        // Leaves before loading is set, so there is nothing to undo and the typed password stays
        // for correction.
        if (!view_.validateForm()) co_return;
        setLoading(true);
        // The name is kept with its tenant, so the next prefill can be split again; an empty text
        // forgets it.
        prefs.setLoginName(remember_ ? whole : std::string());
        const CreateLoginBody body = loginBodyOf(split.first, password);
        const auto reply = co_await AuthRepoImpl::instance().login(body);
        if (!ticket) co_return;
        if (!reply.isSuccess || !reply.result) openLoginError(loginRefusalText(reply));
        else co_await processLoginResponse(*reply.result, ticket);
    } catch (const std::exception& error) {
        // An overtaken attempt must not clear tokens that a newer one may have stored.
        if (ticket) dropSession();
        Notifier::error(QString::fromUtf8(error.what()));
    }
    // The typed password is not kept past the attempt.
    if (ticket) {
        password_.clear();
        setLoading(false);
    }
}

// Takes a ticket of its own, which overtakes a running attempt. tryLogin passes its ticket to the
// other overload instead: a second begin() would end its own ticket and leave the loading flag
// set.
QCoro::Task<void> LoginController::processLoginResponse(LoginResponse response) {
    co_await processLoginResponse(std::move(response), attempt_.begin());
}

QCoro::Task<void> LoginController::processLoginResponse(LoginResponse response, LoadSlot::Ticket ticket) {
    if (!response.accessToken || !response.refreshToken || response.accessToken->empty()) co_return;
    SharedPref& prefs = sharedPref();
    // From here on the tokens are stored, so each later exit that refuses a session while the
    // ticket holds has to call dropSession first.
    prefs.setRefreshToken(*response.refreshToken);
    prefs.setToken(*response.accessToken);
    prefs.setLoginResponse(response.toJson());
    const std::string token = *response.accessToken;
    std::string claimError;
    // The practitioner id is not known yet, so this pass uses an empty one and just proves that
    // the claims can be read before the server is asked.
    if (!loginUserOf(token, std::string(), claimError)) {
        dropSession();
        Notifier::error(QString::fromStdString(claimError));
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (!ticket) co_return;

    const auto info = co_await getInfo(ticket);
    // Tested before the missing info: getInfo also gives none when the ticket has ended, and
    // dropping the session then would hit the newer attempt.
    if (!ticket) co_return;
    if (!info) {
        dropSession();
        co_return;
    }
    const auto user = loginUserOf(token, info->userId.value_or(std::string()), claimError);
    const std::int64_t nowSeconds = Clock::now().toEpochMicros() / 1000000;
    // The claim is compared in whole seconds. A token without an expiry, or one expiring in this
    // very second, is refused: 1000 against a clock of 1000 counts as expired.
    if (!user || !user->exp || *user->exp <= nowSeconds) {
        dropSession();
        openLoginError(translate("Session_expired"));
        co_return;
    }
    prefs.setLoggedInUser(user->toJson());
    std::vector<std::string> roles = user->realmAccess ? user->realmAccess->roles : std::vector<std::string>();
    // The token's realm roles win; those of the user information fill in when the token has none.
    if (roles.empty() && info->roles) roles = *info->roles;
    prefs.setLoggedUserRoles(loginName_.toStdString(), roles);
    view_.setSwitcherLabel(QStringLiteral("Qorvane HIS | ") + loginName_, kSwitcherLabelColor);

    if (providers_) {
        // The frame of the new session: its menu and practitioner, neither awaited.
        providers_->app().clearLoggedPractitioner();
        (void)providers_->sideBar().getMenu();
        (void)providers_->app().getLoggedUser();
    }
    // Replaces the stored tabs before the route changes, with the same start path the router is
    // sent to.
    prefs.setNavigationTabs(loginFirstTabs(startPath_));
    if (providers_) {
        AppProvider& app = providers_->app();
        // Copied because the route change may destroy this controller, and its member with it,
        // while the router still uses the path.
        const QString startPath = startPath_;
        app.checkLogin();
        // The last step: the route change may close the screen and this holder with it.
        app.router().go(startPath);
    }
}

QCoro::Task<std::optional<LoggedUserInfo>> LoginController::getInfo() {
    co_return co_await getInfo(attempt_.begin());
}

QCoro::Task<std::optional<LoggedUserInfo>> LoginController::getInfo(LoadSlot::Ticket ticket) {
    auto reply = co_await AuthRepoImpl::instance().getInfo();
    if (!ticket) co_return std::nullopt;
    if (!reply.result) {
        view_.showInfo(replyMessageOr(reply, translate("Error")));
        co_return std::nullopt;
    }
    // The organization is stored from a successful reply alone, and before the result is moved out
    // below.
    if (reply.isSuccess && reply.result->organization)
        sharedPref().setLoggedOrganization(reply.result->organization->toJson());
    co_return std::move(*reply.result);
}

} // namespace his

#include "moc_login_controller.cpp"
