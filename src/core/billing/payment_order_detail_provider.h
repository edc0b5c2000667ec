#pragma once

// The state of one payment order's detail ("/payment-order-detail/:id"): the order, read once
// when the screen is made, and the ordered services behind its invoices' lines, fetched in one
// search and handed out per invoice. The screen shows its loading state until both are read.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/billing/billing_records.h"
#include "core/net/load_slot.h"
#include "core/orders/order_records.h"

namespace his {

class PaymentOrderDetailProvider : public QObject {
    Q_OBJECT
public:
    // The most order details one search brings behind one payment order.
    static constexpr int kOrderDetailRange = 100;

    // Starts onInitAsync(id).
    explicit PaymentOrderDetailProvider(std::string id, QObject* parent = nullptr);

    const std::string& id() const { return id_; }
    bool loading() const { return loading_; }
    // None while loading, and when the order could not be read.
    const std::optional<PaymentOrder>& paymentOrder() const { return paymentOrder_; }
    const std::vector<OrderDetails>& orderDetails() const { return orderDetails_; }
    // The order details the invoice's lines point at (by their sourceId), in the order the search
    // returned them.
    std::vector<OrderDetails> orderDetailsOf(const Invoice& invoice) const;

    // Reads the order, then the order details of its invoices; notifies once, at the end. A
    // failure leaves the order empty and reports nothing.
    QCoro::Task<void> onInitAsync(std::string id);
    // The ordered services behind the invoices' lines: one search of at most 100 by the lines'
    // sourceIds, invoice after invoice. No invoice, or no line with a sourceId: nothing is sent.
    // A failed search gives an empty list.
    static QCoro::Task<std::vector<OrderDetails>> fetchOrderDetails(std::vector<Invoice> invoices);
    // The filter of that search: range 100 of page 0, no sort, the one term id "EQ" the ids.
    static BaseFilter orderDetailFilter(const std::vector<std::string>& ids);

signals:
    void changed();

private:
    std::string id_;
    bool loading_ = true;
    std::optional<PaymentOrder> paymentOrder_;
    std::vector<OrderDetails> orderDetails_;
    LoadSlot loadSlot_{this};
};

} // namespace his
