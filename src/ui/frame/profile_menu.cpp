/*
 * Puts a picture button in the header and builds the drop-down panel that it opens. State such as
 * the chosen language, the open language list and the picture path lives in holder_: row clicks
 * call it, and its changed signal, like the app provider's, runs render() to refresh the widgets.
 * The holder asks for confirmations and success messages through confirm() and showSuccess(). The
 * button must exist before buildPanel(), which anchors the panel to it, and the panel before
 * render().
 */
#include "ui/frame/profile_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/context_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/default_card.h"
#include "ui/common/popup_factory.h"
#include "ui/frame/header_panel.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kPanelWidth = 180;

QFont rowFont() {
    QFont f = theme::fontFor(theme::current(), theme::current().bodySmall);
    f.setWeight(QFont::Medium);
    return f;
}

AppGlyph* icon(uint glyph, QWidget* parent) { return new AppGlyph(glyph, 16, &theme::Tokens::primaryTone, parent); }

// The flag of a language, 20 pixels wide (the Mongolian one 9 high, the others 10).
AppSvg* flag(const ProfileMenuProvider::Language& language, QWidget* parent) {
    auto* svg = new AppSvg(language.flag, 20, language.code == u"mn" ? 9 : 10, std::nullopt, parent);
    svg->setObjectName(QStringLiteral("languageFlag"));
    return svg;
}

} // namespace HIS_LOCAL
} // namespace

MenuRow::MenuRow(const QString& text, QWidget* leading, QWidget* trailing, QWidget* parent) : QAbstractButton(parent) {
    // A row that has to be reachable by keyboard sets its own policy after construction, as the
    // entries of the quick action palette do.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    const theme::Spacing& space = theme::current().space;
    row->setContentsMargins(theme::margins(space.sm, space.xs));
    row->setSpacing(space.sm);
    for (QWidget* w : {leading}) {
        // Either side widget may be null; the row then has no item for it and no gap.
        if (!w) continue;
        w->setParent(this);
        // Mouse events pass through the children to the row, so a click on the icon or the text
        // counts as a click on the button. A widget put into the row later needs the same
        // attribute.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(w, 0, Qt::AlignVCenter);
    }
    label_ = new QLabel(text, this);
    label_->setObjectName(QStringLiteral("menuRowText"));
    label_->setFont(HIS_LOCAL::rowFont());
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The stretch gives the label the spare width and so pushes a trailing widget to the right
    // edge.
    row->addWidget(label_, 1);
    if (trailing) {
        trailing->setParent(this);
        trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

// Follows the layout, so a text set later changes the size that the row asks for.
QSize MenuRow::sizeHint() const { return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint(); }

// Draws just the hover background; the icon and the label are child widgets and paint themselves
// on top.
void MenuRow::paintEvent(QPaintEvent*) {
    if (!underMouse()) return;
    QPainter p(this);
    p.fillRect(rect(), theme::current().tileFill);
}

TurningArrow::TurningArrow(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("languageArrow"));
    setFixedSize(16, 16);
    turn_->setDuration(1000);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Keeps the current angle outside the animation, so that setOpen() can start the next turn
        // from it.
        angle_ = v.toReal();
        update();
    });
}

void TurningArrow::setOpen(bool open) {
    // render() calls this on every change, so an unchanged state must return here; otherwise each
    // call would start the turn again.
    if (open == open_) return;
    open_ = open;
    turn_->stop();
    // Starts from wherever the arrow stands. Closed halfway at 45 degrees, it turns from 45 back
    // to 0 without a jump, again over the full duration.
    turn_->setStartValue(angle_);
    turn_->setEndValue(open ? 90.0 : 0.0);
    turn_->start();
}

void TurningArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre so that the rotation turns the glyph in place. For the
    // 16-pixel widget the glyph's box then runs from -8 to 8 both ways; at 90 degrees the
    // right-pointing chevron points down.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle_);
    Glyph::paint(p, QRectF(-width() / 2.0, -height() / 2.0, width(), height()), Glyph::chevronRight,
                 theme::current().primaryTone);
}

