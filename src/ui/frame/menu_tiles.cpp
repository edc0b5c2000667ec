/*
 * Draws the side bar's menu: single entries and groups that unfold to show their entries. A tile
 * joins an icon, a title and an optional trailing widget, and setState() passes the selection and
 * the side bar's open or collapsed state down to them. A group uses a tile as its header, with an
 * arrow as the trailing widget, and keeps its entries in a body below. Taps travel the other way:
 * a tile reports the tap, and the group either unfolds or hands the chosen entry to its callback.
 * Animated parts keep the state they head for apart from the value being drawn.
 */
#include "ui/frame/menu_tiles.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/app/route_table.h"
#include "core/store/translator.h"
#include "ui/common/tinted_svg.h"
#include "ui/frame/switcher.h"
#include "ui/theme/theme.h"

namespace his {

namespace {

// Wide enough for the 20 px icon at its largest left inset: 8 + 20 = 28.
constexpr int kMenuTileIconBoxWidth = 28;
constexpr int kMenuTileIconBoxHeight = 24;
constexpr int kMenuGroupIndent = 12;
const char* const kMenuTileDefaultIcon = "assets/svg/appointments/calendar-appointment.svg";

} // namespace

QString sideBarEntryIcon(const SideBarMenuModel& entry) {
    const QString icon = routes::menuIcon(QString::fromStdString(entry.title));
    return icon.isEmpty() ? QString::fromLatin1(kMenuTileDefaultIcon) : icon;
}

// Unlike sideBarEntryIcon() this has no default: an entry without an icon gives an empty name, and
// MenuTileIcon then paints nothing but still takes up its box.
QString sideBarGroupEntryIcon(const SideBarMenuModel& group, const SideBarMenuModel& entry) {
    return routes::menuIcon(QString::fromStdString(entry.title), QString::fromStdString(group.title));
}

// ---- MenuTileIcon ----

MenuTileIcon::MenuTileIcon(const QString& asset, bool collapsedLayout, QWidget* parent)
    : QWidget(parent), asset_(asset), collapsed_(collapsedLayout), progress_(collapsedLayout ? 1.0 : 0.0),
      animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("menuTileIcon"));
    setFixedSize(kMenuTileIconBoxWidth, kMenuTileIconBoxHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    animation_->setDuration(200);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toReal();
        update();
    });
}

// collapsed_ is the state aimed for and progress_ the position drawn now. A call for the state
// already aimed for returns at once and leaves a running animation alone.
void MenuTileIcon::setCollapsedLayout(bool collapsed, bool animated) {
    if (collapsed == collapsed_) return;
    collapsed_ = collapsed;
    // A running animation would otherwise go on overwriting progress_ after the direct jump below.
    animation_->stop();
    const qreal target = collapsed ? 1.0 : 0.0;
    if (!animated) {
        progress_ = target;
        update();
        return;
    }
    // Starts from the drawn position, so a change of direction halfway, say at 0.4, runs on from
    // there without a jump.
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->start();
}

// Goes from 2 when open to 8 when collapsed; halfway through the animation it is 5.
qreal MenuTileIcon::leftInset() const { return 2.0 + 6.0 * progress_; }

