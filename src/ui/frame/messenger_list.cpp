/*
 * Builds the header's chat button with its panel and fills that panel with one fixed-size tile per
 * chat channel. The widget's constructor makes the button, the panel body and the card in turn,
 * then connects the channel holder's change signal and starts its search. Each change leads to a
 * rebuild, which puts in new tiles from the holder's current channels, so a tile takes its texts
 * at construction and is not updated later.
 */
#include "ui/frame/messenger_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/default_card.h"
#include "ui/common/app_buttons.h"
#include "ui/frame/header_panel.h"

namespace his {
namespace {

// The label's colour comes from the stylesheet's rule for its objectName.
QLabel* messengerLabel(const QString& text, double points, QFont::Weight weight, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // The theme's body font is only the base: size, weight and letter spacing are replaced below,
    // so the theme's own values for these three do not reach the labels.
    QFont f = theme::fontFor(theme::current(), theme::current().bodyMedium);
    f.setPointSizeF(points);
    f.setWeight(weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    label->setFont(f);
    return label;
}

} // namespace

MessengerListTile::MessengerListTile(const MailChannel& channel, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("messengerListTile"));
    setFixedSize(324, 64);
    const QString time = MessengerListWidget::writeTime(channel);
    auto* column = new QVBoxLayout(this);
    const theme::Spacing& space = theme::current().space;
    column->setContentsMargins(theme::margins(space.md, space.sm));
    column->setSpacing(space.xs);
    auto* upper = new QHBoxLayout;
    // A channel without a name gets an empty label, whose stretch of 1 still keeps the time at the
    // right edge.
    upper->addWidget(messengerLabel(QString::fromStdString(channel.name().value_or("")), 16, QFont::Medium,
                                    "messengerTileName", this),
                     1);
    upper->addWidget(messengerLabel(time, 12, QFont::Normal, "messengerTileTime", this));
    column->addLayout(upper);
    auto* lower = new QHBoxLayout;
    lower->addWidget(messengerLabel(time, 12, QFont::Normal, "messengerTileSubtitle", this), 1);
    auto* badge = new QWidget(this);
    badge->setObjectName(QStringLiteral("messengerTileBadge"));
    badge->setFixedSize(10, 10);
    // The badge is a plain widget that draws nothing itself; this attribute has the style sheet's
    // background painted on it.
    badge->setAttribute(Qt::WA_StyledBackground);
    lower->addWidget(badge, 0, Qt::AlignVCenter);
    column->addLayout(lower);
}

void MessengerListTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const auto& t = theme::current();
    p.setBrush(t.tileFill);
    p.drawRoundedRect(rect(), t.radius.xl, t.radius.xl);
}

MessengerListWidget::MessengerListWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("messengerListWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The lambda reads panel_ when the button is used, not now: the member is still null here and
    // is set below, once the card exists.
    button_ = header_panel::button(Glyph::chat, "chatButton", [this] { panel_->toggle(); }, this);
    layout->addWidget(button_);

    const theme::Spacing& space = theme::current().space;
    const header_panel::Body parts = header_panel::body("chatHeading", QMargins(space.lg, space.md, space.sm, space.md));
    QWidget* body = parts.widget;
    heading_ = parts.heading;
    parts.headingRow->insertWidget(0, new AppGlyph(Glyph::chat, 20, &theme::Tokens::primaryTone, body));
    parts.headingRow->addWidget(new AppGlyph(Glyph::more, 20, &theme::Tokens::primaryTone, body));
    auto* scroll = header_panel::tileList("chatScroll", body, theme::cardPadding(), space.sm, tiles_);
    scroll->setFixedHeight(280);
    parts.column->addWidget(scroll);
    parts.column->addStretch(1);

    auto* card = new DefaultCard(body, 400, 332);
    card->setObjectName(QStringLiteral("chatPanel"));
    HeaderPanel::Placement placement;
    placement.rightFactor = 0.13;
    panel_ = new HeaderPanel(button_, card, placement);

    retranslate();
    // Connected before the search starts, so that a change announced during the call already
    // reaches rebuild().
    connect(&holder_, &MessengerListProvider::changed, this, &MessengerListWidget::rebuild);
    (void)holder_.search();
}

MessengerListWidget::~MessengerListWidget() = default;

void MessengerListWidget::retranslate() { heading_->setText(translate("Main_Chat")); }

QString MessengerListWidget::writeTime(const MailChannel& channel) {
    const auto written = channel.writeDate();
    // Without a write date both time labels of the tile stay blank; hour 9 and minute 5 give
    // "09:05".
    if (!written) return {};
    return QString::asprintf("%02d:%02d", written->hour(), written->minute());
}

void MessengerListWidget::rebuild() {
    const auto& channels = holder_.channels();
    header_panel::clearTiles(tiles_);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        auto* tile = new MessengerListTile(channels[i]);
        // Replaces the object name given by the tile's constructor, so two channels are found as
        // chatTile_0 and chatTile_1.
        tile->setObjectName(QStringLiteral("chatTile_%1").arg(i));
        // The tile was made without a parent; the insertion hands it to the layout's widget. Index
        // i keeps the holder's order and puts the tiles ahead of whatever else the layout holds.
        tiles_->insertWidget(int(i), tile, 0, Qt::AlignHCenter);
    }
}

} // namespace his

#include "moc_messenger_list.cpp"
