/*
 * Renders an SVG asset at a given size, tints it with one colour and keeps the result in a
 * process-wide table keyed by the inputs, so that a repeated call skips the rendering.
 */
#include "ui/common/tinted_svg.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "core/store/asset_root.h"

namespace his {

namespace {
QHash<QString, QPixmap>& tintedSvgCache() {
    static QHash<QString, QPixmap> cache;
    return cache;
}
} // namespace

QPixmap tintedSvgPixmap(const QString& asset, QSize size, const QColor& color, qreal devicePixelRatio) {
    if (asset.isEmpty() || size.isEmpty()) return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(asset)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(ratio);
    auto& cache = tintedSvgCache();
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    QPixmap out;
    QSvgRenderer renderer(assetPath(asset));
    if (renderer.isValid()) {
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size * ratio)));
            // SourceIn keeps the alpha already drawn and replaces the colour, so antialiased edges
            // stay soft.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), color);
        }
        // Set only after painting: a painter on an image that already has a ratio would scale the
        // drawing a second time. 24x24 at 1.5 gives 36x36 pixels that count as 24x24.
        image.setDevicePixelRatio(ratio);
        out = QPixmap::fromImage(std::move(image));
    }
    // A null pixmap is stored too, so a broken asset is not parsed again on the next call.
    cache.insert(key, out);
    return out;
}

bool svgAssetLoads(const QString& asset) {
    QSvgRenderer renderer(assetPath(asset));
    return renderer.isValid() && !renderer.defaultSize().isEmpty();
}

} // namespace his
