/*
 * Builds and paints small display widgets whose look comes from theme::current(). The card,
 * vertical line, avatar and drawer read their colours inside paintEvent, so each repaint uses the
 * theme then in force, while the horizontal divider and the coloured label recompute theirs in a
 * callback registered with theme::follow. Margins and fonts set directly in a constructor are read
 * once. The avatar fills itself asynchronously: its constructor calls setImage, a coroutine waits
 * for the picture cache, and setPixmap stores the result and asks for a repaint, with a silhouette
 * painted until then.
 */
#include "ui/common/app_widgets.h"

#include <algorithm>
#include <utility>

#include <QCoroTask>
#include <QPointer>

#include "core/net/picture_cache.h"

#include <QBoxLayout>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSvgRenderer>

#include "core/store/asset_root.h"
#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"

namespace his {

namespace {

// Paints from the widest, faintest layer inwards, so the overlapping layers add up and the shadow
// is darkest next to the card. The painter is left with no pen, which AppCard::paintEvent relies
// on.
void appWidgetsShadow(QPainter& p, const QRectF& r, qreal radius) {
    // Elevation 4 in the shadow colour: a few widening, fading layers.
    for (int i = 4; i >= 1; --i) {
        QColor c = theme::current().shadow;
        // The colour's own alpha is scaled by 0.055 for i = 4, 0.11 for 3, 0.165 for 2 and 0.22
        // for 1.
        c.setAlphaF(c.alphaF() * 0.22 * (5 - i) / 4.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The widest layer (i = 4) reaches 2 px past each side and 4 px below, and its top edge
        // starts 2 px lower, so the shadow falls downwards.
        p.drawRoundedRect(r.adjusted(-i * 0.5, i * 0.5, i * 0.5, i), radius + i * 0.5, radius + i * 0.5);
    }
}

} // namespace

// Stacks the optional title row and its divider above body_, the layout that holds the child. The
// action belongs to the title row, so it is placed only when the title is not empty.
AppCard::AppCard(QWidget* child, const QString& title, QWidget* action, QMargins padding, QWidget* parent)
    : QFrame(parent), child_(child) {
    setObjectName(QStringLiteral("appCard"));
    auto* column = new QVBoxLayout(this);
    const theme::Spacing& space = theme::current().space;
    column->setContentsMargins(space.xxs, space.hairline, space.xxs, space.xs + space.hairline);
    column->setSpacing(0);
    if (!title.isEmpty()) {
        titleRow_ = new QWidget(this);
        titleRow_->setObjectName(QStringLiteral("cardTitleRow"));
        auto* row = new QHBoxLayout(titleRow_);
        row->setContentsMargins(theme::cardPadding());
        auto* label = new QLabel(title, titleRow_);
        label->setObjectName(QStringLiteral("cardTitle"));
        label->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
        row->addWidget(label);
        row->addStretch(1);
        if (action) row->addWidget(action);
        column->addWidget(titleRow_);
        auto* line = new AppDivider(1, this, &theme::Tokens::border);
        line->setObjectName(QStringLiteral("cardDivider"));
        column->addWidget(line);
    }
    body_ = new QVBoxLayout;
    body_->setContentsMargins(padding);
    // body_ joins the column even without a child, so that setChild() can add one later and the
    // layout then makes it a child of this card.
    column->addLayout(body_);
    if (child) body_->addWidget(child);
}

// Appends to body_ and does not take out an earlier child, so it is meant for one call on a card
// made without a child. Null only clears the stored pointer.
void AppCard::setChild(QWidget* child) {
    child_ = child;
    if (child) body_->addWidget(child);
}

void AppCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the shadow inside the widget: 2 px at the sides and 5 px at the
    // bottom, against the 2 px and 4 px the widest layer needs. A larger shadow needs a larger
    // inset, or it is cut off.
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -5);
    const qreal radius = theme::current().radius.lg;
    appWidgetsShadow(p, r, radius);
    // No pen is set here because the shadow helper has already switched it off; with a pen the
    // card would get an outline.
    p.setBrush(theme::current().card);
    p.drawRoundedRect(r, radius, radius);
}

