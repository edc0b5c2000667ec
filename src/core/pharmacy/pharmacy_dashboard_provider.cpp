/*
 * Fills the pharmacy dashboard from independent coroutines, one for each search or count. A load
 * takes a ticket from its own slot, waits for its repository, turns an exception into a failed
 * result, checks the ticket, and only then stores its data. The last step is finish(), which sets
 * the part's state and emits changed(), so listeners find data and state already in place. The
 * expiry part differs: it is shared by four loads and is finished only when the last of them has
 * answered.
 */
#include "core/pharmacy/pharmacy_dashboard_provider.h"

#include <exception>
#include <utility>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/location.h"
#include "core/erp/odoo_repo.h"
#include "core/erp/stock_repo.h"
#include "core/net/base_repo.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kLotModel = "stock.lot";
constexpr const char* kExpirationDate = "expiration_date";

// The text carries no zone, so the moment must be turned into UTC first: 07:30 at UTC+7 is sent as
// 00:30.
std::string erpTime(const DateTime& moment) {
    return DateTimeFormatting::formatPattern(moment.toUtc(), "yyyy-MM-dd HH:mm:ss");
}

// The window's first and last day from now: [from, to) in days; expired has no start.
struct Window {
    std::optional<int> from;
    int to;
};
// Neighbouring windows share an edge, the end of one being the start of the next, so a lot
// expiring exactly 30 days from now counts in 30 to 60 and not in 0 to 30.
Window windowOf(ExpiryWindow window) {
    switch (window) {
    case ExpiryWindow::expired: return {std::nullopt, 0};
    case ExpiryWindow::underAMonth: return {0, 30};
    case ExpiryWindow::underTwoMonths: return {30, 60};
    case ExpiryWindow::underThreeMonths: return {60, 90};
    }
    // Reached only by a value outside the enumerators, which is then treated as expired.
    return {std::nullopt, 0};
}

BaseFilter wardFilter() {
    BaseFilter filter;
    filter.setFilterAnd("type", "eq", Json("WARD"));
    return filter;
}

// Pages count from 0, as orderPointPage_ does.
BaseOdooFilter orderPointFilter(int page) {
    BaseOdooFilter filter;
    filter.setRange(PharmacyDashboardProvider::kOrderPointsPerPage, page);
    return filter;
}

// Only the count of a lot search is used: its records are not read.
BaseTableId noLot(const Json&) { return BaseTableId(); }

std::vector<ChartData> sampleChart() {
    std::vector<ChartData> points;
    const std::pair<const char*, double> samples[] = {{"Medicine 1", 4},  {"Medicine 2", 16}, {"Medicine 3", 30},
                                                      {"Medicine 4", 17}, {"Medicine 5", 10}, {"Medicine 6", 17}};
    for (const auto& [label, value] : samples) points.emplace_back(value, 0, QString::fromUtf8(label));
    return points;
}

// Rounds up, so a part-filled last page counts: 33 rows at 16 a page give 48 / 16 = 3, 32 give 47
// / 16 = 2, and 0 give 15 / 16 = 0. A page size of 0 or less gives 0 instead of a division by
// zero.
int pagesOf(int total, int perPage) { return perPage > 0 ? (total + perPage - 1) / perPage : 0; }

} // namespace HIS_LOCAL
} // namespace

BaseOdooFilter lotExpiryFilter(ExpiryWindow window, const DateTime& now) {
    const HIS_LOCAL::Window days = HIS_LOCAL::windowOf(window);
    BaseOdooFilter filter;
    filter.fields = {"id"};
    // The expired window has no lower bound, so this condition is left out and lots of any past
    // date match.
    if (days.from) filter.setFilterAnd(HIS_LOCAL::kExpirationDate, ">=", Json(HIS_LOCAL::erpTime(now.addDays(*days.from))));
    filter.setFilterAnd(HIS_LOCAL::kExpirationDate, "<", Json(HIS_LOCAL::erpTime(now.addDays(days.to))));
    filter.setRange(1, 0);
    return filter;
}

// The tasks are discarded, not awaited: each coroutine runs on by itself and reports through
// changed().
PharmacyDashboardProvider::PharmacyDashboardProvider(QObject* parent)
    : QObject(parent), chartData_(HIS_LOCAL::sampleChart()) {
    // Must come before searchWard(), which appends its wards behind this entry. Its value "all" is
    // also the initial selectedWard_.
    wards_.emplace_back(translate("All"), QStringLiteral("all"));
    (void)searchWard();
    (void)getTotalDrugCount();
    if constexpr (kCountsLotExpiry) {
        for (const ExpiryWindow window : {ExpiryWindow::expired, ExpiryWindow::underAMonth,
                                          ExpiryWindow::underTwoMonths, ExpiryWindow::underThreeMonths})
            (void)getCounts(window);
    } else {
        // States start as loading, the zero value of PartState. With no search to finish this
        // part, it would otherwise stay loading.
        states_[std::size_t(Part::expiry)] = PartState::ready;  // nothing to load
    }
    (void)searchStockOrderPoint();
    (void)getMostPrescribedDrugs();
}

