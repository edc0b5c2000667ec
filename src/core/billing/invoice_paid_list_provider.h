#pragma once

// The state of the paid invoice list ("/billing-paid-list"): the billing service's paid
// invoices, newest first, a page of 20 at a time. The grid shares the holder's filter; an amount
// typed into its QPay or cash column becomes a search by the amount and method of the invoices'
// payments, one group per method, each ending with the paid term.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/billing/billing_records.h"
#include "core/base/wire_enum.h"
#include "core/net/load_slot.h"

namespace his {

// An invoice's "status" or "paymentStatus", as the list colours it.
enum class InvoiceState { Unknown, Pending, Unpaid, Paid, Expired };
HIS_WIRE_ENUM(InvoiceState, {InvoiceState::Pending, "PENDING"}, {InvoiceState::Unpaid, "UNPAID"},
              {InvoiceState::Paid, "PAID"}, {InvoiceState::Expired, "EXPIRED"});

class InvoicePaidListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    // Starts onInit.
    explicit InvoicePaidListProvider(QObject* parent = nullptr);

    const std::vector<Invoice>& invoices() const { return invoices_; }
    int page() const { return page_; }
    int totalPages() const { return totalPages_; }
    int totalCount() const { return totalCount_; }
    // The grid's initial filter, which its header search fills.
    const std::shared_ptr<BaseFilter>& filter() const { return filter_; }

    // paymentStatus "EQ" "PAID".
    static BaseFilterMapRequest paidTerm();
    // The group of one payment method ("qpay" or "cash"): the amount typed under the method's
    // key and the method on the payments, then the paid term; empty when the group has no term
    // of the method.
    static BaseFilter::Group createFilterGroup(const BaseFilter::Group& group, const std::string& method,
                                               const BaseFilterMapRequest& paid);
    // The search of a grid filter: per group the QPay group and the cash group that are not empty,
    // or a group of the paid term alone when both are; 20 of `page`, newest first.
    static BaseFilter searchFilter(const BaseFilter& body, int page);

    // The first page of the paid invoices.
    void onInit();
    // One search; only the latest applies its reply, and a failure changes nothing.
    QCoro::Task<void> searchInvoice(BaseFilter filter);
    // The header search changed the grid's filter: page 0 of the search it makes.
    void setSearchBody(const BaseFilter& body);
    // Another page of the current search.
    void onChangePage(int page);

signals:
    void changed();

private:
    std::shared_ptr<BaseFilter> filter_;
    // The filter of the last search, which a page change asks again.
    BaseFilter current_;
    std::vector<Invoice> invoices_;
    int page_ = 0;
    int totalPages_ = 0;
    int totalCount_ = 0;
    LoadSlot searchSlot_{this};
};

} // namespace his
