#pragma once

// The state prescription form, 85 × 215 mm: the front with the patient, up to three drug slots,
// the prescriber and the dispensing table; the back with the rules of the form, the pharmacy's
// fields and the patient's tear-off note. getPrescriptionPdf makes the document of a list.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/directory/organization.h"
#include "core/pharmacy/pharmacy_records.h"
#include "ui/common/print/pdf_document.h"

namespace his::print {

class PrintFonts;

struct PrescriptionFrontPrint {
    Prescription prescription;  // one copy: at most three lines are shown
    std::optional<std::string> prescriptionType;
    const PrintFonts* fonts = nullptr;
    std::optional<Organization> organization;
    std::string diagnosisCode;

    El build() const;
};

struct PrescriptionBackPrint {
    std::optional<std::string> prescriptionType;
    const PrintFonts* fonts = nullptr;

    El build() const;
};

// A front and a back page for every copy of every prescription (copies hold as many lines as
// their type's form allows). Each front shows the primary diagnosis code of its own visit, asked
// once per visit. An empty list makes no document.
QCoro::Task<PdfOutcome> getPrescriptionPdf(std::vector<Prescription> prescriptions);

} // namespace his::print
