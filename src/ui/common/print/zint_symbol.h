#pragma once

// The zint symbol the barcode kinds start from: made for one non-empty text, read as UTF-8, with
// no text under the code. The caller sets the kind's options and encodes it.

#include <memory>

#include <QString>

struct zint_symbol;

namespace his::print {

struct ZintSymbolDeleter {
    void operator()(zint_symbol* symbol) const;
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintSymbolDeleter>;

// A symbol of the symbology; none, with the reason in `error`, for an empty text or without
// memory.
ZintSymbol makeZintSymbol(int symbology, const QString& text, QString& error);

} // namespace his::print
