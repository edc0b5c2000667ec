#pragma once

// The admission band of an inpatient, on a page of its own size with 4 pt margins: name,
// register number and date, the hospital's logo and the ward or room.

#include <optional>

#include <QCoroTask>
#include <QImage>

#include "core/directory/location.h"
#include "core/inpatient/inpatient_records.h"
#include "core/patient/patient.h"
#include "ui/common/print/print_service.h"

namespace his::print {

struct IpdAdmissionPrint {
    std::optional<Patient> patient;
    std::optional<Location> location;
    QImage logo;          // null: none
    QString printedDate;  // "yyyy-MM-dd"
    TextStyle font;       // the bold font

    El build() const;
};

// The band of a queue entry: its patient and location, today's date.
PdfOutcome admissionBandPdf(const AdmissionQueue& entry, const QImage& logo);
QCoro::Task<PrintAttempt> printAdmissionBand(AdmissionQueue entry, QImage logo = {});

} // namespace his::print
