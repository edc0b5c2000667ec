/*
 * Loads one page of visits, then fills the rows in place with claim lines and sale orders from two
 * follow-up searches. The setters for period, page and filter store their value and start
 * searchVisit, which empties the rows, awaits the reply and starts both enrichments without
 * awaiting them. Each of the three searches has its own slot, and the ticket taken at its start
 * tells after the wait whether that run still counts. A run that no longer counts returns without
 * touching the shared rows or loading flags.
 */
#include "core/lookup/reception_provider.h"

#include <exception>
#include <optional>
#include <set>
#include <utility>

#include "core/app/ui_ports.h"
#include "core/appointment/appointment_dialog_states.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/odoo_filter.h"
#include "core/erp/sale_repo.h"
#include "core/orders/emd_repo.h"
#include "core/reception/visit_repo.h"
#include "core/store/translator.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these values.
namespace reception_provider_detail {

// The rows' ids once each, "" for a row without one, in row order.
std::vector<std::string> visitIdsOf(const std::vector<Visit>& visits) {
    // The set only detects repeats; the vector keeps the order. Rows with ids 7, none, 7, 9 give
    // "7", "", "9".
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const Visit& visit : visits) {
        const std::string id = visit.id.value_or("");
        if (seen.insert(id).second) ids.push_back(id);
    }
    return ids;
}

// The order reference of every row that has one, repeats kept.
std::vector<std::string> orderNamesOf(const std::vector<Visit>& visits) {
    std::vector<std::string> names;
    for (const Visit& visit : visits)
        if (visit.saleOrderName && !visit.saleOrderName->empty()) names.push_back(*visit.saleOrderName);
    return names;
}

BaseFilter claimLinesFilter(const std::vector<std::string>& ids) {
    BaseFilter filter;
    // Up to 100 lines are asked for from the first page, while a visit page requests only 16 rows.
    filter.setRange(100, 0);
    filter.setFilterAnd("id", "eq", Json(ids));
    return filter;
}

BaseOdooFilter saleOrdersFilter(const std::vector<std::string>& names) {
    BaseOdooFilter filter;
    filter.setFilterAnd("name", "in", Json(names));
    return filter;
}

void searchFailed(const char* what, const std::exception& e) {
    diag::printError(std::string("reception ") + what + ": " + e.what());
}

} // namespace reception_provider_detail
namespace rpd = reception_provider_detail;

ReceptionVisitTab receptionVisitTab(const Visit& visit) {
    return {visit.patient ? visit.patient->fullName() : std::string(), toPayPath(visit.id)};
}

ReceptionProvider::ReceptionProvider(QObject* parent)
    : QObject(parent), startDate_(Clock::now()), endDate_(Clock::now()) {
    // Page and filter still have their initial values, so this one call derives the date filter
    // and starts the first search.
    onChangeDate(startDate_, endDate_);
}

void ReceptionProvider::onChangeDate(const DateTime& start, const DateTime& end) {
    startDate_ = start;
    endDate_ = end;
    // Must be set before searchVisit, which reads it before its first wait.
    dateFilter_ = Helper::dateToBaseFilterBet(start, end);
    (void)searchVisit();
}

void ReceptionProvider::onChangePage(int page) {
    page_ = page;
    (void)searchVisit();
}

void ReceptionProvider::setSearchBody(const BaseFilter& filter) {
    searchBody_ = filter;
    // A page number of the former filter may lie beyond the end of the new result.
    page_ = 0;
    (void)searchVisit();
}

