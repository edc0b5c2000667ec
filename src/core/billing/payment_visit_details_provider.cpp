/*
 * Runs one billing search as the object is made and reports only that it ended: the rows of the
 * reply are dropped, and success and failure both clear the loading flag.
 */
#include "core/billing/payment_visit_details_provider.h"

#include <exception>

#include "core/billing/billing_endpoints.h"
#include "core/billing/billing_records.h"
#include "core/net/response_helper.h"

namespace his {

PaymentVisitDetailsProvider::PaymentVisitDetailsProvider(QObject* parent) : QObject(parent) { (void)searchInvoice(); }

QCoro::Task<void> PaymentVisitDetailsProvider::searchInvoice() {
    const LoadSlot::Ticket ticket = searchSlot_.begin();
    filter_.setRange(kPageSize, 0);
    filter_.setSort(false, "dateCreated");
    try {
        (void)co_await PmsApi::searchInvoice(filter_);
    } catch (const std::exception&) {
        // A failed search shows what a successful one does: the empty page.
    }
    // An overtaken search stops here and leaves the flag to the later one.
    if (!ticket) co_return;
    isLoading_ = false;
    emit changed();
}

} // namespace his

#include "moc_payment_visit_details_provider.cpp"
