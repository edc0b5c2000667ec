/*
 * Keeps one page of paid invoices in step with the grid's header search. A grid filter passes
 * through searchFilter, which rewrites its groups into payment terms, and the result goes to
 * searchInvoice, which remembers it in current_ and asks the service. A page change copies
 * current_ and replaces only the range, so the search terms survive it. Listeners learn of the
 * outcome through changed().
 */
#include "core/billing/invoice_paid_list_provider.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/billing/billing_endpoints.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Lower case, because these are compared as they stand with the keys of the grid's terms; the
// order also sets the order of the groups built.
constexpr const char* kMethods[] = {"qpay", "cash"};

// The lambda takes unsigned char because std::toupper is undefined for negative char values.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

} // namespace HIS_LOCAL
} // namespace

InvoicePaidListProvider::InvoicePaidListProvider(QObject* parent)
    : QObject(parent), filter_(std::make_shared<BaseFilter>()) {
    onInit();
}

BaseFilterMapRequest InvoicePaidListProvider::paidTerm() { return BaseFilterMapRequest("paymentStatus", "EQ", Json("PAID")); }

// Only the first term with the method's key counts. With method "cash", a term cash EQ 5000
// becomes amount EQ 5000 and paymentMethod EQ "CASH", both on "payments", then the paid term.
BaseFilter::Group InvoicePaidListProvider::createFilterGroup(const BaseFilter::Group& group, const std::string& method,
                                                             const BaseFilterMapRequest& paid) {
    const auto found = std::find_if(group.begin(), group.end(),
                                    [&](const BaseFilterMapRequest& term) { return term.key.value_or("") == method; });
    if (found == group.end()) return {};
    return {
        BaseFilterMapRequest("amount", found->operation.value_or(""), found->value, "payments"),
        BaseFilterMapRequest("paymentMethod", "EQ", Json(HIS_LOCAL::upper(method)), "payments"),
        paid,
    };
}

BaseFilter InvoicePaidListProvider::searchFilter(const BaseFilter& body, int page) {
    const BaseFilterMapRequest paid = paidTerm();
    BaseFilter filter;
    for (const BaseFilter::Group& group : body.filter) {
        // An empty group holds for every invoice, the unpaid ones included: it is left out.
        bool anyMethod = false;
        // One grid group may yield two: terms for both qpay and cash give a QPay group and a cash
        // group, while a group with neither gives just the paid term.
        for (const char* method : HIS_LOCAL::kMethods) {
            BaseFilter::Group built = createFilterGroup(group, method, paid);
            if (built.empty()) continue;
            anyMethod = true;
            filter.filter.push_back(std::move(built));
        }
        if (!anyMethod) filter.filter.push_back({paid});
    }
    filter.setRange(kPageSize, page);
    filter.setSort(false, "dateCreated");
    return filter;
}

void InvoicePaidListProvider::onInit() {
    filter_->setRange(kPageSize, 0);
    filter_->setSort(false, "dateCreated");
    filter_->filter = {{paidTerm()}};
    page_ = 0;
    (void)searchInvoice(*filter_);
}

QCoro::Task<void> InvoicePaidListProvider::searchInvoice(BaseFilter filter) {
    const LoadSlot::Ticket ticket = searchSlot_.begin();
    // Stored before the reply arrives, so a page change made meanwhile continues from this search
    // and not the one before.
    current_ = filter;
    diag::print("BODY: " + filter.toJson().dump());
    ResponseHelper<ListResponse<Invoice>> reply;
    try {
        reply = co_await PmsApi::searchInvoice(filter);
    } catch (const std::exception& e) {
        // An exception becomes a failed reply, so it takes the same path below as a failure the
        // service reports.
        reply.fail(e.what());
    }
    // A newer search has begun: leave without touching the list or emitting.
    if (!ticket) co_return;
    if (reply.isSuccess) {
        if (reply.result) {
            invoices_ = std::move(reply.result->data);
            totalPages_ = reply.result->totalPage;
            totalCount_ = reply.result->totalCount;
        } else {
            // Success without a result counts as an empty list, so old rows do not linger.
            invoices_.clear();
            totalPages_ = 0;
            totalCount_ = 0;
        }
        page_ = filter.range.page;
    }
    // Emitted after a failure as well, with the previous rows and totals still in place.
    emit changed();
}

void InvoicePaidListProvider::setSearchBody(const BaseFilter& body) { (void)searchInvoice(searchFilter(body, 0)); }

void InvoicePaidListProvider::onChangePage(int page) {
    BaseFilter filter = current_;
    filter.setRange(kPageSize, page);
    (void)searchInvoice(std::move(filter));
}

} // namespace his

#include "moc_invoice_paid_list_provider.cpp"
