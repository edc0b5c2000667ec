/*
 * Encodes the text once, then stretches a single line of the resulting raster to the wanted
 * height. Empty text, sizes of 0 or less and encoder errors give a null image.
 */
#include "ui/common/table/table_barcode.h"

#include <cstddef>

#include "ui/common/print/barcode_backend.h"

namespace his {

QImage code128Image(const QString& text, const QColor& bars, const QColor& space, int height, int moduleWidth) {
    print::BarcodeRequest request;
    request.kind = print::BarcodeKind::Code128;
    request.text = text.toUtf8();
    request.unicode = false;
    request.quietZoneModules = 10;  // the quiet zones a reader needs
    request.raster = true;
    if (request.text.isEmpty() || height <= 0 || moduleWidth <= 0) return {};
    const print::BarcodeSymbol symbol = print::encodeBarcode(request);
    if (!symbol.error.isEmpty()) return {};
    // One line of the raster: a bar is any dark pixel.
    const std::size_t row = std::size_t(symbol.rasterHeight / 2) * std::size_t(symbol.rasterWidth);
    QImage image(symbol.rasterWidth * moduleWidth, height, QImage::Format_Mono);
    image.setColor(0, space.rgba());
    image.setColor(1, bars.rgba());
    image.fill(0);
    for (int x = 0; x < symbol.rasterWidth; ++x) {
        if (!symbol.dark[row + std::size_t(x)]) continue;
        // Each raster pixel becomes moduleWidth columns: pixel 3 at width 2 fills columns 6 and 7.
        for (int dx = 0; dx < moduleWidth; ++dx)
            for (int y = 0; y < height; ++y) image.setPixel(x * moduleWidth + dx, y, 1);
    }
    return image;
}

} // namespace his
