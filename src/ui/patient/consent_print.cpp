/*
 * Turns the pieces of a consent text into a paged PDF and hands it to the shared printing step
 * under the name "consent-form".
 */
#include "ui/patient/consent_print.h"

#include "ui/common/print/print_fonts.h"

namespace his::print {

El ConsentPdf::build() const { return column({print::text(text, font)}, CrossAlign::end); }

PdfOutcome consentPdf(const QStringList& pieces) {
    const auto fonts = PrintFonts::load();
    Flow flow;
    flow.maxPages = kConsentPageLimit;
    // One block per piece, so the flow may turn the page between pieces.
    for (const QString& piece : pieces) flow.content.push_back(ConsentPdf{piece, fonts->regular(8)}.build());
    PdfDocument document(QStringLiteral("Consent form"));
    document.addFlow(std::move(flow));
    return document.save();
}

QCoro::Task<PrintAttempt> printConsent(QStringList pieces) {
    PdfOutcome document = consentPdf(pieces);
    // The outcome is handed on without being looked at here; what it holds is for printDocument to
    // judge.
    co_return co_await printDocument(QStringLiteral("consent-form"), std::move(document));
}

} // namespace his::print
