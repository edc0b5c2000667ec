/*
 * Builds the sign-in page and keeps it in step with its controller, which holds what was typed and
 * chosen. Edits and presses go from the widgets to the controller, and its change signal leads
 * back to render(), which writes the state into the widgets. The controller in turn calls the
 * screen through the view interface to validate the form, show messages and set the window title.
 * A language switch replaces the whole page, and render() then fills the new widgets from the same
 * controller, so the input survives.
 */
#include "ui/frame/login_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form_scope.h"
#include "ui/common/key_flow.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/theme.h"

namespace his {

// The controller is the first member, so it is built before the widget pointers are set; its
// constructor must not call back into anything that uses them. The outer layout has to exist
// before buildContent(), which adds the page to it, and the first render() needs the widgets that
// buildContent() makes.
LoginScreen::LoginScreen(std::optional<QString> labelText, QWidget* parent)
    : QWidget(parent), controller_(*this, std::move(labelText), AppProviders::current()) {
    setObjectName(QStringLiteral("loginScreen"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    buildContent();
    render();
    // Connected after the first render(), when every widget that render() touches exists.
    connect(&controller_, &LoginController::changed, this, &LoginScreen::render);
    if (auto* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, &LoginScreen::followLanguage);
    // After the first frame: a valid session leaves at once, else the name field takes the focus.
    QTimer::singleShot(0, this, [this] {
        if (!controller_.leaveIfSignedIn()) loginName_->focusInput();
    });
}

LoginScreen::~LoginScreen() = default;

// The provider's signal is not taken as proof of a language switch: the page is rebuilt only if
// the language differs from the one it was built in.
void LoginScreen::followLanguage() {
    if (Translator::instance().language() == builtLanguage_) return;
    // Out of the layout at once; deleted once the event that led here has been handled.
    layout()->removeWidget(content_);
    // Deletion waits for the event loop, so the old page is hidden to keep it from showing along
    // with the new one.
    content_->hide();
    content_->deleteLater();
    buildContent();
    render();
}

// Runs once from the constructor and again for each language switch. It sets all the widget
// pointers anew, so render() must follow before the page shows the controller's state.
void LoginScreen::buildContent() {
    builtLanguage_ = Translator::instance().language();
    // Null on the first run, where the delete does nothing. The new fields are then tied to a
    // fresh form, and validateForm() asks that one.
    delete form_;
    form_ = new FormScope(this);
    content_ = new QWidget(this);
    // The name lookups for the tab order below start from this widget and not from the screen,
    // where an old page awaiting deletion still has children with the same names.
    content_->setObjectName(QStringLiteral("loginContent"));
    static_cast<QVBoxLayout*>(layout())->addWidget(content_);
    auto* page = new QVBoxLayout(content_);
    const theme::Spacing& space = theme::current().space;
    page->setContentsMargins(space.xl, space.lg, space.xl, space.xl);
    page->addLayout(buildTopBar(content_));
    auto* row = new QHBoxLayout;
    row->setSpacing(space.xxxl);
    page->addLayout(row, 1);
    // Both halves have stretch 1 and so share the spare width equally.
    row->addLayout(buildWelcomeHalf(content_), 1);
    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(buildLoginCard(content_), 0, Qt::AlignCenter);
    right->addStretch();
    row->addLayout(right, 1);
    // Top bar, then the card from top to bottom; the eye follows the password it belongs to.
    chainTabOrder({content_->findChild<AppIconButton*>(QStringLiteral("loginBack")), content_->findChild<LanguageToggler*>(),
                   loginName_, password_, eye_, location_, rememberBox_, loginButton_});
}

QLayout* LoginScreen::buildTopBar(QWidget* parent) {
    auto* bar = new QHBoxLayout;
    AppIconButton::Options options;
    options.colorRole = &theme::Tokens::primaryTone;
    options.iconSize = 30;
    options.width = options.height = 44;
    auto* back = new AppIconButton(Glyph::back, [] {
        // The providers are looked up at the press; without any, the press does nothing.
        if (auto* p = AppProviders::current()) p->app().router().go(QStringLiteral("/auth/welcome_screen"));
    }, options, parent);
    back->setObjectName(QStringLiteral("loginBack"));
    bar->addWidget(back);
    bar->addStretch();
    bar->addWidget(new LanguageToggler(parent));
    return bar;
}

QLayout* LoginScreen::buildWelcomeHalf(QWidget* parent) {
    const theme::Tokens& tokens = theme::current();
    auto* half = new QVBoxLayout;
    half->setSpacing(tokens.space.lg);
    auto* picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("loginPicture"));
    const QPixmap art(assetPath(QStringLiteral("assets/images/welcome.png")));
    // If the picture can't be loaded, the label stays empty and the rest of the page is built as
    // usual.
    if (!art.isNull()) picture->setPixmap(art.scaledToWidth(480, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    auto* greeting = new QLabel(translate(controller_.greetingKey()), parent);
    // Kept because render() sets the greeting again on each change; the date below is written only
    // when the page is built.
    greeting_ = greeting;
    greeting->setObjectName(QStringLiteral("loginGreeting"));
    greeting->setWordWrap(true);
    greeting->setAlignment(Qt::AlignCenter);
    greeting->setFont(theme::fontFor(tokens, tokens.headlineLarge));
    auto* todayLabel = new QLabel(translate("today"), parent);
    todayLabel->setObjectName(QStringLiteral("loginToday"));
    auto* date = new QLabel(controller_.todayText(), parent);
    date->setObjectName(QStringLiteral("loginDate"));
    date->setFont(theme::fontFor(tokens, tokens.titleLarge));
    half->addStretch();
    half->addWidget(picture);
    half->addWidget(greeting);
    half->addStretch();
    half->addWidget(todayLabel);
    half->addWidget(date);
    return half;
}

// Adds the parts from top to bottom. The card's size is fixed, so its height must allow for the
// location field: 556 with it, 506 without.
QWidget* LoginScreen::buildLoginCard(QWidget* parent) {
    const theme::Tokens& tokens = theme::current();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedSize(408, controller_.isClinical() ? 556 : 506);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(tokens.space.xl);
    shadow->setOffset(0, tokens.space.xs);
    theme::follow(shadow, [shadow] { shadow->setColor(theme::withAlpha(theme::current().primary, 28)); });
    card->setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(theme::margins(tokens.space.xxl));
    column->setSpacing(tokens.space.lg);
    auto* title = new QLabel(translate("login"), card);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setFont(theme::fontFor(tokens, tokens.headlineLarge));
    column->addWidget(title);
    addCredentialFields(card, column);
    // After a rebuild the pointer would still lead to the old page's box. Null tells render() that
    // this card has no location field.
    location_ = nullptr;
    if (controller_.isClinical()) addLocationField(card, column);
    rememberBox_ = new QCheckBox(translate("Remember"), card);
    rememberBox_->setObjectName(QStringLiteral("rememberBox"));
    connect(rememberBox_, &QCheckBox::toggled, this, [this](bool on) { controller_.onChangeRemember(on); });
    column->addWidget(rememberBox_);
    // The press hands the sign-in task back to the button, while the Enter key paths start the
    // same sign-in and drop the task.
    loginButton_ = new AppSolidButton(translate("login"), [this]() -> QCoro::Task<void> { co_await controller_.tryLogin(); },
                                      card);
    loginButton_->setObjectName(QStringLiteral("loginButton"));
    loginButton_->setBox(std::nullopt, 40);
    column->addWidget(loginButton_);
    column->addStretch();
    return card;
}

// The eye button is made before the password field because it goes into that field's options as
// the suffix. Each edit is passed to the controller at once, so tryLogin() has no need to read the
// widgets.
void LoginScreen::addCredentialFields(QWidget* card, QVBoxLayout* column) {
    AppFormField::Options nameOptions;
    nameOptions.label = translate("user_id");
    nameOptions.hintText = translate("your_login_id");
    nameOptions.required = true;
    loginName_ = new AppFormField(nameOptions, form_, card);
    loginName_->setObjectName(QStringLiteral("loginNameField"));
    AppIconButton::Options eyeOptions;
    eyeOptions.iconSize = 20;
    eyeOptions.width = eyeOptions.height = 32;
    eye_ = new AppIconButton(Glyph::visibility, [this] { controller_.togglePasswordHidden(); }, eyeOptions, card);
    eye_->setObjectName(QStringLiteral("passwordVisibility"));
    AppFormField::Options passwordOptions;
    passwordOptions.label = translate("Password");
    passwordOptions.hintText = translate("password_hint");
    passwordOptions.required = true;
    passwordOptions.obscureText = true;
    passwordOptions.suffix = eye_;
    password_ = new AppFormField(passwordOptions, form_, card);
    password_->setObjectName(QStringLiteral("passwordField"));
    column->addWidget(loginName_);
    column->addWidget(password_);
    connect(loginName_->editor(), &FieldEditor::textChanged, this, [this](const QString& t) { controller_.setLoginName(t); });
    connect(password_->editor(), &FieldEditor::textChanged, this, [this](const QString& t) { controller_.setPassword(t); });
    // Submitting from either field starts the sign-in, the same as the button.
    for (AppFormField* field : {loginName_, password_})
        connect(field->editor(), &FieldEditor::submitted, this, [this] { (void)controller_.tryLogin(); });
}

void LoginScreen::addLocationField(QWidget* card, QVBoxLayout* column) {
    location_ = new QComboBox(card);
    location_->setObjectName(QStringLiteral("locationField"));
    location_->setPlaceholderText(translate("location"));
    location_->addItems(LoginController::locations());
    // Nothing is chosen at first, so the placeholder shows. This comes before the connect, so the
    // set-up isn't reported to the controller as a choice.
    location_->setCurrentIndex(-1);
    connect(location_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index -1 means no selection and reaches the controller as an empty optional.
        if (i < 0) controller_.chooseLocation(std::nullopt);
        else controller_.chooseLocation(location_->itemText(i));
    });
    column->addWidget(location_);
}

// Runs after each controller change and each rebuild. Values the user can edit are compared before
// they are written: setting them sends the widget's own change signal back to the controller, and
// rewriting a field during typing would disturb the editor.
void LoginScreen::render() {
    if (loginName_->text() != controller_.loginName()) loginName_->editor()->setText(controller_.loginName());
    greeting_->setText(translate(controller_.greetingKey()));
    if (password_->text() != controller_.password()) password_->editor()->setText(controller_.password());
    password_->editor()->setObscured(controller_.passwordHidden());
    // The icon shows what a press will do: the open eye while the password is hidden, the crossed
    // one while it is visible.
    eye_->setCodePoint(controller_.passwordHidden() ? Glyph::visibility : Glyph::visibilityOff);
    if (location_) {
        // No location, or one that isn't in the list, gives -1 and clears the selection.
        const int index = controller_.location() ? location_->findText(*controller_.location()) : -1;
        if (location_->currentIndex() != index) location_->setCurrentIndex(index);
    }
    if (rememberBox_->isChecked() != controller_.remember()) rememberBox_->setChecked(controller_.remember());
    loginButton_->setButtonEnabled(!controller_.isLoading());
}

void LoginScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A key held down repeats its press; the repeats are swallowed here, so holding Enter
        // doesn't start one sign-in after another.
        if (!event->isAutoRepeat()) (void)controller_.tryLogin();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The form is valid when its validation returns nothing.
bool LoginScreen::validateForm() { return form_->validate().isEmpty(); }

namespace login_detail {
// Tells the holder once the popup has gone, whether its button, the corner, Escape or a press
// outside closed it.
QCoro::Task<void> afterPopup(QCoro::Task<void> shown, std::function<void()> closed) {
    // The task and the callback are taken by value, so they live in the coroutine's frame while it
    // is suspended; references would be left dangling once showLoginError() returns.
    co_await std::move(shown);
    closed();
}
} // namespace login_detail

void LoginScreen::showLoginError(const QString& message, std::function<void()> closed) {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so this call returns while the popup is still open.
    login_detail::afterPopup(PopupFactory::showError(this, message), std::move(closed));
}

void LoginScreen::showInfo(const QString& message) { PopupFactory::showInfo(this, message); }

void LoginScreen::setSwitcherLabel(const QString& label, std::uint32_t) {
    // The platform's task switcher shows the window title; it takes no colour.
    if (QWidget* top = window()) top->setWindowTitle(label);
}

} // namespace his

#include "moc_login_screen.cpp"
