#pragma once

// Code 128 symbols for barcode cells, drawn by zint (through the barcode plugin).

#include <QColor>
#include <QImage>
#include <QString>

namespace his {

// The bars of `text` in `bars` on `space`, one module `moduleWidth` px wide and `height` px high,
// without the human-readable line; a null image when the text cannot be encoded.
QImage code128Image(const QString& text, const QColor& bars, const QColor& space, int height, int moduleWidth = 1);

} // namespace his
