#include "ui/frame/login_screen.h"

#include <chrono>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QPixmap>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include "core/directory/practitioner_bodies.h"
#include "core/base/string_extensions.h"
#include "core/store/injector.h"
#include "core/app/auth_records.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/side_bar_provider.h"
#include "core/app/tab_controller.h"
#include "core/app/session_repos.h"
#include "core/base/clock.h"
#include "core/store/asset_root.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "core/store/shared_pref.h"
#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form_scope.h"
#include "ui/common/popup_factory.h"
#include "ui/common/toast.h"

namespace his {

namespace {
const char* const kLoginLocations[] = {"OPD", "IPD", "DayService", "ICU & Critical Care", "Physio therapy",
                                       "Emergency"};

// The user name and the tenant of a login name ("acme-doctor1" → doctor1, acme).
std::pair<std::string, std::optional<std::string>> loginSplitTenant(const std::string& name) {
    const auto tenantSetting = Env::get("HAVE_TENANT");
    if (tenantSetting && *tenantSetting != "true") return {name, std::nullopt};
    const auto dash = name.find('-');
    if (dash == std::string::npos) return {name, std::nullopt};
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
        if (error.empty()) error = "The access token cannot be read";
        return std::nullopt;
    }
    claims["practitionerId"] = practitionerId;
    try {
        return LoggedUser::fromJson(claims);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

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
    return paths.value(label, QStringLiteral("/dashboard"));
}

LoginScreen::LoginScreen(std::optional<QString> labelText, QWidget* parent)
    : QWidget(parent), labelText_(std::move(labelText)) {
    setObjectName(QStringLiteral("loginScreen"));
    clinical_ = labelText_ == QStringLiteral("Clinical_services");
    onChangeNavigationPath(labelText_.value_or(QStringLiteral("Dashboard")));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    buildContent();
    getLoginName();
    if (auto* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, [this] {
            if (Translator::instance().language() != builtLanguage_) rebuildContent();
        });
    QTimer::singleShot(0, this, [this] {
        if (Injector::instance().hasSharedPref() && sharedPref().isLoggedIn()) {
            if (auto* p = AppProviders::current()) p->app().router().go(QStringLiteral("/dashboard"));
            return;
        }
        loginName_->focusInput();
    });
}

void LoginScreen::rebuildContent() {
    const QString name = loginName_->text();
    const QString password = password_->text();
    const int location = location_ ? location_->currentIndex() : -1;
    const bool remember = remember_;
    // Out of the layout at once; deleted once the event that led here has been handled.
    layout()->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
    buildContent();
    loginName_->editor()->setText(name);
    password_->editor()->setText(password);
    if (location_) location_->setCurrentIndex(location);
    rememberBox_->setChecked(remember);
}

void LoginScreen::buildContent() {
    auto& tr = Translator::instance();
    builtLanguage_ = tr.language();
    const theme::Tokens& tokens = theme::current();
    delete form_;
    form_ = new FormScope(this);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("loginContent"));
    static_cast<QVBoxLayout*>(layout())->addWidget(content_);
    auto* page = new QVBoxLayout(content_);
    page->setContentsMargins(24, 16, 24, 24);

    auto* topBar = new QHBoxLayout;
    AppIconButton::Options backOptions;
    backOptions.color = QColor::fromRgba(0xFF2B4399);
    backOptions.iconSize = 30;
    backOptions.width = backOptions.height = 44;
    auto* back = new AppIconButton(Glyph::back, [] {
        if (auto* p = AppProviders::current()) p->app().router().go(QStringLiteral("/auth/welcome_screen"));
    }, backOptions, content_);
    back->setObjectName(QStringLiteral("loginBack"));
    topBar->addWidget(back);
    topBar->addStretch();
    topBar->addWidget(new LanguageToggler(content_));
    page->addLayout(topBar);

