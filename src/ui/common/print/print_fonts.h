#pragma once

// The two cuts every print draws with, loaded from the asset folder for one print job and
// removed from the font database when the job lets them go. Without the asset files the prints
// fall back to DejaVu Sans.

#include <memory>

#include <QString>

#include "ui/common/print/pdf_layout.h"

namespace his::print {

class PrintFonts {
public:
    // Reads "fonts/Manrope-Regular.ttf" and "fonts/Manrope-Bold.ttf" afresh.
    static std::shared_ptr<const PrintFonts> load();
    ~PrintFonts();
    PrintFonts(const PrintFonts&) = delete;
    PrintFonts& operator=(const PrintFonts&) = delete;

    TextStyle regular(qreal size) const;
    TextStyle bold(qreal size) const;
    // The face of a print that asks for the builder's default font.
    TextStyle standard(qreal size) const { return regular(size); }
    bool fromAssets() const { return fromAssets_; }

private:
    PrintFonts() = default;
    QString regularFamily_, boldFamily_;
    int regularId_ = -1, boldId_ = -1;
    bool fromAssets_ = false;
};

} // namespace his::print
