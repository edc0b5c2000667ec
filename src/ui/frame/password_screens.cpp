/*
 * Builds three card pages for recovering a password, entering a code and choosing a new password.
 * A shared base lays out a picture above a fixed card and hands each page the card's column to
 * fill from top to bottom. On the new-password page, edits and the eye button go to the
 * controller, whose changed signal runs render(), and render() copies the whole state back to the
 * widgets. The controller's outcomes arrive through the view methods, which open popups. All
 * widgets of that page must exist before render() first runs.
 */
#include "ui/frame/password_screens.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/popup_factory.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/page_over.h"

namespace his {

// One rule of the new password: a filled check mark and its text in the "met" colour, or a
// plain circle and the text in the muted colour.
class PasswordRuleMark : public QWidget {
public:
    PasswordRuleMark(const QString& objectName, const QString& text, QWidget* parent) : QWidget(parent) {
        setObjectName(objectName);
        const theme::Tokens& tokens = theme::current();
        auto* row = new QHBoxLayout(this);
        // The text is a real label while the mark is painted by hand, so the left margin reserves
        // the mark's width plus a small gap; without it the two would overlap.
        row->setContentsMargins(kMark + tokens.space.sm, 0, 0, 0);
        label_ = new QLabel(text, this);
        label_->setFont(theme::fontFor(tokens, tokens.bodySmall));
        row->addWidget(label_);
        // Gives the label its muted colour from the start. It must follow the creation of label_,
        // whose palette setMet() changes.
        setMet(false);
    }
    bool met() const { return met_; }
    void setMet(bool met) {
        met_ = met;
        // Mirrors the state as a dynamic property, so code that holds a plain QObject pointer can
        // read it too.
        setProperty("met", met);
        const theme::Tokens& tokens = theme::current();
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, met ? tokens.ruleMet : tokens.subtleText);
        label_->setPalette(palette);
        // The label repaints itself when its palette changes, but the mark is drawn by this widget
        // and needs its own repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const theme::Tokens& tokens = theme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centres the mark vertically. The half-pixel shift and the size of kMark - 1 keep a
        // one-pixel outline sharp and inside the reserved 10 pixels: at a height of 20 the circle
        // starts at (0.5, 5.5) and is 9 wide and 9 high.
        const QRectF circle(0.5, (height() - kMark) / 2.0 + 0.5, kMark - 1, kMark - 1);
        if (!met_) {
            painter.setPen(QPen(tokens.ruleUnmet, 1));
            painter.drawEllipse(circle);
            return;
        }
        // The filled disc needs no outline; the pen is set again below for the check mark.
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.ruleMet);
        painter.drawEllipse(circle);
        painter.setPen(QPen(tokens.onPrimary, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF o = circle.topLeft();
        // The points are offsets from the circle's top left corner, drawn for its 9-pixel size: a
        // short stroke down to (4.0, 6.5), then a longer one up to the right. They don't scale, so
        // a change of kMark needs new points.
        painter.drawPolyline(QPolygonF({o + QPointF(2.4, 4.8), o + QPointF(4.0, 6.5), o + QPointF(6.8, 3.0)}));
    }

private:
    // Shared by the margin in the constructor and by paintEvent(), which keeps the text clear of
    // the mark.
    static constexpr int kMark = 10;
    QLabel* label_;
    bool met_ = false;
};

namespace {
namespace HIS_LOCAL {

constexpr int kCardWidth = 568;
constexpr int kTopGap = 72;
const QString kLogo = QStringLiteral("assets/png/qorvane_logo.png");

// Sets size and weight only; the other fields of the style keep their defaults.
theme::TextStyle styled(double size, int weight) {
    theme::TextStyle style;
    style.size = size;
    style.weight = weight;
    return style;
}

// The action is moved into the button and runs on later clicks, so whatever a caller's lambda
// captures must still be valid then. Without a width, setBox() gets nullopt and only the height of
// 48 is given.
AppSolidButton* wideButton(const QString& objectName, const QString& text, AsyncAction action, QWidget* parent,
                           std::optional<int> width = std::nullopt) {
    auto* button = new AppSolidButton(text, std::move(action), parent);
    button->setObjectName(objectName);
    button->setBox(width, 48);
    return button;
}

// A back arrow and a text button in one row, both running `back`.
QLayout* backRow(const QString& objectName, const QString& text, const std::function<void()>& back, QWidget* parent) {
    AppIconButton::Options options;
    options.colorRole = &theme::Tokens::primaryTone;
    options.iconSize = 18;
    options.width = options.height = 28;
    // The layout is returned without a parent, so the caller has to add it to another layout. The
    // two buttons already belong to `parent`. The stretches at both ends keep the pair centred.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new AppIconButton(Glyph::back, back, options, parent));
    auto* button = new AppTextButton(text, back, parent);
    button->setObjectName(objectName);
    row->addWidget(button);
    row->addStretch();
    return row;
}

// The text starts obscured. `suffix` may be null, as for the repeat field, which has no button of
// its own.
AppFormField* passwordField(const QString& objectName, const QString& label, QWidget* suffix, QWidget* parent) {
    AppFormField::Options options;
    options.label = label;
    options.obscureText = true;
    options.suffix = suffix;
    auto* field = new AppFormField(options, nullptr, parent);
    field->setObjectName(objectName);
    return field;
}

} // namespace HIS_LOCAL
} // namespace

AuthCardScreen::AuthCardScreen(const QString& picture, QSizeF pictureSize, QSize cardSize, QWidget* parent)
    : QWidget(parent) {
    const theme::Tokens& tokens = theme::current();
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, HIS_LOCAL::kTopGap, 0, tokens.space.xl);
    page->setSpacing(tokens.space.xxxl);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("authPicture"));
    // Rounds to whole pixels, so 122.72 by 56 is shown as 123 by 56.
    const QSize shown = pictureSize.toSize();
    logo->setFixedSize(shown);
    const QPixmap art(assetPath(picture));
    // A picture that fails to load leaves the label empty, but its fixed size still holds the
    // space, so the card doesn't move up.
    if (!art.isNull()) logo->setPixmap(art.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    page->addWidget(logo, 0, Qt::AlignHCenter);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("authCard"));
    card_->setFixedSize(cardSize);
    card_->setAutoFillBackground(true);
    card_->setBackgroundRole(QPalette::Base);
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(tokens.space.xl);
    shadow->setOffset(0, tokens.space.xs);
    // The colour is set inside a callback that reads theme::current() each time it runs, so it
    // isn't tied to the theme in force when the page was built.
    theme::follow(shadow, [shadow] { shadow->setColor(theme::withAlpha(theme::current().primary, 28)); });
    card_->setGraphicsEffect(shadow);
    column_ = new QVBoxLayout(card_);
    column_->setContentsMargins(tokens.space.xxxl + tokens.space.lg, tokens.space.xxxl,
                                tokens.space.xxxl + tokens.space.lg, tokens.space.xxxl);
    column_->setSpacing(tokens.space.lg);
    page->addWidget(card_, 0, Qt::AlignHCenter);
    // Takes up the spare height, so the picture and the card stay at the top of a tall window.
    page->addStretch();
}

