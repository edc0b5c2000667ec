/*
 * Keeps the paged list of paid orders and searches again whenever the page, the period or the
 * header terms change. Each handler first updates the state and then calls searchPaymentOrder(),
 * which reads page and period from the members, so that order matters. Opening an order needs none
 * of this state and goes through the tab port.
 */
#include "core/billing/payment_order_paid_list_provider.h"

#include <exception>

#include <QUrl>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/billing/billing_repos.h"

namespace his {

PaymentOrderPaidListProvider::PaymentOrderPaidListProvider(QObject* parent)
    : QObject(parent), filter_(std::make_shared<BaseFilter>()), startDate_(Clock::now()), endDate_(Clock::now()) {
    // The sort and status terms must be in place before the search below, because a QCoro task
    // runs at once up to its first suspension and copies the filter on the way.
    filter_->setSort(false, "dateCreated");
    filter_->setFilterAnd("status", "EQ", Json("PAID"));
    (void)searchPaymentOrder();
}

QCoro::Task<void> PaymentOrderPaidListProvider::searchPaymentOrder() {
    const LoadSlot::Ticket ticket = searchSlot_.begin();
    filter_->setRange(kPageSize, page_);
    filter_->setFilterAnd("dateCreated", "BET", Json(Helper::dateToBaseFilterBet(startDate_, endDate_)));
    // The grid can edit the shared filter while the request is out; the copy keeps what was sent
    // unchanged.
    const BaseFilter sent = *filter_;
    ResponseHelper<ListResponse<PaymentOrder>> reply;
    try {
        reply = co_await PaymentOrderRepo::searchPaymentOrder(sent);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    // A success without a result empties the list, while a failure keeps the old rows and totals;
    // changed() follows in both cases.
    if (reply.isSuccess) {
        if (reply.result) {
            paymentOrders_ = std::move(reply.result->data);
            totalPages_ = reply.result->totalPage;
            totalCount_ = reply.result->totalCount;
        } else {
            paymentOrders_.clear();
            totalPages_ = 0;
            totalCount_ = 0;
        }
    }
    emit changed();
}

void PaymentOrderPaidListProvider::onChangePage(int page) {
    page_ = page;
    (void)searchPaymentOrder();
}

void PaymentOrderPaidListProvider::onChangeDateValue(const DateTime& start, const DateTime& end) {
    startDate_ = start;
    endDate_ = end;
    // The old page may not exist in the new period: 30 orders fill only pages 0 and 1, so staying
    // on page 4 would show nothing.
    page_ = 0;
    (void)searchPaymentOrder();
}

void PaymentOrderPaidListProvider::onChangeFilter() {
    page_ = 0;
    (void)searchPaymentOrder();
}

std::string PaymentOrderPaidListProvider::detailPath(const std::string& id) {
    // Encoding keeps the id a single path segment: "a/b" becomes "a%2Fb".
    return "/payment-order-detail/" + QUrl::toPercentEncoding(QString::fromStdString(id)).toStdString();
}

void PaymentOrderPaidListProvider::openPaymentOrder(const PaymentOrder& order) {
    const std::string id = order.id.value_or("");
    const std::string title = order.patient ? order.patient->fullName() : std::string();
    Ports::tabs().addTab(title, detailPath(id), Json(id));
}

} // namespace his

#include "moc_payment_order_paid_list_provider.cpp"
