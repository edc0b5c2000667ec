/*
 * Reads refund requests for two screens: one search for the list, and for the detail one request
 * followed by a second call that fills in the order details of its items. Both reads start in the
 * constructors and end in a single notification, failures included. In the detail the request has
 * to come first, since its items supply the ids for the second call. It is stored only after both
 * steps, so readers never see it half filled.
 */
#include "core/billing/refund_providers.h"

#include <exception>
#include <utility>

#include <QUrl>

#include "core/app/ui_ports.h"
#include "core/base/log.h"
#include "core/billing/billing_repos.h"
#include "core/net/ids_map.h"
#include "core/net/pms_api.h"

namespace his {

RefundRequestsProvider::RefundRequestsProvider(QObject* parent) : QObject(parent) {
    filter_.setRange(kRange, 0);
    (void)onInitAsync();
}

QCoro::Task<void> RefundRequestsProvider::onInitAsync() {
    const LoadSlot::Ticket ticket = loadSlot_.begin();
    filter_.setSort(false, "dateCreated");
    ResponseHelper<ListResponse<Refund>> reply;
    try {
        reply = co_await RefundRepo::findAll(filter_);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) refunds_ = std::move(reply.result->data);
    loading_ = false;
    emit changed();
}

std::string RefundRequestsProvider::detailPath(const std::string& id) {
    // Encoding keeps an id from changing the shape of the path: "a/b" becomes "a%2Fb" and remains
    // one segment.
    return "/refund-request/" + QUrl::toPercentEncoding(QString::fromStdString(id)).toStdString();
}

void RefundRequestsProvider::openRefund(const Refund& refund) {
    const std::string title = refund.patient ? refund.patient->fullName() : std::string();
    Ports::tabs().addTab(title, detailPath(refund.id.value_or("")));
}

RefundRequestDetailProvider::RefundRequestDetailProvider(std::string id, QObject* parent) : QObject(parent) {
    (void)onInitAsync(std::move(id));
}

// The id is taken by value because the coroutine goes on after its caller's string is gone.
QCoro::Task<void> RefundRequestDetailProvider::onInitAsync(std::string id) {
    const LoadSlot::Ticket ticket = loadSlot_.begin();
    ResponseHelper<Refund> reply;
    try {
        reply = co_await RefundRepo::findById(id);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    std::optional<Refund> refund;
    if (reply.isSuccess && reply.result) refund = std::move(*reply.result);
    if (refund) {
        // The items are moved out for the call, so the local request has none until they are put
        // back below.
        std::vector<RefundItem> items = co_await onFetchEntityMaps(std::move(refund->refundItems));
        // The second wait needs its own test, as another load may have begun meanwhile.
        if (!ticket) co_return;
        refund->refundItems = std::move(items);
    }
    // A failed read stores none, which also drops a request held from before.
    refund_ = std::move(refund);
    loading_ = false;
    emit changed();
}

std::optional<Json> RefundRequestDetailProvider::entityMapBody(const std::vector<RefundItem>& items) {
    Json ids = Json::array();
    for (const RefundItem& item : items)
        if (item.orderDetailId && !item.orderDetailId->empty()) ids.push_back(*item.orderDetailId);
    if (ids.empty()) return std::nullopt;
    return Json{{"orderDetailIds", std::move(ids)}};
}

// Touches no member: the items live in the coroutine's own frame, and the caller decides whether
// the result still counts.
QCoro::Task<std::vector<RefundItem>> RefundRequestDetailProvider::onFetchEntityMaps(std::vector<RefundItem> items) {
    const std::optional<Json> body = entityMapBody(items);
    if (!body) co_return items;
    ResponseHelper<IdsMapResponse> reply;
    try {
        reply = co_await PmsApi::getEntityMap(*body);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!reply.isSuccess || !reply.result) co_return items;
    const IdsMapResponse::Records& details = reply.result->orderDetails;
    for (RefundItem& item : items) {
        if (!item.orderDetailId) continue;
        const auto found = details.find(*item.orderDetailId);
        if (found == details.end()) continue;
        // Caught item by item, so one unreadable record leaves only its own item without a detail.
        try {
            item.orderDetail = OrderDetails::fromJson(found->second);
        } catch (const std::exception& e) {
            diag::print("Refund item's order detail " + *item.orderDetailId + " not read: " + e.what());
        }
    }
    co_return items;
}

} // namespace his

#include "moc_refund_providers.cpp"
