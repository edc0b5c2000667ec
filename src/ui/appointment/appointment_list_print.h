#pragma once

// A patient's appointments in English: the patient's identity above a bordered table of date,
// time, care provider and remarks. An A4 flow of at most ten pages.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/appointment/appointment.h"
#include "core/patient/patient.h"
#include "ui/common/print/print_service.h"

namespace his::print {

struct AppointmentsPrintHeader {
    Patient patient;
    TextStyle font;  // the regular font

    El build() const;
};

struct AppointmentsPrint {
    std::vector<Appointment> appointments;
    TextStyle fontRegular;
    TextStyle fontBold;

    El build() const;
};

inline constexpr int kAppointmentListPageLimit = 10;

PdfOutcome appointmentListPdf(const Patient& patient, const std::vector<Appointment>& appointments);
// Fetches the patient first; when it cannot be fetched the list is printed under an empty header.
QCoro::Task<PrintAttempt> printAppointmentList(std::string patientId, std::vector<Appointment> appointments);

} // namespace his::print
