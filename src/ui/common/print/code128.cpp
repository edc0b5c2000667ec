/*
 * Asks the barcode plugin for the bars of a text and copies them into the pattern type of the PDF
 * layout.
 */
#include "ui/common/print/code128.h"

#include "ui/common/print/barcode_backend.h"

namespace his::print {

Code128 Code128::encode(const QString& text) {
    Code128 result;
    BarcodeRequest request;
    request.kind = BarcodeKind::Code128;
    request.text = text.toUtf8();
    request.quietZoneModules = 10;
    const BarcodeSymbol symbol = encodeBarcode(request);
    if (!symbol.error.isEmpty()) {
        // The pattern stays empty on failure, so callers can test either member.
        result.error = symbol.error;
        return result;
    }
    BarPattern pattern;
    pattern.frameWidth = symbol.frameWidth;
    pattern.frameHeight = symbol.frameHeight;
    for (const BarcodeBar& bar : symbol.bars) pattern.bars.emplace_back(bar.x, bar.y, bar.width, bar.height);
    result.pattern = std::move(pattern);
    return result;
}

} // namespace his::print
