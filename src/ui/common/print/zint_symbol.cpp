/*
 * Makes and frees zint symbols. makeZintSymbol only checks that the text is not empty and does not
 * store it in the symbol, so the caller passes the text again when encoding.
 */
#include "ui/common/print/zint_symbol.h"

#include <zint.h>

namespace his::print {

void ZintSymbolDeleter::operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }

ZintSymbol makeZintSymbol(int symbology, const QString& text, QString& error) {
    if (text.isEmpty()) {
        error = QStringLiteral("No input data");
        return nullptr;
    }
    ZintSymbol symbol(ZBarcode_Create());
    if (!symbol) {
        error = QStringLiteral("Out of memory");
        return nullptr;
    }
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    return symbol;
}

} // namespace his::print
