/*
 * Copies the picture into the middle of a white buffer and lets zbar scan that buffer for symbols.
 */
#include "support/barcode_reader.h"

#include <QImage>
#include <QStringList>

#include <zbar.h>

#include <cstring>
#include <vector>

namespace his::test {

QString readBarcodes(const QImage& image, int border) {
    // A null image gives the same empty string as a picture without symbols.
    if (image.isNull()) return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    border = std::max(border, 0);
    // A 100x50 picture with border 10 becomes 120x70, and its first row starts at byte 10 * 120 +
    // 10 = 1210.
    const int width = grey.width() + 2 * border;
    const int height = grey.height() + 2 * border;
    // Y800 is one byte a pixel without row padding; QImage rows are padded to 4 bytes.
    std::vector<unsigned char> pixels(size_t(width) * size_t(height), 0xFF);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(pixels.data() + size_t(y + border) * size_t(width) + size_t(border), grey.constScanLine(y),
                    size_t(grey.width()));

    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    // The frame borrows the buffer without copying it, so pixels must outlive the scan.
    zbar::Image frame(unsigned(width), unsigned(height), "Y800", pixels.data(), pixels.size());
    scanner.scan(frame);
    QStringList symbols;
    for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) {
        const std::string data = symbol->get_data();
        symbols << QString::fromUtf8(data.data(), qsizetype(data.size()));
    }
    return symbols.join(QLatin1Char('\n'));
}

} // namespace his::test
