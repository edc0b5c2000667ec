#pragma once

// The refund requests of the billing service, read-only: the list ("/refund-requests"), the
// newest 100 at once, and one request ("/refund-request/:id") with the ordered services its
// items refund, filled in through the entity map.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/billing/billing_records.h"
#include "core/net/load_slot.h"

namespace his {

class RefundRequestsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kRange = 100;

    // Starts onInitAsync.
    explicit RefundRequestsProvider(QObject* parent = nullptr);

    const std::vector<Refund>& refunds() const { return refunds_; }
    bool loading() const { return loading_; }
    // No terms, 100 of page 0, newest first.
    const BaseFilter& filter() const { return filter_; }

    // One search; a failure leaves the list empty.
    QCoro::Task<void> onInitAsync();
    // Opens the request's detail in a tab titled with the patient's full name.
    static void openRefund(const Refund& refund);
    // "/refund-request/" + the id, encoded.
    static std::string detailPath(const std::string& id);

signals:
    void changed();

private:
    BaseFilter filter_;
    std::vector<Refund> refunds_;
    bool loading_ = true;
    LoadSlot loadSlot_{this};
};

class RefundRequestDetailProvider : public QObject {
    Q_OBJECT
public:
    // Starts onInitAsync(id).
    explicit RefundRequestDetailProvider(std::string id, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    // None while loading and when the request could not be read.
    const std::optional<Refund>& refund() const { return refund_; }

    // Reads the request, then the order details of its items; notifies once, at the end.
    QCoro::Task<void> onInitAsync(std::string id);
    // The items with the order detail each names, from one entity-map request; items without an
    // order-detail id, or no items at all, send nothing. A failed request leaves them as they are.
    static QCoro::Task<std::vector<RefundItem>> onFetchEntityMaps(std::vector<RefundItem> items);
    // {"orderDetailIds": the items' ids in item order}; none when no item names one.
    static std::optional<Json> entityMapBody(const std::vector<RefundItem>& items);

signals:
    void changed();

private:
    bool loading_ = true;
    std::optional<Refund> refund_;
    LoadSlot loadSlot_{this};
};

} // namespace his
