/*
 * Lays out a patient's appointments as a PDF and hands it to printing. printAppointmentList()
 * fetches the patient, appointmentListPdf() builds header and table as elements, places them in
 * one flow and saves the document, and printDocument() takes the outcome. The two structs hold
 * copies of what they draw, and their build() methods change nothing in them.
 */
#include "ui/appointment/appointment_list_print.h"

#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/patient/patient_repo.h"
#include "ui/common/print/print_fonts.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

QString q(const std::string& value) { return QString::fromStdString(value); }

// An unset number becomes empty text, not 0, so a missing value can't be read as a real one.
QString number(const std::optional<std::int64_t>& value) { return value ? QString::number(*value) : QString(); }

// Date and time columns both come from the slot's start, told apart by the pattern; a booking
// without a slot leaves both cells empty.
QString slotText(const Appointment& appointment, const char* pattern) {
    if (!appointment.appointmentSlot) return {};
    return q(DateTimeFormatting::toStringFormatted(appointment.appointmentSlot->startDateTime, pattern));
}

El emptyBox() { return sizedBox(0, 0); }

} // namespace HIS_LOCAL
} // namespace

El AppointmentsPrintHeader::build() const {
    TextStyle s = font;
    s.size = 14;
    s = s.spaced(0.1);
    const QString birth = patient.birthdate ? HIS_LOCAL::q(DateTimeFormatting::formatPattern(*patient.birthdate, "dd MMM yyyy"))
                                            : QString();
    const std::optional<AgeDuration>& age = patient.ageDuration;
    // The letters are printed even where a number is unset: 34 years and 2 months without days
    // reads "Age 34Y 2M D".
    const QString ageText = QStringLiteral("Age ") + HIS_LOCAL::number(age ? age->years : std::nullopt) + QStringLiteral("Y ") +
                            HIS_LOCAL::number(age ? age->months : std::nullopt) + QStringLiteral("M ") +
                            HIS_LOCAL::number(age ? age->days : std::nullopt) + QStringLiteral("D");
    return column({row({text(QStringLiteral("Appointment list"), s), text(QStringLiteral("HN"), s),
                        text(HIS_LOCAL::q(patient.getNameWithTitle()), s)},
                       MainAlign::spaceBetween, CrossAlign::end),
                   row({HIS_LOCAL::emptyBox(), HIS_LOCAL::emptyBox(), HIS_LOCAL::emptyBox(),
                        text(QStringLiteral("DOB ") + birth, s), text(ageText, s)},
                       MainAlign::spaceBetween, CrossAlign::end)},
                  CrossAlign::center);
}

El AppointmentsPrint::build() const {
    TextStyle heading = fontBold;
    heading.size = 10;
    TextStyle cell = fontRegular;
    cell.size = 8;
    std::vector<Els> rows;
    Els first;
    for (const char* title : {"Date", "Time", "Care provider / Resource", "Remarks"})
        first.push_back(text(QString::fromUtf8(title), heading));
    rows.push_back(std::move(first));
    for (const Appointment& appointment : appointments) {
        // The cells must follow the order of the titles above. Bookings are printed in the order
        // given, and an empty list leaves the title row alone.
        rows.push_back({text(HIS_LOCAL::slotText(appointment, "dd MMMM yyyy"), cell),
                        text(HIS_LOCAL::slotText(appointment, "HH:mm"), cell),
                        text(HIS_LOCAL::q(appointment.organization ? appointment.organization->name.value_or("") : ""), cell),
                        text(HIS_LOCAL::q(appointment.getNotes()), cell)});
    }
    // Four equal columns across the page (120 pt each would run 3 pt into the margin).
    return table(std::move(rows), TableStyle{{1, 1, 1, 1}, 1, 0, {}});
}

PdfOutcome appointmentListPdf(const Patient& patient, const std::vector<Appointment>& appointments) {
    const auto fonts = PrintFonts::load();
    Flow flow;
    flow.maxPages = kAppointmentListPageLimit;
    flow.content = {AppointmentsPrintHeader{patient, fonts->regular(14)}.build(), vgap(10),
                    AppointmentsPrint{appointments, fonts->regular(8), fonts->bold(10)}.build()};
    PdfDocument document(QStringLiteral("Appointment list"));
    document.addFlow(std::move(flow));
    return document.save();
}

// Both arguments are taken by value because the coroutine still needs them after the wait, when
// the caller's own may be gone.
QCoro::Task<PrintAttempt> printAppointmentList(std::string patientId, std::vector<Appointment> appointments) {
    const auto reply = co_await PatientRepoImpl::instance().getPatient(patientId);
    Patient patient;
    if (reply.isSuccess && reply.result) patient = *reply.result;
    else diag::print("The patient of the appointment list could not be fetched: " + patientId);
    co_return co_await printDocument(QStringLiteral("appointment-list"), appointmentListPdf(patient, appointments));
}

} // namespace his::print