AppSvg::AppSvg(const QString& asset, int width, int height, std::optional<QColor> colorFilter, QWidget* parent)
    : QWidget(parent), asset_(asset), renderer_(new QSvgRenderer(assetPath(asset), this)), tint_(colorFilter) {
    setObjectName(QStringLiteral("appSvg"));
    setFixedSize(width, height);
}

bool AppSvg::isValid() const { return renderer_->isValid(); }

// Renders the picture without its tint at the widget's size and checks each pixel that is not
// fully transparent. An invalid picture, or one that draws nothing, gives false.
bool AppSvg::drawsWhiteOnly() const {
    if (!renderer_->isValid()) return false;
    QImage image(size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        renderer_->render(&p, QRectF(image.rect()));
    }
    bool drawn = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) continue;
            // The limit of 250 instead of 255 leaves room for rounding in partly transparent edge
            // pixels.
            if (qRed(pixel) < 250 || qGreen(pixel) < 250 || qBlue(pixel) < 250) return false;
            drawn = true;
        }
    return drawn;
}

// An empty value removes the tint, and the picture shows its own colours again.
void AppSvg::setTint(std::optional<QColor> colorFilter) {
    tint_ = std::move(colorFilter);
    update();
}

void AppSvg::paintEvent(QPaintEvent*) {
    if (!renderer_->isValid()) return;
    QPainter p(this);
    if (!tint_) {
        renderer_->render(&p, rect());
        return;
    }
    // The tint needs an image of its own: source-in on the widget would also colour the background
    // already painted there. The image is sized in device pixels, so a 24 x 24 picture at ratio 2
    // gets 48 x 48 and stays sharp, while drawing goes on in logical coordinates.
    QImage image(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        renderer_->render(&ip, rect());
        // Source-in keeps the alpha of what is drawn and replaces its colour, so only the
        // picture's shape takes the tint.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(rect(), *tint_);
    }
    p.drawImage(rect(), image);
}

namespace {
namespace HIS_LOCAL {

// A line filled with the theme's colour of `role`, following theme changes.
void fillWithRole(QFrame* line, QColor theme::Tokens::* role) {
    line->setAutoFillBackground(true);
    // The role is a pointer to a member of the tokens, not a colour, so each run of the callback
    // reads that member from the theme then current.
    theme::follow(line, [line, role] {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, theme::current().*role);
        line->setPalette(pal);
    });
}

} // namespace HIS_LOCAL
} // namespace

AppDivider::AppDivider(int height, QWidget* parent, Role role) : QFrame(parent) {
    setObjectName(QStringLiteral("appDivider"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    HIS_LOCAL::fillWithRole(this, role);
}

AppVerticalDivider::AppVerticalDivider(int gap, QWidget* parent) : QWidget(parent), gap_(std::max(gap, 0)) {
    setObjectName(QStringLiteral("appVerticalDivider"));
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void AppVerticalDivider::paintEvent(QPaintEvent*) {
    // Nothing is left to draw once the gaps fill the height. With a gap of 4, a height of 8 paints
    // nothing and a height of 20 paints 12 px starting at y = 4.
    if (height() <= 2 * gap_) return;
    QPainter p(this);
    p.fillRect(QRect(0, gap_, width(), height() - 2 * gap_), theme::current().divider);
}

AppCircleAvatar::AppCircleAvatar(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("appCircleAvatar"));
    // Rounded up so that a fractional size is not clipped: 36.5 gives a 37 px widget.
    const int side = int(std::ceil(options_.size));
    setFixedSize(side, side);
    if (!options_.image.isEmpty()) setImage(options_.image);
}

// Stores the name and starts a load; the call returns before the picture arrives. When the name
// yields no URL, nothing is loaded and the current picture stays.
void AppCircleAvatar::setImage(const QString& image) {
    options_.image = image;
    const QUrl url = PictureCache::fileUrl(image);
    if (url.isEmpty()) return;
    // The lambda captures nothing and takes its values as parameters, because those are copied
    // into the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    [](QPointer<AppCircleAvatar> self, QUrl url) -> QCoro::Task<void> {
        const std::optional<QByteArray> bytes = co_await PictureCache::load(url);
        // The avatar may have been destroyed during the wait, which the QPointer shows. A failed
        // load, or a name emptied in the meantime, also leaves the picture as it was.
        if (!self || !bytes || self->options_.image.isEmpty()) co_return;
        QPixmap picture;
        if (picture.loadFromData(*bytes)) self->setPixmap(picture);
    }(QPointer<AppCircleAvatar>(this), url);
}

// A null pixmap brings the silhouette back, since paintCircle chooses between the two by isNull().
void AppCircleAvatar::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
}

