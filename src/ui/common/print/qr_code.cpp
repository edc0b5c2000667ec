/*
 * Turns a text into a QR picture: its UTF-8 bytes go to encodeBarcode, and the returned grid of
 * modules is drawn small, then enlarged. An encoder error is passed on with the image left null.
 */
#include "ui/common/print/qr_code.h"

#include "ui/common/print/barcode_backend.h"

namespace his::print {

QrCode QrCode::encode(const QString& text) {
    QrCode result;
    BarcodeRequest request;
    request.kind = BarcodeKind::QrCode;
    request.text = text.toUtf8();
    request.errorCorrection = 2;  // level M
    request.quietZoneModules = kQuietZoneModules;
    request.quietZoneModulesAbove = kQuietZoneModules;
    request.raster = true;
    const BarcodeSymbol symbol = encodeBarcode(request);
    if (!symbol.error.isEmpty()) {
        result.error = symbol.error;
        return result;
    }
    // One pixel a module, enlarged below without smoothing.
    const int width = symbol.rasterWidth;
    const int height = symbol.rasterHeight;
    QImage modules(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        // QImage pads its rows to four bytes, so each row is reached through scanLine.
        uchar* line = modules.scanLine(y);
        // The grid runs row by row: in one 25 wide, x 3 of y 2 is entry 53.
        for (int x = 0; x < width; ++x) line[x] = symbol.dark[std::size_t(y) * std::size_t(width) + std::size_t(x)] ? 0 : 255;
    }
    result.image = modules.scaled(width * kModulePixels, height * kModulePixels, Qt::IgnoreAspectRatio,
                                  Qt::FastTransformation);
    return result;
}

} // namespace his::print
