#pragma once

// The Code 128 specimen label stuck on a sample tube, one label a page: for the order lines of a
// collection or for one barcode alone.

#include <optional>
#include <vector>

#include <QCoroTask>

#include "core/lab/lab_records.h"
#include "core/patient/patient.h"
#include "ui/common/print/print_service.h"

namespace his::print {

struct LabBarcodePrint {
    QString barcode;
    std::optional<Patient> patient;
    std::optional<LabMainOrder> labOrder;
    TextStyle font;

    // Nothing when zint cannot encode the barcode; an empty barcode gives a label without bars.
    El build() const;
};

// The order lines a specimen label is printed for: one per barcode, sample, test type and tube
// (the last line of a key wins, the key keeps its first place); lines without a barcode go.
std::vector<LabMainOrder> specimenLabelOrders(const std::vector<LabMainOrder>& lines);
// The barcode of an order line; "" when it has none.
QString orderBarcode(const LabMainOrder& line);

// One label page per specimen, or for one barcode. A barcode zint cannot encode makes no
// document ("Print_barcode_invalid").
PdfOutcome specimenLabelsPdf(const std::vector<LabMainOrder>& lines, const std::optional<Patient>& patient);
PdfOutcome barcodeLabelPdf(const QString& barcode);

QCoro::Task<PrintAttempt> printSpecimenLabels(std::vector<LabMainOrder> lines, std::optional<Patient> patient);
QCoro::Task<PrintAttempt> printBarcodeLabel(QString barcode);

} // namespace his::print
