/*
 * Holds the payment dashboard's state and works out its figures from the moves the ERP returns. A
 * change of dates or cashier starts two independent searches, one for invoices and credit notes
 * and one for payments grouped by journal, and each stores its answer and ends in changed(). The
 * invoices are kept whole, so the chart can be regrouped without another request. A search takes a
 * ticket from its slot before it waits and must check it before it touches the state.
 */
#include "core/billing/payment_dashboard_provider.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/erp/account_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::string_view kCustomerInvoice = "out_invoice";
constexpr std::string_view kCreditNote = "out_refund";
constexpr std::string_view kPaid = "paid";
constexpr std::string_view kNotPaid = "not_paid";

Money orZero(const std::optional<Money>& amount) { return amount.value_or(Money()); }

double realOf(const Money& amount) { return amount.realJson().get<double>(); }

// One series' sums by period, the periods in the order they first appear.
class PeriodSums {
public:
    void add(const DateTime& date, const Money& amount) {
        // days_.size() is the index the new day is about to get, so the push_back has to follow at
        // once; for a known date try_emplace keeps the old index. The dates 3 May, 4 May, 3 May
        // give the indexes 0, 1, 0 and two points.
        const auto [at, added] = placeOf_.try_emplace(date.toDateString(), days_.size());
        if (added) days_.push_back({date, Money()});
        days_[at->second].sum += amount;
    }
    std::vector<ChartData> points() const {
        std::vector<ChartData> out;
        out.reserve(days_.size());
        for (const Day& d : days_) out.emplace_back(realOf(d.sum), 0, std::nullopt, d.date);
        return out;
    }

private:
    struct Day {
        DateTime date;
        Money sum;
    };
    std::unordered_map<std::string, std::size_t> placeOf_;
    std::vector<Day> days_;
};

void loadFailed(const char* what, const std::exception& e) {
    diag::printError(std::string("Payment dashboard ") + what + " failed: " + e.what());
}

} // namespace HIS_LOCAL
} // namespace

PaymentDashboardProvider::PaymentDashboardProvider(QObject* parent)
    : QObject(parent), startDate_(Clock::now()), endDate_(Clock::now()), invoiceSlot_(this), journalSlot_(this) {
    search();
}

void PaymentDashboardProvider::onChangeDate(const DateTime& start, const DateTime& end) {
    startDate_ = start;
    endDate_ = end;
    search();
}

void PaymentDashboardProvider::onChangePractitioner(const AutocompleteItem& item) {
    try {
        // Assigned only once the parse and the conversion have both succeeded: a throw leaves the
        // former cashier in place and no search starts.
        practitioner_ = Practitioner::fromJson(parseJsonOrThrow(item.value.toStdString()));
    } catch (const std::exception& e) {
        HIS_LOCAL::loadFailed("cashier choice", e);
        return;
    }
    search();
}

void PaymentDashboardProvider::onClearPractitioner() {
    practitioner_.reset();
    search();
}

void PaymentDashboardProvider::setChartPeriod(PaymentChartPeriod period) {
    if (period == chartPeriod_) return;
    chartPeriod_ = period;
    // Only the series depend on the period, so the counters stay as the last search left them.
    figures_.series = figuresOf(invoices_, chartPeriod_).series;
    emit changed();
}

void PaymentDashboardProvider::addCashierTerm(BaseOdooFilter& filter) const {
    if (practitioner_) filter.setFilterAnd("create_uid", "ilike", Json(practitioner_->fullName()));
}

// A QCoro task runs on when its handle is dropped, so neither search waits for the other; each
// logs its own failure and emits changed() itself.
void PaymentDashboardProvider::search() {
    (void)getJournalsIncome();
    (void)searchInvoices();
}

BaseOdooFilter PaymentDashboardProvider::invoiceFilter() const {
    BaseOdooFilter filter;
    filter.setRange(kInvoiceLimit, 0);
    filter.setFilterAnd("state", "=", Json("posted"));
    filter.setFilterAnd("move_type", "in", Json::array({"out_invoice", "out_refund"}));
    // Both ends are inclusive and sent as dates without a time, so equal ends select that one day.
    filter.setFilterAnd("invoice_date", ">=", Json(startDate_.toDateString()));
    filter.setFilterAnd("invoice_date", "<=", Json(endDate_.toDateString()));
    addCashierTerm(filter);
    filter.fields = {"id",        "create_date",     "name",         "ref",          "amount_total",
                     "amount_total_signed", "amount_tax_signed", "payment_state", "state", "write_uid",
                     "partner_id", "invoice_origin", "amount_residual", "move_type", "invoice_date",
                     "invoice_date_due", "date"};
    return filter;
}

BaseOdooFilter PaymentDashboardProvider::journalFilter() const {
    BaseOdooFilter filter;
    filter.setRange(kJournalLimit, 0);
    filter.setFilterAnd("state", "in", Json::array({"posted", "draft"}));
    filter.setFilterAnd("date", ">=", Json(startDate_.toDateString()));
    filter.setFilterAnd("date", "<=", Json(endDate_.toDateString()));
    addCashierTerm(filter);
    filter.groupBy = std::vector<std::string>{"journal_id"};
    return filter;
}

