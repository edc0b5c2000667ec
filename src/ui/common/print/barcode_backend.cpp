/*
 * Passes a barcode request to the plugin's encoder, or answers with an error text when there is no
 * encoder or nothing to encode.
 */
#include "ui/common/print/barcode_backend.h"

#include "core/store/plugin_library.h"

namespace his::print {

BarcodeSymbol encodeBarcode(const BarcodeRequest& request) {
    static QString loadError;
    // Runs once, at the first call, even if that text is empty; a failed load is remembered, not
    // retried.
    static const BarcodeEncoder encoder = [] {
        const auto entry =
            pluginEntry<BarcodeEncoderEntry>(QStringLiteral("libhis_barcode.so"), kBarcodeEncoderEntry, &loadError);
        return entry ? entry() : nullptr;
    }();
    BarcodeSymbol symbol;
    if (request.text.isEmpty()) symbol.error = QStringLiteral("No input data");
    else if (!encoder) symbol.error = QStringLiteral("The barcode plugin is not available: ") + loadError;
    else symbol = encoder(request);
    return symbol;
}

} // namespace his::print
