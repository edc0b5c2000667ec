/*
 * Loads one payment order and, behind it, the ordered services its invoices' lines point at. The
 * constructor starts the load; the order's invoices yield the source ids, and those become the
 * filter of a second search. The same id collection later picks one invoice's share out of the
 * fetched services, so no further request is needed per invoice. State is written only after the
 * ticket of the load has been checked.
 */
#include "core/billing/payment_order_detail_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/billing/billing_repos.h"
#include "core/orders/orders_endpoints.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The sourceIds of the invoices' lines, invoice after invoice; a line without one points at no
// ordered service.
std::vector<std::string> sourceIds(const std::vector<Invoice>& invoices) {
    // Duplicates stay in: two lines with the same sourceId list it twice.
    std::vector<std::string> ids;
    for (const Invoice& invoice : invoices)
        for (const InvoiceDetail& detail : invoice.details)
            if (detail.sourceId && !detail.sourceId->empty()) ids.push_back(*detail.sourceId);
    return ids;
}

// Starting from an explicit array keeps an empty input an empty JSON array instead of null.
Json textList(const std::vector<std::string>& texts) {
    Json list = Json::array();
    for (const std::string& text : texts) list.push_back(text);
    return list;
}

} // namespace HIS_LOCAL
} // namespace

PaymentOrderDetailProvider::PaymentOrderDetailProvider(std::string id, QObject* parent)
    : QObject(parent), id_(std::move(id)) {
    (void)onInitAsync(id_);
}

std::vector<OrderDetails> PaymentOrderDetailProvider::orderDetailsOf(const Invoice& invoice) const {
    const std::vector<std::string> ids = HIS_LOCAL::sourceIds({invoice});
    std::vector<OrderDetails> out;
    // Walking the fetched details rather than the ids gives each detail at most once: lines a, b,
    // a against details b, a give b, a. A detail without an id matches nothing.
    for (const OrderDetails& detail : orderDetails_)
        if (detail.id && std::find(ids.begin(), ids.end(), *detail.id) != ids.end()) out.push_back(detail);
    return out;
}

BaseFilter PaymentOrderDetailProvider::orderDetailFilter(const std::vector<std::string>& ids) {
    BaseFilter filter;
    filter.setRange(kOrderDetailRange, 0);
    filter.setFilterAnd("id", "EQ", HIS_LOCAL::textList(ids));
    return filter;
}

QCoro::Task<std::vector<OrderDetails>> PaymentOrderDetailProvider::fetchOrderDetails(std::vector<Invoice> invoices) {
    const std::vector<std::string> ids = HIS_LOCAL::sourceIds(invoices);
    if (ids.empty()) co_return std::vector<OrderDetails>();
    const BaseFilter filter = orderDetailFilter(ids);
    ResponseHelper<ListResponse<OrderDetails>> reply;
    try {
        reply = co_await PmsApi::searchOrderDetails(filter);
    } catch (const std::exception&) {
        co_return std::vector<OrderDetails>();
    }
    // A refused reply and an exception both end as an empty list, so the caller cannot tell them
    // from an order without services.
    if (!reply.isSuccess || !reply.result) co_return std::vector<OrderDetails>();
    co_return std::move(reply.result->data);
}

QCoro::Task<void> PaymentOrderDetailProvider::onInitAsync(std::string id) {
    const LoadSlot::Ticket ticket = loadSlot_.begin();
    ResponseHelper<PaymentOrder> reply;
    try {
        reply = co_await PaymentOrderRepo::findById(id);
    } catch (const std::exception& e) {
        // An exception becomes a failed reply, so both kinds of failure take the same branch
        // below.
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        paymentOrder_ = std::move(*reply.result);
        // The flag falls before the second await, but changed() is emitted only at the end, so a
        // listener that redraws on the signal sees the order and its services together.
        loading_ = false;
        // The invoices are copied into the coroutine's parameter, so replacing paymentOrder_
        // during the search does not affect it.
        std::vector<OrderDetails> details = co_await fetchOrderDetails(paymentOrder_->invoices);
        if (!ticket) co_return;
        orderDetails_ = std::move(details);
    } else {
        loading_ = false;
    }
    emit changed();
}

} // namespace his

#include "moc_payment_order_detail_provider.cpp"
