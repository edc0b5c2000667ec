#pragma once

// The paid payment orders of a period ("/paid-payment-order-list"): the period chooser over the
// grid, 20 rows a page paged through the server; a double click opens the order's detail in a tab.

#include <memory>

#include <QWidget>

#include "core/billing/payment_order_paid_list_provider.h"

namespace his {

class AppSimpleCalendar;
class AppTable;
struct AppTableMeta;

class PaymentOrderPaidList : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "payment_order_paid_list";
    static constexpr int kRowHeight = 34;
    // Twenty rows with the header, the header search and the pager in view.
    static constexpr int kGridMinimumHeight = 860;

    explicit PaymentOrderPaidList(QWidget* parent = nullptr);
    ~PaymentOrderPaidList() override;

    PaymentOrderPaidListProvider& holder() { return holder_; }
    AppTable* table() const { return table_; }
    AppSimpleCalendar* calendar() const { return calendar_; }

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    PaymentOrderPaidListProvider holder_;
    std::shared_ptr<AppTableMeta> meta_;
    AppSimpleCalendar* calendar_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
