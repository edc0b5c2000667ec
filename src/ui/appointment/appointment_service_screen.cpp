/*
 * Shows room occupancy as one row per day, each with a date and a wrapping run of painted tiles.
 * The start date is taken once when the page is made, and both the header text and the day rows
 * derive from it through RoomOccupancy. Each tile sizes and paints itself from its own record and
 * follows the theme alone, while the page restyles the date labels it keeps.
 */
#include "ui/appointment/appointment_service_screen.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/flow_layout.h"
#include "ui/theme/room_slot_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {


// Tile measures in pixels. sizeHint and paintEvent both build on them and must agree, or the count
// line no longer fits the tile.
constexpr int kTileWidth = 60;
constexpr int kTilePadding = 4;
constexpr int kTileGap = 4;
constexpr int kRoomSpacing = 8;
constexpr int kDayColumnWidth = 100;

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
QColor argb(std::uint32_t value) { return QColor::fromRgba(value); }

// The large headline style, made smaller where a three-digit room number would not fit its box
// (one size for every tile, so that all are as high).
QFont labelFont(const QString& label) {
    const theme::Tokens& t = theme::current();
    QFont font = theme::fontFor(t, t.headlineLarge);
    // The tile's 60 less the padding on both sides leaves a box of 52, and the same padding inside
    // the box leaves 44 for the text.
    const int room = kTileWidth - 4 * kTilePadding;
    // Labels of up to three characters are all measured as "888" and so share one size; a longer
    // one is measured itself and may come out smaller.
    const QString widest = label.size() > 3 ? label : QStringLiteral("888");
    // Goes down a point at a time and stops at 8 or just below, even if the text is still too
    // wide, so the loop always ends.
    while (font.pointSizeF() > 8 && QFontMetrics(font).horizontalAdvance(widest) > room)
        font.setPointSizeF(font.pointSizeF() - 1);
    return font;
}

QFont countFont() {
    const theme::Tokens& t = theme::current();
    return theme::fontFor(t, t.titleSmall);
}

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* out = new QLabel(text, parent);
    out->setObjectName(QString::fromLatin1(name));
    return out;
}

} // namespace HIS_LOCAL
} // namespace

