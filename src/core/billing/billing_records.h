#pragma once

// Billing records.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/json_record.h"
#include "core/base/money.h"
#include "core/base/wire_enum.h"
#include "core/directory/practitioner.h"
#include "core/orders/order_records.h"
#include "core/patient/patient.h"

namespace his {

// A payment's "status".
enum class PaymentState { Unknown, Pending, Paid };
HIS_WIRE_ENUM(PaymentState, {PaymentState::Pending, "PENDING"}, {PaymentState::Paid, "PAID"});

// A payment's "paymentMethod".
enum class PaymentMethod { Unknown, Qpay, Cash };
HIS_WIRE_ENUM(PaymentMethod, {PaymentMethod::Qpay, "QPAY"}, {PaymentMethod::Cash, "CASH"});

// A payment order's "status".
enum class PaymentOrderStatus { Unknown, Paid, Unpaid };
HIS_WIRE_ENUM(PaymentOrderStatus, {PaymentOrderStatus::Paid, "PAID"}, {PaymentOrderStatus::Unpaid, "UNPAID"});

// A payment the hospital server keeps: a QR or card-terminal payment of an ERP invoice.
struct Payment : BaseTableVoid {
    HIS_RECORD(Payment, BaseTableVoid)
    std::optional<std::string> paymentNumber;
    std::optional<std::string> patientId;
    std::optional<std::int64_t> invoiceId;
    std::optional<std::string> status;  // "PAID" once paid
    std::optional<std::string> paymentMethod;  // "QPAY", "CREDIT_CARD"
    std::optional<bool> paid;
    std::optional<Money> amount;
    std::optional<std::string> paidDate;
    std::optional<std::string> cancelDate;
    std::optional<std::string> statusHistory;

    // Paid: its paid flag is set and its status is "PAID".
    bool isPaid() const;
};

// The account payment of an invoice's amount through a QR or a card terminal.
struct PatientPaymentDetailCreateBody : BaseBody {
    HIS_BODY(PatientPaymentDetailCreateBody, BaseBody)
    std::optional<Money> amount;  // written as a real
    std::optional<std::string> paymentMethod;
    std::optional<std::string> posType;
    std::optional<std::string> traceNumber;
    std::optional<std::string> response;  // the terminal's answer as JSON text
    std::optional<std::int64_t> invoiceId;
    std::optional<std::string> patientId;
};

// The server's answer to an account payment: its id and the payment service's answer, which
// arrives as JSON text of a map and is kept decoded.
struct PaymentAccountCreateResponse : BaseBody {
    HIS_RECORD(PaymentAccountCreateResponse, BaseBody)
    std::optional<std::string> id;
    std::optional<Json> response;
    // The text under the key of the response map; none when absent or not a text.
    std::optional<std::string> responseText(const char* key) const;
};

// The electronic tax receipt of an ERP invoice, as the hospital server keeps it.
struct EBarimt : BaseTableVoid {
    HIS_RECORD(EBarimt, BaseTableVoid)
    std::optional<std::string> ddtd;  // the receipt's number on the tax service
    std::optional<std::string> lottery;
    std::optional<std::string> qrData;
    std::optional<std::string> patientId;
    std::optional<std::int64_t> invoiceId;
    // The buyer organisation; both absent for a person.
    std::optional<std::string> merchantRegno;
    std::optional<std::string> merchantName;
    std::optional<std::string> invoiceNumber;
    std::optional<std::string> sequenceNumber;
    std::optional<Money> totalAmount;
    std::optional<Money> vatAmount;
    std::optional<std::string> status;  // "sent" or "cancelled"
    std::optional<Patient> patient;