// Appends to the end of the card's column, so the order of calls is the order on the card. `role`
// points to a member of the tokens instead of holding a colour, which lets the callback look the
// colour up in whichever theme is current when it runs.
QLabel* AuthCardScreen::addText(const QString& objectName, const QString& text, theme::TextStyle style,
                                QColor theme::Tokens::* role, Qt::Alignment alignment) {
    auto* label = new QLabel(text, card_);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setFont(theme::fontFor(theme::current(), style));
    theme::follow(label, [label, role] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme::current().*role);
        label->setPalette(palette);
    });
    column_->addWidget(label);
    return label;
}

RecoverScreen::RecoverScreen(QWidget* parent)
    : AuthCardScreen(HIS_LOCAL::kLogo, QSizeF(162, 56), QSize(HIS_LOCAL::kCardWidth, 500), parent) {
    setObjectName(QStringLiteral("recoverScreen"));
    addText(QStringLiteral("recoverTitle"), translate("Reset_password"), HIS_LOCAL::styled(16, 700),
            &theme::Tokens::primaryTone);
    AppFormField::Options registerNumber;
    registerNumber.label = translate("Register_number");
    // Filters the input as it is entered, so the register number can hold digits only.
    registerNumber.inputFormatters = {digitsOnlyFormatter()};
    auto* registerField = new AppFormField(registerNumber, nullptr, card());
    registerField->setObjectName(QStringLiteral("recoverRegisterNumber"));
    cardColumn()->addWidget(registerField);
    AppFormField::Options user;
    user.label = translate("user_ID");
    auto* userField = new AppFormField(user, nullptr, card());
    userField->setObjectName(QStringLiteral("recoverUserId"));
    cardColumn()->addWidget(userField);
    // Pushes the button and the back row to the bottom of the fixed-height card.
    cardColumn()->addStretch();
    // The button's action may run when the screen is already gone; the QPointer is null by then
    // and the action does nothing.
    QPointer<RecoverScreen> self(this);
    cardColumn()->addWidget(HIS_LOCAL::wideButton(QStringLiteral("recoverRequest"), translate("Request"),
                                                  [self]() -> QCoro::Task<void> {
                                                      if (self) pushPageOver(self, new CreateNewPassword(std::nullopt));
                                                      co_return;
                                                  },
                                                  card()));
    cardColumn()->addLayout(HIS_LOCAL::backRow(QStringLiteral("recoverBack"), translate("Back"), [] {
        // The providers are looked up at the click, not when the screen is built; if there are
        // none, the click has no effect.
        if (auto* providers = AppProviders::current()) providers->app().router().go(QStringLiteral("/auth/sign_in"));
    }, card()));
}

