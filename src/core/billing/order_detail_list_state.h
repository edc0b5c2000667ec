#pragma once

// The state of the order-detail list ("/billing-list"): the chosen period, a reload counter that
// every chosen period moves on (so choosing the same days again loads the grid anew), the grid's
// filter, and the booking of a line that has neither a slot nor a queue entry.

#include <string>

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/billing/billing_period.h"

namespace his {

struct OrderDetails;

class OrderDetailListState : public BillingPeriod {
    Q_OBJECT
public:
    static constexpr int kFirstRange = 100;

    // Both ends of the period are now; the counter is 0.
    explicit OrderDetailListState(QObject* parent = nullptr);

    int reloadCounter() const { return reloadCounter_; }
    // One "dateCreated" "BET" term over the period, 100 rows of page 0, newest first.
    BaseFilter filter() const;
    // The period's value with the counter: every chosen period builds a new grid.
    std::string gridKey() const override;

    // A chosen period: the counter moves on, then the period changes.
    void onChangeDateValue(const DateTime& start, const DateTime& end) override;

    // Whether a line is offered for booking: it has neither a slot nor a queue entry.
    static bool bookable(const OrderDetails& line);
    // Opens the appointment-type choice for the line's patient; a missing line or patient gives
    // the warning "Patient_not_found" and opens nothing.
    QCoro::Task<void> onCreateExamination(const OrderDetails* line);

private:
    int reloadCounter_ = 0;
};

} // namespace his
