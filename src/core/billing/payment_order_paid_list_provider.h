#pragma once

// The state of the paid payment-order list ("/paid-payment-order-list"): the paid orders created
// in the chosen period, 20 to a page, newest first. One filter lives as long as the holder and is
// shared with the grid: it keeps the status term, the sort and the header search's terms across
// searches, and each search replaces only its period term and its range.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/billing/billing_records.h"
#include "core/net/load_slot.h"

namespace his {

class PaymentOrderPaidListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    // Both ends of the period are now; starts the first search.
    explicit PaymentOrderPaidListProvider(QObject* parent = nullptr);

    const std::vector<PaymentOrder>& paymentOrders() const { return paymentOrders_; }
    int page() const { return page_; }
    int totalPages() const { return totalPages_; }
    int totalCount() const { return totalCount_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // The filter the grid's header search edits.
    const std::shared_ptr<BaseFilter>& filter() const { return filter_; }

    // One search of the current page and period. Only the latest search applies its reply; a
    // failure changes nothing.
    QCoro::Task<void> searchPaymentOrder();
    void onChangePage(int page);
    // A new period starts again at page 0.
    void onChangeDateValue(const DateTime& start, const DateTime& end);
    // The header search changed the shared filter: page 0 of the new terms.
    void onChangeFilter();
    // Opens the order's detail in a tab titled with the patient's full name, the id also handed
    // over as the tab's extra value.
    static void openPaymentOrder(const PaymentOrder& order);
    // "/payment-order-detail/" + the id, encoded.
    static std::string detailPath(const std::string& id);

signals:
    void changed();

private:
    std::shared_ptr<BaseFilter> filter_;
    std::vector<PaymentOrder> paymentOrders_;
    int page_ = 0;
    int totalPages_ = 0;
    int totalCount_ = 0;
    DateTime startDate_;
    DateTime endDate_;
    LoadSlot searchSlot_{this};
};

} // namespace his
