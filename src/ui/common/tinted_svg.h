#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace his {

// An SVG asset ("assets/...") rendered at `size` device-independent pixels for the given pixel
// ratio and recoloured with `color` wherever it is not transparent. Renders are cached by
// asset, size, colour and ratio; a missing or broken asset gives a null pixmap.
QPixmap tintedSvgPixmap(const QString& asset, QSize size, const QColor& color, qreal devicePixelRatio = 1.0);

// Whether the asset exists and parses as SVG.
bool svgAssetLoads(const QString& asset);

} // namespace his
