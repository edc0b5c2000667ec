/*
 * Turns the choices of the return dialog into a credit note in the ERP, then into the follow-up
 * cancellations. The invoice and its lines are copied from the desk at construction and edited
 * here. returnInvoice runs makeCreditNote, which reverses the invoice, then updateAccountMove,
 * which fits the note to the lines and quantities chosen; only when both succeed are the e-receipt
 * and the order details handled. The note's id stays in the model, so a new try after a failed
 * correction continues with the same note. The model may be destroyed during a wait, so the
 * guarded pointer is tested before members are used again.
 */
#include "core/billing/return_invoice_model.h"

#include <cmath>
#include <exception>
#include <set>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/billing/billing_records.h"
#include "core/billing/billing_repos.h"
#include "core/billing/payment_order_provider.h"
#include "core/erp/account_repo.h"
#include "core/erp/erp_schema.h"
#include "core/net/reply_message.h"
#include "core/orders/order_bodies.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString exception(const QString& message) { return QStringLiteral("Exception: ") + message; }

// One field to read (built outside the coroutines, whose frames g++ cannot give a braced list).
AccountRepoImpl::Fields fields(const char* name) { return AccountRepoImpl::Fields(1, name); }

// Fifteen significant digits hide binary rounding: 2.0 gives "2" and 0.1 + 0.2 gives "0.3".
QString numberText(double value) { return QString::number(value, 'g', 15); }

// The ERP sends a linked record as [id, name], so [42, "X-ray"] gives 42; an unset link comes as
// false, which is no array and gives none.
std::optional<std::int64_t> productOf(const Json& pair) {
    if (!pair.is_array() || pair.empty()) return std::nullopt;
    return ErpRead::integerOf(&pair.front());
}

// The new wizard of a "create": its id alone or the first of a list of ids.
std::optional<std::int64_t> wizardIdOf(const std::optional<Json>& answer) {
    if (!answer) return std::nullopt;
    // Both 7 and [7] give 7. An empty list is taken as it is and fails the integer test below, so
    // front() is not called on it.
    const Json& id = answer->is_array() && !answer->empty() ? answer->front() : *answer;
    if (!id.is_number_integer()) return std::nullopt;
    return id.get<std::int64_t>();
}

std::optional<std::int64_t> lineIdOf(const std::string& id) {
    if (id.empty()) return std::nullopt;
    return ErpRead::integerFromText(id);
}

bool isWholeNumberText(const QString& text) {
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return !text.isEmpty();
}

// The e-receipt's return: DELETE of the receipt for a full return, PUT by the invoice for a
// partial one. It runs on after the dialog closed and reports only a refusal.
QCoro::Task<void> returnEbarimt(bool fullReturn, std::string receiptId, std::int64_t invoiceId) {
    // Stays false when the call throws, so a refusal and an exception end in the same message to
    // the user.
    bool done = false;
    try {
        if (fullReturn) {
            done = (co_await EBarimtRepo::remove(receiptId)).isSuccess;
        } else {
            done = (co_await EBarimtRepo::update(invoiceId)).isSuccess;
        }
    } catch (const std::exception& error) {
        diag::printError(std::string("E-receipt return failed: ") + error.what());
    }
    if (!done) Notifier::error(exception(translate("Failed to return ebarimt")));
}

// The body is taken by value because this runs on after the model that filled it may be gone.
QCoro::Task<void> cancelOrderDetail(CreateBodyCancelOrderDetail body) {
    QString failure;
    try {
        const ResponseHelper<NoResult> reply = co_await PaymentOrderRepo::cancelOrderDetail(body);
        if (reply.isSuccess) co_return;
        failure = replyMessageOr(reply, QString::fromStdString(reply.error.value_or(std::string())));
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    Notifier::error(exception(failure));
}

} // namespace HIS_LOCAL
} // namespace

// A line lowered to its full count is still whole: of 3, lowered to 3 gives true and lowered to 2
// gives false. A line that is neither deleted nor whole therefore has lowered set, which
// lineCorrection relies on when it reads the value.
bool ReturnLine::returnedWhole() const { return !deleted && (!lowered || double(*lowered) == quantity); }

QString ReturnLine::returnQuantityText() const {
    return lowered ? QString::number(*lowered) : HIS_LOCAL::numberText(quantity);
}

QString ReturnLine::quantityText() const { return HIS_LOCAL::numberText(quantity); }

ReturnInvoiceModel::ReturnInvoiceModel(PaymentOrderProvider& desk, QObject* parent)
    : QObject(parent), desk_(&desk), invoice_(desk.invoice()) {
    values_.set(kReason, std::string());
    if (invoice_) values_.set(kJournal, ErpValues::displayName(invoice_->journalId()));
    values_.set(kDate, Clock::now());
    // A copy taken once: lines the desk loads later do not show up in an open dialog.
    for (const AccountMoveLine& line : desk.invoiceLines()) {
        ReturnLine out;
        out.id = line.id.value_or(std::string());
        out.name = ErpValues::displayName(line.productId());
        out.quantity = line.quantity().value_or(0);
        out.productId = HIS_LOCAL::productOf(line.productId());
        lines_.push_back(std::move(out));
    }
}

