/*
 * Holds the state of the payment desk for one invoice and derives its amounts. start() sets off
 * the invoice and the patient; an invoice that arrives sets off the diagnosis, the lines and, when
 * paid, the ebarimt, and the lines in turn set off the id lookup. Each load has its own slot, so
 * repeating one does not discard the others' replies. The amounts depend on both the invoice and
 * the diagnosis, so recompute() runs after either is stored and before changed().
 */
#include "core/billing/payment_order_provider.h"

#include "core/base/string_extensions.h"
#include "core/billing/billing_repos.h"
#include "core/erp/account_repo.h"
#include "core/erp/odoo_repo.h"
#include "core/net/ids_map.h"
#include "core/orders/emd_repo.h"
#include "core/patient/patient_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

} // namespace HIS_LOCAL
} // namespace

// A null emdRepo selects the shared instance. Nothing is requested here, which lets the owner
// connect to the signals before calling start().
PaymentOrderProvider::PaymentOrderProvider(std::optional<std::string> visitId, std::int64_t id,
                                           std::optional<std::string> patientId, std::optional<std::string> paymentType,
                                           EmdRepo* emdRepo, QObject* parent)
    : QObject(parent), emdRepo_(emdRepo ? *emdRepo : EmdRepoImpl::instance()), visitId_(std::move(visitId)), id_(id),
      patientId_(std::move(patientId)), paymentType_(std::move(paymentType)) {}

void PaymentOrderProvider::start() {
    (void)getInvoice();
    (void)getPatient();
}

// Rebuilds the inputs from whatever has arrived so far, so the invoice and the diagnosis may come
// in either order. Without an invoice its three inputs keep their defaults, and the claim is null
// until a diagnosis is stored.
void PaymentOrderProvider::recompute() {
    DeskInputs inputs;
    if (invoice_) {
        inputs.amountTotal = invoice_->amountTotal();
        inputs.amountResidual = invoice_->amountResidual();
        inputs.paymentsWidget = invoice_->invoicePaymentsWidget();
    }
    inputs.claim = emdDiagnosis_ ? &*emdDiagnosis_ : nullptr;
    inputs.insurancePayment = insurancePayment_;
    amounts_ = deskAmounts(inputs);
}

QCoro::Task<void> PaymentOrderProvider::getInvoice() {
    const LoadSlot::Ticket ticket = invoiceSlot_.begin();
    auto reply = co_await AccountRepoImpl::instance().getInvoice(id_);
    if (!ticket) co_return;
    // On failure only this flag changes; an invoice read earlier stays in place and the follow-up
    // loads are not started.
    invoiceMissing_ = !reply.isSuccess || !reply.result;
    if (invoiceMissing_) {
        emit changed();
        co_return;
    }
    invoice_ = std::move(*reply.result);
    recompute();
    (void)fetchDiagnosis();
    if (invoice_->paymentState() == "paid") (void)getEbarimt();
    // Emitted without waiting for the loads around it, so the desk can show the invoice first;
    // each of them emits changed() itself when it has stored its reply.
    emit changed();
    (void)getInvoiceLines();
}

QCoro::Task<void> PaymentOrderProvider::getInvoiceLines() {
    if (!invoice_) co_return;
    const LoadSlot::Ticket ticket = linesSlot_.begin();
    auto reply = co_await AccountRepoImpl::instance().getInvoiceLines(invoice_->invoiceLineIds());
    // An empty list is treated like a failed reply: the earlier lines stay and no signal is sent.
    if (!ticket || !reply.isSuccess || !reply.result || reply.result->empty()) co_return;
    invoiceLines_ = std::move(*reply.result);
    (void)getOrderDetailIds();
    emit linesChanged();
    emit changed();
}

QCoro::Task<void> PaymentOrderProvider::getOrderDetailIds() {
    const LoadSlot::Ticket ticket = idsSlot_.begin();
    std::vector<std::int64_t> lineIds;
    lineIds.reserve(invoiceLines_.size());
    for (const auto& line : invoiceLines_) lineIds.push_back(StringExtensions::toInt(line.id.value_or(std::string())));
    CreateBodyHisIds body(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::move(lineIds));
    auto reply = co_await OdooRepoImpl::instance().getHisIds(std::move(body));
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    std::map<std::int64_t, std::string> ids;
    // JSON keys are text, so the ERP ids are converted back to numbers, and entries whose value is
    // not a string are dropped: {"41": "a7", "42": null} leaves only 41 with "a7". The map is
    // built aside and then replaces the old one whole, so ids of former lines do not linger.
    for (const auto& [erpId, hisId] : reply.result->orderDetails().items()) {
        if (!hisId.is_string()) continue;
        ids.emplace(StringExtensions::toInt(erpId), hisId.get<std::string>());
    }
    orderDetailIds_ = std::move(ids);
    emit changed();
}

QCoro::Task<void> PaymentOrderProvider::getEbarimt() {
    const LoadSlot::Ticket ticket = ebarimtSlot_.begin();
    auto reply = co_await EBarimtRepo::findByIdEbarimt(id_);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    ebarimt_ = std::move(*reply.result);
    emit changed();
}

QCoro::Task<void> PaymentOrderProvider::fetchDiagnosis() {
    if (!HIS_LOCAL::hasText(visitId_)) co_return;
    const LoadSlot::Ticket ticket = diagnosisSlot_.begin();
    auto reply = co_await emdRepo_.getEmdDiagnosis(*visitId_);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    std::optional<Money> payment;
    // The payment has three states: none when the diagnosis does not allow the call, a default
    // Money when the call brought nothing, otherwise the amount received.
    if (reply.result->canCallGetPayment()) {
        payment = co_await emdRepo_.getPayment(reply.result->id.value_or(std::string()));
        // The second await needs its own check, since a newer load may have begun meanwhile. The
        // diagnosis is stored only after this point, so recompute() never pairs it with the
        // payment of another one.
        if (!ticket) co_return;
        if (!payment) payment = Money();
    }
    emdDiagnosis_ = std::move(*reply.result);
    insurancePayment_ = payment;
    recompute();
    emit changed();
}

QCoro::Task<void> PaymentOrderProvider::getPatient() {
    if (!HIS_LOCAL::hasText(patientId_)) co_return;
    const LoadSlot::Ticket ticket = patientSlot_.begin();
    auto reply = co_await PatientRepoImpl::instance().getPatient(*patientId_);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    patient_ = std::move(*reply.result);
    emit changed();
}

QCoro::Task<void> PaymentOrderProvider::confirmInvoice() {
    const LoadSlot::Ticket ticket = confirmSlot_.begin();
    auto reply = co_await AccountRepoImpl::instance().confirmInvoice(id_);
    if (!ticket || !reply.isSuccess) co_return;
    // The confirm reply is not applied itself; the invoice is read again instead. Awaiting that
    // read means the task ends after the invoice reply is handled, though lines and diagnosis may
    // still be loading.
    co_await getInvoice();
}

void PaymentOrderProvider::setEBarimt(EBarimt ebarimt) {
    ebarimt_ = std::move(ebarimt);
    emit changed();
}

void PaymentOrderProvider::completedEmd() {
    if (!emdDiagnosis_) return;
    // Marks only the local copy; the next diagnosis that is fetched successfully replaces it, mark
    // included.
    emdDiagnosis_->isComplete = true;
    emit changed();
}

} // namespace his

#include "moc_payment_order_provider.cpp"
