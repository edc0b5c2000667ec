// The barcode plugin (libhis_barcode.so): Code 128 and QR codes through zint. It knows nothing of
// the program but ui/common/print/barcode_backend.h.
#include <memory>

#include <zint.h>

#include "ui/common/print/barcode_backend.h"

namespace his::print {
namespace {

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// Makes one symbol per call and fills one of two forms: a raster request returns its size and a
// dark flag for each pixel, while the others return a frame and its bars as vector rectangles.
BarcodeSymbol encode(const BarcodeRequest& request) {
    BarcodeSymbol result;
    // The deleter frees the symbol on each return path, together with the bitmap or vector zint
    // hung on it. The results must therefore be copied out before returning.
    Symbol symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        result.error = QStringLiteral("Out of memory");
        return result;
    }
    symbol->symbology = request.kind == BarcodeKind::QrCode ? BARCODE_QRCODE : BARCODE_CODE128;
    if (request.unicode) symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = request.quietZoneModules;
    symbol->whitespace_height = request.quietZoneModulesAbove;
    // Zero or less leaves zint's own default level in place.
    if (request.errorCorrection > 0) symbol->option_1 = request.errorCorrection;
    const auto* data = reinterpret_cast<const unsigned char*>(request.text.constData());
    const int length = static_cast<int>(request.text.size());
    if (request.raster) {
        symbol->scale = 0.5f;  // one pixel a module
        const int status = ZBarcode_Encode_and_Buffer(symbol.get(), data, length, 0);
        // Zint's warnings rank below ZINT_ERROR, so a symbol made with a warning is still used.
        if (status >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0) {
            result.error = QString::fromUtf8(symbol->errtxt);
            if (result.error.isEmpty()) result.error = QStringLiteral("No modules");
            return result;
        }
        result.rasterWidth = symbol->bitmap_width;
        result.rasterHeight = symbol->bitmap_height;
        // Both sides are widened before multiplying, so the product is not computed in int.
        result.dark.resize(std::size_t(result.rasterWidth) * std::size_t(result.rasterHeight));
        const unsigned char* rgb = symbol->bitmap;
        // The bitmap holds three bytes a pixel, row after row. With a width of 21, pixel 45 is row
        // 2, column 3, and starts at byte 135. Zint draws black on white by default, so the first
        // channel alone tells dark from light.
        for (std::size_t i = 0; i < result.dark.size(); ++i, rgb += 3) result.dark[i] = rgb[0] < 128;
        return result;
    }
    const int status = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), data, length, 0);
    if (status >= ZINT_ERROR || !symbol->vector) {
        result.error = QString::fromUtf8(symbol->errtxt);
        return result;
    }
    result.frameWidth = symbol->vector->width;
    result.frameHeight = symbol->vector->height;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        result.bars.push_back(BarcodeBar{r->x, r->y, r->width, r->height});
    if (result.bars.empty()) result.error = QStringLiteral("No bars");
    return result;
}

} // namespace
} // namespace his::print

// C linkage keeps the name unmangled and the default visibility exports it, so the symbol can be
// looked up by name. The returned pointer is valid only while the library stays loaded.
extern "C" __attribute__((visibility("default"))) his::print::BarcodeEncoder hisBarcodeEncoder() {
    return &his::print::encode;
}
