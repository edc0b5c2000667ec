/*
 * Adds to the billing period a reload counter, the list's filter and the start of a booking.
 * Choosing a period raises the counter, which gridKey() appends to the period's own key, so the
 * key differs even for unchanged days.
 */
#include "core/billing/order_detail_list_state.h"

#include <exception>
#include <optional>

#include <QString>

#include "core/app/dialog_key.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/orders/order_records.h"
#include "core/store/translator.h"

namespace his {

OrderDetailListState::OrderDetailListState(QObject* parent) : BillingPeriod(parent) {}

BaseFilter OrderDetailListState::filter() const {
    BaseFilter filter = periodFilter(kFirstRange);
    filter.setSort(false, "dateCreated");
    return filter;
}

std::string OrderDetailListState::gridKey() const {
    return BillingPeriod::gridKey() + "#" + std::to_string(reloadCounter_);
}

void OrderDetailListState::onChangeDateValue(const DateTime& start, const DateTime& end) {
    // Counted before the base call, so whatever that call sets off already reads the new key.
    ++reloadCounter_;
    BillingPeriod::onChangeDateValue(start, end);
}

// Decided by examinationType() alone: a line that has one is not offered.
bool OrderDetailListState::bookable(const OrderDetails& line) { return !line.examinationType().has_value(); }

QCoro::Task<void> OrderDetailListState::onCreateExamination(const OrderDetails* line) {
    if (!line || !line->patient) {
        Notifier::warning(translate("Patient_not_found"));
        co_return;
    }
    // The patient is copied into the arguments before the coroutine suspends; line is not read
    // after that.
    const Json arguments{{"patients", Json::array({line->patient->toJson()})}};
    try {
        // The list is not loaded again after a booking.
        co_await openDialog(appointment_dialogs::kChooseType, arguments);
    } catch (const std::exception& e) {
        diag::printError(std::string("Booking not opened: ") + e.what());
    }
}

} // namespace his

#include "moc_order_detail_list_state.cpp"
