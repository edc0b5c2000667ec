#pragma once

// zint, which draws the barcodes and QR codes, lives in a plugin of its own, libhis_barcode.so
// beside the program, loaded at the first code drawn: the program starts without it. This header
// is all the plugin and the program share, so it holds only plain structs.

#include <vector>

#include <QByteArray>
#include <QString>

namespace his::print {

enum class BarcodeKind { Code128, QrCode };

// One code to encode, with no text under it. `text` is UTF-8; `unicode` has zint read it as such
// (else as bytes).
struct BarcodeRequest {
    BarcodeKind kind = BarcodeKind::Code128;
    QByteArray text;
    bool unicode = true;
    int quietZoneModules = 0;        // on the left and right
    int quietZoneModulesAbove = 0;   // above and below
    int errorCorrection = 0;         // zint's level of a QR code; 0 is its own choice
    bool raster = false;             // modules as pixels, else the bars as rectangles
};

struct BarcodeBar {
    float x = 0, y = 0, width = 0, height = 0;
};

// What zint made of a request: the error, or the raster (one pixel a module, row by row, true
// for dark) or the bars in a frame.
struct BarcodeSymbol {
    QString error;  // zint's reason when it cannot; empty when encoded
    int rasterWidth = 0, rasterHeight = 0;
    std::vector<bool> dark;
    float frameWidth = 0, frameHeight = 0;
    std::vector<BarcodeBar> bars;
};

// The function the plugin exports, by this name: its encoder.
using BarcodeEncoder = BarcodeSymbol (*)(const BarcodeRequest& request);
using BarcodeEncoderEntry = BarcodeEncoder (*)();
inline constexpr char kBarcodeEncoderEntry[] = "hisBarcodeEncoder";

// The request through the plugin, loaded at the first call; without the plugin the error says
// why. An empty text is refused here ("No input data").
BarcodeSymbol encodeBarcode(const BarcodeRequest& request);

} // namespace his::print
