#pragma once

// The printed summary of one outpatient visit: who and when, the diagnoses, complaint,
// examination, notes and advice, the chosen pictures and the drug treatment; and the report form
// of an imaging study. Either goes into an A4 flow of at most ten pages framed by the hospital
// header and the record footers.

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
#include "core/radiology/radiology_records.h"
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

// The report form of an imaging study: the ordered service's name, three columns (the patient;
// who sent the study, when and for which diagnosis; who examined it, left to be written by hand)
// and the study's pictures, each 153 pt wide.
struct ImagingReportPrint {
    TextStyle fontRegular;  // size and cut are set per text
    TextStyle fontBold;
    std::optional<Patient> patient;
    RadiologyStudy study;
    QString diagnosisCode;
    std::vector<QImage> images;  // a null image takes no space

    Els blocks() const;
    El build() const { return column(blocks(), CrossAlign::center); }
};

inline constexpr int kVisitRecordPageLimit = 10;

// The record in its flow, drawn with this job's fonts (those of `record` are replaced): the header
// with the organization and its logo (null: none) and the footers on every page;
// `radiologyStudy` adds the radiology dates to the footer.
PdfOutcome visitRecordPdf(const EmrPrint& record, const std::optional<Organization>& organization, const QImage& logo,
                          bool radiologyStudy = false);
// The imaging report form in the same frame, with the radiology dates in the footer.
PdfOutcome imagingReportPdf(const ImagingReportPrint& form, const std::optional<Organization>& organization,
                            const QImage& logo);

// The diagnosis code of a diagnosis text: the part before the first " - " (the whole text
// without one).
QString diagnosisCodeOf(const QString& diagnosis);

// The text of one drug line of the treatment: its Rp text and its use.
QString visitDrugLineText(const PrescriptionDetails& line);

} // namespace his::print
