/*
 * Paints busy indicators and the empty-result view. The two animated widgets share one pattern: an
 * endless variant animation writes phase_ and asks for a repaint, and the paint event derives the
 * whole picture from phase_ and the current theme. Show and hide events start and stop that
 * animation, so a hidden indicator causes no repaints. AppLoading picks one of three looks at
 * construction, and the full-screen loader wraps its animated look in a veil laid over the parent.
 */
#include "ui/common/app_loading.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include "core/store/translator.h"
#include "ui/theme/theme.h"
#include "ui/common/app_widgets.h"
#include "ui/common/language_follow.h"

namespace his {

AppLoadingAnimation::AppLoadingAnimation(int width, int height, QWidget* parent)
    : QWidget(parent), turn_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("loadingAnimation"));
    setFixedSize(width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    turn_->setStartValue(0.0);
    turn_->setEndValue(1.0);
    turn_->setDuration(1200);
    // A loop count of -1 repeats until stop(). The wrap is seamless because phases 0 and 1 differ
    // by one full turn and put the dots in the same places.
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        phase_ = v.toReal();
        update();
    });
}

bool AppLoadingAnimation::isRunning() const { return turn_->state() == QAbstractAnimation::Running; }
void AppLoadingAnimation::showEvent(QShowEvent*) { turn_->start(); }
void AppLoadingAnimation::hideEvent(QHideEvent*) { turn_->stop(); }

void AppLoadingAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // All measures scale with the shorter side. At 200 by 200 the ring radius is 32 and the base
    // dot radius 6.4, and the ring sits 20 below the centre, which leaves room for the text that
    // AppLoading puts above it.
    const qreal s = qMin(width(), height());
    const QPointF c = rect().center();
    const qreal ring = s * 0.16, dot = s * 0.032;
    constexpr int n = 10;
    const QColor brand = theme::current().primaryTone, cyan = theme::current().accent;
    for (int i = 0; i < n; ++i) {
        const qreal a = 2 * M_PI * (qreal(i) / n + phase_);
        // Runs from 0.1 for the first dot to 1.0 for the last, giving an opacity from 0.235 to 1
        // and a size factor from 0.66 to 1.2, so the dots seem to trail the strongest one.
        const qreal fade = qreal(i + 1) / n;
        QColor col = i % 2 ? brand : cyan;
        col.setAlphaF(0.15 + 0.85 * fade);
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        p.drawEllipse(QPointF(c.x() + ring * std::cos(a), c.y() + s * 0.1 + ring * std::sin(a)),
                      dot * (0.6 + 0.6 * fade), dot * (0.6 + 0.6 * fade));
    }
}

AppShimmer::AppShimmer(int width, int height, QWidget* parent) : QWidget(parent), sweep_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("appShimmer"));
    setFixedSize(width, height);
    // The range reaches past both ends of the bar, so each sweep begins and ends with a plain bar
    // before the highlight returns.
    sweep_->setStartValue(-0.5);
    sweep_->setEndValue(1.5);
    sweep_->setDuration(1500);
    sweep_->setLoopCount(-1);
    connect(sweep_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        phase_ = v.toReal();
        update();
    });
}

void AppShimmer::showEvent(QShowEvent*) { sweep_->start(); }
void AppShimmer::hideEvent(QHideEvent*) { sweep_->stop(); }

void AppShimmer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    const QColor base = theme::current().shimmerBase, high = theme::current().shimmerHighlight;
    // Stops are clamped because QGradient rejects positions outside 0 to 1. Setting a position
    // twice replaces its colour, so the order matters: at phase 1.1 the highlight lands on 1 and
    // the base colour set after it wins. At phase 0.5 a 200 wide bar peaks at 100 and is back to
    // base at 60 and 140.
    g.setColorAt(0, base);
    g.setColorAt(qBound(0.0, phase_ - 0.2, 1.0), base);
    g.setColorAt(qBound(0.0, phase_, 1.0), high);
    g.setColorAt(qBound(0.0, phase_ + 0.2, 1.0), base);
    g.setColorAt(1, base);
    p.fillRect(rect(), g);
}

