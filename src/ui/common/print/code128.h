#pragma once

// Code 128 bars through zint, with a quiet zone of ten modules on both sides and no text under
// the bars. The code set is zint's choice.

#include <optional>

#include <QString>

#include "ui/common/print/pdf_layout.h"

namespace his::print {

struct Code128 {
    std::optional<BarPattern> pattern;  // nothing when the text cannot be encoded
    QString error;                      // zint's reason when it cannot

    static Code128 encode(const QString& text);
};

} // namespace his::print
