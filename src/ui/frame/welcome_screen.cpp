/*
 * Shows the start page and keeps it in step with the interface language and the window size.
 * Everything visible hangs under one content widget, which is built in the constructor and
 * replaced as a whole when the provider's change signal finds another language in use. A tile's
 * tap or key press runs a callback that passes its own copy of the tile data to the app's router.
 * The picture is sized last, from the space the tiles leave, and again whenever the page or its
 * scroll area is resized.
 */
#include "ui/frame/welcome_screen.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/flow_layout.h"
#include "ui/common/tinted_svg.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kTileWidth = 230;
constexpr int kTileHeight = 120;
constexpr QSize kIconSize(48, 36);
// Used twice, as the column's side margins and in fitPicture() to work out the tiles' width; the
// two must agree or the computed wrapping differs from the real one.
constexpr int kSideMargin = 120;
constexpr int kFooterHeight = 56;
// Upper limit of the picture's height as a share of the window's: a window 1000 pixels high allows
// 370.
constexpr double kPictureShare = 0.37;

// The asset drawn into `size` keeping its proportions, bottom centre; null when it does not load.
QPixmap svgPicture(const QString& asset, QSize size, qreal ratio) {
    QSvgRenderer renderer(assetPath(asset));
    // An empty size is a normal case: fitPicture() asks for height 0 when the tiles need all the
    // room.
    if (!renderer.isValid() || size.isEmpty()) return {};
    // The pixmap is allocated in device pixels but painted in logical ones: 800x300 at ratio 2
    // holds 1600x600 pixels, while the coordinates below still run to 800 and 300.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // An asset without a size of its own fills the whole box. Otherwise it is scaled to fit:
    // 400x100 in a box of 800x300 becomes 800x200 and is drawn from y = 100, touching the bottom.
    QSizeF drawn = renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
    drawn.scale(QSizeF(size), Qt::KeepAspectRatio);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF((size.width() - drawn.width()) / 2, size.height() - drawn.height()), drawn));
    return pixmap;
}

} // namespace HIS_LOCAL
} // namespace

IconTextContainer::IconTextContainer(const QString& icon, const QString& text, std::function<void()> onTap,
                                     QWidget* parent)
    : QWidget(parent), icon_(icon), text_(text), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("welcomeTile"));
    setFixedSize(HIS_LOCAL::kTileWidth, HIS_LOCAL::kTileHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const theme::Tokens& tokens = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(tokens.space.sm);
    column->addStretch();
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("welcomeTileIcon"));
    picture_->setFixedSize(HIS_LOCAL::kIconSize);
    // Tinted: the icons are shared with the sidebar, where they are drawn light on the brand colour.
    theme::follow(picture_, [this] {
        picture_->setPixmap(tintedSvgPixmap(icon_, HIS_LOCAL::kIconSize, theme::current().primaryTone, devicePixelRatioF()));
    });
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    // Only the label gets the translation; text_ keeps the key, so text() returns the same value
    // in every language.
    auto* label = new QLabel(translate(text_), this);
    label->setObjectName(QStringLiteral("welcomeTileText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    theme::TextStyle style = tokens.titleMedium;
    style.weight = 500;
    label->setFont(theme::fontFor(tokens, style));
    column->addWidget(label);
    column->addStretch();
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(tokens.space.lg);
    shadow->setOffset(0, tokens.space.xxs);
    theme::follow(shadow, [shadow] { shadow->setColor(theme::withAlpha(theme::current().shadow, 24)); });
    setGraphicsEffect(shadow);
}

void IconTextContainer::paintEvent(QPaintEvent*) {
    const theme::Tokens& tokens = theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.card);
    painter.drawRoundedRect(rect(), tokens.radius.sm, tokens.radius.sm);
    if (hasFocus()) {
        painter.setPen(tokens.accent);
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the one-pixel outline inside the widget; on the edge itself,
        // half of it would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), tokens.radius.sm, tokens.radius.sm);
    }
}

void IconTextContainer::mouseReleaseEvent(QMouseEvent* event) {
    // Acting on release lets the user abandon a press by dragging off the tile before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void IconTextContainer::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onTap_) {
        onTap_();
        return;
    }
    // Other keys, and these keys on a tile without an action, go to the base class, which ignores
    // them so that the parent can handle them.
    QWidget::keyPressEvent(event);
}

LoginWelcomeScreen::LoginWelcomeScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("welcomeScreen"));
    // Must exist before buildContent(), which adds the content to this layout.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    buildContent();
    // Without providers there is no change signal, and the page stays in the language it was built
    // in.
    if (auto* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, &LoginWelcomeScreen::followLanguage);
}

void LoginWelcomeScreen::followLanguage() {
    // The signal does not say what changed, so comparing languages avoids a needless rebuild,
    // which would also lose the scroll position.
    if (Translator::instance().language() == builtLanguage_) return;
    layout()->removeWidget(content_);
    content_->hide();
    // Deletion waits for the event loop because the language switch is a child of this content and
    // may still be handling the click that led here. Until then the old content is out of the
    // layout and hidden, so it neither takes room nor shows.
    content_->deleteLater();
    buildContent();
}

