#include "ui/common/print/code128.h"

#include <zint.h>

#include "ui/common/print/zint_symbol.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

constexpr int kQuietZoneModules = 10;

} // namespace HIS_LOCAL
} // namespace

Code128 Code128::encode(const QString& text) {
    Code128 result;
    ZintSymbol symbol = makeZintSymbol(BARCODE_CODE128, text, result.error);
    if (!symbol) return result;
    symbol->whitespace_width = HIS_LOCAL::kQuietZoneModules;
    const QByteArray data = text.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size()), 0);
    if (status >= ZINT_ERROR || !symbol->vector) {
        result.error = QString::fromUtf8(symbol->errtxt);
        return result;
    }
    BarPattern pattern;
    pattern.frameWidth = symbol->vector->width;
    pattern.frameHeight = symbol->vector->height;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        pattern.bars.emplace_back(r->x, r->y, r->width, r->height);
    if (pattern.bars.empty()) {
        result.error = QStringLiteral("No bars");
        return result;
    }
    result.pattern = std::move(pattern);
    return result;
}

} // namespace his::print
