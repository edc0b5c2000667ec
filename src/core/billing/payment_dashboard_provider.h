#pragma once

// The state of the payment dashboard ("/billing"): the period and the cashier, the ERP's customer
// invoices and credit notes of them with the card figures and the chart series worked out from
// them, and the payments per journal. Each chosen period or cashier searches both again; only the
// latest search's answers are kept, whichever arrives first.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/base/odoo_filter.h"
#include "core/base/value_label_items.h"
#include "core/directory/practitioner.h"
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

// What one chart point sums: the moves of a day, of a week (Monday to Sunday) or of a month.
enum class PaymentChartPeriod { day, week, month };

// The chart's four series, one point per period that has a move, in the order the periods first
// appear; each point's y is the period's sum of amount_total_signed and its date the period's
// first day.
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
    // The cashier chosen in the practitioner field (the item's value is the practitioner's JSON):
    // both searches again, narrowed to what that user created. An item that does not read as a
    // practitioner changes nothing.
    void onChangePractitioner(const AutocompleteItem& item);
    // No cashier: both searches again for every user.
    void onClearPractitioner();
    // The chart's grouping: the series are summed again from the invoices held, nothing is sent.
    void setChartPeriod(PaymentChartPeriod period);

    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    const std::optional<Practitioner>& practitioner() const { return practitioner_; }
    PaymentChartPeriod chartPeriod() const { return chartPeriod_; }
    const std::vector<AccountMove>& invoices() const { return invoices_; }
    const PaymentDashboardCounters& counters() const { return figures_.counters; }
    const PaymentDashboardSeries& series() const { return figures_.series; }
    // Sorted by amount, ascending (none counts as 0).
    const std::vector<JournalGroup>& journalsIncome() const { return journalsIncome_; }

    // The posted customer invoices and credit notes whose invoice date lies in the period (and,
    // with a cashier, that the cashier created).
    BaseOdooFilter invoiceFilter() const;
    // The posted and draft payments of the period (and, with a cashier, that the cashier
    // created), grouped by journal.
    BaseOdooFilter journalFilter() const;
    // The cards' figures and the series of the moves, a point per period.
    static PaymentDashboardFigures figuresOf(const std::vector<AccountMove>& moves,
                                             PaymentChartPeriod period = PaymentChartPeriod::day);
    // The first day of the period `date` falls in, at midnight.
    static DateTime periodStart(const DateTime& date, PaymentChartPeriod period);
    // The groups by amount, ascending (none counts as 0); equal amounts keep their order.
    static std::vector<JournalGroup> sortedByAmount(std::vector<JournalGroup> groups);

signals:
    void changed();

private:
    void search();
    void addCashierTerm(BaseOdooFilter& filter) const;
    QCoro::Task<void> searchInvoices();
    QCoro::Task<void> getJournalsIncome();

    DateTime startDate_;
    DateTime endDate_;
    std::optional<Practitioner> practitioner_;
    PaymentChartPeriod chartPeriod_ = PaymentChartPeriod::day;
    std::vector<AccountMove> invoices_;
    PaymentDashboardFigures figures_;
    std::vector<JournalGroup> journalsIncome_;
    LoadSlot invoiceSlot_;
    LoadSlot journalSlot_;
};

} // namespace his
