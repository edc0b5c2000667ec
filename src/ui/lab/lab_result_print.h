#pragma once

// The laboratory-result document: the identification header, then for every specimen with result
// lines its type, analyser and sample, the table of results and who collected, analysed and
// confirmed it. At most 100 A4 pages.

#include <optional>

#include <QCoroTask>
#include <QImage>

#include "core/directory/organization.h"
#include "core/lab/specimen.h"
#include "core/patient/patient.h"
#include "ui/common/print/print_service.h"

namespace his::print {

class PrintFonts;

struct LabResultHeaderPrint {
    const LabOrderResult* result = nullptr;
    std::optional<Patient> patient;
    const PrintFonts* fonts = nullptr;
    QImage logo;
    std::optional<Organization> organization;

    El build() const;
};

inline constexpr int kLabResultPageLimit = 100;

// `logo` is the organization's logo, null for none; `organization` the logged organization.
PdfOutcome labResultPdf(const LabOrderResult& result, const std::optional<Patient>& patient, const QImage& logo,
                        const std::optional<Organization>& organization);
// Makes the document with the logged organization and its logo (fetched here; none when there is
// none or it cannot be fetched) and prints it.
QCoro::Task<PrintAttempt> printLabResult(LabOrderResult result, std::optional<Patient> patient);

} // namespace his::print