    // A receipt of an organisation: both its register number and its name are known.
    bool isCompany() const { return merchantRegno && merchantName; }
    // The derived "type" of the writer: "Байгууллага" for an organisation, else "Хувь хүн".
    std::string type() const;
    // The translation key of the writer's kind: "Organization" or "Individual".
    const char* typeKey() const { return isCompany() ? "Organization" : "Individual"; }
};

// One line of a billing-service invoice; "sourceId" names the ordered service (order detail) it
// bills.
struct InvoiceDetail : BaseTableVoid {
    HIS_RECORD(InvoiceDetail, BaseTableVoid)
    std::optional<std::string> invoiceId;
    std::optional<std::string> sourceId;
    std::optional<std::string> serviceId;
    std::optional<std::int64_t> quantity;
    std::optional<Money> unitPrice;
    std::optional<Money> totalAmount;
    std::optional<std::string> serviceName;
    std::optional<std::string> serviceCode;
    std::optional<std::string> sourceType;
};

// The hospital server's own invoice of a patient (not the ERP's), with its lines and the payments
// made on it. Its writer adds "qpay" and "cash": what the paid payments of each method came to.
struct Invoice : BaseTableVoid {
    HIS_RECORD(Invoice, BaseTableVoid)
    std::optional<std::string> invoiceDate;  // as sent
    std::optional<std::string> invoiceNumber;
    std::optional<std::string> expiredDate;
    std::optional<std::string> dueDate;
    std::optional<std::string> status;
    std::optional<std::string> paymentStatus;
    std::optional<std::string> rejectReason;
    std::optional<std::string> notes;
    std::optional<Money> totalAmount;
    std::optional<Money> vatAmount;
    std::optional<Money> dueAmount;
    std::optional<std::string> sequenceNumber;
    std::optional<std::string> patientId;
    std::optional<Patient> patient;
    std::vector<InvoiceDetail> details;    // empty when absent
    std::vector<Payment> payments;         // empty when absent
    std::vector<OrderDetails> orderDetails;  // never read: empty on a record read from the server

    // The sum of the paid payments of the method; none when no paid payment of it has an amount.
    std::optional<Money> paidAmount(PaymentMethod method) const;
};

// A patient's order to pay a set of billing-service invoices, with the payments made against it,
// its electronic tax receipt and the cashier who handled it.
struct PaymentOrder : BaseTableVoid {
    HIS_RECORD(PaymentOrder, BaseTableVoid)
    std::optional<std::string> expiredDate;  // the text the server sends, not read as a date
    std::optional<Money> totalAmount;
    std::optional<std::string> patientId;
    std::optional<std::string> status;  // "PAID", "UNPAID", or another state as spelled
    std::vector<Invoice> invoices;  // empty when absent
    std::vector<Payment> payments;  // empty when absent
    std::optional<EBarimt> ebarimt;
    std::optional<Patient> patient;
    std::optional<Practitioner> practitioner;  // the cashier
};

// The receipt asked for an invoice; the register number of the buyer organisation, empty for a
// person.
struct CreateBodyEbarimt : BaseBody {
    HIS_BODY(CreateBodyEbarimt, BaseBody)
    std::optional<std::int64_t> invoiceId;
    std::optional<std::string> merchantRegno;
};

// The registered name of an organisation, looked up by its register number.
struct EBarimtMerchantInfo : BaseBody {
    HIS_RECORD(EBarimtMerchantInfo, BaseBody)
    std::optional<std::string> name;
};

// One refunded ordered service of a refund request.
struct RefundItem : BaseTableVoid {
    HIS_RECORD(RefundItem, BaseTableVoid)
    std::optional<std::int64_t> quantity;
    std::optional<Money> refundUnitPrice;
    std::optional<std::string> orderDetailId;
    std::optional<std::string> refundId;
    std::optional<OrderDetails> orderDetail;  // read when present; the detail screen fills it
};

// A request to give a patient's money back for ordered services. Its writer leaves
// "refundItems" out when there are none.
struct Refund : BaseTableVoid {
    HIS_RECORD(Refund, BaseTableVoid)
    std::optional<std::string> refundDate;  // as sent
    std::optional<Money> refundTotalAmount;
    // "pending", "approved", "precessed" (so spelled), "rejected", "failed", "cancelled" or another
    std::optional<std::string> status;
    std::optional<std::string> reason;
    std::optional<Patient> patient;
    std::vector<RefundItem> refundItems;  // empty when absent
};

} // namespace his
