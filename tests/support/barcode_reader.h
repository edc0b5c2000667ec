#pragma once

// Barcodes read from a picture by zbar, in this process.

#include <QString>

class QImage;

namespace his::test {

// The symbols zbar decodes on the picture, one a line, as `zbarimg --raw` prints them; the picture
// is read in grey, framed by `border` white pixels on each side first.
QString readBarcodes(const QImage& image, int border = 0);

} // namespace his::test