// The fixed size policy holds the tile at its sizeHint, so the flow layout neither stretches nor
// squeezes it.
RenderRoomSlot::RenderRoomSlot(RoomOccupancyTile tile, QWidget* parent) : QWidget(parent), tile_(std::move(tile)) {
    setObjectName(QStringLiteral("renderRoomSlot"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The texts are painted, not held in labels, so assistive tools would find nothing without
    // this name. Room 101 with 3 of 8 shown reads "101 3/8".
    setAccessibleName(tile_.label + QLatin1Char(' ') + occupiedText() + capacityText());
    theme::follow(this, [this] {
        // The fonts come from the theme, so a new theme can change the tile's height as well as
        // its look.
        updateGeometry();
        update();
    });
}

QString RenderRoomSlot::occupiedText() const { return QString::number(tile_.shownOccupied()); }

QString RenderRoomSlot::capacityText() const { return QLatin1Char('/') + QString::number(tile_.shownCapacity()); }

QColor RenderRoomSlot::background() const {
    namespace palette = theme::roomSlot;
    // Selection is tested first, so a tile that is both selected and unavailable looks selected.
    if (tile_.selected) return HIS_LOCAL::argb(palette::selectedFill);
    if (tile_.unavailable) return HIS_LOCAL::argb(palette::unavailableFill);
    return HIS_LOCAL::argb(palette::freeFill);
}

QColor RenderRoomSlot::occupiedColor() const {
    namespace palette = theme::roomSlot;
    // Both filled states share one text colour; only a free tile tells the occupied number from
    // the capacity by colour.
    return HIS_LOCAL::argb(tile_.selected || tile_.unavailable ? palette::onFilled : palette::ink);
}

QColor RenderRoomSlot::capacityColor() const {
    namespace palette = theme::roomSlot;
    return HIS_LOCAL::argb(tile_.selected || tile_.unavailable ? palette::onFilled : palette::capacityText);
}

// The height is both text heights plus 16: 4 above the box, 4 extra inside it, 4 between box and
// count, 4 below. With text heights of 40 and 16 the tile is 72 high.
QSize RenderRoomSlot::sizeHint() const {
    const int labelHeight = QFontMetrics(HIS_LOCAL::labelFont(tile_.label)).height();
    const int countHeight = QFontMetrics(HIS_LOCAL::countFont()).height();
    return {HIS_LOCAL::kTileWidth, 2 * HIS_LOCAL::kTilePadding + labelHeight + HIS_LOCAL::kTileGap + countHeight +
                                       HIS_LOCAL::kTilePadding};
}

void RenderRoomSlot::paintEvent(QPaintEvent*) {
    namespace palette = theme::roomSlot;
    const theme::Tokens& t = theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background());
    painter.drawRoundedRect(QRectF(rect()), t.radius.lg, t.radius.lg);

    const QFont labelFont = HIS_LOCAL::labelFont(tile_.label);
    const int pad = HIS_LOCAL::kTilePadding;
    // With a label height of 40 the box covers rows 4 to 47, which is 44 high, the inner padding
    // included.
    const QRect box(pad, pad, width() - 2 * pad, QFontMetrics(labelFont).height() + pad);
    painter.setBrush(HIS_LOCAL::argb(palette::labelBox));
    painter.drawRoundedRect(QRectF(box), t.radius.md, t.radius.md);
    painter.setFont(labelFont);
    // The box has the same fill in every state, so the label keeps one colour too.
    painter.setPen(HIS_LOCAL::argb(palette::ink));
    painter.drawText(box, Qt::AlignCenter, tile_.label);

    const QFont countFont = HIS_LOCAL::countFont();
    const QFontMetrics metrics(countFont);
    const QString occupied = occupiedText();
    const QString capacity = capacityText();
    const int occupiedWidth = metrics.horizontalAdvance(occupied);
    // Centres the two parts as one text although they are drawn apart for their colours. With
    // widths of 8 and 16 in a tile of 60, the count starts at 18 and the capacity at 26.
    const int left = (width() - occupiedWidth - metrics.horizontalAdvance(capacity)) / 2;
    // QRect::bottom is the last row inside the box, hence the 1. For a box ending at row 47 the
    // line starts at 52.
    const QRect line(0, box.bottom() + 1 + HIS_LOCAL::kTileGap, width(), metrics.height());
    painter.setFont(countFont);
    painter.setPen(occupiedColor());
    painter.drawText(QRect(left, line.top(), occupiedWidth, line.height()), Qt::AlignCenter, occupied);
    painter.setPen(capacityColor());
    // Aligned left so that the capacity follows the occupied number directly; the rectangle runs
    // on to the tile's edge.
    painter.drawText(QRect(left + occupiedWidth, line.top(), width() - left - occupiedWidth, line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, capacity);
}

AppointmentServiceScreen::AppointmentServiceScreen(QWidget* parent) : QWidget(parent), start_(Clock::now()) {
    setObjectName(QStringLiteral("appointmentServiceScreen"));
    const theme::Tokens& t = theme::current();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    page->setSpacing(t.space.lg);
    page->addWidget(buildHeader(this));
    page->addWidget(buildDays(this), 1);
    // Comes after both builders because restyle works on the labels they create.
    theme::follow(this, [this] { restyle(); });
}

QWidget* AppointmentServiceScreen::buildHeader(QWidget* parent) {
    const theme::Tokens& t = theme::current();
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("appointmentServiceHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    // Makes a disabled header button and records it, so headerButtons_ holds back, forward and
    // calendar in that order.
    auto button = [this, header](uint glyph, const char* name) {
        auto* out = new AppIconButton(glyph, {}, header);
        out->setObjectName(QString::fromLatin1(name));
        out->setEnabled(false);
        headerButtons_.append(out);
        return out;
    };
    row->addWidget(button(Glyph::chevronLeft, "appointmentServiceBack"));
    row->addWidget(button(Glyph::chevronRight, "appointmentServiceForward"));
    headerDate_ = HIS_LOCAL::label(RoomOccupancy::headerDateText(start_), "appointmentServiceDate", header);
    row->addWidget(headerDate_);
    row->addStretch();
    row->addWidget(button(Glyph::calendar, "appointmentServiceCalendar"));
    return header;
}

QWidget* AppointmentServiceScreen::buildDays(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("appointmentServiceDays"));
    // The content takes the viewport's width, so with the horizontal bar off the tiles wrap
    // instead of running out of sight.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("appointmentServiceDaysContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.lg);
    for (const RoomOccupancyDay& day : RoomOccupancy::days(start_)) column->addWidget(buildDayRow(day, content));
    // Takes up the spare height, which keeps a few rows together at the top.
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

QWidget* AppointmentServiceScreen::buildDayRow(const RoomOccupancyDay& day, QWidget* parent) {
    auto* rowBox = new QWidget(parent);
    rowBox->setObjectName(QStringLiteral("appointmentServiceDay"));
    auto* row = new QHBoxLayout(rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    QLabel* date = HIS_LOCAL::label(RoomOccupancy::dayText(day.day), "appointmentServiceDayText", rowBox);
    // One width for every date makes the tiles of all rows start at the same place.
    date->setFixedWidth(HIS_LOCAL::kDayColumnWidth);
    date->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps the date beside the first line of tiles when the rooms wrap onto several.
    row->addWidget(date, 0, Qt::AlignTop);
    auto* rooms = new QWidget(rowBox);
    rooms->setObjectName(QStringLiteral("appointmentServiceRooms"));
    auto* flow = new FlowLayout(rooms, HIS_LOCAL::kRoomSpacing, HIS_LOCAL::kRoomSpacing);
    QList<RenderRoomSlot*> tiles;
    for (const RoomOccupancyTile& tile : day.rooms) {
        auto* slot = new RenderRoomSlot(tile, rooms);
        flow->addWidget(slot);
        tiles.append(slot);
    }
    row->addWidget(rooms, 1);
    // Both lists grow once per row, so the same index means the same day; a day without rooms
    // still adds an empty list.
    dayLabels_.append(date);
    tiles_.append(tiles);
    return rowBox;
}

// Sets only the label fonts. The tiles are left out because each follows the theme from its own
// constructor.
void AppointmentServiceScreen::restyle() {
    const theme::Tokens& t = theme::current();
    if (headerDate_) headerDate_->setFont(theme::fontFor(t, t.titleLarge));
    for (QLabel* day : dayLabels_) day->setFont(theme::fontFor(t, t.titleSmall));
}

} // namespace his

#include "moc_appointment_service_screen.cpp"
