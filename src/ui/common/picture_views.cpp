/*
 * Shows pictures in two ways. The network view starts loading in its constructor behind a busy
 * mark, then swaps that single child for the picture or a failure glyph, sets the phase and emits
 * settled. The fitted view keeps a decoded image and scales it to the current size at each paint.
 */
#include "ui/common/picture_views.h"

#include <QCoroTask>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/net/picture_cache.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {
constexpr int kMarkSize = 24;
} // namespace HIS_LOCAL
} // namespace

// The width is at least 1, because scaling to a width of 0 would give a null image.
NetworkPicture::NetworkPicture(QUrl url, int width, int height, QWidget* parent)
    : QWidget(parent), width_(qMax(1, width)), height_(height) {
    setObjectName(QStringLiteral("networkPicture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    auto* busy = new AppLoadingAnimation(HIS_LOCAL::kMarkSize, HIS_LOCAL::kMarkSize, this);
    busy->setObjectName(QStringLiteral("networkPictureLoading"));
    replace(busy);
    // Widget and address are parameters, not captures: a coroutine copies its parameters into its
    // frame, while the captures would die with this temporary lambda. The QPointer shows after the
    // wait whether the widget still exists.
    [](QPointer<NetworkPicture> self, QUrl url) -> QCoro::Task<void> {
        const std::optional<QByteArray> bytes = co_await PictureCache::load(url);
        if (!self) co_return;
        QImage image;
        if (bytes) image.loadFromData(*bytes);
        // A failed load and bytes that do not decode both end here with a null image.
        if (image.isNull())
            self->showFailure();
        else
            self->showImage(std::move(image));
    }(QPointer<NetworkPicture>(this), std::move(url));
}

void NetworkPicture::replace(QWidget* child) {
    if (child_) child_->deleteLater();
    child_ = child;
    layout()->addWidget(child);
}

void NetworkPicture::showImage(QImage image) {
    image_ = std::move(image);
    QImage shown = image_.scaledToWidth(width_, Qt::SmoothTransformation);
    // Scales from the original again, which avoids a second loss of quality. A 400×800 picture at
    // width 200 and cap 300 first becomes 200×400, too high, and ends as 150×300.
    if (height_ > 0 && shown.height() > height_) shown = image_.scaledToHeight(height_, Qt::SmoothTransformation);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("networkPictureImage"));
    label->setPixmap(QPixmap::fromImage(shown));
    label->setAlignment(Qt::AlignCenter);
    replace(label);
    // Set before the signal, so that listeners read the new phase.
    phase_ = Phase::shown;
    emit settled();
}

void NetworkPicture::showFailure() {
    auto* mark = new AppGlyph(Glyph::brokenImage, HIS_LOCAL::kMarkSize, &theme::Tokens::danger, this);
    mark->setObjectName(QStringLiteral("networkPictureError"));
    replace(mark);
    phase_ = Phase::failed;
    emit settled();
}

FittedPicture::FittedPicture(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setObjectName(QStringLiteral("fittedPicture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize FittedPicture::sizeHint() const { return image_.isNull() ? QSize(0, 0) : image_.size(); }

void FittedPicture::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the shape and centres the rest: 400×200 in a 300×300 widget is drawn as 300×150, 75
    // from the top. Smaller pictures are enlarged.
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, image_);
}

} // namespace his

#include "moc_picture_views.cpp"
