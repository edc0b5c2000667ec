#pragma once

// The e-receipt on the 80 mm roll: the hospital's header with the patient and the visit, the
// invoice's services and payments, the cashier, the receipt's QR code and, for a person, the
// lottery number; the feedback address as a second QR code when the environment names one.

#include <optional>
#include <vector>

#include <QCoroTask>
#include <QImage>
#include <QString>

#include "core/appointment/appointment.h"
#include "core/billing/billing_records.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/erp/odoo_records.h"
#include "core/patient/patient.h"
#include "ui/common/print/print_service.h"

namespace his {
class PaymentOrderProvider;
}

namespace his::print {

class PrintFonts;

// Everything one receipt print reads, gathered before the page is made.
struct EBarimtPrintInputs {
    EBarimt receipt;
    std::optional<AccountMove> invoice;
    std::vector<AccountMoveLine> invoiceLines;
    std::optional<Patient> patient;
    std::optional<Practitioner> cashier;
    QString diagnosis;
    std::optional<Appointment> appointment;  // the visit's first
    std::optional<Organization> organization;
    QImage logo;          // null: none
    QString feedbackUrl;  // empty: no feedback code
};

struct EBarimtHeaderPrint {
    const EBarimt* receipt = nullptr;
    const PrintFonts* fonts = nullptr;
    std::optional<Patient> patient;
    QImage logo;
    std::optional<Organization> organization;
    QString diagnosis;
    std::optional<Appointment> appointment;

    El build() const;
};

struct EBarimtPrint {
    const AccountMove* invoice = nullptr;  // may be null: no amounts
    const std::vector<AccountMoveLine>* invoiceLines = nullptr;
    const EBarimt* receipt = nullptr;
    const PrintFonts* fonts = nullptr;
    std::optional<Practitioner> cashier;
    QString feedbackUrl;
    QImage receiptCode;   // the QR of the receipt's "qrData"
    QImage feedbackCode;  // the QR of the feedback address; null without one

    El build() const;
};

// The one-page receipt. A receipt without "qrData", or a code zint cannot make, gives no
// document; `error` then tells why.
PdfOutcome ebarimtPdf(const EBarimtPrintInputs& inputs, QString* error = nullptr);

// The desk's side of a print: the receipt with the desk's invoice, lines and patient.
EBarimtPrintInputs deskPrintInputs(const PaymentOrderProvider& desk, EBarimt receipt);

// Gathers the rest (the cashier, the visit's primary diagnosis and first appointment, the logged
// organization and its logo, FEEDBACK_URL), makes the page and prints it on the workstation's
// "EBARIMT_PRINTER", or through the print dialog when none is set. A page that cannot be made
// prints nothing and writes "Error processing image: " and the reason to the log; nothing is
// answered then.
QCoro::Task<std::optional<PrintAttempt>> printEbarimt(EBarimtPrintInputs inputs, std::string visitId);

} // namespace his::print
