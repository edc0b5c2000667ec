/*
 * Loads a page of ERP accounting moves, invoices or credit notes depending on the kind given, and
 * opens a chosen one in a billing tab. A search replaces the moves and shows them at once; their
 * lines are read by a second request and joined in when they arrive. Two load slots guard this:
 * one for the list, one for the lines, and a reply whose ticket is no longer valid is dropped. The
 * two derived classes supply the kind and start the first load in their constructors.
 */
#include "core/billing/erp_move_list_provider.h"

#include <charconv>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include <QPointer>
#include <QString>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/erp/account_repo.h"
#include "core/erp/sale_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

void loadFailed(const char* what, const std::exception& e) {
    diag::printError(std::string("ERP move list ") + what + ": " + e.what());
}

// A date field is compared with the day alone. A field with a time needs one added: the closing
// bound gets " 23:59:59", since a bare day would stand for its midnight and leave out the rest of
// that day.
std::string periodBound(const DateTime& day, bool dateTime, const char* time) {
    std::string bound = day.toDateString();
    if (dateTime) bound += std::string(" ") + time;
    return bound;
}

// The line fields the product join needs.
std::vector<std::string> productLineFields() { return {"id", "product_id"}; }

} // namespace HIS_LOCAL
} // namespace

// Both ends start as now, so until the period is changed a search covers the current day.
ErpMoveListProvider::ErpMoveListProvider(ErpMoveListKind kind, MovePatientLookup lookup,
                                         std::optional<std::string> patientId, std::optional<std::string> visitId,
                                         QObject* parent)
    : QObject(parent),
      kind_(std::move(kind)),
      lookup_(std::move(lookup)),
      patientId_(std::move(patientId)),
      visitId_(std::move(visitId)),
      startDate_(Clock::now()),
      endDate_(Clock::now()) {}

void ErpMoveListProvider::onChangePage(int page) {
    page_ = page;
    (void)searchInvoices({});
}

void ErpMoveListProvider::onChangeItemsPerPage(int size) {
    pageSize_ = size;
    // The old page number may lie past the end at the new size: page 9 starts at row 90 with 10
    // rows a page, but at row 450 with 50.
    page_ = 0;
    (void)searchInvoices({});
}

void ErpMoveListProvider::onChangeFilter(const BaseFilter& filter) {
    // A narrower filter may leave fewer pages, so the search starts again from the first.
    page_ = 0;
    (void)searchInvoices(headerConditions(filter));
}

void ErpMoveListProvider::onChangeDateValue(const DateTime& start, const DateTime& end) {
    startDate_ = start;
    endDate_ = end;
    page_ = 0;
    (void)searchInvoices({});
}

std::vector<BaseFilterOdooMapRequest> ErpMoveListProvider::headerConditions(const BaseFilter& filter) {
    std::vector<BaseFilterOdooMapRequest> conditions;
    if (filter.filter.empty()) return conditions;
    // Only the first group of the grid's filter is read, and terms without a key are left out
    // because the ERP condition needs a field name.
    for (const BaseFilterMapRequest& term : filter.filter.front()) {
        if (!term.key) continue;
        conditions.push_back({*term.key, term.getOperationByJsonRcp(), term.value, std::nullopt});
    }
    return conditions;
}

BaseOdooFilter ErpMoveListProvider::searchFilter(const std::vector<BaseFilterOdooMapRequest>& conditions) const {
    BaseOdooFilter filter;
    filter.setRange(pageSize_, page_);
    filter.setFilterAnd("move_type", "=", Json(kind_.moveType));
    filter.setFilterAnd(kind_.periodField, ">=",
                        Json(HIS_LOCAL::periodBound(startDate_, kind_.periodIsDateTime, "00:00:00")));
    filter.setFilterAnd(kind_.periodField, "<=",
                        Json(HIS_LOCAL::periodBound(endDate_, kind_.periodIsDateTime, "23:59:59")));
    // Header terms are appended after the move type and period, so they add to those conditions
    // and do not replace them.
    for (const BaseFilterOdooMapRequest& condition : conditions) filter.filter.push_back(condition);
    filter.fields = kind_.fields;
    return filter;
}