void MenuTileIcon::paintEvent(QPaintEvent*) {
    if (asset_.isEmpty()) return;
    // The tint is read from the theme at each paint, and the device pixel ratio keeps the icon
    // sharp on scaled screens.
    const QPixmap pixmap =
        tintedSvgPixmap(asset_, QSize(kIconSize, kIconSize), theme::current().onSidebar, devicePixelRatioF());
    if (pixmap.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The box is 24 high: the 20 px icon sits centred, which the 2 px insets of both layouts keep.
    p.drawPixmap(QPointF(leftInset(), (height() - kIconSize) / 2.0), pixmap);
}

// ---- MenuTileTitle ----

MenuTileTitle::MenuTileTitle(const QString& text, const QFont& font, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(theme::current().sidebarText) {
    setObjectName(QStringLiteral("menuTileTitle"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The title takes whatever width the row gives it; a long text must not widen the side bar,
    // since shownLines() wraps and shortens it to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void MenuTileTitle::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

// Gives at most two lines. The first is what the layout fits into the width; the second is all the
// remaining text, cut with an ellipsis if it is too long. If only "Patient" of "Patient
// appointment overview" fits, the second line is made from "appointment overview".
QStringList MenuTileTitle::shownLines() const {
    // Before it is laid out the widget may have no width, and a line needs at least one pixel.
    const int w = qMax(1, width());
    const QFontMetrics fm(font_);
    QTextLayout layout(text_, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int secondStart = -1;
    layout.beginLayout();
    for (int n = 0;; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(w);
        if (n == 0) {
            lines << text_.mid(line.textStart(), line.textLength()).trimmed();
        } else {
            // Only the start of the second line is needed: elidedText() shortens the rest as one
            // piece, so no further lines are laid out.
            secondStart = line.textStart();
            break;
        }
    }
    layout.endLayout();
    if (secondStart >= 0) lines << fm.elidedText(text_.mid(secondStart).trimmed(), Qt::ElideRight, w);
    return lines;
}

QSize MenuTileTitle::sizeHint() const {
    const QFontMetrics fm(font_);
    // Asks for the height of two lines even if the text fits on one.
    return {fm.horizontalAdvance(text_), fm.lineSpacing() * 2};
}

QSize MenuTileTitle::minimumSizeHint() const { return {0, QFontMetrics(font_).height()}; }

void MenuTileTitle::paintEvent(QPaintEvent*) {
    const QStringList lines = shownLines();
    if (lines.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(color_);
    const QFontMetrics fm(font_);
    const int block = fm.lineSpacing() * int(lines.size());
    // drawText() takes the baseline, hence the added ascent. With a height of 44 and two lines of
    // 16, the block is 32 high and starts at 6.
    int y = (height() - block) / 2 + fm.ascent();
    for (const QString& line : lines) {
        p.drawText(0, y, line);
        y += fm.lineSpacing();
    }
}

// ---- MenuGroupArrow ----

MenuGroupArrow::MenuGroupArrow(bool open, QWidget* parent)
    : QWidget(parent), open_(open), angle_(open ? 90.0 : 0.0), animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("menuGroupArrow"));
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TranslucentBackground);
    animation_->setDuration(100);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        angle_ = v.toReal();
        update();
    });
}

QSize MenuGroupArrow::sizeHint() const { return {16, 16}; }

// Works as MenuTileIcon::setCollapsedLayout() does: the arrow turns from its present angle, so
// quick taps reverse it smoothly.
void MenuGroupArrow::setOpen(bool open, bool animated) {
    if (open == open_) return;
    open_ = open;
    animation_->stop();
    const qreal target = open ? 90.0 : 0.0;
    if (!animated) {
        angle_ = target;
        update();
        return;
    }
    animation_->setStartValue(angle_);
    animation_->setEndValue(target);
    animation_->start();
}

void MenuGroupArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre first, so the arrow turns about its middle. The chevron is
    // drawn pointing right at 0 degrees and points down at 90.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle_);
    QPen pen(theme::current().sidebarText, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath chevron;
    chevron.moveTo(-2.0, -4.5);
    chevron.lineTo(2.5, 0.0);
    chevron.lineTo(-2.0, 4.5);
    p.drawPath(chevron);
}

// ---- MenuListItemTile ----

MenuListItemTile::MenuListItemTile(const SideBarMenuModel& entry, const QString& iconAsset, const QFont& titleFont,
                                   bool selected, bool sidebarOpen, QWidget* parent)
    : QWidget(parent), entry_(entry), selected_(selected), open_(sidebarOpen) {
    setObjectName(QStringLiteral("menuTile:") + QString::fromStdString(entry_.path));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // A click on a tile leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);

    const QString translated = Translator::instance().tr(entry_.title);
    row_ = new QHBoxLayout(this);
    const theme::Spacing& space = theme::current().space;
    row_->setContentsMargins(space.s, 0, space.s, 0);
    row_->setSpacing(space.sm);
    icon_ = new MenuTileIcon(iconAsset, !open_, this);
    icon_->setToolTip(translated);
    row_->addWidget(icon_, 0, Qt::AlignVCenter);
    title_ = new MenuTileTitle(translated, titleFont);
    titleSwitcher_ = new Switcher(title_, open_, this);
    titleSwitcher_->setObjectName(QStringLiteral("menuTileTitleSwitcher"));
    row_->addWidget(titleSwitcher_, 1);
    // Gives the title its colour from the start, without an animation.
    setState(selected_, open_, false);
}

void MenuListItemTile::setState(bool selected, bool sidebarOpen, bool animated) {
    // The tile's own background depends on the selection but not on the side bar's state, so only
    // a change of selection repaints it here.
    const bool repaint = selected != selected_;
    selected_ = selected;
    open_ = sidebarOpen;
    icon_->setCollapsedLayout(!open_, animated);
    titleSwitcher_->setOn(open_, animated);
    if (trailing_) trailing_->setOn(open_, animated);
    const auto& t = theme::current();
    title_->setColor(selected_ ? t.sidebarSelectedText : t.sidebarText);
    if (repaint) update();
}

Switcher* MenuListItemTile::setTrailing(QWidget* widget) {
    // A tile has one trailing place: a second call returns the first switcher and does nothing
    // with the widget passed.
    if (trailing_) return trailing_;
    auto* box = new QWidget;
    auto* centre = new QHBoxLayout(box);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(widget, 0, Qt::AlignCenter);
    // The fixed width keeps the box from taking space from the title. The larger of hint and
    // minimum is used because a plain widget without a layout has an invalid hint of -1.
    box->setFixedWidth(qMax(widget->sizeHint().width(), widget->minimumWidth()));
    trailing_ = new Switcher(box, open_, this);
    trailing_->setObjectName(QStringLiteral("menuTileTrailingSwitcher"));
    row_->addWidget(trailing_, 0);
    return trailing_;
}

void MenuListItemTile::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QColor fill;
    // Selection outranks the pressed look, and that outranks hovering; a tile with none of them
    // paints no background.
    if (selected_) fill = t.sidebarSelected;
    else if (pressed_) fill = t.sidebarPressed;
    else if (hovered_) fill = t.sidebarHover;
    else return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), t.radius.lg, t.radius.lg);
}