void ReturnInvoiceModel::start() {
    if (invoice_) (void)AccountRepoImpl::instance().refundActionReverse(invoice_->id);
}

// An invoice without lines counts as returned in full.
bool ReturnInvoiceModel::isReturnAllItem() const {
    for (const ReturnLine& line : lines_)
        if (!line.returnedWhole()) return false;
    return true;
}

void ReturnInvoiceModel::setFormValues(FormValues values) { values_ = std::move(values); }

bool ReturnInvoiceModel::updateQuantity(std::size_t line, const QString& text) {
    if (line >= lines_.size()) return false;
    const QString typed = text.trimmed();
    // Emptying the field is accepted but changes nothing; a quantity lowered earlier stays.
    if (typed.isEmpty()) return true;
    ReturnLine& target = lines_[line];
    const char* refusal = nullptr;
    bool ok = false;
    const qlonglong n = typed.toLongLong(&ok);
    // The digit test refuses text that toLongLong would take, such as "+3" or "-3", and the
    // conversion refuses digit runs too long for 64 bits. So 0 is the value left for the next
    // refusal.
    if (!HIS_LOCAL::isWholeNumberText(typed) || !ok) {
        refusal = "Return_quantity_must_be_a_whole_number";
    } else if (n < 1) {
        // Compared as doubles because a line's quantity may be fractional: 2.5 can be lowered to 2
        // but not to 3.
        refusal = "Return_quantity_must_be_at_least_one";
    } else if (double(n) > target.quantity) {
        refusal = "Return_quantity_cannot_be_greater_than_quantity";
    }
    if (refusal) {
        Notifier::error(translate(refusal));
        return false;
    }
    target.lowered = n;
    emit changed();
    return true;
}

void ReturnInvoiceModel::deleteLine(std::size_t line) {
    if (line >= lines_.size() || lines_[line].deleted) return;
    // Marked and not erased, so the indexes of the other lines hold and lineCorrection can still
    // remove the matching line from the note.
    lines_[line].deleted = true;
    emit changed();
}

Json ReturnInvoiceModel::moveReversalBody() const {
    Json body = Json::object();
    body["move_ids"] = Json::array({invoice_ ? invoice_->id : 0});
    const FormValue* reason = values_.find(kReason);
    body["reason"] = reason && reason->json().is_string() ? reason->json() : Json(std::string());
    // The journal comes from the invoice, and the form's value for it is not read. One branch is a
    // temporary, so the reference is bound to a copy that lives until the end of the function.
    const Json& journal = invoice_ ? invoice_->journalId() : Json();
    body["journal_id"] = journal.is_array() && !journal.empty() ? journal.front() : Json();
    const FormValue* date = values_.find(kDate);
    // A form value that is missing or is no date sends empty text.
    body["date"] = date && date->isDateTime() ? DateTimeFormatting::formatPattern(date->dateTime(), "yyyy-MM-dd") : std::string();
    body["date_mode"] = "custom";
    return body;
}

std::optional<Json> ReturnInvoiceModel::lineCorrection(const std::vector<AccountMoveLine>& creditNoteLines) const {
    // Note lines already paired off. Two dialog lines of one product thus get two different note
    // lines, in order, where otherwise both commands would hit the first.
    std::set<std::size_t> taken;
    Json commands = Json::array();
    for (const ReturnLine& line : lines_) {
        std::optional<std::int64_t> target;
        for (std::size_t i = 0; i < creditNoteLines.size() && !target; ++i) {
            if (taken.count(i) || HIS_LOCAL::productOf(creditNoteLines[i].productId()) != line.productId) continue;
            const auto id = HIS_LOCAL::lineIdOf(creditNoteLines[i].id.value_or(std::string()));
            if (!id) continue;
            taken.insert(i);
            target = id;
        }
        // One line without a partner gives up the whole correction, so no partial list is written;
        // updateAccountMove reports it as a failure.
        if (!target) return std::nullopt;
        if (line.deleted) {
            commands.push_back(Json::array({2, *target, false}));
        } else if (line.returnedWhole()) {
            commands.push_back(Json::array({4, *target, false}));
        } else {
            commands.push_back(Json::array({1, *target, Json{{"quantity", *line.lowered}}}));
        }
    }
    return commands;
}

std::vector<std::string> ReturnInvoiceModel::cancelledOrderDetails() const {
    std::vector<std::string> out;
    if (!desk_) return out;
    const auto& ids = desk_->orderDetailIds();
    for (const ReturnLine& line : lines_) {
        // Lines deleted from the return or returned only in part keep their order detail.
        if (!line.returnedWhole()) continue;
        const auto lineId = HIS_LOCAL::lineIdOf(line.id);
        if (!lineId) continue;
        if (const auto it = ids.find(*lineId); it != ids.end()) out.push_back(it->second);
    }
    return out;
}

void ReturnInvoiceModel::setLoading(bool loading) {
    loading_ = loading;
    emit changed();
}

