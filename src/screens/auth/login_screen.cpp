/*
 * Shows the login form and turns a login name and password into a stored session. tryLogin()
 * validates the form, sends the request and passes a good reply to processLoginResponse(), which
 * stores the tokens, fetches the user's details, checks the expiry and opens the start path.
 * Session data passes through the shared preferences, which the router's redirect also reads, so
 * it has to be written before navigating. The loading and error popup flags keep a second attempt
 * from starting while one is pending.
 */
#include "screens/auth/login_screen.h"

#include <chrono>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include "api/model/body/practitioner_bodies.h"
#include "extensions/string_extensions.h"
#include "injector/injector.h"
#include "models/auth/auth_records.h"
#include "providers/app/app_provider.h"
#include "providers/app/app_providers.h"
#include "providers/side_bar/side_bar_provider.h"
#include "providers/tabs/tab_controller.h"
#include "repository/session_repos.h"
#include "utils/clock.h"
#include "utils/env/env.h"
#include "utils/language/translator.h"
#include "utils/prefs/shared_pref.h"
#include "widgets/common/button/app_buttons.h"
#include "widgets/common/fields/app_text_fields.h"
#include "widgets/common/fields/form_scope.h"
#include "widgets/common/pop_ups/popup_factory.h"
#include "widgets/common/toast/toast.h"