DateTime PaymentDashboardProvider::periodStart(const DateTime& date, PaymentChartPeriod period) {
    const DateTime day = DateTime::local(date.year(), date.month(), date.day());
    switch (period) {
    case PaymentChartPeriod::day: return day;
    // weekday() runs from 1 for Monday to 7 for Sunday, so a Monday moves by 0 and a Sunday by -6.
    // The result may lie in the month or year before: Wednesday 1 January 2025 gives Monday 30
    // December 2024.
    case PaymentChartPeriod::week: return day.addDays(1 - day.weekday());
    case PaymentChartPeriod::month: return DateTime::local(date.year(), date.month(), 1);
    }
    return day;
}

PaymentDashboardFigures PaymentDashboardProvider::figuresOf(const std::vector<AccountMove>& moves,
                                                            PaymentChartPeriod period) {
    using HIS_LOCAL::orZero;
    PaymentDashboardFigures out;
    PaymentDashboardCounters& c = out.counters;
    HIS_LOCAL::PeriodSums paid, notPaid, returns, returnsUnpaid;
    for (const AccountMove& move : moves) {
        const std::optional<std::string> type = move.moveType();
        const std::optional<std::string> state = move.paymentState();
        const bool isPaid = state == HIS_LOCAL::kPaid;
        const bool isInvoice = type == HIS_LOCAL::kCustomerInvoice;
        const Money signedTotal = orZero(move.amountTotalSigned());
        if (isInvoice) {
            const Money residual = orZero(move.amountResidual());
            if (isPaid) ++c.paidCount;
            // An invoice of 100 with 40 left adds 60 to income and 40 to notPaid, and stays out of
            // paidCount until its state is paid.
            c.income += orZero(move.amountTotal()) - residual;
            c.notPaid += residual;
        } else if (type == HIS_LOCAL::kCreditNote) {
            ++c.returns;
            if (isPaid) c.returnsAmount += signedTotal;
            else if (state == HIS_LOCAL::kNotPaid) c.returnsUnpaidAmount += signedTotal;
        }
        const std::optional<DateTime> date = move.invoiceDate();
        // Without an invoice date the move still counts on the cards above but has no period on
        // the chart.
        if (!date) continue;
        // A move goes whole into one series: a partly paid invoice adds its full signed total to
        // notPaid, although the cards split it.
        HIS_LOCAL::PeriodSums& series = isInvoice ? (isPaid ? paid : notPaid) : (isPaid ? returns : returnsUnpaid);
        series.add(periodStart(*date, period), signedTotal);
    }
    out.series = {paid.points(), notPaid.points(), returns.points(), returnsUnpaid.points()};
    return out;
}

std::vector<JournalGroup> PaymentDashboardProvider::sortedByAmount(std::vector<JournalGroup> groups) {
    std::stable_sort(groups.begin(), groups.end(), [](const JournalGroup& a, const JournalGroup& b) {
        return HIS_LOCAL::orZero(a.amount()) < HIS_LOCAL::orZero(b.amount());
    });
    return groups;
}

QCoro::Task<void> PaymentDashboardProvider::searchInvoices() {
    const LoadSlot::Ticket ticket = invoiceSlot_.begin();
    ResponseHelper<ListResponse<AccountMove>> reply;
    try {
        reply = co_await AccountRepoImpl::instance().searchInvoice(invoiceFilter());
    } catch (const std::exception& e) {
        HIS_LOCAL::loadFailed("invoice search", e);
        // The failure is put into the reply so that it goes the same way as a refused search: an
        // emptied list, zero figures and changed().
        reply.fail(e.what());
    }
    // A later search has taken the slot, and its answer is the one to keep, so nothing is stored
    // or emitted here.
    if (!ticket) co_return;
    invoices_.clear();
    if (reply.isSuccess && reply.result) invoices_ = std::move(reply.result->data);
    figures_ = figuresOf(invoices_, chartPeriod_);
    emit changed();
}

QCoro::Task<void> PaymentDashboardProvider::getJournalsIncome() {
    // Separate from invoiceSlot_: search() starts both, and with a shared slot the second begin()
    // would void the first search's ticket.
    const LoadSlot::Ticket ticket = journalSlot_.begin();
    ResponseHelper<ListResponse<JournalGroup>> reply;
    try {
        reply = co_await AccountRepoImpl::instance().searchJournalGroup(journalFilter());
    } catch (const std::exception& e) {
        HIS_LOCAL::loadFailed("journal search", e);
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    journalsIncome_.clear();
    if (reply.isSuccess && reply.result) journalsIncome_ = sortedByAmount(std::move(reply.result->data));
    emit changed();
}

} // namespace his

#include "moc_payment_dashboard_provider.cpp"