// None means either success or that the model has gone, so the caller must test its own pointer
// before it uses a member.
QCoro::Task<std::optional<ReturnInvoiceModel::Failure>> ReturnInvoiceModel::makeCreditNote() {
    QPointer<ReturnInvoiceModel> self(this);
    const auto wizard = co_await AccountRepoImpl::instance().createMoveReversal(moveReversalBody());
    if (!self) co_return std::nullopt;
    const std::optional<std::int64_t> wizardId = wizard.isSuccess ? HIS_LOCAL::wizardIdOf(wizard.result) : std::nullopt;
    if (!wizardId) co_return Failure{translate("Failed_to_return_invoice")};
    // The reversal takes two calls: the first only creates the wizard record, and this one runs it
    // and answers with the credit note's id.
    const auto reversed = co_await AccountRepoImpl::instance().reverseMoves(*wizardId);
    if (!self) co_return std::nullopt;
    if (!reversed.isSuccess || !reversed.result) co_return Failure{translate("Failed_to_return_invoice")};
    creditNoteId_ = *reversed.result;
    co_return std::nullopt;
}

QCoro::Task<std::optional<ReturnInvoiceModel::Failure>> ReturnInvoiceModel::updateAccountMove(std::int64_t creditNoteId) {
    QPointer<ReturnInvoiceModel> self(this);
    auto& erp = AccountRepoImpl::instance();
    // The note's lines have ids of their own, so they are read back with their products before
    // they can be matched to the dialog's lines.
    const auto creditNote = co_await erp.getInvoice(creditNoteId, HIS_LOCAL::fields("invoice_line_ids"));
    if (!self) co_return std::nullopt;
    if (!creditNote.isSuccess || !creditNote.result) co_return Failure{translate("Failed_to_return_invoice")};
    const auto lines = co_await erp.getInvoiceLines(creditNote.result->invoiceLineIds(), HIS_LOCAL::fields("product_id"));
    if (!self) co_return std::nullopt;
    if (!lines.isSuccess) co_return Failure{translate("Failed_to_return_invoice")};
    const std::optional<Json> commands = lineCorrection(lines.result.value_or(std::vector<AccountMoveLine>()));
    if (!commands) co_return Failure{translate("Failed_to_return_invoice")};
    const auto written = co_await erp.updateInvoiceLines(creditNoteId, *commands);
    if (!self) co_return std::nullopt;
    // An answer of false counts as done.
    if (!written.isSuccess || !written.result) co_return Failure{translate("Failed to return invoice")};
    co_return std::nullopt;
}

QCoro::Task<void> ReturnInvoiceModel::returnInvoice() {
    // A second press while a return is running would otherwise start another credit note; the flag
    // is set before the first wait.
    if (loading_) co_return;
    QPointer<ReturnInvoiceModel> self(this);
    setLoading(true);
    std::optional<Failure> failure;
    try {
        if (!invoice_ || !desk_) {
            failure = Failure{translate("Invoice not found")};
        } else if (!creditNoteId_) {
            failure = co_await makeCreditNote();
        }
        if (!self) co_return;
        if (!failure && creditNoteId_) failure = co_await updateAccountMove(*creditNoteId_);
    } catch (const std::exception& error) {
        // Writes a local only, as the model may already be gone here; the test that follows comes
        // before any member is read.
        failure = Failure{QString::fromUtf8(error.what())};
    }
    if (!self) co_return;
    if (failure || !creditNoteId_) {
        Notifier::error(HIS_LOCAL::exception(failure ? failure->message : translate("Failed_to_return_invoice")));
        // Ends the busy state so that the user can try again.
        setLoading(false);
        co_return;
    }

    // The e-receipt's return and the cancel run on by themselves; each reports its own refusal.
    const std::optional<EBarimt>& receipt = desk_->ebarimt();
    if (receipt && receipt->id && !receipt->id->empty())
        (void)HIS_LOCAL::returnEbarimt(isReturnAllItem(), *receipt->id, invoice_->id);
    CreateBodyCancelOrderDetail cancel;
    const FormValue* reason = values_.find(kReason);
    cancel.reason = reason && reason->json().is_string() ? reason->json().get<std::string>() : std::string();
    cancel.ids = cancelledOrderDetails();
    // Nothing returned whole: no order detail to cancel.
    if (!cancel.ids.empty()) (void)HIS_LOCAL::cancelOrderDetail(std::move(cancel));

    // Title and path are finished before returned() is sent, because its receivers may destroy the
    // model and only locals can be used after that.
    const std::string id = std::to_string(*creditNoteId_);
    const std::string title = (translate("Invoice") + QStringLiteral(" (")).toStdString() + id + ")";
    const std::string path = "/billing/billing_details?id=" + id + "&visitId=" + desk_->visitId().value_or(std::string()) +
                             "&patientId=" + desk_->patientId().value_or(std::string()) + "&paymentType=outbound";
    // Set directly and not through setLoading, so that changed() does not go out ahead of
    // returned().
    loading_ = false;
    emit returned();
    // The dialog, and this model with it, may have gone.
    Ports::tabs().addTab(title, path);
    if (self) emit self->changed();
}

} // namespace his

#include "moc_return_invoice_model.cpp"