    auto* row = new QHBoxLayout;
    row->setSpacing(48);
    page->addLayout(row, 1);
    auto* left = new QVBoxLayout;
    left->setSpacing(16);
    auto* picture = new QLabel(content_);
    picture->setObjectName(QStringLiteral("loginPicture"));
    const QPixmap art(assetPath(QStringLiteral("assets/images/welcome.png")));
    if (!art.isNull()) picture->setPixmap(art.scaledToWidth(480, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    auto* greeting = new QLabel(tr.tr("doctor_wish_you_happy_day"), content_);
    greeting->setObjectName(QStringLiteral("loginGreeting"));
    greeting->setWordWrap(true);
    greeting->setAlignment(Qt::AlignCenter);
    greeting->setFont(theme::fontFor(tokens, tokens.headlineLarge));
    greeting->setStyleSheet(QStringLiteral("color: #0A2999;"));
    const QDate today = QDate(Clock::today().year(), Clock::today().month(), Clock::today().day());
    const bool mn = Injector::instance().hasSharedPref() && sharedPref().getLanguage() == "mn";
    auto* todayLabel = new QLabel(tr.tr("today"), content_);
    todayLabel->setStyleSheet(QStringLiteral("color: rgba(7,31,115,166);"));
    auto* date = new QLabel(mn ? today.toString(QStringLiteral("yyyy оны MM-р сарын dd"))
                               : QLocale(QLocale::English).toString(today, QStringLiteral("yyyy-MM-dd, dddd")),
                            content_);
    date->setObjectName(QStringLiteral("loginDate"));
    date->setFont(theme::fontFor(tokens, tokens.titleLarge));
    date->setStyleSheet(QStringLiteral("color: #2B4399;"));
    left->addStretch();
    left->addWidget(picture);
    left->addWidget(greeting);
    left->addStretch();
    left->addWidget(todayLabel);
    left->addWidget(date);
    row->addLayout(left, 1);

    auto* card = new QFrame(content_);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedSize(408, clinical_ ? 556 : 506);
    card->setStyleSheet(QStringLiteral("#loginCard { background: white; border: 1px solid #F0F3FC; border-radius: 12px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(10, 41, 153, 28));
    card->setGraphicsEffect(shadow);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(16);
    auto* title = new QLabel(tr.tr("login"), card);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setFont(theme::fontFor(tokens, tokens.headlineLarge));
    title->setStyleSheet(QStringLiteral("color: #0A2999;"));
    col->addWidget(title);
    AppFormField::Options nameOptions;
    nameOptions.label = tr.tr("user_id");
    nameOptions.hintText = tr.tr("your_login_id");
    nameOptions.required = true;
    loginName_ = new AppFormField(nameOptions, form_, card);
    loginName_->setObjectName(QStringLiteral("loginNameField"));
    AppIconButton::Options eyeOptions;
    eyeOptions.iconSize = 20;
    eyeOptions.width = eyeOptions.height = 32;
    auto* eye = new AppIconButton(Glyph::visibility, {}, eyeOptions, card);
    eye->setObjectName(QStringLiteral("passwordVisibility"));
    eye->setEnabled(true);
    AppFormField::Options passwordOptions;
    passwordOptions.label = tr.tr("Password");
    passwordOptions.hintText = tr.tr("password_hint");
    passwordOptions.required = true;
    passwordOptions.obscureText = true;
    passwordOptions.suffix = eye;
    password_ = new AppFormField(passwordOptions, form_, card);
    password_->setObjectName(QStringLiteral("passwordField"));
    connect(eye, &QAbstractButton::clicked, this, [this, eye] {
        passwordShown_ = !passwordShown_;
        password_->editor()->setObscured(!passwordShown_);
        eye->setCodePoint(passwordShown_ ? Glyph::visibilityOff : Glyph::visibility);
    });
    passwordShown_ = false;
    col->addWidget(loginName_);
    col->addWidget(password_);
    for (AppFormField* field : {loginName_, password_})
        connect(field->editor(), &FieldEditor::submitted, this, [this] { tryLogin(); });
    location_ = nullptr;
    if (clinical_) {
        location_ = new QComboBox(card);
        location_->setObjectName(QStringLiteral("locationField"));
        location_->setPlaceholderText(tr.tr("location"));
        for (const char* l : kLoginLocations) location_->addItem(QString::fromUtf8(l));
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
    loginButton_->setButtonEnabled(!loading_);
    col->addWidget(loginButton_);
    col->addStretch();
    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(card, 0, Qt::AlignCenter);
    right->addStretch();
    row->addLayout(right, 1);
}

void LoginScreen::onChangeNavigationPath(const QString& label) { startPath_ = loginStartPath(label); }

void LoginScreen::onChangeRemember(std::optional<bool> value) { remember_ = value.value_or(false); }

void LoginScreen::getLoginName() {
    if (!Injector::instance().hasSharedPref()) return;
    const auto name = sharedPref().getLoginName();
    if (!name || name->empty()) return;
    loginName_->editor()->setText(QString::fromStdString(*name));
    rememberBox_->setChecked(true);
    remember_ = true;
}

void LoginScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!event->isAutoRepeat()) tryLogin();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginScreen::setLoading(bool loading) {
    loading_ = loading;
    loginButton_->setButtonEnabled(!loading);
}

namespace login_detail {
// The error popup's flag lasts while the popup is open: it ends with the popup's wait, whether the
// button, the corner, Escape or a press outside closed it.
QCoro::Task<void> awaitErrorPopup(QPointer<LoginScreen> screen, QCoro::Task<void> shown, bool* flag) {
    co_await std::move(shown);
    if (screen) *flag = false;
}
} // namespace login_detail

void LoginScreen::showLoginError(const QString& message) {
    errorPopup_ = true;
    login_detail::awaitErrorPopup(QPointer<LoginScreen>(this), PopupFactory::showError(this, message),
                                  &errorPopup_);
}

void LoginScreen::dropSession() { sharedPref().clearToken(); }

QCoro::Task<void> LoginScreen::tryLogin() {
    if (loading_ || errorPopup_) co_return;
    QPointer<LoginScreen> self(this);
    const std::string whole = loginName_->text().toStdString();
    const std::string password = password_->text().toStdString();
    try {
        SharedPref& prefs = sharedPref();
        prefs.clearToken();
        const auto split = loginSplitTenant(whole);
        if (split.second) prefs.setTenantId(*split.second);
        if (!form_->validate().isEmpty()) co_return;
        setLoading(true);
        prefs.setLoginName(remember_ ? whole : std::string());
        CreateLoginBody body;
        body.username = split.first;
        body.password = password;
        const auto reply = co_await AuthRepoImpl::instance().login(body);
        if (!self) co_return;
        if (!reply.isSuccess || !reply.result) {
            const QString text = reply.message ? QString::fromStdString(*reply.message)
                                 : reply.error ? QString::fromStdString(*reply.error)
                                               : Translator::instance().tr("Error");
            showLoginError(text);
        } else {
            co_await processLoginResponse(*reply.result);
        }
    } catch (const std::exception& error) {
        if (self) dropSession();
        Toast::error(QString::fromUtf8(error.what()));
    }
    if (self) {
        setLoading(false);
        password_->editor()->setText(QString());
    }
}

QCoro::Task<void> LoginScreen::processLoginResponse(LoginResponse response) {
    if (!response.accessToken || !response.refreshToken || response.accessToken->empty()) co_return;
    QPointer<LoginScreen> self(this);
    SharedPref& prefs = sharedPref();
    prefs.setRefreshToken(*response.refreshToken);
    prefs.setToken(*response.accessToken);
    prefs.setLoginResponse(response.toJson());
    const std::string token = *response.accessToken;
    std::string claimError;
    if (!loginUserOf(token, std::string(), claimError)) {
        dropSession();
        Toast::error(QString::fromStdString(claimError));
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (!self) co_return;

    const auto info = co_await AuthRepoImpl::instance().getInfo();
    if (!self) co_return;
    if (!info.result) {
        dropSession();
        PopupFactory::showInfo(this, info.message ? QString::fromStdString(*info.message)
                                                  : Translator::instance().tr("Error"));
        co_return;
    }
    if (info.isSuccess && info.result->organization) prefs.setLoggedOrganization(info.result->organization->toJson());

    const auto user = loginUserOf(token, info.result->userId.value_or(std::string()), claimError);
    const std::int64_t nowSeconds = Clock::now().toEpochMicros() / 1000000;
    if (!user || !user->exp || *user->exp <= nowSeconds) {
        dropSession();
        showLoginError(Translator::instance().tr("Session_expired"));
        co_return;
    }
    prefs.setLoggedInUser(user->toJson());
    if (QWidget* top = window()) top->setWindowTitle(QStringLiteral("Qorvane HIS | ") + loginName_->text());

    if (auto* providers = AppProviders::current()) {
        // The frame of the new session: its menu and practitioner, neither awaited.
        providers->app().clearLoggedPractitioner();
        providers->sideBar().getMenu();
        providers->app().getLoggedUser();
    }
    prefs.setNavigationTabs(loginFirstTabs(startPath_));
    if (auto* providers = AppProviders::current()) {
        providers->app().checkLogin();
        providers->app().router().go(startPath_);
    }
}

} // namespace his
