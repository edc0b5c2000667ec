/*
 * Builds the header's notification button with its panel, which shows a loading animation, an
 * empty message or a list of tiles. The widget's constructor assembles these parts, brings them to
 * the holder's current state, then connects the holder's change signal and starts the search. Each
 * change runs rebuild(), which picks the part to show and makes new tiles. In the other direction,
 * a tap on a tile goes by signal straight to the holder's markRead.
 */
#include "ui/frame/notification_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/translator.h"
#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/default_card.h"
#include "ui/common/app_buttons.h"
#include "ui/frame/header_panel.h"

namespace his {
namespace {

QFont notificationFont(double points, QFont::Weight weight) {
    // Starts from the theme's body font and replaces its size, weight and letter spacing, so these
    // do not vary with the theme.
    QFont f = theme::fontFor(theme::current(), theme::current().bodyMedium);
    f.setPointSizeF(points);
    f.setWeight(weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return f;
}

} // namespace

NotificationListTile::NotificationListTile(NotificationItem item, QWidget* parent)
    : QWidget(parent), item_(std::move(item)) {
    setObjectName(QStringLiteral("notificationListTile"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    const theme::Spacing& space = theme::current().space;
    row->setContentsMargins(theme::cardPadding());
    row->setSpacing(space.lg);
    auto* icon = new AppSvg(QStringLiteral("assets/svg/welcome/bed.svg"), 20, 20, std::nullopt, this);
    icon->setObjectName(QStringLiteral("notificationTileIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space.sm);
    // Reads item_, not the constructor's parameter, which has already been moved from. A missing
    // title gives an empty label.
    auto* title = new QLabel(QString::fromStdString(item_.title.value_or("")), this);
    title->setObjectName(QStringLiteral("notificationTileTitle"));
    title->setFont(notificationFont(16, QFont::Medium));
    title->setWordWrap(true);
    // The age is worked out once, here; it does not advance while the tile is on screen, only when
    // rebuild() makes a new tile.
    auto* ago = new QLabel(QString::fromStdString(item_.ago()), this);
    ago->setObjectName(QStringLiteral("notificationTileAgo"));
    ago->setFont(notificationFont(12, QFont::Bold));
    column->addWidget(title);
    column->addWidget(ago);
    row->addLayout(column, 1);
}

void NotificationListTile::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Qt sends the release to where the press began, even if the pointer has left since, so the
    // position check lets the user cancel a tap by dragging off the tile.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped(item_);
}

// The holder gets the application state if the application-wide providers exist at this moment,
// and null otherwise; it is not given another one later.
NotificationListWidget::NotificationListWidget(QWidget* parent)
    : QWidget(parent), holder_(AppProviders::current() ? &AppProviders::current()->app() : nullptr) {
    setObjectName(QStringLiteral("notificationListWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The lambda looks up panel_ on use, as the panel is only made further down, after its card.
    button_ = header_panel::button(Glyph::notification, "notificationButton", [this] { panel_->toggle(); }, this);
    layout->addWidget(button_);

    const theme::Spacing& space = theme::current().space;
    const header_panel::Body parts = header_panel::body("notificationHeading", theme::margins(space.lg, space.md));
    QWidget* body = parts.widget;
    QVBoxLayout* column = parts.column;
    heading_ = parts.heading;
    parts.headingRow->addWidget(new AppGlyph(Glyph::search, 20, &theme::Tokens::primaryTone, body));
    loader_ = new AppLoadingAnimation(48, 48, body);
    loader_->setObjectName(QStringLiteral("notificationLoading"));
    // Loader, message and list share the column with a stretch of 1 each. Hidden widgets take no
    // room in a layout, so the one that rebuild() shows gets the whole space left under the
    // heading.
    column->addWidget(loader_, 1, Qt::AlignCenter);
    empty_ = new QLabel(body);
    empty_->setObjectName(QStringLiteral("notificationEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    scroll_ = header_panel::tileList("notificationScroll", body, theme::margins(0, space.xs), 0, tiles_);
    column->addWidget(scroll_, 1);

    auto* card = new DefaultCard(body, 400, 400);
    card->setObjectName(QStringLiteral("notificationPanel"));
    HeaderPanel::Placement placement;
    placement.rightFactor = 0.09;
    panel_ = new HeaderPanel(button_, card, placement);

    retranslate();
    // Needed before any signal arrives: without this first pass none of the three parts would have
    // been hidden yet.
    rebuild();
    // Connected ahead of the search, so a change announced while search() runs is not missed.
    connect(&holder_, &NotificationListProvider::changed, this, &NotificationListWidget::rebuild);
    (void)holder_.search();
}

NotificationListWidget::~NotificationListWidget() = default;

void NotificationListWidget::retranslate() {
    // Only the panel's own two texts are renewed here; the tiles keep theirs until the next
    // rebuild().
    heading_->setText(translate("Notifications"));
    empty_->setText(translate("No_notifications_available"));
}

void NotificationListWidget::rebuild() {
    const bool loading = holder_.isLoading();
    const auto& items = holder_.notifications();
    loader_->setVisible(loading);
    // The three conditions exclude each other: loading shows the loader whatever the list holds,
    // otherwise no items show the message and one or more show the list.
    empty_->setVisible(!loading && items.empty());
    scroll_->setVisible(!loading && !items.empty());
    header_panel::clearTiles(tiles_);
    // The old tiles are already cleared at this point, so the list stays empty during loading and
    // is filled by the change that ends it.
    if (loading) return;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* tile = new NotificationListTile(items[i]);
        // Takes the place of the constructor's object name; three items become notificationTile_0
        // to notificationTile_2, in the holder's order.
        tile->setObjectName(QStringLiteral("notificationTile_%1").arg(i));
        connect(tile, &NotificationListTile::tapped, &holder_, &NotificationListProvider::markRead);
        tiles_->insertWidget(int(i), tile);
    }
}

} // namespace his

#include "moc_notification_list.cpp"
