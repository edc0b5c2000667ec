/*
 * Draws the application's side column and keeps it in step with SideBarProvider. Clicks on the
 * toggle, a tile or a group only call the provider; its changed signal leads back to sync, which
 * pushes the open state, colours and selection into the parts. sync compares a signature of the
 * menu with the last one and rebuilds the tiles only when it differs, otherwise it updates them in
 * place. Theme, application and language changes take the same path, so sync is the one place
 * where the shown state is brought up to date.
 */
#include "ui/frame/side_bar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/base/style_extensions.h"
#include "core/store/injector.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/side_bar_provider.h"
#include "core/store/asset_root.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "core/store/shared_pref.h"
#include "ui/theme/theme.h"
#include "ui/common/tinted_svg.h"
#include "ui/frame/menu_tiles.h"
#include "ui/frame/switcher.h"

namespace his {

namespace {

// Width shared by the logo and the switcher around it, so that the logo fills the switcher
// exactly.
constexpr int kSideBarLogoBox = 160;

// The collapse/expand button: a double chevron pointing left while open, three lines while
// collapsed.
class SideBarToggleButton : public QAbstractButton {
public:
    explicit SideBarToggleButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("sideBarToggle"));
        // One pixel narrower than the collapsed column, whose last pixel is the border.
        setFixedSize(Sidebar::kClosedWidth - 1, Sidebar::kHeaderHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // Has the button repainted when the pointer enters or leaves, which paintEvent needs as it
        // reads underMouse().
        setAttribute(Qt::WA_Hover);
    }
    void setOpenState(bool open) {
        if (open == open_) return;
        open_ = open;
        setProperty("sidebarOpen", open_);
        update();
    }
    bool openState() const { return open_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& t = theme::current();
        // A 28 by 28 square in the middle of the button; the hover mark fills it and the icon is
        // drawn around its centre.
        const QRectF box(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
        if (isDown() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(isDown() ? t.sidebarPressed : t.sidebarHover);
            p.drawRoundedRect(box, t.radius.md, t.radius.md);
        }
        p.setPen(QPen(t.onSidebar, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF c = box.center();
        QPainterPath path;
        if (open_) {
            // Each dx places one chevron, 5 wide and 10 high: the tips lie at 5 left and 0.5 right
            // of the centre.
            for (const qreal dx : {-2.5, 3.0}) {
                path.moveTo(c.x() + dx + 2.5, c.y() - 5);
                path.lineTo(c.x() + dx - 2.5, c.y());
                path.lineTo(c.x() + dx + 2.5, c.y() + 5);
            }
        } else {
            for (const qreal dy : {-5.0, 0.0, 5.0}) {
                path.moveTo(c.x() - 6, c.y() + dy);
                path.lineTo(c.x() + 6, c.y() + dy);
            }
        }
        p.drawPath(path);
    }

private:
    bool open_ = true;
};

// The line under the header, in the holder's colour at 30 % opacity.
class SideBarDivider : public QWidget {
public:
    explicit SideBarDivider(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sideBarDivider"));
        setFixedHeight(1);
        // The colour set is partly transparent, so what lies behind has to show through.
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color_);
    }

private:
    QColor color_;
};

// Takes the LOGO setting only if it names an .svg, in either letter case, that loads. A name such
// as logo.png, an empty or absent setting, or an environment not yet set up gives the default
// asset.
QString sideBarLogoAsset() {
    std::optional<std::string> configured;
    try {
        configured = Env::get("LOGO");
    } catch (const EnvNotInitializedError&) {
    }
    if (configured && !configured->empty()) {
        const QString asset = QString::fromStdString(*configured);
        if (asset.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) && svgAssetLoads(asset)) return asset;
    }
    return QString::fromLatin1(SideBarLogo::kDefaultAsset);
}

// The menu text style: the small body text, with the workstation's font-size offset.
QFont sideBarTitleFont() {
    const theme::Tokens& tokens = theme::current();
    Json config;
    // Without stored preferences config stays empty and dynamicStyle works from the base size
    // alone. Only the size is taken from its result; the weight is set here.
    if (Injector::instance().hasSharedPref())
        if (auto stored = sharedPref().getUserLocalConfig()) config = std::move(*stored);
    theme::TextStyle style = tokens.bodySmall;
    style.size = CustomTextStyle::dynamicStyle(style.size, std::nullopt, config).fontSize;
    style.weight = 600;
    return theme::fontFor(tokens, style);
}

// Writes title, separator, path, end mark, and a group's entries in brackets. The separators keep
// title "ab" with path "c" apart from "a" with "bc", and the brackets tell a nested entry from one
// that follows. Only titles, paths and nesting count, so a change elsewhere in an entry does not
// cause a rebuild.
void sideBarAppendSignature(QString& out, const std::vector<SideBarMenuModel>& entries) {
    for (const SideBarMenuModel& entry : entries) {
        out += QString::fromStdString(entry.title);
        out += QChar(0x1F);
        out += QString::fromStdString(entry.path);
        out += QChar(0x1E);
        if (!entry.subMenu.empty()) {
            out += u'[';
            sideBarAppendSignature(out, entry.subMenu);
            out += u']';
        }
    }
}

} // namespace

// ---- SideBarLogo ----

SideBarLogo::SideBarLogo(QWidget* parent)
    : QWidget(parent), asset_(sideBarLogoAsset()), renderer_(new QSvgRenderer(assetPath(asset_), this)) {
    // The renderer is opened from asset_, so asset_ has to be declared before renderer_ in the
    // class.
    setObjectName(QStringLiteral("sideBarLogo"));
    setFixedSize(kSideBarLogoBox, Sidebar::kHeaderHeight);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SideBarLogo::paintEvent(QPaintEvent*) {
    // An asset that could not be read leaves the space blank.
    if (!renderer_->isValid()) return;
    QSizeF size = renderer_->defaultSize();
    // A drawing that states no size is taken as 150 by 24, so that the scaling below has a ratio
    // to keep.
    if (size.isEmpty()) size = QSizeF(150, 24);
    // Fits the drawing into the box less a margin: at 148 wide, a 150 by 24 drawing becomes about
    // 23.7 high, if the header leaves that much room.
    size.scale(QSizeF(kSideBarLogoBox - 12, Sidebar::kHeaderHeight - 11), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    renderer_->render(&p, target);
}

// ---- Sidebar ----

Sidebar::Sidebar(SideBarProvider& provider, QWidget* parent)
    : QFrame(parent), provider_(&provider), widthAnimation_(new QPropertyAnimation(this, "sideWidth", this)) {
    setObjectName(QStringLiteral("sideBar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The column paints its own colour; the stylesheet's sidebar rules keep everything inside
    // transparent.
    widthAnimation_->setDuration(kWidthDurationMs);
    // The animation drives the sideWidth property, whose setter fixes the column's width at each
    // step.
    widthAnimation_->setEasingCurve(QEasingCurve::InOutQuad);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, theme::current().space.hairline, 0);  // the right border
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("sideBarHeader"));
    header->setFixedHeight(kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    toggle_ = new SideBarToggleButton(header);
    headerRow->addWidget(toggle_);
    logo_ = new SideBarLogo;
    // Starts in the provider's present state, so the logo does not have to switch when the window
    // first shows.
    logoSwitcher_ = new Switcher(logo_, provider.isOpen(), header);
    logoSwitcher_->setObjectName(QStringLiteral("sideBarLogoSwitcher"));
    logoSwitcher_->setFixedWidth(kSideBarLogoBox);
    headerRow->addWidget(logoSwitcher_);
    headerRow->addStretch(1);
    column->addWidget(header);

    divider_ = new SideBarDivider(this);
    column->addWidget(divider_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("sideBarMenu"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("sideBarMenuContent"));
    content_->setAutoFillBackground(false);
    menuLayout_ = new QVBoxLayout(content_);
    menuLayout_->setSpacing(theme::current().space.xxs);
    // The stretch stays the last item and pushes the tiles to the top; rebuildMenu inserts before
    // it.
    menuLayout_->addStretch(1);
    scroll_->setWidget(content_);
    column->addWidget(scroll_, 1);

    // Changes nothing here: the column moves only once the provider reports its new state.
    connect(toggle_, &QAbstractButton::clicked, this, [this] {
        if (provider_) provider_->toggleSideBar();
    });
    connect(&provider, &SideBarProvider::changed, this, [this] { sync(true); });
    // A theme change repaints at once, while changes from the provider or the application may
    // animate.
    connect(&theme::ThemeNotifier::instance(), &theme::ThemeNotifier::changed, this, [this] { sync(false); });
    if (auto* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, [this] { sync(true); });

    // Set before the first sync, so that sync finds no change of state and starts no width
    // animation. The signature is still empty at that point and a real one never is, so the same
    // call builds the menu.
    shownOpen_ = provider.isOpen();
    setFixedWidth(targetWidth());
    sync(false);
}

Sidebar::~Sidebar() = default;

// Fixing the width, rather than resizing, makes the surrounding layout follow each step.
void Sidebar::setSideWidth(int width) { setFixedWidth(width); }

int Sidebar::targetWidth() const { return shownOpen_ ? kOpenWidth : kClosedWidth; }

// A flat list in menu order, with a group's header ahead of its entries.
QList<MenuListItemTile*> Sidebar::tiles() const {
    QList<MenuListItemTile*> out;
    for (QWidget* item : items_) {
        if (auto* tile = qobject_cast<MenuListItemTile*>(item)) {
            out << tile;
        } else if (auto* group = qobject_cast<SubMenuWidget*>(item)) {
            out << group->header();
            out << group->entries();
        }
    }
    return out;
}

// Language and font are part of it because tiles receive their font when built, and a menu with
// the same entries must still be rebuilt in a new language.
QString Sidebar::menuSignature() const {
    QString out = Translator::instance().language() + u'|' + titleFont_.toString() + u'|';
    if (provider_) sideBarAppendSignature(out, provider_->menu());
    return out;
}

// The calls below can raise events that lead back here, such as a language change; syncing_ drops
// such a nested call instead of queueing it. Without a provider the column stays as last shown.
void Sidebar::sync(bool animated) {
    if (!provider_ || syncing_) return;
    syncing_ = true;
    const bool open = provider_->isOpen();
    if (open != shownOpen_) {
        shownOpen_ = open;
        // Stopping first lets a toggle made halfway start from the width reached so far instead of
        // jumping to an end.
        widthAnimation_->stop();
        if (animated) {
            widthAnimation_->setStartValue(width());
            widthAnimation_->setEndValue(targetWidth());
            widthAnimation_->start();
        } else {
            setFixedWidth(targetWidth());
        }
    }
    static_cast<SideBarToggleButton*>(toggle_)->setOpenState(open);
    logoSwitcher_->setOn(open, animated);
    const int inset = theme::current().space.sm;
    // Collapsed, the side margins go to zero so that the tiles get the whole narrow column.
    menuLayout_->setContentsMargins(open ? inset : 0, inset, open ? inset : 0, inset);

    QColor dividerColor = backgroundColor();
    // Scales the alpha the colour already has: an opaque colour ends at 0.3, one at 0.5 ends at
    // 0.15.
    dividerColor.setAlphaF(dividerColor.alphaF() * 0.3f);
    static_cast<SideBarDivider*>(divider_)->setColor(dividerColor);

    // Must come before menuSignature, which includes titleFont_; otherwise a new font size would
    // be noticed only at the next sync.
    titleFont_ = sideBarTitleFont();
    const QString signature = menuSignature();
    if (signature != signature_) {
        signature_ = signature;
        rebuildMenu();
    } else {
        // The menu itself is the same, so the tiles stay and can animate to their new state;
        // rebuilt tiles start directly in theirs.
        const QString& selected = provider_->selectedPath();
        for (QWidget* item : items_) {
            if (auto* tile = qobject_cast<MenuListItemTile*>(item))
                tile->setState(QString::fromStdString(tile->entry().path) == selected, open, animated);
            else if (auto* group = qobject_cast<SubMenuWidget*>(item))
                group->setState(selected, open, animated);
        }
    }
    update();
    syncing_ = false;
}

void Sidebar::rebuildMenu() {
    // A tile may be in the middle of its own tap: let it finish before it goes.
    for (QWidget* item : items_) {
        // Deletion waits for the event loop, so the old tiles are hidden now; otherwise they would
        // take up room beside the new ones.
        item->hide();
        item->deleteLater();
    }
    items_.clear();
    const QString selected = provider_->selectedPath();
    const bool open = provider_->isOpen();
    const auto& menu = provider_->menu();
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const SideBarMenuModel& entry = menu[i];
        QWidget* item = nullptr;
        if (!entry.subMenu.empty()) {
            // The group gets its position in the whole menu, plain entries included: in a menu of
            // one tile and then two groups, the groups are 1 and 2. expandToggled hands the index
            // back for setExpand.
            auto* group = new SubMenuWidget(
                entry, selected,
                [this](const SideBarMenuModel& chosen) {
                    if (provider_) provider_->chooseGroupEntry(chosen);
                },
                int(i), open, titleFont_, content_);
            connect(group, &SubMenuWidget::expandToggled, this, [this](int index, bool expanded) {
                // Ignored while the column is collapsed, so the provider keeps the expansion it
                // had when open.
                if (provider_ && provider_->isOpen()) provider_->setExpand(index, expanded);
            });
            item = group;
        } else {
            auto* tile = new MenuListItemTile(entry, sideBarEntryIcon(entry), titleFont_,
                                              QString::fromStdString(entry.path) == selected, open, content_);
            connect(tile, &MenuListItemTile::tapped, this, [this, tile] {
                // Copied first, because choosing may change the provider and have this tile
                // replaced during the call.
                const SideBarMenuModel chosen = tile->entry();
                if (provider_) provider_->chooseEntry(chosen);
            });
            item = tile;
        }
        // Inserts just before the stretch: with two tiles present the count is 3, so the third
        // goes in at 2.
        menuLayout_->insertWidget(menuLayout_->count() - 1, item);
        items_ << item;
    }
}

// Falls back to the theme's own sidebar colour once the provider is gone.
QColor Sidebar::backgroundColor() const {
    return provider_ ? theme::sidebarBackground(provider_->color()) : theme::current().sidebar;
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background stops one pixel short of the right edge, where the border line is drawn.
    p.fillRect(rect().adjusted(0, 0, -1, 0), backgroundColor());
    p.fillRect(QRect(width() - 1, 0, 1, height()), theme::current().sidebarBorder);
}

void Sidebar::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The signature holds the language, so this sync rebuilds the tiles if the translator's
    // language has changed since the last one.
    if (event->type() == QEvent::LanguageChange) sync(false);
}

} // namespace his

#include "moc_side_bar.cpp"