void LoginWelcomeScreen::buildContent() {
    // Recorded with each build, as followLanguage() compares against it.
    builtLanguage_ = Translator::instance().language();
    tiles_ = welcomeTiles();
    const theme::Tokens& tokens = theme::current();
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("welcomeContent"));
    static_cast<QVBoxLayout*>(layout())->addWidget(content_);
    auto* page = new QVBoxLayout(content_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* scroll = new QScrollArea(content_);
    scroll_ = scroll;
    scroll->installEventFilter(this);  // the picture follows the room the page has
    scroll->setObjectName(QStringLiteral("welcomeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(HIS_LOCAL::kSideMargin, 0, HIS_LOCAL::kSideMargin, tokens.space.xl);
    column->setSpacing(tokens.space.xl);
    picture_ = new QLabel(body);
    picture_->setObjectName(QStringLiteral("welcomePicture"));
    picture_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Its width follows the page; it never holds the page wider than the window.
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(picture_);
    tilesBox_ = buildTiles(body);
    column->addWidget(tilesBox_);
    column->addStretch();
    scroll->setWidget(body);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(tokens.space.xl, tokens.space.lg, tokens.space.xl, 0);
    top->addStretch();
    top->addWidget(new LanguageToggler(content_));
    page->addLayout(top);
    // The stretch gives the scroll area all the height that the language row and the fixed footer
    // leave.
    page->addWidget(scroll, 1);
    page->addWidget(buildFooter(content_));
    // Runs last because it measures the new scroll area and tiles.
    fitPicture();
}

QWidget* LoginWelcomeScreen::buildTiles(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("welcomeTiles"));
    const int gap = theme::current().space.lg;
    auto* flow = new FlowLayout(box, gap, gap);
    flow->setLinesCentred(true);
    for (const WelcomeTile& tile : tiles_) {
        // Captured by value: tiles_ is reassigned on a rebuild, while the old tile widgets still
        // await deletion, so a reference into it could dangle.
        const WelcomeTile chosen = tile;
        flow->addWidget(new IconTextContainer(tile.icon, tile.text, [chosen] {
            if (auto* providers = AppProviders::current()) chooseWelcomeTile(chosen, providers->app().router());
        }, box));
    }
    return box;
}

QWidget* LoginWelcomeScreen::buildFooter(QWidget* parent) {
    const theme::Tokens& tokens = theme::current();
    auto* footer = new QWidget(parent);
    footer->setObjectName(QStringLiteral("welcomeFooter"));
    footer->setFixedHeight(HIS_LOCAL::kFooterHeight);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(tokens.space.xxxl, 0, tokens.space.xxxl, 0);
    auto* help = new QLabel(translate("help"), footer);
    help->setObjectName(QStringLiteral("welcomeHelp"));
    help->setCursor(Qt::PointingHandCursor);
    auto* notice = new QLabel(translate("All_rights_reserved_notice"), footer);
    notice->setObjectName(QStringLiteral("welcomeRights"));
    for (QLabel* label : {help, notice}) label->setFont(theme::fontFor(tokens, tokens.bodySmall));
    row->addWidget(help);
    row->addStretch();
    row->addWidget(notice);
    return footer;
}

void LoginWelcomeScreen::fitPicture() {
    // A resize can arrive before the first build has set these pointers.
    if (!picture_ || !scroll_ || !tilesBox_) return;
    const QWidget* top = window();
    const int share = int((top ? top->height() : this->height()) * HIS_LOCAL::kPictureShare);
    const int width = qMax(0, scroll_->width() - 2 * HIS_LOCAL::kSideMargin);
    // The picture gives way to the tiles, so that every row of them stays in view: the page
    // holds the picture, the tiles as they wrap at this width, and three gaps (between the two,
    // before the stretch, the bottom margin).
    const int room = scroll_->height() - tilesBox_->heightForWidth(width) - 3 * theme::current().space.xl;
    // The share is the ceiling and the room left the usual limit. With a window 800 high, a scroll
    // area of 700, tiles of 408 and gaps of 24, room is 700 - 408 - 72 = 220 and share is 296, so
    // the picture gets 220. Negative room gives 0: the picture vanishes and the tiles scroll.
    const int height = qBound(0, room, share);
    picture_->setFixedHeight(height);
    picture_->setPixmap(HIS_LOCAL::svgPicture(QStringLiteral("assets/svg/welcome/export-layer.svg"),
                                              QSize(width, height), devicePixelRatioF()));
}

void LoginWelcomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitPicture();
}

bool LoginWelcomeScreen::eventFilter(QObject* watched, QEvent* event) {
    // After a rebuild scroll_ is the new area, so late resizes of the one being deleted are
    // ignored. The event is passed on in either case, since the area still needs it for its own
    // layout.
    if (watched == scroll_ && event->type() == QEvent::Resize) fitPicture();
    return QWidget::eventFilter(watched, event);
}

void LoginWelcomeScreen::paintEvent(QPaintEvent*) {
    const theme::Tokens& tokens = theme::current();
    QPainter painter(this);
    // The gradient spans the current height, so its end colour meets the bottom edge at any page
    // size.
    QLinearGradient fade(0, 0, 0, height());
    fade.setColorAt(0, tokens.pageBackground);
    fade.setColorAt(1, tokens.card);
    painter.fillRect(rect(), fade);
}

} // namespace his

#include "moc_welcome_screen.cpp"