namespace his {

namespace {
// Each entry is both the text shown in the location box and a key of loginStartPath(), so a new
// one needs its path there or it opens the dashboard.
const char* const kLoginLocations[] = {"OPD", "IPD", "DayService", "ICU & Critical Care", "Physio therapy",
                                       "Emergency"};

// The user name and the tenant of a login name ("acme-doctor1" → doctor1, acme).
std::pair<std::string, std::optional<std::string>> loginSplitTenant(const std::string& name) {
    // Names are split when the setting is absent or "true"; any other value keeps the whole name
    // and yields no tenant.
    const auto tenantSetting = Env::get("HAVE_TENANT");
    if (tenantSetting && *tenantSetting != "true") return {name, std::nullopt};
    const auto dash = name.find('-');
    if (dash == std::string::npos) return {name, std::nullopt};
    // For "acme-doctor1" the dash is at 4 and no second one exists, so the rest of the name is the
    // user. For "acme-doctor1-x" the second dash is at 12, and 12 - 4 - 1 = 7 characters give
    // "doctor1".
    const auto next = name.find('-', dash + 1);
    return {name.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1),
            name.substr(0, dash)};
}

// The claims of the token with the practitioner id, as the stored user; the error text when the
// claims cannot be read.
std::optional<LoggedUser> loginUserOf(const std::string& token, const std::string& practitionerId,
                                      std::string& error) {
    Json claims;
    if (!StringExtensions::parseJwt(token, claims, &error) || !claims.is_object()) {
        // The parser's own message wins; this text covers a failure without one, such as claims
        // that are not an object.
        if (error.empty()) error = "The access token cannot be read";
        return std::nullopt;
    }
    // The id comes from the caller, not from the token, and is put among the claims so that
    // fromJson() reads the user from one object.
    claims["practitionerId"] = practitionerId;
    try {
        return LoggedUser::fromJson(claims);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

// Builds the tab list stored at login: an array with one tab that points at the chosen start path.
Json loginFirstTabs(const QString& startPath) {
    TabModel tab;
    tab.title = Translator::instance().tr("Dashboard").toStdString();
    tab.path = startPath.toStdString();
    Json list = Json::array();
    list.push_back(tab.toJson());
    return list;
}
} // namespace

QString loginStartPath(const QString& label) {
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
    // Labels are matched exactly and untranslated; an unknown one opens the dashboard.
    return paths.value(label, QStringLiteral("/dashboard"));
}

LoginScreen::LoginScreen(std::optional<QString> labelText, QWidget* parent)
    : QWidget(parent), labelText_(std::move(labelText)), form_(new FormScope(this)) {
    setObjectName(QStringLiteral("loginScreen"));
    auto& tr = Translator::instance();
    clinical_ = labelText_ == QStringLiteral("Clinical_services");
    // "Clinical_services" has no path of its own, so the clinical form starts at the dashboard
    // until a location is chosen.
    onChangeNavigationPath(labelText_.value_or(QStringLiteral("Dashboard")));

    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* greeting = new QLabel(tr.tr("doctor_wish_you_happy_day"), this);
    greeting->setObjectName(QStringLiteral("loginGreeting"));
    const QDate today = QDate(Clock::today().year(), Clock::today().month(), Clock::today().day());
    const bool mn = Injector::instance().hasSharedPref() && sharedPref().getLanguage() == "mn";
    auto* date = new QLabel(tr.tr("today") + u'\n' +
                                (mn ? today.toString(QStringLiteral("yyyy оны MM-р сарын dd"))
                                    : QLocale(QLocale::English).toString(today, QStringLiteral("yyyy-MM-dd, dddd"))),
                            this);
    date->setObjectName(QStringLiteral("loginDate"));
    left->addWidget(greeting);
    left->addStretch();
    left->addWidget(date);
    row->addLayout(left, 1);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("loginCard"));
    // The clinical card is 50 pixels taller to make room for the location box.
    card->setFixedSize(408, clinical_ ? 556 : 506);
    auto* col = new QVBoxLayout(card);
    col->addWidget(new QLabel(tr.tr("login"), card));
    AppFormField::Options nameOptions;
    nameOptions.label = tr.tr("user_id");
    nameOptions.hintText = tr.tr("your_login_id");
    nameOptions.required = true;
    loginName_ = new AppFormField(nameOptions, form_, card);
    loginName_->setObjectName(QStringLiteral("loginNameField"));
    AppFormField::Options passwordOptions;
    passwordOptions.label = tr.tr("Password");
    passwordOptions.hintText = tr.tr("password_hint");
    passwordOptions.required = true;
    passwordOptions.obscureText = true;
    password_ = new AppFormField(passwordOptions, form_, card);
    password_->setObjectName(QStringLiteral("passwordField"));
    col->addWidget(loginName_);
    col->addWidget(password_);
    // Enter in either field submits, as does keyPressEvent(); once a request has started, the
    // loading flag turns further calls away.
    for (AppFormField* field : {loginName_, password_})
        connect(field->editor(), &FieldEditor::submitted, this, [this] { tryLogin(); });
    if (clinical_) {
        location_ = new QComboBox(card);
        location_->setObjectName(QStringLiteral("locationField"));
        location_->setPlaceholderText(tr.tr("location"));
        for (const char* l : kLoginLocations) location_->addItem(QString::fromUtf8(l));
        // Starts with no location chosen, so the placeholder shows. The handler is connected only
        // afterwards, which keeps this setup from changing the start path.
        location_->setCurrentIndex(-1);
        connect(location_, &QComboBox::currentIndexChanged, this, [this](int i) {
            onChangeNavigationPath(i < 0 ? QStringLiteral("Dashboard") : location_->itemText(i));
        });
        col->addWidget(location_);
    }
    rememberBox_ = new QCheckBox(tr.tr("Remember"), card);
    rememberBox_->setObjectName(QStringLiteral("rememberBox"));
    connect(rememberBox_, &QCheckBox::toggled, this, [this](bool on) { onChangeRemember(on); });
    col->addWidget(rememberBox_);
    loginButton_ = new AppSolidButton(tr.tr("login"), [this]() -> QCoro::Task<void> { co_await tryLogin(); }, card);
    loginButton_->setObjectName(QStringLiteral("loginButton"));
    loginButton_->setColor(QColor::fromRgba(0xFF2B4399));
    loginButton_->setBox(std::nullopt, 40);
    col->addWidget(loginButton_);
    col->addStretch();
    row->addWidget(card);

    // Needs the name field and the check box, so it runs after both are built.
    getLoginName();
    // Waits for the event loop, so that navigation and focus do not happen while the screen is
    // still under construction. With this screen as context, the call is dropped if the screen is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (Injector::instance().hasSharedPref() && sharedPref().isLoggedIn()) {
            if (auto* p = AppProviders::current()) p->app().router().go(QStringLiteral("/dashboard"));
            return;
        }
        loginName_->focusInput();
    });
}

void LoginScreen::onChangeNavigationPath(const QString& label) { startPath_ = loginStartPath(label); }

void LoginScreen::onChangeRemember(std::optional<bool> value) { remember_ = value.value_or(false); }

void LoginScreen::getLoginName() {
    if (!Injector::instance().hasSharedPref()) return;
    const auto name = sharedPref().getLoginName();
    // tryLogin() stores an empty name when the box is off, so empty means that nothing is
    // remembered.
    if (!name || name->empty()) return;
    loginName_->editor()->setText(QString::fromStdString(*name));
    rememberBox_->setChecked(true);
    remember_ = true;
}

void LoginScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A held key sends repeats; these are swallowed without starting another attempt.
        if (!event->isAutoRepeat()) tryLogin();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginScreen::setLoading(bool loading) {
    loading_ = loading;
    loginButton_->setButtonEnabled(!loading);
}

void LoginScreen::showLoginError(const QString& message) {
    // Blocks tryLogin() until the popup is closed, so Enter cannot resend the form behind it. The
    // guarded pointer covers a popup that closes after the screen is gone.
    errorPopup_ = true;
    QPointer<LoginScreen> self(this);
    PopupFactory::showError(this, message, [self] {
        if (self) self->errorPopup_ = false;
    });
}

