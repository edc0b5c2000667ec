/*
 * Lays out a radiology study as a label, writes it to a one-page PDF and hands that to the print
 * service. The layout copes with a missing patient, order or service by leaving the text empty, so
 * the page can still be built.
 */
#include "ui/radiology/radiology_label_print.h"

#include "core/base/date_extensions.h"
#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

// Takes the style by value, so the caller's font keeps its own size.
TextStyle sized(TextStyle style, qreal size) {
    style.size = size;
    return style;
}

// The name of the study's ordered service; "" without an order or service.
QString serviceName(const RadiologyStudy& study) {
    // The conditional yields a temporary optional, which the const reference keeps alive to the
    // end of the function.
    const auto& service = study.order ? (*study.order)->service : std::nullopt;
    return QString::fromStdString(service ? service->name.value_or("") : std::string());
}

} // namespace HIS_LOCAL
} // namespace

std::optional<Patient> studyPatient(const RadiologyStudy& study) { return study.patient; }

El RadOrderPrint::build() const {
    std::string name = patient ? patient->nameSm() : std::string();
    // The full name is used only when the short one is empty.
    if (name.empty() && patient) name = patient->fullName();
    const TextStyle small = HIS_LOCAL::sized(font, 9);
    return column({
        row({text(QString::fromStdString(name), small), hgap(3), text(ageAndGenderText(patient), small)}, MainAlign::start,
            CrossAlign::center),
        text(HIS_LOCAL::serviceName(study), HIS_LOCAL::sized(font, 10)),
        text(QString::fromStdString(DateTimeFormatting::toStringFormatted(study.dateCreated, "yyyy-MM-dd HH:mm:ss")),
             HIS_LOCAL::sized(standardFont, 10)),
    });
}

PdfOutcome radiologyLabelPdf(const RadiologyStudy& study) {
    const auto fonts = PrintFonts::load();
    PdfDocument document(QStringLiteral("Radiology label"));
    // The fonts come in at size 10; build sets the size again for each text, 9 for the patient's
    // row and 10 for the others.
    document.addPage(PageFormat::label(), RadOrderPrint{studyPatient(study), study, fonts->regular(10), fonts->standard(10)}.build());
    return document.save();
}

QCoro::Task<PrintAttempt> printRadiologyLabel(RadiologyStudy study) {
    co_return co_await printDocument(QStringLiteral("radiology-label"), radiologyLabelPdf(study));
}

} // namespace his::print
