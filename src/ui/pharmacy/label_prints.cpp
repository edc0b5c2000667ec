/*
 * Turns drug lines into a PDF with one label page per line and hands the outcome to the print
 * service. The form for a single patient pairs that patient with each line and then goes through
 * the same page loop, so both give the same label.
 */
#include "ui/pharmacy/label_prints.h"

#include "core/base/date_extensions.h"
#include "core/pharmacy/prescription_print_lines.h"
#include "core/store/status_tables.h"
#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

QString q(const std::string& value) { return QString::fromStdString(value); }

// A missing patient, gender or map entry gives an empty text, so the label can still be laid out.
QString genderLabel(const std::optional<Patient>& patient) {
    if (!patient || !patient->gender) return {};
    return genderMap().label(*patient->gender).value_or(QString());
}

QString monthDay(const std::optional<DateTime>& value) { return q(DateTimeFormatting::toStringFormatted(value, "MM.dd")); }

TextStyle sized(TextStyle style, qreal size) {
    style.size = size;
    return style;
}

} // namespace HIS_LOCAL
} // namespace

El PrescriptionTubePrint::build() const {
    const TextStyle s = HIS_LOCAL::sized(font, 8);
    // Name, nationality id and gender joined by single spaces; without a patient the three parts
    // are empty and just the two spaces remain.
    const QString who = HIS_LOCAL::q(patient ? patient->nameSm() : "") + QLatin1Char(' ') +
                        HIS_LOCAL::q(patient ? patient->nationalityId.value_or("") : "") + QLatin1Char(' ') +
                        HIS_LOCAL::genderLabel(patient);
    // The date line runs from the requested day to the stop day: 5 and 12 March read "03.05 өдрөөс
    // 03.12 хүртэл".
    return column({
        text(who, s),
        divider(),
        text(HIS_LOCAL::q(PrescriptionPrint::drugNameAndDose(prescriptionDetail)), s),
        text(HIS_LOCAL::monthDay(PrescriptionPrint::requestedDate(prescriptionDetail)) + QStringLiteral(" өдрөөс ") +
                 HIS_LOCAL::monthDay(PrescriptionPrint::stopDate(prescriptionDetail)) + QStringLiteral(" хүртэл"),
             s),
        divider(),
        text(QStringLiteral("Жор бичсэн ") + HIS_LOCAL::q(PrescriptionPrint::creatorFullName(prescriptionDetail)), s),
        text(QStringLiteral("Хэвлэсэн ") + HIS_LOCAL::q(printedBy.fullName()), s),
    });
}

PdfOutcome drugLabelsPdf(const DrugLabelLines& lines, const Person& printedBy) {
    // Loaded once and held until the document is saved, so the pages share the same fonts.
    const auto fonts = PrintFonts::load();
    PdfDocument document(QStringLiteral("Drug labels"));
    for (const auto& [patient, line] : lines)
        document.addPage(PageFormat::label(), PrescriptionTubePrint{patient, line, fonts->regular(8), printedBy}.build());
    return document.save();
}

PdfOutcome drugLabelsPdf(const std::optional<Patient>& patient, const std::vector<PrescriptionDetails>& lines,
                         const Person& printedBy) {
    DrugLabelLines labels;
    labels.reserve(lines.size());
    for (const PrescriptionDetails& line : lines) labels.emplace_back(patient, line);
    return drugLabelsPdf(labels, printedBy);
}

// The arguments are taken by value because a coroutine keeps them in its own frame: they stay
// valid across the wait even when the caller's objects are gone.
QCoro::Task<PrintAttempt> printDrugLabels(DrugLabelLines lines, Person printedBy) {
    co_return co_await printDocument(QStringLiteral("drug-labels"), drugLabelsPdf(lines, printedBy));
}

QCoro::Task<PrintAttempt> printDrugLabels(std::optional<Patient> patient, std::vector<PrescriptionDetails> lines,
                                          Person printedBy) {
    co_return co_await printDocument(QStringLiteral("drug-labels"), drugLabelsPdf(patient, lines, printedBy));
}

} // namespace his::print