void LoginScreen::dropSession() { sharedPref().clearToken(); }

// Runs one login attempt. The screen can be destroyed during any co_await, so self is checked
// before members are touched again.
QCoro::Task<void> LoginScreen::tryLogin() {
    if (loading_ || errorPopup_) co_return;
    QPointer<LoginScreen> self(this);
    const std::string whole = loginName_->text().toStdString();
    const std::string password = password_->text().toStdString();
    try {
        SharedPref& prefs = sharedPref();
        // The old token goes first, so an attempt that fails, even at validation, does not leave
        // the earlier session's token in place.
        prefs.clearToken();
        const auto split = loginSplitTenant(whole);
        if (split.second) prefs.setTenantId(*split.second);
        // Leaves before setLoading(true), so the button needs no restoring on this path.
        if (!form_->validate().isEmpty()) co_return;
        setLoading(true);
        // Keeps the name as typed, tenant included, so that the prefilled text splits the same way
        // next time.
        prefs.setLoginName(remember_ ? whole : std::string());
        CreateLoginBody body;
        body.username = split.first;
        body.password = password;
        const auto reply = co_await AuthRepoImpl::instance().login(body);
        if (!self) co_return;
        // Success needs both the flag and a result. Otherwise the popup prefers the reply's
        // message, then its error, then a general text.
        if (!reply.isSuccess || !reply.result) {
            const QString text = reply.message ? QString::fromStdString(*reply.message)
                                 : reply.error ? QString::fromStdString(*reply.error)
                                               : Translator::instance().tr("Error");
            showLoginError(text);
        } else {
            co_await processLoginResponse(*reply.result);
        }
    } catch (const std::exception& error) {
        // The exception may come after the tokens were stored, so the session is dropped again;
        // the toast appears even if the screen is gone.
        if (self) dropSession();
        Toast::error(QString::fromUtf8(error.what()));
    }
    // Reached after success, refusal and exception alike. A successful login has already
    // navigated, which may have removed this screen, hence the new check.
    if (self) {
        setLoading(false);
        password_->editor()->setText(QString());
    }
}

// Takes the response by value so that the coroutine owns its copy across suspensions.
QCoro::Task<void> LoginScreen::processLoginResponse(LoginResponse response) {
    if (!response.accessToken || !response.refreshToken || response.accessToken->empty()) co_return;
    QPointer<LoginScreen> self(this);
    SharedPref& prefs = sharedPref();
    // getInfo() below is handed no token, so both tokens are stored before it is called.
    prefs.setRefreshToken(*response.refreshToken);
    prefs.setToken(*response.accessToken);
    prefs.setLoginResponse(response.toJson());
    const std::string token = *response.accessToken;
    std::string claimError;
    // A first pass with an empty id only tests that the claims can be read, which avoids asking
    // the server for details with an unusable token.
    if (!loginUserOf(token, std::string(), claimError)) {
        dropSession();
        Toast::error(QString::fromStdString(claimError));
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (!self) co_return;

    const auto info = co_await AuthRepoImpl::instance().getInfo();
    if (!self) co_return;
    // Only a missing result ends the login here; the success flag merely decides whether the
    // organization is stored.
    if (!info.result) {
        dropSession();
        PopupFactory::showInfo(this, info.message ? QString::fromStdString(*info.message)
                                                  : Translator::instance().tr("Error"));
        co_return;
    }
    if (info.isSuccess && info.result->organization) prefs.setLoggedOrganization(info.result->organization->toJson());

    // The user is built again from the same token, now with the id that getInfo() returned, or an
    // empty one if it gave none.
    const auto user = loginUserOf(token, info.result->userId.value_or(std::string()), claimError);
    // Microseconds become whole seconds to match the token's expiry: 1,700,000,000,500,000 gives
    // 1,700,000,000. An expiry equal to now already counts as expired, as does a missing one.
    const std::int64_t nowSeconds = Clock::now().toEpochMicros() / 1000000;
    if (!user || !user->exp || *user->exp <= nowSeconds) {
        dropSession();
        showLoginError(Translator::instance().tr("Session_expired"));
        co_return;
    }
    prefs.setLoggedInUser(user->toJson());
    if (QWidget* top = window()) top->setWindowTitle(QStringLiteral("Qorvane HIS | ") + loginName_->text());

    prefs.setNavigationTabs(loginFirstTabs(startPath_));
    if (auto* providers = AppProviders::current()) {
        (void)providers->sideBar().getMenu();  // the new user's menu; not awaited
        // User, tokens and tabs are all stored by this point. The redirect asks the store whether
        // someone is logged in, and would send a guest to the welcome screen instead of the start
        // path.
        providers->app().checkLogin();
        providers->app().router().go(startPath_);
    }
}

} // namespace his
