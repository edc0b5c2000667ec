/*
 * Loads one page of drugs at a time: a page change stores the number, and search() puts it in the
 * filter and replaces the rows.
 */
#include "core/pharmacy/pharmacy_items_provider.h"

#include <exception>
#include <utility>

#include "core/base/list_response.h"
#include "core/net/base_repo.h"
#include "core/pharmacy/pharmacy_repo.h"

namespace his {

PharmacyItemsProvider::PharmacyItemsProvider(QObject* parent) : QObject(parent) { (void)search(); }

QCoro::Task<void> PharmacyItemsProvider::search() {
    const LoadSlot::Ticket ticket = pageLoad_.begin();
    // The rows go before the request is sent, so the old page is not shown under the new number.
    items_.clear();
    emit changed();
    filter_.setRange(kItemsPerPage, page_);
    ResponseHelper<ListResponse<Drug>> found;
    try {
        found = co_await PharmacyRepoImpl::instance().searchDrug(filter_);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    // An empty page keeps the counts of the last page that held drugs.
    if (found.result && !found.result->data.empty()) {
        totalCount_ = found.result->totalCount;
        totalPage_ = found.result->totalPage;
        items_ = std::move(found.result->data);
    }
    // Reached after a failure too, so the first load ends either way.
    loading_ = false;
    emit changed();
}

void PharmacyItemsProvider::onChangePage(int page) {
    page_ = page;
    (void)search();
}

} // namespace his
