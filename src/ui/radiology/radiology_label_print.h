#pragma once

// The label of a radiology study on a page of its own size: the patient, the ordered
// examination and when the study was made.

#include <optional>

#include <QCoroTask>

#include "core/patient/patient.h"
#include "core/radiology/radiology_records.h"
#include "ui/common/print/print_service.h"

namespace his::print {

struct RadOrderPrint {
    std::optional<Patient> patient;
    RadiologyStudy study;
    TextStyle font;          // the regular font
    TextStyle standardFont;  // the builder's default font, for the time

    El build() const;
};

// The study's label; the patient is the study's own.
PdfOutcome radiologyLabelPdf(const RadiologyStudy& study);
QCoro::Task<PrintAttempt> printRadiologyLabel(RadiologyStudy study);

// The study's patient; nothing when it has none.
std::optional<Patient> studyPatient(const RadiologyStudy& study);

} // namespace his::print