QCoro::Task<void> ReceptionProvider::searchVisit() {
    const LoadSlot::Ticket ticket = visitSlot_.begin();
    // An earlier page's enrichments no longer apply.
    claimSlot_.cancel();
    orderSlot_.cancel();
    // The cancelled runs return before lowering their own flags, so they are lowered here.
    claimsLoading_ = false;
    ordersLoading_ = false;
    visits_.clear();
    searching_ = true;
    notifyListeners();
    // Range, period and sort go into the kept body, so searchBody() shows them as well.
    searchBody_.setRange(kCount, page_);
    searchBody_.setFilterAnd("visitDate", "BET", Json(dateFilter_));
    searchBody_.setSort(false, "dateCreated");
    // The request works on a copy, because setSearchBody may replace the member during the wait.
    const BaseFilter body = searchBody_;
    ResponseHelper<ListResponse<Visit>> reply;
    bool thrown = false;
    try {
        reply = co_await VisitRepoImpl::searchVisit(body);
    } catch (const std::exception& e) {
        rpd::searchFailed("visit search", e);
        thrown = true;
    }
    // Tested before any member is touched: searching_ may already belong to a newer run.
    if (!ticket) co_return;
    searching_ = false;
    if (!thrown && reply.isSuccess) {
        if (reply.result) {
            // The rows must be in place before the enrichments start, since both build their
            // filters from them.
            visits_ = std::move(reply.result->data);
            totalPage_ = reply.result->totalPage;
            totalCount_ = reply.result->totalCount;
        } else {
            totalPage_ = 0;
            totalCount_ = 0;
        }
        (void)searchEmdDiagnoses();
        (void)searchSaleOrder();
    }
    // Both enrichments have run up to their first wait by now, so their flags are already up and
    // isLoading() does not drop in between.
    notifyListeners();
}

QCoro::Task<void> ReceptionProvider::searchEmdDiagnoses() {
    const LoadSlot::Ticket ticket = claimSlot_.begin();
    const std::vector<std::string> ids = rpd::visitIdsOf(visits_);
    // A row without an id still contributes "", so this holds only for a page without rows.
    if (ids.empty()) {
        claimsLoading_ = false;
        notifyListeners();
        co_return;
    }
    claimsLoading_ = true;
    const BaseFilter filter = rpd::claimLinesFilter(ids);
    ResponseHelper<ListResponse<EmdDiagnosis>> reply;
    try {
        reply = co_await EmdRepoImpl::instance().searchEmdDiagnosis(filter);
    } catch (const std::exception& e) {
        // Control falls through to the code below, so the loading flag is lowered after an
        // exception too.
        rpd::searchFailed("claim lines", e);
    }
    if (!ticket) co_return;
    claimsLoading_ = false;
    if (reply.isSuccess && reply.result) {
        for (EmdDiagnosis& line : reply.result->data) {
            // Two empty optionals compare equal, so a line without an id would otherwise land on a
            // visit without one.
            if (!line.id) continue;
            for (Visit& visit : visits_)
                if (visit.id == line.id) {
                    // The line is moved away, so the loop must stop at the first match. A later
                    // line with the same id replaces this one.
                    visit.emdDiagnosis = std::move(line);
                    break;
                }
        }
    }
    notifyListeners();
}

QCoro::Task<void> ReceptionProvider::searchSaleOrder() {
    const LoadSlot::Ticket ticket = orderSlot_.begin();
    const std::vector<std::string> names = rpd::orderNamesOf(visits_);
    if (names.empty()) {
        ordersLoading_ = false;
        notifyListeners();
        co_return;
    }
    ordersLoading_ = true;
    const BaseOdooFilter filter = rpd::saleOrdersFilter(names);
    ResponseHelper<ListResponse<SaleOrder>> reply;
    try {
        reply = co_await SaleRepoImpl::instance().searchSaleOrder(filter);
    } catch (const std::exception& e) {
        rpd::searchFailed("sale orders", e);
    }
    if (!ticket) co_return;
    ordersLoading_ = false;
    if (reply.isSuccess && reply.result) {
        for (SaleOrder& order : reply.result->data) {
            const std::optional<std::string> name = order.name();
            // Without this test an unnamed order would match the first row that has no order
            // reference.
            if (!name) continue;
            for (Visit& visit : visits_)
                if (visit.saleOrderName == name) {
                    visit.saleOrder = std::move(order);
                    break;
                }
        }
    }
    notifyListeners();
}

void ReceptionProvider::onNavigate(const Visit& visit) {
    // The order reference is only a condition here; the path itself is built from the visit's id.
    if (!visit.saleOrderName || visit.saleOrderName->empty()) {
        Notifier::warning(translate("Order_not_found"));
        return;
    }
    const ReceptionVisitTab tab = receptionVisitTab(visit);
    Ports::tabs().addTab(tab.title, tab.path);
}

} // namespace his

#include "moc_reception_provider.cpp"
