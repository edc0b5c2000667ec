#include "ui/common/print/qr_code.h"

#include <zint.h>

#include "ui/common/print/zint_symbol.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

constexpr int kLevelM = 2;

} // namespace HIS_LOCAL
} // namespace

QrCode QrCode::encode(const QString& text) {
    QrCode result;
    ZintSymbol symbol = makeZintSymbol(BARCODE_QRCODE, text, result.error);
    if (!symbol) return result;
    symbol->option_1 = HIS_LOCAL::kLevelM;
    symbol->whitespace_width = kQuietZoneModules;
    symbol->whitespace_height = kQuietZoneModules;
    // One pixel a module; the picture is enlarged below without smoothing.
    symbol->scale = 0.5f;
    const QByteArray data = text.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size()), 0);
    if (status >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0) {
        result.error = QString::fromUtf8(symbol->errtxt);
        if (result.error.isEmpty()) result.error = QStringLiteral("No modules");
        return result;
    }
    const int width = symbol->bitmap_width;
    const int height = symbol->bitmap_height;
    QImage modules(width, height, QImage::Format_Grayscale8);
    const unsigned char* rgb = symbol->bitmap;
    for (int y = 0; y < height; ++y) {
        uchar* line = modules.scanLine(y);
        for (int x = 0; x < width; ++x, rgb += 3) line[x] = rgb[0] < 128 ? 0 : 255;
    }
    result.image = modules.scaled(width * kModulePixels, height * kModulePixels, Qt::IgnoreAspectRatio,
                                  Qt::FastTransformation);
    return result;
}

} // namespace his::print
