/*
 * Lays out an inpatient's admission band and turns it into a one-page PDF for the print service.
 * The queue entry and logo pass from printAdmissionBand to admissionBandPdf, which fills the band
 * and adds the element tree of build() as the page.
 */
#include "ui/inpatient/admission_band_print.h"

#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"

namespace his::print {

El IpdAdmissionPrint::build() const {
    TextStyle big = font;
    big.size = 16;
    big.bold = true;
    const QString name = QString::fromStdString(patient ? patient->fullName() : std::string());
    // Without a patient, or without this value, the string is empty, and the column still has its
    // three entries.
    const QString registerNumber = QString::fromStdString(patient ? patient->nationalityId.value_or("") : std::string());
    // A null logo leaves a null element in its place, while both gaps of 20 stay.
    return row({column({text(name, big), text(registerNumber, big), text(printedDate, big)}, CrossAlign::start,
                       MainAlign::center),
                hgap(20), logo.isNull() ? nullptr : image(logo, 50, 50), hgap(20),
                text(QString::fromStdString(location ? location->name.value_or("") : std::string()), big)},
               MainAlign::spaceBetween, CrossAlign::center);
}

PdfOutcome admissionBandPdf(const AdmissionQueue& entry, const QImage& logo) {
    const auto fonts = PrintFonts::load();
    const IpdAdmissionPrint band{entry.patient, entry.location, logo, printNow("yyyy-MM-dd"), fonts->bold(16)};
    PdfDocument document(QStringLiteral("Admission band"));
    document.addPage(PageFormat::band(), band.build());
    return document.save();
}

QCoro::Task<PrintAttempt> printAdmissionBand(AdmissionQueue entry, QImage logo) {
    co_return co_await printDocument(QStringLiteral("admission-band"), admissionBandPdf(entry, logo));
}

} // namespace his::print