// Callers store their data before this call, since listeners read it on changed(). The state is
// indexed by the enumerator's value, so a new Part also needs a larger states_ array.
void PharmacyDashboardProvider::finish(Part part, bool ok) {
    states_[std::size_t(part)] = ok ? PartState::ready : PartState::failed;
    emit changed();
}

// No choice falls back to "all", the value of the first entry.
void PharmacyDashboardProvider::onChangeWard(std::optional<QString> ward) {
    selectedWard_ = ward.value_or(QStringLiteral("all"));
    emit changed();
}

void PharmacyDashboardProvider::onChangeOrderPointPage(int page) {
    // Stored before the search starts, because the search builds its filter from orderPointPage_.
    orderPointPage_ = page;
    (void)searchStockOrderPoint();
}

QCoro::Task<void> PharmacyDashboardProvider::searchWard() {
    const LoadSlot::Ticket ticket = wardLoad_.begin();
    const BaseFilter filter = HIS_LOCAL::wardFilter();
    ResponseHelper<ListResponse<Location>> found;
    try {
        found = co_await PmsApi::searchLocation(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // Checked after the wait and before any member is written, so an overtaken answer leaves no
    // trace.
    if (!ticket) co_return;
    const bool ok = found.isSuccess && found.result;
    if (ok)
        for (const Location& ward : found.result->data)
            wards_.emplace_back(QString::fromStdString(ward.name.value_or("")),
                                QString::fromStdString(ward.id.value_or("")));
    finish(Part::wards, ok);
}

QCoro::Task<void> PharmacyDashboardProvider::getTotalDrugCount() {
    const LoadSlot::Ticket ticket = totalLoad_.begin();
    ResponseHelper<std::int64_t> count;
    try {
        count = co_await OdooRepoImpl::instance().getTotalCount("product.template");
    } catch (const std::exception& e) {
        count.fail(e.what());
    }
    if (!ticket) co_return;
    // A failed count shows as 0; the part's state is what tells it from a true 0.
    totalDrugCount_ = count.isSuccess ? count.result.value_or(0) : 0;
    finish(Part::totalDrugs, count.isSuccess);
}

QCoro::Task<void> PharmacyDashboardProvider::getCounts(ExpiryWindow window) {
    const std::size_t index = std::size_t(window);
    // Each window has a slot of its own. With one shared slot, the four searches would overtake
    // each other and only the last would count.
    const LoadSlot::Ticket ticket = expiryLoads_[index].begin();
    const BaseOdooFilter filter = lotExpiryFilter(window, Clock::now());
    ResponseHelper<ListResponse<BaseTableId>> found;
    try {
        found = co_await BaseRepo::searchOdooJsonRpcModel<BaseTableId>(HIS_LOCAL::kLotModel, filter, &HIS_LOCAL::noLot);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    const bool ok = found.isSuccess && found.result;
    // Only this window's count falls to 0 on a failure; the counts of the other windows stay.
    expiryCounts_[index] = ok ? found.result->totalCount : 0;
    expiryFailed_ = expiryFailed_ || !ok;
    // The first three answers raise expiryDone_ to 1, 2 and 3, so each only refreshes its card
    // while the part stays loading. The fourth makes it 4 and goes on to finish(). One failed
    // window marks the whole part failed, whatever the order of the answers.
    if (++expiryDone_ < int(expiryLoads_.size())) {
        emit changed();
        co_return;
    }
    finish(Part::expiry, !expiryFailed_);
}

QCoro::Task<void> PharmacyDashboardProvider::searchStockOrderPoint() {
    const LoadSlot::Ticket ticket = orderPointLoad_.begin();
    const BaseOdooFilter filter = HIS_LOCAL::orderPointFilter(orderPointPage_);
    ResponseHelper<ListResponse<StockWarehouseOrderPoint>> found;
    try {
        found = co_await StockRepoImpl::instance().searchStockWarehouseOrderPoint(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    const bool ok = found.isSuccess && found.result;
    if (ok) {
        orderPoints_ = std::move(found.result->data);
        orderPointTotalCount_ = found.result->totalCount;
    } else {
        // The old page is dropped on a failure, and with a total of 0 the page count below becomes
        // 0 too.
        orderPoints_.clear();
        orderPointTotalCount_ = 0;
    }
    orderPointPageCount_ = HIS_LOCAL::pagesOf(orderPointTotalCount_, kOrderPointsPerPage);
    finish(Part::orderPoints, ok);
}

QCoro::Task<void> PharmacyDashboardProvider::getMostPrescribedDrugs() {
    const LoadSlot::Ticket ticket = mostPrescribedLoad_.begin();
    std::vector<PharmacyDashboardMostPrescribedDrug> rows;
    // This call returns bare rows with no success flag, so an exception is the only sign of
    // failure. The rows are then still empty, and storing them clears the list.
    bool ok = true;
    try {
        rows = co_await PharmacyRepoImpl::instance().getMostPrescribedDrugs();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ticket) co_return;
    mostPrescribed_ = std::move(rows);
    finish(Part::mostPrescribed, ok);
}

} // namespace his

#include "moc_pharmacy_dashboard_provider.cpp"
