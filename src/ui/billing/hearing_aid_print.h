#pragma once

// The sale and warranty form handed over with a hearing aid, one A4 page in Mongolian. Printed
// after the patient-type dialog of the sale has been confirmed.

#include <array>
#include <optional>

#include <QByteArray>
#include <QCoroTask>
#include <QImage>

#include "core/orders/order_records.h"
#include "core/patient/patient.h"
#include "ui/common/print/print_service.h"

namespace his::print {

// What the patient-type dialog answers, with its defaults.
struct PatientTypeAnswer {
    std::optional<QByteArray> photo;
    QString patientCategory = QStringLiteral("Бусад иргэн");
    QString batteryType = QStringLiteral("10");
    std::array<bool, 4> accessories{};  // instruction book, box, battery, control card
    QString batteryCount;
    QString insuranceAmount;

    // Read from the dialog's answer ("photo" as Base64 text, "patientCategory", "batteryType",
    // "accessories" as four flags, "batteryCount", "insuranceAmount"); a missing or mistyped
    // entry keeps its default.
    static PatientTypeAnswer fromJson(const Json& answer);
};

struct ZarnHearingAidPrint {
    TextStyle fontRegular;
    TextStyle fontBold;
    Patient patient;
    OrderDetails orderDetail;  // "service" → "name", "quantity", "totalAmount"
    PatientTypeAnswer answer;
    QImage logo;  // null: none

    El build() const;
};

PdfOutcome hearingAidPdf(const Patient& patient, const OrderDetails& line, const PatientTypeAnswer& answer,
                         const QImage& logo);
// Asks the patient-type dialog about the line's patient, then prints with the organization's
// logo (none when it has no picture). Closing the dialog without an answer, or a line without a
// patient, prints nothing (no status).
QCoro::Task<PrintAttempt> printHearingAidSale(OrderDetails line);

} // namespace his::print