AppLoading::AppLoading(EnumLoading kind, const QString& text, QWidget* placeholder, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    setObjectName(QStringLiteral("appLoading"));
    const QString message = text.isEmpty() ? translate("Please_wait") : text;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const auto& t = theme::current();
    switch (kind) {
    case EnumLoading::text:
        label_ = new QLabel(message, this);
        label_->setAlignment(Qt::AlignCenter);
        label_->setFont(theme::fontFor(t, t.bodySmall));
        column->addWidget(label_, 0, Qt::AlignCenter);
        break;
    case EnumLoading::shimmer:
        // The placeholder is adopted only for this kind and then replaces the bars. No label is
        // made in this case, so the message is dropped and text() returns an empty string.
        if (placeholder) {
            placeholder->setParent(this);
            column->addWidget(placeholder);
            break;
        }
        column->setSpacing(theme::current().space.sm);
        column->addStretch(1);
        for (int w : {200, 150, 250}) column->addWidget(new AppShimmer(w, 16, this), 0, Qt::AlignLeft);
        column->addStretch(1);
        break;
    case EnumLoading::svg: {
        auto* anim = new AppLoadingAnimation(200, 200, this);
        label_ = new QLabel(message, anim);
        label_->setFont(theme::fontFor(t, t.bodySmall));
        // The label lies outside any layout, so it must get its final size before it can be
        // centred by hand: a 120 wide text goes to x = 40.
        label_->adjustSize();
        label_->move((200 - label_->width()) / 2, 32);
        column->addWidget(anim, 0, Qt::AlignCenter);
        break;
    }
    }
    if (label_) label_->setObjectName(QStringLiteral("loadingText"));
}

QString AppLoading::text() const { return label_ ? label_->text() : QString(); }

AppFullScreenLoader::AppFullScreenLoader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appFullScreenLoader"));
    // Keeps mouse events that the loader ignores from passing on to the parent.
    setAttribute(Qt::WA_NoMousePropagation);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new AppLoading(EnumLoading::svg, {}, nullptr, this), 0, Qt::AlignCenter);
    // No layout manages the loader, so it copies the parent's area now and watches the parent for
    // later resizes.
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    // Puts it above the siblings that exist now; one added later would lie on top.
    raise();
}

bool AppFullScreenLoader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The event is only observed, so the parent still handles its own resize.
    return false;
}

void AppFullScreenLoader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::current().veil);
}

AppNotfound::AppNotfound(const QString& title, QWidget* parent)
    : AppNotfound(QStringLiteral("assets/svg/common/not_found.svg"), QSize(200, 200), title, parent) {}

AppNotfound::AppNotfound(const QString& picture, QSize pictureSize, const QString& title, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("appNotfound"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(theme::current().space.sm);
    column->addStretch(1);
    // The picture and text sit between two equal stretches, which keeps them vertically centred.
    picture_ = new AppSvg(picture, pictureSize.width(), pictureSize.height(), {}, this);
    picture_->setObjectName(QStringLiteral("notFoundPicture"));
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    label_ = new QLabel(title.isEmpty() ? translate("No_results_found") : title, this);
    label_->setObjectName(QStringLiteral("notFoundText"));
    label_->setFont(theme::fontFor(theme::current(), theme::current().bodyMedium));
    label_->setAlignment(Qt::AlignCenter);
    column->addWidget(label_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The default text is the language's; a given one is the caller's to follow.
    if (title.isEmpty())
        followLanguage(this, [this](const QString&, const QString&) { label_->setText(translate("No_results_found")); });
}

QString AppNotfound::title() const { return label_->text(); }

QString AppNotfound::picture() const { return picture_->asset(); }

QSize AppNotfound::pictureSize() const { return picture_->size(); }

} // namespace his

#include "moc_app_loading.cpp"
