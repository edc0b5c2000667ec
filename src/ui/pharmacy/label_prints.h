#pragma once

// The drug label stuck on a prepared dose, one a page; the specimen labels are the shared ones.

#include <optional>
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

// One label page per drug line.
PdfOutcome drugLabelsPdf(const std::optional<Patient>& patient, const std::vector<PrescriptionDetails>& lines,
                         const Person& printedBy);

QCoro::Task<PrintAttempt> printDrugLabels(std::optional<Patient> patient, std::vector<PrescriptionDetails> lines,
                                          Person printedBy);

} // namespace his::print
