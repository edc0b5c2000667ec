#pragma once

// The state of the payment dashboard ("/billing"): the period, the ERP's customer invoices and
// credit notes of it with the card figures and the day series worked out from them, and the
// payments per journal. Each chosen period searches both again; only the latest period's
// answers are kept, whichever arrives first.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/base/odoo_filter.h"
#include "core/base/value_label_items.h"
#include "core/erp/odoo_records.h"
#include "core/net/load_slot.h"

namespace his {

// The figures of the cards. A partly paid customer invoice counts in both the income (what was
// paid of it) and the unpaid amount (what is left).
struct PaymentDashboardCounters {
    int paidCount = 0;          // customer invoices whose payment state is "paid"
    Money income;               // Σ (amount_total − amount_residual) of customer invoices
    Money notPaid;              // Σ amount_residual of customer invoices
    int returns = 0;            // credit notes
    Money returnsAmount;        // Σ amount_total_signed of paid credit notes
    Money returnsUnpaidAmount;  // Σ amount_total_signed of unpaid credit notes
    bool operator==(const PaymentDashboardCounters&) const = default;
};

// The chart's four series, one point per day that has a move, in the order the days first
// appear; each point's y is the day's sum of amount_total_signed.
struct PaymentDashboardSeries {
    std::vector<ChartData> paid;
    std::vector<ChartData> notPaid;
    std::vector<ChartData> returns;
    std::vector<ChartData> returnsUnpaid;
};

struct PaymentDashboardFigures {
    PaymentDashboardCounters counters;
    PaymentDashboardSeries series;
};

class PaymentDashboardProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kInvoiceLimit = 10000;
    static constexpr int kJournalLimit = 80;

    // Both ends of the period are now, and both searches start.
    explicit PaymentDashboardProvider(QObject* parent = nullptr);

    // A chosen period: both searches again.
    void onChangeDate(const DateTime& start, const DateTime& end);

    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    const std::vector<AccountMove>& invoices() const { return invoices_; }
    const PaymentDashboardCounters& counters() const { return figures_.counters; }
    const PaymentDashboardSeries& series() const { return figures_.series; }
    // Sorted by amount, ascending (none counts as 0).
    const std::vector<JournalGroup>& journalsIncome() const { return journalsIncome_; }

    // The posted customer invoices and credit notes whose invoice date lies in the period.
    BaseOdooFilter invoiceFilter() const;
    // The posted and draft payments of the period, grouped by journal.
    BaseOdooFilter journalFilter() const;
    // The cards' figures and the day series of the moves.
    static PaymentDashboardFigures figuresOf(const std::vector<AccountMove>& moves);
    // The groups by amount, ascending (none counts as 0); equal amounts keep their order.
    static std::vector<JournalGroup> sortedByAmount(std::vector<JournalGroup> groups);

signals:
    void changed();

private:
    void search();
    QCoro::Task<void> searchInvoices();
    QCoro::Task<void> getJournalsIncome();

    DateTime startDate_;
    DateTime endDate_;
    std::vector<AccountMove> invoices_;
    PaymentDashboardFigures figures_;
    std::vector<JournalGroup> journalsIncome_;
    LoadSlot invoiceSlot_;
    LoadSlot journalSlot_;
};

} // namespace his
