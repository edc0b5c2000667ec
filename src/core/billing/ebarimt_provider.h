#pragma once

// The state of the e-receipt list ("/ebarimtList"): the chosen period with its "BET" value, the
// grid's first search, and the cancellation of a receipt (a full return) after a confirmation.
// A cancellation the server accepted asks the screen to fetch the grid again, so the row shows
// its new status.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/billing/billing_period.h"

namespace his {

class EbarimtProvider : public BillingPeriod {
    Q_OBJECT
public:
    static constexpr int kFirstRange = 100;

    // Both ends of the period are now.
    explicit EbarimtProvider(QObject* parent = nullptr);

    // One "dateCreated" "BET" term over the period, 100 rows of page 0, no sort.
    BaseFilter initialFilter() const { return periodFilter(kFirstRange); }

    // Asks "Warning" / "Are_you_sure" and cancels the receipt only on "Yes". No id: the error
    // popup, nothing asked or sent.
    QCoro::Task<void> removeRequest(std::optional<std::string> id);
    // Cancels the receipt on the server: the success popup and a reload, or the server's message.
    QCoro::Task<void> onRemoveAsync(std::string id);

signals:
    // A receipt was cancelled: the grid's current page is to be fetched again.
    void reloadRequested();
};

} // namespace his