QCoro::Task<void> ErpMoveListProvider::searchInvoices(std::vector<BaseFilterOdooMapRequest> conditions) {
    const LoadSlot::Ticket ticket = listSlot_.begin();
    // The moves on show are about to be replaced, so a line read still under way for them must not
    // be joined to the new ones.
    linesSlot_.cancel();
    // Built before the wait, so a page or period changed meanwhile does not alter this request.
    const BaseOdooFilter filter = searchFilter(conditions);
    ResponseHelper<ListResponse<AccountMove>> reply;
    try {
        reply = co_await AccountRepoImpl::instance().searchInvoice(filter);
    } catch (const std::exception& e) {
        HIS_LOCAL::loadFailed("move search", e);
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    // The totals are cleared first, so a failed search shows an empty list with no pages and not
    // the counts of the previous one.
    totalCount_ = 0;
    totalPage_ = 0;
    if (reply.isSuccess && reply.result) {
        totalCount_ = reply.result->totalCount;
        totalPage_ = reply.result->totalPage;
        showMoves(std::move(reply.result->data));
    } else {
        showMoves({});
    }
    finishLoad();
}

void ErpMoveListProvider::showMoves(std::vector<AccountMove> moves) {
    // The moves are stored before their lines are asked for, because getInvoiceLines later joins
    // its reply into moves_. Moves that name no lines cause no request.
    moves_ = std::move(moves);
    std::vector<std::int64_t> lineIds;
    for (const AccountMove& move : moves_) {
        const std::vector<std::int64_t> ids = move.invoiceLineIds();
        lineIds.insert(lineIds.end(), ids.begin(), ids.end());
    }
    if (!lineIds.empty()) (void)getInvoiceLines(std::move(lineIds));
}

void ErpMoveListProvider::attachLines(std::vector<AccountMove>& moves, std::vector<AccountMoveLine> lines) {
    // line id → the place of the first move that names it
    std::unordered_map<std::int64_t, std::size_t> ownerOf;
    for (std::size_t at = 0; at < moves.size(); ++at)
        for (const std::int64_t lineId : moves[at].invoiceLineIds()) ownerOf.emplace(lineId, at);
    // An empty optional marks a move for which no line arrived; such a move keeps the lines it
    // had.
    std::vector<std::optional<std::vector<AccountMoveLine>>> found(moves.size());
    for (AccountMoveLine& line : lines) {
        std::int64_t lineId = 0;
        const std::string_view text = line.id ? std::string_view(*line.id) : std::string_view();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), lineId);
        // The whole text must be a number: "12" is accepted, while "12a", an empty id or one too
        // large for 64 bits is skipped.
        const bool whole = !text.empty() && error == std::errc() && end == text.data() + text.size();
        const auto owner = whole ? ownerOf.find(lineId) : ownerOf.end();
        if (owner == ownerOf.end()) continue;
        auto& entry = found[owner->second];
        if (!entry) entry.emplace();
        entry->push_back(std::move(line));
    }
    for (std::size_t at = 0; at < moves.size(); ++at)
        if (found[at]) moves[at].lines = std::move(*found[at]);
}

// Ends a load whether it succeeded or failed, so the view is told in both cases.
void ErpMoveListProvider::finishLoad() {
    loading_ = false;
    emit changed();
}

QCoro::Task<void> ErpMoveListProvider::getInvoiceLines(std::vector<std::int64_t> lineIds) {
    const LoadSlot::Ticket ticket = linesSlot_.begin();
    ResponseHelper<std::vector<AccountMoveLine>> reply;
    try {
        reply = co_await AccountRepoImpl::instance().getInvoiceLines(std::move(lineIds), HIS_LOCAL::productLineFields());
    } catch (const std::exception& e) {
        HIS_LOCAL::loadFailed("move lines", e);
    }
    // A failed or empty read leaves the moves on show without their products and shows no message;
    // the failure is logged when it was an exception.
    if (!ticket || !reply.result || reply.result->empty()) co_return;
    attachLines(moves_, std::move(*reply.result));
    emit changed();
}

// An absent id is written as the word "null": move 15 of patient 7 without a visit gives
// "id=15&patientId=7&visitId=null", followed by an empty baseType and the payment type.
std::string ErpMoveListProvider::billingDetailsPath(const AccountMove& move, const MovePatientVisit& who,
                                                    const std::string& paymentType) {
    return "/billing/billing_details?id=" + std::to_string(move.id) + "&patientId=" + who.patientId.value_or("null") +
           "&visitId=" + who.visitId.value_or("null") + "&baseType=&paymentType=" + paymentType;
}

// The move is taken by value because a new search may replace the list while the patient is looked
// up.
QCoro::Task<void> ErpMoveListProvider::navigateToPaymentScreen(AccountMove move) {
    QPointer<ErpMoveListProvider> self(this);
    // A list opened for a known patient uses the ids it was built with and skips the lookup, even
    // when the visit is absent.
    MovePatientVisit who{patientId_, visitId_};
    if (!who.patientId) {
        // With neither a patient nor a lookup there is nothing to open, and the press ends without
        // a message.
        if (!lookup_) co_return;
        try {
            who = co_await lookup_(move);
        } catch (const std::exception& e) {
            HIS_LOCAL::loadFailed("move patient", e);
            // A failed lookup is treated as no patient found, so the user gets the same error
            // message for both.
            who = {};
        }
        if (!self) co_return;
        if (!who.patientId) {
            Notifier::error(translate("Patient_not_found"));
            co_return;
        }
    }
    // A credit note without a reference is titled by its number rather than left untitled.
    std::optional<std::string> title = kind_.titleIsRef ? move.ref() : move.name();
    if (!title || title->empty()) title = move.name();
    Ports::tabs().addTab(title.value_or(std::string()), billingDetailsPath(move, who, kind_.paymentType));
}