ProfileMenuWidget::ProfileMenuWidget(QWidget* parent)
    : QWidget(parent), holder_(AppProviders::current() ? &AppProviders::current()->app() : nullptr, this) {
    setObjectName(QStringLiteral("profileMenu"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppCircleAvatar::Options options;
    options.size = 36;
    options.borderWidth = 2;
    avatar_ = new AppCircleAvatar(options);
    auto* chevron = new AppGlyph(Glyph::dropDown, 20, &theme::Tokens::primaryTone);
    button_ = new MenuRow(QString(), avatar_, chevron, this);
    button_->setObjectName(QStringLiteral("profileMenuButton"));
    // The header button shows only the picture and the chevron, so the label that each MenuRow
    // creates is hidden.
    button_->label()->hide();
    layout->addWidget(button_);
    buildPanel();
    connect(button_, &QAbstractButton::clicked, this, [this] { panel_->toggle(); });
    // Runs on opening as well as closing, whatever the flag says, so the panel comes up with the
    // language list folded.
    connect(panel_, &HeaderPanel::openChanged, this, [this](bool) { holder_.setLanguageListOpen(false); });
    connect(&holder_, &ProfileMenuProvider::changed, this, &ProfileMenuWidget::render);
    if (AppProviders* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, &ProfileMenuWidget::render);
    // The rows and the headline are created with empty texts; this first call fills them.
    render();
}

ProfileMenuWidget::~ProfileMenuWidget() = default;

// Creates the texts empty and leaves them to render(), so that a change of language can update the
// existing rows. The side widgets get no parent here because MenuRow adopts them.
void ProfileMenuWidget::buildPanel() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    const theme::Spacing& space = theme::current().space;
    column->setContentsMargins(theme::margins(space.sm));
    column->setSpacing(space.xs);
    headline_ = new QLabel(body);
    headline_->setObjectName(QStringLiteral("profileHeadline"));
    headline_->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
    headline_->setWordWrap(true);
    // Shows a name containing characters such as "<" literally instead of reading it as rich text.
    headline_->setTextFormat(Qt::PlainText);
    column->addWidget(headline_);

    home_ = new MenuRow(QString(), HIS_LOCAL::icon(Glyph::badge, nullptr), nullptr, body);
    home_->setObjectName(QStringLiteral("profileHome"));
    connect(home_, &QAbstractButton::clicked, this, [] {
        addTab(translate("Profile_home").toStdString(), "/practitioner-profile");
    });
    column->addWidget(home_);

    flag_ = HIS_LOCAL::flag(holder_.currentLanguageEntry(), nullptr);
    arrow_ = new TurningArrow;
    language_ = new MenuRow(QString(), flag_, arrow_, body);
    language_->setObjectName(QStringLiteral("profileLanguage"));
    connect(language_, &QAbstractButton::clicked, this,
            [this] { holder_.setLanguageListOpen(!holder_.languageListOpen()); });
    column->addWidget(language_);
    languageList_ = new QWidget(body);
    languageList_->setObjectName(QStringLiteral("profileLanguageList"));
    auto* list = new QVBoxLayout(languageList_);
    list->setContentsMargins(space.lg, 0, 0, 0);
    list->setSpacing(0);
    for (const auto& language : ProfileMenuProvider::languages()) {
        auto* row = new MenuRow(language.name, nullptr, HIS_LOCAL::flag(language, nullptr), languageList_);
        row->setObjectName(QStringLiteral("profileLanguage_") + language.code);
        // Each row's handler keeps its own copy of the code, because the loop's reference can't be
        // relied on when the click comes.
        const QString code = language.code;
        connect(row, &QAbstractButton::clicked, this, [this, code] { holder_.chooseLanguage(code); });
        list->addWidget(row);
    }
    column->addWidget(languageList_);

    clearCache_ = new MenuRow(QString(), HIS_LOCAL::icon(Glyph::clear, nullptr), nullptr, body);
    clearCache_->setObjectName(QStringLiteral("profileClearCache"));
    // The return value is dropped here and in the logout handler, so neither learns how the call
    // ended.
    connect(clearCache_, &QAbstractButton::clicked, this, [this] { (void)holder_.clearCache(); });
    column->addWidget(clearCache_);
    logout_ = new MenuRow(QString(), HIS_LOCAL::icon(Glyph::back, nullptr), nullptr, body);
    logout_->setObjectName(QStringLiteral("profileLogout"));
    connect(logout_, &QAbstractButton::clicked, this, [this] { (void)holder_.logOut(); });
    column->addWidget(logout_);

    auto* card = new DefaultCard(body, HIS_LOCAL::kPanelWidth);
    card->setObjectName(QStringLiteral("profilePanel"));
    HeaderPanel::Placement placement;
    placement.top = 60;
    placement.right = 30;
    placement.openDelayMs = 100;
    panel_ = new HeaderPanel(button_, card, placement);
}

void ProfileMenuWidget::render() {
    headline_->setText(holder_.headline());
    home_->label()->setText(translate("Profile_home"));
    language_->label()->setText(translate("Language"));
    clearCache_->label()->setText(translate("Clear_cache"));
    logout_->label()->setText(translate("Logout"));
    const auto& current = holder_.currentLanguageEntry();
    // The flag is replaced only when its asset differs, so other changes leave the widget alone.
    if (flag_->asset() != current.flag) {
        auto* next = HIS_LOCAL::flag(current, language_);
        // This flag doesn't pass through the MenuRow constructor, so it has to be made transparent
        // to the mouse here, or it would take clicks meant for the row.
        next->setAttribute(Qt::WA_TransparentForMouseEvents);
        // replaceWidget() returns the old layout item, which the caller owns, and leaves the old
        // widget alive; hence one delete for the item and another for the flag.
        delete language_->layout()->replaceWidget(flag_, next);
        delete flag_;
        flag_ = next;
        // A child added to a parent that is already visible stays hidden until it is shown.
        next->show();
    }
    arrow_->setOpen(holder_.languageListOpen());
    languageList_->setVisible(holder_.languageListOpen());
    // Sets the picture only when the path has changed, rather than on every render.
    if (holder_.imagePath() != avatarImage_) {
        avatarImage_ = holder_.imagePath();
        avatar_->setImage(avatarImage_);
    }
    // Unfolding the language list or a longer text changes the height needed, and an open card has
    // to be resized for it.
    if (QWidget* card = panel_->panel(); card && card->isVisible()) card->adjustSize();
}

QCoro::Task<std::optional<bool>> ProfileMenuWidget::confirm(QString messageKey) {
    return PopupFactory::showConfirmation(this, QStringLiteral("Confirmation"), messageKey);
}

void ProfileMenuWidget::showSuccess(QString message) { (void)PopupFactory::showSuccess(this, message); }

} // namespace his

#include "moc_profile_menu.cpp"
