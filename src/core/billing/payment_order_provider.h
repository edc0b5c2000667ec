#pragma once

// The state of the payment desk of one ERP invoice: the invoice and its lines, the patient, the
// visit's insurance claim line, the invoice's e-receipt and the hospital order details of its
// lines. The desk's page makes it; the header, the services, the payment form, the e-receipt
// panel, the return dialog and the insurance closing read it and call its operations.
//
// The loads run side by side and each stores only its own fields; the three amounts are worked
// out again from what was read after every load (deskAmounts), never adjusted in place. A reply
// that an overlapping load of the same kind overtook, or one that arrives after the desk closed,
// changes nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/money.h"
#include "core/billing/billing_records.h"
#include "core/billing/desk_amounts.h"
#include "core/erp/odoo_records.h"
#include "core/net/load_slot.h"
#include "core/orders/emd_records.h"
#include "core/patient/patient.h"

namespace his {

class EmdRepo;

class PaymentOrderProvider : public QObject {
    Q_OBJECT
public:
    // The route's values; `emdRepo` the insurance repository (EmdRepoImpl unless given).
    PaymentOrderProvider(std::optional<std::string> visitId, std::int64_t id, std::optional<std::string> patientId,
                         std::optional<std::string> paymentType, EmdRepo* emdRepo = nullptr, QObject* parent = nullptr);

    // Starts getInvoice, then getPatient, without waiting for either.
    void start();

    std::int64_t id() const { return id_; }
    const std::optional<std::string>& patientId() const { return patientId_; }
    const std::optional<std::string>& visitId() const { return visitId_; }
    const std::optional<std::string>& paymentType() const { return paymentType_; }
    // None until the invoice is read; the desk shows nothing meanwhile.
    const std::optional<AccountMove>& invoice() const { return invoice_; }
    // The last read of the invoice ended without one (and none is held).
    bool invoiceMissing() const { return invoiceMissing_ && !invoice_; }
    const std::vector<AccountMoveLine>& invoiceLines() const { return invoiceLines_; }
    const Money& amountTotal() const { return amounts_.total; }
    const Money& emdDiscountAmount() const { return amounts_.emdShare; }
    const Money& amountResidual() const { return amounts_.pay; }
    const DeskAmounts& amounts() const { return amounts_; }
    const std::optional<Patient>& patient() const { return patient_; }
    const std::optional<EmdDiagnosis>& emdDiagnosis() const { return emdDiagnosis_; }
    // The insurance's figure for a package or observation claim line, when it was asked.
    const std::optional<Money>& insurancePayment() const { return insurancePayment_; }
    const std::optional<EBarimt>& ebarimt() const { return ebarimt_; }
    // ERP invoice line id to hospital order-detail id.
    const std::map<std::int64_t, std::string>& orderDetailIds() const { return orderDetailIds_; }

    // Reads the invoice (an ERP failure shows the relay's toast, marks the invoice missing and
    // notifies), starts
    // fetchDiagnosis and, for a paid invoice, getEbarimt, notifies, then starts getInvoiceLines.
    QCoro::Task<void> getInvoice();
    // The lines of the invoice; an empty answer keeps the lines held. Then getOrderDetailIds.
    QCoro::Task<void> getInvoiceLines();
    QCoro::Task<void> getOrderDetailIds();
    QCoro::Task<void> getEbarimt();
    // The visit's claim line and, for a package or observation line, the insurance's figure; both
    // are stored together once known. A visit without a claim line changes nothing.
    QCoro::Task<void> fetchDiagnosis();
    QCoro::Task<void> getPatient();
    // Posts the invoice; once the ERP answered, reads it again.
    QCoro::Task<void> confirmInvoice();
    void setEBarimt(EBarimt ebarimt);
    // The insurance service was closed: the claim line is complete.
    void completedEmd();

signals:
    void changed();
    // The lines were replaced (just before changed()).
    void linesChanged();

private:
    void recompute();

    EmdRepo& emdRepo_;
    std::optional<std::string> visitId_;
    std::int64_t id_;
    std::optional<std::string> patientId_;
    std::optional<std::string> paymentType_;

    std::optional<AccountMove> invoice_;
    bool invoiceMissing_ = false;
    std::vector<AccountMoveLine> invoiceLines_;
    DeskAmounts amounts_;
    std::optional<Patient> patient_;
    std::optional<EmdDiagnosis> emdDiagnosis_;
    std::optional<Money> insurancePayment_;
    std::optional<EBarimt> ebarimt_;
    std::map<std::int64_t, std::string> orderDetailIds_;

    LoadSlot invoiceSlot_{this};
    LoadSlot linesSlot_{this};
    LoadSlot idsSlot_{this};
    LoadSlot ebarimtSlot_{this};
    LoadSlot diagnosisSlot_{this};
    LoadSlot patientSlot_{this};
    LoadSlot confirmSlot_{this};
};

} // namespace his
