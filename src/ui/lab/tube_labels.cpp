/*
 * Turns order lines or a single barcode into a PDF of tube labels and sends it to print. For order
 * lines, specimenLabelOrders() first reduces them to one per specimen, and each remaining line
 * becomes a LabBarcodePrint. labelsPdf() then builds one page from each label. The print
 * coroutines pass the resulting outcome, failed or not, to printDocument().
 */
#include "ui/lab/tube_labels.h"

#include <map>

#include "ui/common/print/code128.h"
#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

QString q(const std::string& value) { return QString::fromStdString(value); }

// The order's test type, sample kind and tube names; "" for each one it lacks.
std::string typeName(const LabMainOrder& line) {
    return line.service && line.service->type ? line.service->type->nameMn.value_or("") : std::string();
}
std::string sampleName(const LabMainOrder& line) {
    return line.service && line.service->sample ? line.service->sample->nameMn.value_or("") : std::string();
}
std::string tubeName(const LabMainOrder& line) {
    return line.service && line.service->tube ? line.service->tube->name.value_or("") : std::string();
}

// Works on its own copy, so the caller's style keeps its size.
TextStyle sized(TextStyle style, qreal size) {
    style.size = size;
    return style;
}

PdfOutcome labelsPdf(const std::vector<LabBarcodePrint>& labels) {
    PdfDocument document(QStringLiteral("Specimen labels"));
    for (const LabBarcodePrint& label : labels) {
        El page = label.build();
        // One label that cannot be built fails the whole document, so no partial set of labels is
        // produced.
        if (!page) return PdfOutcome::failed(QStringLiteral("Print_barcode_invalid"));
        document.addPage(PageFormat::label(), std::move(page));
    }
    return document.save();
}

} // namespace HIS_LOCAL
} // namespace

PdfOutcome specimenLabelsPdf(const std::vector<LabMainOrder>& lines, const std::optional<Patient>& patient) {
    const auto fonts = PrintFonts::load();
    std::vector<LabBarcodePrint> labels;
    for (const LabMainOrder& line : specimenLabelOrders(lines))
        labels.push_back(LabBarcodePrint{orderBarcode(line), patient, line, fonts->regular(8)});
    return HIS_LOCAL::labelsPdf(labels);
}

PdfOutcome barcodeLabelPdf(const QString& barcode) {
    const auto fonts = PrintFonts::load();
    // Without a patient or an order, the label's other texts are empty and only the barcode and
    // print time are filled.
    return HIS_LOCAL::labelsPdf({LabBarcodePrint{barcode, std::nullopt, std::nullopt, fonts->regular(8)}});
}


QString orderBarcode(const LabMainOrder& line) { return HIS_LOCAL::q(line.barcode.value_or("")); }

El LabBarcodePrint::build() const {
    // An empty code has no bars: its label keeps the blank box, the empty text and the print time.
    const Code128 code = barcode.isEmpty() ? Code128{} : Code128::encode(barcode);
    // A missing pattern is an error only for a barcode that has text.
    if (!barcode.isEmpty() && !code.pattern) return nullptr;
    const TextStyle s = HIS_LOCAL::sized(font, 8);
    const QString type = labOrder ? HIS_LOCAL::q(HIS_LOCAL::typeName(*labOrder)).toLower() : QString();
    // Missing values become empty texts rather than being left out, and the blank box is as large
    // as the bars, 100 by 30.
    return column({
        text(type, s),
        row({text(HIS_LOCAL::q(patient ? patient->nationalityId.value_or("") : ""), s), hgap(3),
             text(ageAndGenderText(patient), s), hgap(3),
             text(HIS_LOCAL::q(patient ? patient->nameSm() : ""), s)},
            MainAlign::start, CrossAlign::center),
        code.pattern ? bars(*code.pattern, 100, 30) : sizedBox(100, 30),
        text(barcode, HIS_LOCAL::sized(font, 10)),
        text(printNow("yyyy-MM-dd HH:mm:ss"), HIS_LOCAL::sized(font, 8)),
    });
}

// Lines with barcodes 1, 2, 1 and otherwise equal names give the keys 1, 2. The third line
// replaces the first in the map, so the result is the third line, then the second.
std::vector<LabMainOrder> specimenLabelOrders(const std::vector<LabMainOrder>& lines) {
    std::vector<std::string> keys;
    // Sorted by key, so the separate list of keys holds the order of first appearance. The
    // pointers refer into lines, which outlives the map.
    std::map<std::string, const LabMainOrder*> byKey;
    for (const LabMainOrder& line : lines) {
        const std::string key = line.barcode.value_or("") + "-" + HIS_LOCAL::sampleName(line) + "-" +
                                HIS_LOCAL::typeName(line) + "-" + HIS_LOCAL::tubeName(line);
        if (!byKey.count(key)) keys.push_back(key);
        byKey[key] = &line;
    }
    std::vector<LabMainOrder> chosen;
    // Lines without a barcode were grouped like the others and are dropped here.
    for (const std::string& key : keys)
        if (!orderBarcode(*byKey[key]).isEmpty()) chosen.push_back(*byKey[key]);
    return chosen;
}


// The arguments are taken by value so that the coroutine owns them and does not depend on the
// caller's objects.
QCoro::Task<PrintAttempt> printSpecimenLabels(std::vector<LabMainOrder> lines, std::optional<Patient> patient) {
    co_return co_await printDocument(QStringLiteral("specimen-labels"), specimenLabelsPdf(lines, patient));
}

QCoro::Task<PrintAttempt> printBarcodeLabel(QString barcode) {
    co_return co_await printDocument(QStringLiteral("barcode-label"), barcodeLabelPdf(barcode));
}

} // namespace his::print
