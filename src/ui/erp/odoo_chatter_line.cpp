/*
 * Builds one message row in a single pass: the avatar on the left, then a column with the header,
 * the change lines and the body bubble. Parts without data are left out instead of shown empty, so
 * there is no time label without a shown time and no bubble without a body. Names, times and
 * values go through one plain-text label helper, while the body alone goes to the HTML view. No
 * method changes the row afterwards, so a changed message needs a new one.
 */
#include "ui/erp/odoo_chatter_line.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "ui/common/app_glyph.h"
#include "ui/common/safe_html_view.h"
#include "ui/theme/chatter_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kAvatarSize = 32;
constexpr int kBubbleRadius = 8;

QLabel* smallLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Markup characters in names and values appear as typed; by default QLabel guesses the format
    // from the text.
    label->setTextFormat(Qt::PlainText);
    const auto& t = theme::current();
    label->setFont(theme::fontFor(t, t.bodySmall));
    return label;
}

// The label's own colour, over the application's style sheet.
void paintIn(QLabel* label, QColor color) { theme::setDataInk(label, color); }

// The person icon in a round frame.
class ChatterAvatar : public QWidget {
public:
    explicit ChatterAvatar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("chatterAvatar"));
        setFixedSize(kAvatarSize, kAvatarSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor brand = QColor::fromRgba(theme::chatter::brand);
        painter.setPen(QPen(brand, 1.5));
        painter.setBrush(Qt::NoBrush);
        // In the 32 px widget the ring is 30 px across, and its inset of 1 leaves room for the
        // outer half (0.75) of the 1.5 pen. The icon gets the 18 px square that remains 6 px
        // inside the ring.
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.drawEllipse(ring);
        Glyph::paint(painter, ring.adjusted(6, 6, -6, -6), Glyph::person, brand);
    }
};

} // namespace HIS_LOCAL
} // namespace

TrackingLine::TrackingLine(const MailTracking& tracking, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trackingLine"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.sm, 0, 0, 0);
    row->setSpacing(t.space.xs);
    const QColor brand = QColor::fromRgba(theme::chatter::brand);
    auto* bullet = HIS_LOCAL::smallLabel(QStringLiteral("• "), "trackingBullet", this);
    HIS_LOCAL::paintIn(bullet, brand);
    row->addWidget(bullet);
    // Gets no ink of its own, so it keeps the default label colour beside the tinted new value.
    old_ = HIS_LOCAL::smallLabel(QString::fromStdString(tracking.oldValue()), "trackingOld", this);
    row->addWidget(old_);
    auto* arrow = new AppGlyph(Glyph::arrowForward, 14, brand, this);
    arrow->setObjectName(QStringLiteral("trackingArrow"));
    row->addWidget(arrow);
    new_ = HIS_LOCAL::smallLabel(QString::fromStdString(tracking.newValue()), "trackingNew", this);
    HIS_LOCAL::paintIn(new_, QColor::fromRgba(theme::chatter::newValue));
    row->addWidget(new_);
    // A change without a description still gets its brackets, with nothing between them.
    field_ = HIS_LOCAL::smallLabel(QStringLiteral("  (") + QString::fromStdString(tracking.fieldDesc().value_or("")) +
                                       QStringLiteral(")"),
                                   "trackingField", this);
    HIS_LOCAL::paintIn(field_, QColor::fromRgba(theme::chatter::fieldLabel));
    row->addWidget(field_);
    row->addStretch(1);
}

ChatterBubble::ChatterBubble(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("chatterBubble"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void ChatterBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the 1 px pen on pixel centres, which keeps the border inside the
    // widget and its straight edges sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = HIS_LOCAL::kBubbleRadius;
    QPainterPath path;
    // Runs clockwise from the square top-left corner. At the other three corners the side stops 8
    // short and bends into the next one, with the box corner as control point: at a width of 100
    // the top edge ends at x 91.5 and the curve lands on the right side at y 8.5. closeSubpath()
    // draws the left side.
    path.moveTo(box.topLeft());
    path.lineTo(box.right() - r, box.top());
    path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
    path.lineTo(box.right(), box.bottom() - r);
    path.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
    path.lineTo(box.left() + r, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - r));
    path.closeSubpath();
    const auto& t = theme::current();
    painter.setPen(QPen(t.border, 1));
    painter.setBrush(t.surface);
    painter.drawPath(path);
}

OdooChatterLine::OdooChatterLine(const MailMessage& message, std::vector<MailTracking> trackings, QWidget* parent)
    : QWidget(parent), trackings_(std::move(trackings)) {
    setObjectName(QStringLiteral("chatterLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, t.space.xs, 0, t.space.xs);
    row->setSpacing(t.space.sm);
    // Aligned to the top, so the avatar stays beside the header when change lines or a long body
    // make the row tall.
    row->addWidget(new HIS_LOCAL::ChatterAvatar(this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(t.space.xs);
    row->addLayout(column, 1);

    auto* header = new QHBoxLayout;
    header->setSpacing(t.space.s);
    auto* author = HIS_LOCAL::smallLabel(QString::fromStdString(message.authorName()), "chatterAuthor", this);
    author->setCursor(Qt::PointingHandCursor);
    header->addWidget(author);
    if (const auto shown = message.shownTime()) {
        // The age is worked out once, when the row is built, and does not advance while the row
        // stays on screen; the tooltip holds the exact time.
        auto* time = HIS_LOCAL::smallLabel(QStringLiteral("- ") + QString::fromStdString(TimeAgoExtension::timeAgo(*shown)),
                                           "chatterTime", this);
        QColor faded = t.text;
        faded.setAlphaF(0.5);
        HIS_LOCAL::paintIn(time, faded);
        time->setToolTip(fullTime(*shown));
        header->addWidget(time);
    }
    header->addStretch(1);
    column->addLayout(header);

    // Reads the member, since the parameter was moved from in the initializer list.
    for (const auto& tracking : trackings_) column->addWidget(new TrackingLine(tracking, this));

    const std::string body = message.body().value_or("");
    // Tests the raw text, so a missing or empty body gets no bubble, while markup without visible
    // text still gets one.
    if (!body.empty()) {
        bubble_ = new ChatterBubble(this);
        auto* inside = new QVBoxLayout(bubble_);
        inside->setContentsMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs);
        inside->addWidget(SafeHtmlView::messageBody(QString::fromStdString(body), QStringLiteral("chatterBody"), bubble_));
        column->addWidget(bubble_);
    }
}

// The change lines are created with this row as parent, so a search of the direct children finds
// them in the order they are shown. The empty name matches any object name.
QList<TrackingLine*> OdooChatterLine::trackingLines() const {
    return findChildren<TrackingLine*>(QString(), Qt::FindDirectChildrenOnly);
}

// Keeps 23 characters: 10 for the date, 1 for the space and 12 for the time with milliseconds.
// Anything after that is cut off.
QString OdooChatterLine::fullTime(const DateTime& time) {
    return QString::fromStdString(time.toPlainString()).left(23);
}

} // namespace his

#include "moc_odoo_chatter_line.cpp"