OtpCodeScreen::OtpCodeScreen(QWidget* parent)
    : AuthCardScreen(QStringLiteral("assets/images/welcome.png"), QSizeF(122.72, 56),
                     QSize(HIS_LOCAL::kCardWidth, 528), parent) {
    setObjectName(QStringLiteral("otpCodeScreen"));
    addText(QStringLiteral("otpTitle"), translate("Otp_request_sent"), HIS_LOCAL::styled(24, 800),
            &theme::Tokens::primaryTone, Qt::AlignCenter);
    addText(QStringLiteral("otpHint"), translate("Otp_enter_code"), HIS_LOCAL::styled(16, 500),
            &theme::Tokens::subtleText, Qt::AlignCenter);
    addText(QStringLiteral("otpCountdown"), QStringLiteral("00:59"), theme::current().titleLarge,
            &theme::Tokens::primaryTone, Qt::AlignCenter);
    cardColumn()->addStretch();
    // This button has a width of 440, narrower than the card's column, so it needs the explicit
    // centring that the other screens' wide buttons go without.
    cardColumn()->addWidget(HIS_LOCAL::wideButton(QStringLiteral("otpContinue"), translate("Otp_continue"),
                                                  []() -> QCoro::Task<void> { co_return; }, card(), 440),
                            0, Qt::AlignHCenter);
    cardColumn()->addLayout(HIS_LOCAL::backRow(QStringLiteral("otpBack"), translate("Otp_back"), [] {}, card()));
}

// The base class is built first, so card() is usable in this body. The controller receives this
// page as its view while the widget pointers are still null, so nothing may call render() before
// addPasswordFields() has filled them.
CreateNewPassword::CreateNewPassword(std::optional<QString> code, QWidget* parent)
    : AuthCardScreen(HIS_LOCAL::kLogo, QSizeF(162, 56), QSize(HIS_LOCAL::kCardWidth, 510), parent),
      controller_(*this, std::move(code)) {
    setObjectName(QStringLiteral("createNewPassword"));
    addText(QStringLiteral("createPasswordTitle"), translate("Create New Password"), HIS_LOCAL::styled(16, 700),
            &theme::Tokens::primaryTone);
    addText(QStringLiteral("createPasswordLine"), translate("Please Create New Password"),
            theme::current().bodySmall, &theme::Tokens::subtleText);
    addPasswordFields();
    cardColumn()->addStretch();
    cardColumn()->addWidget(HIS_LOCAL::wideButton(QStringLiteral("createPasswordButton"), translate("Create"),
                                                  [this]() -> QCoro::Task<void> { co_await controller_.create(); },
                                                  card()));
    // The fields were all created without regard to state; this first call settles which of them
    // show. The signal is connected afterwards, so later changes take the same path.
    render();
    connect(&controller_, &CreatePasswordController::changed, this, &CreateNewPassword::render);
}

