/*
 * Loads the five parts of the blood bank dashboard independently, so that one failed call leaves
 * the others usable. Each loader takes a ticket from its own slot, waits for the reply, drops it
 * if the ticket no longer holds, stores the data and reports through finish. The stock and order
 * counts share the period set in the constructor. The chart is also loaded per component and keeps
 * the component asked for apart from the one shown.
 */
#include "core/blood_bank/divav_eduv_dashboard_provider.h"

#include <utility>

#include "core/base/clock.h"
#include "core/base/list_response.h"
#include "core/blood_bank/blood_bank_form_state.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/net/guarded_reply.h"

namespace his {

// The loads are started without waiting for one another, and dropping their tasks does not stop
// them. With load off nothing is sent and each part counts as ready with its initial data.
DivavEduvDashboardProvider::DivavEduvDashboardProvider(QObject* parent, bool load) : QObject(parent) {
    const DateTime now = Clock::now().toLocal();
    // Both ends come from one clock reading, so they lie exactly kPeriodSeconds apart. The period
    // is not moved later: a repeated load asks for the same span.
    period_ = StartEndDateBody(now.addSeconds(-kPeriodSeconds).toPlainString(), now.toPlainString());
    if (!load) {
        states_.fill(PartState::ready);
        return;
    }
    (void)getEnums();
    (void)getBloodOrder();
    (void)getBloodStockCount();
    (void)searchBloodOrderDash();
    (void)searchBloodCompCount(kFirstComponent);
}

// Call it after the part's data is stored, because listeners may read that data as soon as changed
// is emitted. The part's enum value is its index in states_.
void DivavEduvDashboardProvider::finish(Part part, bool ok) {
    states_[std::size_t(part)] = ok ? PartState::ready : PartState::failed;
    emit changed();
}

std::vector<QString> DivavEduvDashboardProvider::componentOptions() const {
    std::vector<QString> options;
    // An absent list gives no options.
    for (const std::string& code : enums_.bloodComponentType.value_or(std::vector<std::string>()))
        options.push_back(QString::fromStdString(code));
    return options;
}

BaseFilter DivavEduvDashboardProvider::recentOrdersFilter() {
    BaseFilter filter;
    filter.setRange(kRecentOrders, 0);
    filter.setSort(false, "dateCreated");
    return filter;
}

QCoro::Task<void> DivavEduvDashboardProvider::getEnums() {
    const LoadSlot::Ticket ticket = enumsLoad_.begin();
    std::optional<Enums> loaded = co_await loadBloodBankEnums();
    if (!ticket) co_return;
    // After a failed load the earlier lists stay, though the part is marked as failed.
    if (loaded) enums_ = std::move(*loaded);
    finish(Part::enums, loaded.has_value());
}

QCoro::Task<void> DivavEduvDashboardProvider::getBloodOrder() {
    const LoadSlot::Ticket ticket = ordersLoad_.begin();
    ResponseHelper<ListResponse<BloodOrder>> reply =
        co_await guardedReply(DivavEduvRepoImpl::searchBloodOrder(recentOrdersFilter()));
    if (!ticket) co_return;
    // A successful reply without a result also counts as a failure, which keeps the next line from
    // reading an absent value.
    const bool ok = reply.isSuccess && reply.result;
    if (ok) recentOrders_ = std::move(reply.result->data);
    finish(Part::recentOrders, ok);
}

QCoro::Task<void> DivavEduvDashboardProvider::getBloodStockCount() {
    const LoadSlot::Ticket ticket = stockLoad_.begin();
    ResponseHelper<BloodStockCount> reply = co_await guardedReply(DivavEduvRepoImpl::searchBloodComponentStat(period_));
    if (!ticket) co_return;
    const bool ok = reply.isSuccess && reply.result;
    // Passes stockRows_ to be filled in place; it is left untouched on failure.
    if (ok) pivotBloodStock(stockRows_, reply.result->data);
    finish(Part::stock, ok);
}

QCoro::Task<void> DivavEduvDashboardProvider::searchBloodOrderDash() {
    const LoadSlot::Ticket ticket = countsLoad_.begin();
    ResponseHelper<BloodOrderDash> reply = co_await guardedReply(DivavEduvRepoImpl::searchBloodOrderDash(period_));
    if (!ticket) co_return;
    const bool ok = reply.isSuccess && reply.result;
    if (ok) orderCounts_ = std::move(reply.result->data);
    finish(Part::orderCounts, ok);
}

// The component is taken by value because it is used again after the wait, when the caller's
// string may be gone.
QCoro::Task<void> DivavEduvDashboardProvider::searchBloodCompCount(std::string componentType) {
    const LoadSlot::Ticket ticket = chartLoad_.begin();
    // Until the reply is in, chartComponent_ still names the component whose points are held;
    // pending_ names the one on its way.
    pending_ = componentType;
    states_[std::size_t(Part::chart)] = PartState::loading;
    emit changed();
    BloodComponentSearchBody body;
    body.componentType = componentType;
    ResponseHelper<BloodStockCount> reply = co_await guardedReply(DivavEduvRepoImpl::searchBloodComponentCount(body));
    // pending_ and the state are left alone here, since a later choice may have set them.
    if (!ticket) co_return;
    pending_.reset();
    const bool ok = reply.isSuccess && reply.result;
    if (ok) {
        // The name and the points change together, so after a failure the old points still go with
        // the old name.
        chartComponent_ = std::move(componentType);
        chartPoints_ = componentChart(reply.result->data);
    }
    finish(Part::chart, ok);
}

} // namespace his

#include "moc_divav_eduv_dashboard_provider.cpp"
