#pragma once

// QR codes through zint at error correction level M, as a picture for screens and prints: black
// modules on white, a quiet zone of two modules on every side, each module a square of
// kModulePixels pixels (a print scales the picture down into its box).

#include <QImage>
#include <QString>

namespace his::print {

struct QrCode {
    static constexpr int kModulePixels = 8;
    static constexpr int kQuietZoneModules = 2;

    QImage image;   // null when the text cannot be encoded
    QString error;  // zint's reason when it cannot

    static QrCode encode(const QString& text);
};

} // namespace his::print
