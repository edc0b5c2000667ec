#include "ui/common/table/table_barcode.h"

#include <memory>


#include <zint.h>

namespace his {

QImage code128Image(const QString& text, const QColor& bars, const QColor& space, int height, int moduleWidth) {
    const QByteArray data = text.toUtf8();
    if (data.isEmpty() || height <= 0 || moduleWidth <= 0) return {};
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) return {};
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 10;  // the quiet zones a reader needs
    symbol->scale = 0.5f;           // one pixel per module
    const int result = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                                  data.size(), 0);
    if (result >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0) return {};
    // One line of the raster: a bar is any dark pixel.
    const int row = symbol->bitmap_height / 2;
    const unsigned char* line = symbol->bitmap + std::size_t(row) * symbol->bitmap_width * 3;
    QImage image(symbol->bitmap_width * moduleWidth, height, QImage::Format_Mono);
    image.setColor(0, space.rgba());
    image.setColor(1, bars.rgba());
    image.fill(0);
    for (int x = 0; x < symbol->bitmap_width; ++x) {
        if (line[x * 3] >= 128) continue;
        for (int dx = 0; dx < moduleWidth; ++dx)
            for (int y = 0; y < height; ++y) image.setPixel(x * moduleWidth + dx, y, 1);
    }
    return image;
}

} // namespace his