int AppCircleAvatar::badgeGlyphSize() const {
    return options_.showBadge ? int(options_.badgeSize - 4) : 0;
}

void AppCircleAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCircle(p, QRectF(0, 0, options_.size, options_.size), pixmap_, options_);
}

// Shared by the widget and by callers that paint with their own painter, so the outer save and
// restore hand that painter back unchanged. The inner pair confines the clip to the picture.
void AppCircleAvatar::paintCircle(QPainter& p, const QRectF& outer, const QPixmap& pixmap, const Options& options) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal bw = options.borderWidth;
    const auto& t = theme::current();
    if (bw > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(options.borderColor.value_or(t.accent));
        p.drawEllipse(outer);
    }
    // The picture sits 1 px inside the border: an outer circle of 36 with a border of 2 leaves an
    // inner one of 30.
    const QRectF inner = outer.adjusted(bw + 1, bw + 1, -bw - 1, -bw - 1);
    QPainterPath clip;
    clip.addEllipse(inner);
    p.save();
    p.setClipPath(clip);
    if (!pixmap.isNull()) {
        p.drawPixmap(inner.toRect(), pixmap.scaled(inner.size().toSize(), Qt::KeepAspectRatioByExpanding,
                                                    Qt::SmoothTransformation));
    } else {  // no picture: a neutral silhouette
        p.fillRect(inner, t.chipFill);
        p.setPen(Qt::NoPen);
        p.setBrush(t.chipMark);
        const qreal s = inner.width();
        p.drawEllipse(QPointF(inner.center().x(), inner.top() + s * .38), s * .18, s * .18);
        // The shoulders are centred just below the circle, so the clip cuts them off and only
        // their upper arc shows. They begin at 75% of the height, below the head, which ends at
        // 56%.
        p.drawEllipse(QPointF(inner.center().x(), inner.bottom() + s * .05), s * .36, s * .3);
    }
    p.restore();
    // Drawn after the clip is lifted, because the badge reaches outside the inner circle.
    if (options.showBadge) {
        const qreal b = options.badgeSize;
        const QRectF badge(outer.right() - b, outer.bottom() - b, b, b);
        p.setPen(QPen(t.onBadge, 1));
        p.setBrush(t.inputFocus);
        // The half-pixel inset keeps the 1 px outline inside the badge's square.
        p.drawEllipse(badge.adjusted(.5, .5, -.5, -.5));
        const qreal g = b - 4;
        Glyph::paint(p, QRectF(badge.center().x() - g / 2, badge.center().y() - g / 2, g, g), Glyph::badge, t.onBadge);
    }
    p.restore();
}

