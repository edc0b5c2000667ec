#pragma once

// The state of the visit invoice list ("/patientInvoiceList"): one search of the billing
// service's newest invoices, 16 of them, as the screen opens; the page shows none of them.

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/net/load_slot.h"

namespace his {

class PaymentVisitDetailsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // Starts searchInvoice.
    explicit PaymentVisitDetailsProvider(QObject* parent = nullptr);

    // Set until the search has answered, whether or not it succeeded.
    bool isLoading() const { return isLoading_; }
    const BaseFilter& filter() const { return filter_; }

    // Page 0 of 16, newest first.
    QCoro::Task<void> searchInvoice();

signals:
    void changed();

private:
    bool isLoading_ = true;
    BaseFilter filter_;
    LoadSlot searchSlot_{this};
};

} // namespace his
