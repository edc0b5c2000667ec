#pragma once

// The printed summary of one outpatient visit: who and when, the diagnoses, complaint,
// examination, notes and advice, the chosen pictures and the drug treatment. It goes into an A4
// flow of at most ten pages framed by the hospital header and the record footers.

#include <optional>
#include <vector>

#include <QImage>
#include <QStringList>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"
#include "core/pharmacy/pharmacy_records.h"
#include "ui/common/print/pdf_document.h"

namespace his::print {

struct EmrPrint {
    TextStyle fontRegular;  // size and spacing are set per text
    TextStyle fontBold;
    Patient patient;
    // "primary_diagnosis", "secondary_diagnosis", "complaint", "descriptions" (texts), "note" and
    // "advices" (lists of texts).
    Json values = Json::object();
    std::optional<DateTime> visitDate;
    std::optional<Practitioner> practitioner;
    std::vector<QImage> images;  // a null image takes no space
    QStringList base64Images;    // pictures as Base64 text
    std::vector<Prescription> prescriptions;

    // The rows one under another, so a flow can break between them.
    Els blocks() const;
    El build() const { return column(blocks()); }
};

inline constexpr int kVisitRecordPageLimit = 10;

// The record in its flow, drawn with this job's fonts (those of `record` are replaced): the header
// with the organization and its logo (null: none) and the footers on every page;
// `radiologyStudy` adds the radiology dates to the footer.
PdfOutcome visitRecordPdf(const EmrPrint& record, const std::optional<Organization>& organization, const QImage& logo,
                          bool radiologyStudy = false);

// The text of one drug line of the treatment: its Rp text and its use.
QString visitDrugLineText(const PrescriptionDetails& line);

} // namespace his::print