void MenuListItemTile::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    update();
}

void MenuListItemTile::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    pressed_ = false;
    update();
}

void MenuListItemTile::mousePressEvent(QMouseEvent* event) {
    // The base class ignores other buttons, so the event goes on to the parent.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
    event->accept();
}

void MenuListItemTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // A tap needs both the press and the release on this tile; letting go outside its bounds
    // cancels it.
    const bool inside = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    event->accept();
    // Sent last, when the pressed look has already been cleared.
    if (inside) emit tapped();
}

// ---- SubMenuWidget ----

SubMenuWidget::SubMenuWidget(const SideBarMenuModel& entry, const QString& selectedPath,
                             std::function<void(const SideBarMenuModel&)> onChoose, int index, bool sidebarOpen,
                             const QFont& titleFont, QWidget* parent)
    : QWidget(parent), entry_(entry), index_(index), expanded_(entry.expanded), open_(sidebarOpen),
      onChoose_(std::move(onChoose)) {
    setObjectName(QStringLiteral("subMenu:") + QString::fromStdString(entry_.path));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.xxs);

    const QString selected = selectedPath;
    header_ = new MenuListItemTile(entry_, sideBarEntryIcon(entry_), titleFont,
                                   QString::fromStdString(entry_.path) == selected, open_, this);
    arrow_ = new MenuGroupArrow(expanded_);
    arrowSwitcher_ = header_->setTrailing(arrow_);
    column->addWidget(header_);
    // A tap on the header only folds or unfolds the group; the callback is run by the entries
    // alone.
    connect(header_, &MenuListItemTile::tapped, this, &SubMenuWidget::toggle);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("subMenuEntries"));
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setSpacing(theme::current().space.xxs);
    for (const SideBarMenuModel& child : entry_.subMenu) {
        auto* tile = new MenuListItemTile(child, sideBarGroupEntryIcon(entry_, child), titleFont,
                                          QString::fromStdString(child.path) == selected, open_, body_);
        connect(tile, &MenuListItemTile::tapped, this, [this, tile] {
            // The callback gets a local copy, whose life doesn't depend on the tile's.
            const SideBarMenuModel chosen = tile->entry();
            if (onChoose_) onChoose_(chosen);
        });
        bodyLayout_->addWidget(tile);
        entries_ << tile;
    }
    column->addWidget(body_);
    body_->setVisible(expanded_);
    // Also sets the body's margins, which would otherwise stay at the style's defaults.
    setState(selectedPath, open_, false);
}

// Leaves expanded_ alone, so a new selection or a collapsed side bar doesn't fold the group.
void SubMenuWidget::setState(const QString& selectedPath, bool sidebarOpen, bool animated) {
    open_ = sidebarOpen;
    header_->setState(QString::fromStdString(entry_.path) == selectedPath, open_, animated);
    for (MenuListItemTile* tile : entries_)
        tile->setState(QString::fromStdString(tile->entry().path) == selectedPath, open_, animated);
    // Entries are indented by 12 while the side bar is open; collapsed, they line up with the
    // other icons. The indent changes at once, even when the tiles animate.
    bodyLayout_->setContentsMargins(open_ ? kMenuGroupIndent : 0, 0, 0, 0);
}

// The body appears or goes at once while the arrow turns. The signal carries the group's index and
// its new state, since the change is kept here and not in entry_.
void SubMenuWidget::toggle() {
    expanded_ = !expanded_;
    body_->setVisible(expanded_);
    arrow_->setOpen(expanded_, true);
    emit expandToggled(index_, expanded_);
}

} // namespace his

#include "moc_menu_tiles.cpp"
