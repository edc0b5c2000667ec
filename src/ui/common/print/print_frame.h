#pragma once

// The hospital header and the two footers that frame the multi-page record prints.

#include <optional>

#include <QImage>

#include "core/directory/organization.h"
#include "ui/common/print/pdf_layout.h"

namespace his::print {

// The environment's BRAND_COLOR; black when it has none.
QColor printBrandColor();
// "yyyy.MM.dd HH:mm" and the other print stamps of the clock's current local time.
QString printNow(const char* pattern);

struct HospitalHeaderPrint {
    TextStyle font;  // size and cut are set per text
    std::optional<Organization> organization;
    QImage logo;  // null: no picture

    El build() const;
};

struct RadiologyOrderFooterPrint {
    TextStyle font;
    El build() const;
};

struct ZarnEmrFooterPrint {
    TextStyle font;
    El build() const;
};

// Both footers as the record print stacks them: the edition's note when the base address names
// it, then the radiology dates when a study is printed. Nothing when neither applies.
El recordFooter(const TextStyle& font, bool radiologyStudy);

} // namespace his::print