// Static because the constructor passes its result to the base class, before this object's own
// members exist.
ErpMoveListKind InvoiceListProvider::listKind() {
    ErpMoveListKind kind;
    kind.moveType = "out_invoice";
    kind.periodField = "invoice_date";
    kind.fields = {"id",         "create_date", "name",       "ref",         "amount_total_signed",
                   "amount_tax_signed", "payment_state", "state", "write_uid", "invoice_line_ids",
                   "partner_id", "invoice_origin", "amount_residual", "invoice_date"};
    kind.paymentType = "inbound";
    return kind;
}

InvoiceListProvider::InvoiceListProvider(std::optional<std::string> visitId, std::int64_t saleOrderId,
                                         std::optional<std::string> patientId, MovePatientLookup lookup,
                                         QObject* parent)
    : ErpMoveListProvider(listKind(), std::move(lookup), std::move(patientId), std::move(visitId), parent),
      saleOrderId_(saleOrderId) {
    // An order id of 0 means the list belongs to no sale order, so it is filled by period;
    // otherwise it starts with that order's invoices.
    if (saleOrderId_ != 0)
        (void)getSaleOrder();
    else
        (void)searchInvoices({});
}

QCoro::Task<void> InvoiceListProvider::getSaleOrder() {
    // Uses the list slot that searchInvoices also uses, since both fill the same list. One ticket
    // covers both requests below and is tested after each.
    const LoadSlot::Ticket ticket = listSlot().begin();
    ResponseHelper<SaleOrder> order;
    try {
        order = co_await SaleRepoImpl::instance().getSaleOrder(saleOrderId_);
    } catch (const std::exception& e) {
        HIS_LOCAL::loadFailed("sale order", e);
    }
    if (!ticket) co_return;
    // An order that cannot be read shows an empty list rather than a lasting spinner.
    if (!order.result) {
        finishLoad();
        co_return;
    }
    saleOrderInvoiceIds_ = order.result->invoiceIds();
    ResponseHelper<std::vector<AccountMove>> invoices;
    try {
        invoices = co_await AccountRepoImpl::instance().getInvoices(saleOrderInvoiceIds_);
    } catch (const std::exception& e) {
        HIS_LOCAL::loadFailed("sale order invoices", e);
    }
    if (!ticket) co_return;
    // Moves are replaced only when invoices arrived, but the load is finished either way so that
    // waiting ends.
    if (invoices.result && !invoices.result->empty()) showMoves(std::move(*invoices.result));
    finishLoad();
}

ErpMoveListKind CreditNotesProvider::listKind() {
    ErpMoveListKind kind;
    kind.moveType = "out_refund";
    kind.periodField = "create_date";
    // The period field here holds a time as well as a date, so the bounds must carry times to
    // cover whole days.
    kind.periodIsDateTime = true;
    kind.fields = {"activity_exception_decoration",
                   "activity_exception_icon",
                   "activity_state",
                   "activity_summary",
                   "activity_type_icon",
                   "activity_type_id",
                   "made_sequence_hole",
                   "name",
                   "invoice_partner_display_name",
                   "invoice_date",
                   "date",
                   "invoice_date_due",
                   "invoice_origin",
                   "payment_reference",
                   "ref",
                   "invoice_user_id",
                   "team_id",
                   "activity_ids",
                   "company_id",
                   "amount_untaxed_signed",
                   "amount_tax_signed",
                   "amount_total_signed",
                   "amount_total_in_currency_signed",
                   "amount_residual_signed",
                   "currency_id",
                   "company_currency_id",
                   "to_check",
                   "payment_state",
                   "edi_state",
                   "edi_blocking_level",
                   "edi_error_message",
                   "state",
                   "move_type",
                   "invoice_line_ids",
                   "partner_id",
                   "create_date",
                   "create_uid",
                   "write_uid"};
    kind.paymentType = "outbound";
    // The tab is titled by the note's reference, with its number used when the reference is
    // missing.
    kind.titleIsRef = true;
    return kind;
}

// This list belongs to no single patient, so opening a credit note depends on the lookup to find
// the patient and visit.
CreditNotesProvider::CreditNotesProvider(MovePatientLookup lookup, QObject* parent)
    : ErpMoveListProvider(listKind(), std::move(lookup), std::nullopt, std::nullopt, parent) {
    (void)searchInvoices({});
}

} // namespace his

#include "moc_erp_move_list_provider.cpp"