void CreateNewPassword::addPasswordFields() {
    AppIconButton::Options eyeOptions;
    eyeOptions.iconSize = 20;
    eyeOptions.width = eyeOptions.height = 32;
    // Created before the password field because it is passed in as that field's suffix. This
    // single eye controls both fields, since render() applies the hidden state to each.
    eye_ = new AppIconButton(Glyph::visibility, [this] { controller_.toggleHidden(); }, eyeOptions, card());
    eye_->setObjectName(QStringLiteral("newPasswordVisibility"));
    password_ = HIS_LOCAL::passwordField(QStringLiteral("newPasswordField"), translate("New Password"), eye_, card());
    cardColumn()->addWidget(password_);
    cardColumn()->addWidget(buildRules());

    // The read-only field and the real repeat field share one place in the card: both are in the
    // column, and render() shows exactly one of them.
    AppFormField::Options waiting;
    waiting.hintText = translate("Repeat_password_hint");
    waiting.readOnly = true;
    repeatPlaceholder_ = new AppFormField(waiting, nullptr, card());
    repeatPlaceholder_->setObjectName(QStringLiteral("repeatPasswordWaiting"));
    cardColumn()->addWidget(repeatPlaceholder_);
    repeat_ = HIS_LOCAL::passwordField(QStringLiteral("repeatPasswordField"), translate("Repeat New Password"),
                                       nullptr, card());
    cardColumn()->addWidget(repeat_);
    mismatch_ = addText(QStringLiteral("passwordMismatch"), translate("The_password_must_be_the_same"),
                        theme::current().bodySmall, &theme::Tokens::danger);

    connect(password_->editor(), &FieldEditor::textChanged, this,
            [this](const QString& text) { controller_.setNewPassword(text); });
    connect(repeat_->editor(), &FieldEditor::textChanged, this,
            [this](const QString& text) { controller_.setRepeatPassword(text); });
}

QWidget* CreateNewPassword::buildRules() {
    auto* box = new QWidget(card());
    box->setObjectName(QStringLiteral("passwordRules"));
    auto* grid = new QVBoxLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(theme::current().space.sm);
    // Ties a mark to its flag through a pointer to a member of PasswordRules, so render() can
    // update the marks in one loop and a new rule needs just one more entry here.
    struct Rule {
        const char* name;
        const char* text;
        bool PasswordRules::* flag;
    };
    const Rule rules[] = {{"ruleUpper", "Uppercase Character", &PasswordRules::upper},
                          {"ruleLower", "Lowercase Character", &PasswordRules::lower},
                          {"ruleDigit", "Numeric", &PasswordRules::digit},
                          {"ruleLength", "Minimum length 8 characters", &PasswordRules::length}};
    QHBoxLayout* row = nullptr;
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        // Starts a new row at every even index, so the four rules form two rows: upper and lower
        // case, then digit and length.
        if (i % 2 == 0) {
            row = new QHBoxLayout;
            grid->addLayout(row);
        }
        auto* mark = new PasswordRuleMark(QString::fromLatin1(rules[i].name), translate(rules[i].text), box);
        row->addWidget(mark, 1);
        marks_.emplace_back(mark, rules[i].flag);
    }
    return box;
}

// Writes the complete state on each call and compares nothing with the previous one, so it can run
// after any change in the controller.
void CreateNewPassword::render() {
    const bool hidden = controller_.hidden();
    password_->editor()->setObscured(hidden);
    repeat_->editor()->setObscured(hidden);
    // The icon shows what a click will do: the open eye while the text is hidden, the crossed one
    // while it is readable.
    eye_->setCodePoint(hidden ? Glyph::visibility : Glyph::visibilityOff);
    for (const auto& [mark, flag] : marks_) mark->setMet(controller_.rules().*flag);
    repeatPlaceholder_->setVisible(!controller_.repeatShown());
    repeat_->setVisible(controller_.repeatShown());
    mismatch_->setVisible(controller_.mismatch());
    // The mismatch line needs room, so the card grows by 7 pixels while it shows. The 510 must
    // equal the height given in the constructor, or the card would change size at the first
    // render.
    card()->setFixedHeight(controller_.mismatch() ? 517 : 510);
}

void CreateNewPassword::showCreateResult(const QString& message) {
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("popupText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    CustomSmallPopUp::Options options;
    options.title = translate("Create Password");
    options.content = text;
    options.buttonLayout = 1;
    options.firstText = translate("OK");
    // The popup may be confirmed after this page is gone; the pointer is then null and no login
    // screen is pushed.
    QPointer<CreateNewPassword> self(this);
    options.onConfirm = [self](ModalSurface& popup) {
        // Closes the popup before the login screen goes over this page.
        popup.leave(true);
        if (self) pushPageOver(self, new LoginScreen);
    };
    // The result isn't awaited: this method returns while the popup is still open, and whatever
    // follows the confirmation has to happen in onConfirm.
    showModal(new CustomSmallPopUp(this, std::move(options)));
}

// Pushes no other page, so the user stays on the form with the typed text and can try again.
void CreateNewPassword::showRefusal(const QString& message) { PopupFactory::showError(this, message); }

} // namespace his

#include "moc_password_screens.cpp"
