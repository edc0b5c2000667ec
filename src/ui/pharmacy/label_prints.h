#pragma once

// The drug label stuck on a prepared dose, one a page; the specimen labels are the shared ones.

#include <optional>
#include <utility>
#include <vector>

#include <QCoroTask>

#include "core/directory/person.h"
#include "core/lab/lab_records.h"
#include "core/patient/patient.h"
#include "core/pharmacy/pharmacy_records.h"
#include "ui/common/print/print_service.h"
#include "ui/lab/tube_labels.h"

namespace his::print {

struct PrescriptionTubePrint {
    std::optional<Patient> patient;
    PrescriptionDetails prescriptionDetail;
    TextStyle font;
    Person printedBy;

    El build() const;
};

// Drug lines, each with the patient its label names (none: a blank patient line).
using DrugLabelLines = std::vector<std::pair<std::optional<Patient>, PrescriptionDetails>>;

// One label page per drug line.
PdfOutcome drugLabelsPdf(const DrugLabelLines& lines, const Person& printedBy);
// The same, every label of the one patient.
PdfOutcome drugLabelsPdf(const std::optional<Patient>& patient, const std::vector<PrescriptionDetails>& lines,
                         const Person& printedBy);

QCoro::Task<PrintAttempt> printDrugLabels(DrugLabelLines lines, Person printedBy);
QCoro::Task<PrintAttempt> printDrugLabels(std::optional<Patient> patient, std::vector<PrescriptionDetails> lines,
                                          Person printedBy);

} // namespace his::print
