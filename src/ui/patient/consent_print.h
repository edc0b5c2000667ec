#pragma once

// The printed consent text: the text with every tag made a line break, in pieces of 1000
// characters, each an end-aligned block in 8 pt regular, on an A4 flow of at most 100 pages.

#include <QCoroTask>
#include <QStringList>

#include "ui/common/print/print_service.h"

namespace his::print {

struct ConsentPdf {
    QString text;     // one piece of the consent text
    TextStyle font;   // the regular font at 8 pt

    El build() const;
};

inline constexpr int kConsentPageLimit = 100;

// The document of the pieces; one without text for none.
PdfOutcome consentPdf(const QStringList& pieces);
QCoro::Task<PrintAttempt> printConsent(QStringList pieces);

} // namespace his::print
