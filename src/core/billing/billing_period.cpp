/*
 * Keeps a date range and the filter text derived from it in step.
 */
#include "core/billing/billing_period.h"

#include "core/base/clock.h"
#include "core/base/date_extensions.h"

namespace his {

// filterValue_ is computed from both dates, so it must stay declared after them in the class.
BillingPeriod::BillingPeriod(QObject* parent)
    : QObject(parent),
      startDate_(Clock::now()),
      endDate_(Clock::now()),
      filterValue_(Helper::dateToBaseFilterBet(startDate_, endDate_)) {}

BaseFilter BillingPeriod::periodFilter(int count) const {
    BaseFilter filter;
    filter.setFilterAnd("dateCreated", "BET", Json(filterValue_));
    filter.setRange(count, 0);
    return filter;
}

void BillingPeriod::onChangeDateValue(const DateTime& start, const DateTime& end) {
    startDate_ = start;
    endDate_ = end;
    filterValue_ = Helper::dateToBaseFilterBet(startDate_, endDate_);
    // Emitted last, so a slot that reads the period already gets the new text.
    emit changed();
}

} // namespace his

#include "moc_billing_period.cpp"