AppDrawer::AppDrawer(QWidget* child, std::optional<double> widthFactor, std::optional<int> width, QWidget* parent)
    : QFrame(parent), child_(child), factor_(widthFactor.value_or(0.5)), width_(width) {
    setObjectName(QStringLiteral("appDrawer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    if (width_) setFixedWidth(*width_);
}

// A fixed width wins over the factor. Otherwise the result is cut to whole pixels: 801 at the
// default factor 0.5 gives 400. The drawer does not apply the factor to itself; whoever lays it
// out asks here.
int AppDrawer::widthFor(int available) const { return width_ ? *width_ : int(available * factor_); }

void AppDrawer::setDrawerWidth(std::optional<int> width) {
    // Only a change from one fixed width to a different one animates. A first fixed width is
    // applied at once, and clearing the width leaves the current size limits in place.
    const bool animate = width && width_ && *width != *width_;
    width_ = width;
    if (!width) return;
    if (!animate) {
        setFixedWidth(*width);
        return;
    }
    if (!animation_) {
        animation_ = new QPropertyAnimation(this, "minimumWidth", this);
        // The animation drives the minimum width and this handler makes the maximum follow, so
        // together they act as a fixed width at each step.
        connect(animation_, &QPropertyAnimation::valueChanged, this,
                [this](const QVariant& v) { setMaximumWidth(v.toInt()); });
    }
    // start() does nothing on a running animation, so it is stopped first. Starting from the
    // present width lets a change made halfway carry on without a jump.
    animation_->stop();
    animation_->setDuration(300);
    animation_->setStartValue(this->width());
    animation_->setEndValue(*width);
    animation_->start();
}

void AppDrawer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    path.moveTo(r.right() + 1, r.top());
    path.lineTo(r.left() + 14, r.top());
    // Each arc spans a quarter of a 28 px box, which gives corners of radius 14 on the left only.
    // The right side stays square and runs 1 px past the edge.
    path.arcTo(QRectF(r.left(), r.top(), 28, 28), 90, 90);
    path.lineTo(r.left(), r.bottom() - 14);
    path.arcTo(QRectF(r.left(), r.bottom() - 28, 28, 28), 180, 90);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, theme::current().drawer);
}

PaymentStatus::PaymentStatus(const QString& text, const QColor& color, const QColor& textColor, QWidget* parent)
    : QLabel(text, parent) {
    setObjectName(QStringLiteral("paymentStatus"));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    const auto& t = theme::current();
    setContentsMargins(theme::margins(t.space.hairline, t.space.xs));
    // The chip's colours are the caller's (status data); its shape is the theme's stylesheet's.
    theme::setDataColours(this, color, textColor);
}

ColorCard::ColorCard(const std::optional<QString>& text, const QColor& backgroundColor,
                     std::optional<QColor> textColor, std::optional<double> fontSize, QWidget* parent)
    : QLabel(text.value_or(QString()), parent) {
    setObjectName(QStringLiteral("colorCard"));
    // The caller's colours and font size are captured by value, so text and fill are worked out
    // again from the originals on each run, not from an earlier adjusted result.
    theme::follow(this, [this, backgroundColor, textColor, fontSize] {
        const auto& t = theme::current();
        QFont f = theme::fontFor(t, t.labelSmall);
        f.setWeight(QFont::DemiBold);
        if (fontSize) f.setPointSizeF(*fontSize);
        setFont(f);
        // A data colour's text stays readable on its tint in the dark theme: the text lightens,
        // and where that is not enough (white on a pale tint) the tint darkens.
        const QColor ground = theme::over(backgroundColor, t.card);
        const QColor ink = theme::readableInk(t, textColor.value_or(t.text), ground);
        const QColor fill = theme::readableFill(t, ground, ink);
        // When no darkening was needed the caller's own colour is passed on, with its
        // transparency, instead of the flattened one used for the contrast check.
        theme::setDataColours(this, fill == ground ? backgroundColor : fill, ink);
    });
}

QLabel* sampleNote(const QString& text, const char* objectName, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setObjectName(QString::fromLatin1(objectName));
    note->setWordWrap(true);
    return note;
}

QLabel* countBadge(const char* objectName, QWidget* parent) {
    const theme::Tokens& t = theme::current();
    auto* badge = new QLabel(parent);
    badge->setObjectName(QString::fromLatin1(objectName));
    badge->setAlignment(Qt::AlignCenter);
    // A minimum, not a fixed size, so the badge can widen for longer numbers.
    badge->setMinimumSize(18, 18);
    // Its colours are the stylesheet's (the application's text colour would win over a palette).
    badge->setProperty("role", QStringLiteral("countBadge"));
    badge->setFont(theme::fontFor(t, t.bodySmall));
    return badge;
}

} // namespace his

#include "moc_app_widgets.cpp"
