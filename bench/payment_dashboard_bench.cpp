// The payment dashboard's figures: 10,000 invoices and credit notes decoded, then counted and
// summed into the cards, the day series and the 80 journal groups sorted, against decoding the
// same replies alone, in turn in one run (target: figuresOverDecode <= 1.3).
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/base/json.h"
#include "core/billing/payment_dashboard_provider.h"
#include "core/erp/odoo_records.h"

#include "bench_timing.h"

namespace {

// Sets both the number of records built and the "length" the reply states, so the two agree.
constexpr int kDashboardMoves = 10000;
constexpr int kDashboardJournals = 80;

// Built on the first call and kept for the process, so later calls cost only the return of a
// reference.
const std::string& dashboardMoves() {
    static const std::string text = [] {
        static const char* const states[] = {"paid", "partial", "not_paid"};
        his::Json records = his::Json::array();
        for (int i = 0; i < kDashboardMoves; ++i) {
            // Every tenth move is a refund; as 10 and 3 share no factor, refunds occur in all
            // three payment states. For i = 19: a refund, total 15000 + 5 * 2500.5 = 27502.5,
            // "partial", residual 13751.25, signed total -27502.5.
            const bool refund = i % 10 == 9;
            const double total = 15000.0 + (i % 7) * 2500.5;
            const char* state = states[i % 3];
            // Comparing pointers is enough here, since state was copied from this same array.
            const double residual = state == states[0] ? 0.0 : state == states[1] ? total / 2 : total;
            // The zero pads days 1 to 9: i = 8 gives "2026-03-09", i = 9 gives "2026-03-10".
            const std::string day = "2026-03-" + std::string(i % 30 < 9 ? "0" : "") + std::to_string(i % 30 + 1);
            records.push_back({{"id", 1000 + i}, {"create_date", day + " 09:00:00"},
                               {"name", (refund ? "RINV/2026/" : "INV/2026/") + std::to_string(1000 + i)},
                               {"ref", false}, {"amount_total", total}, {"amount_total_signed", refund ? -total : total},
                               {"amount_tax_signed", total / 11}, {"payment_state", state}, {"state", "posted"},
                               {"write_uid", {2, "Cashier"}}, {"partner_id", {57 + i, "Patient " + std::to_string(i)}},
                               {"invoice_origin", "S" + std::to_string(3000 + i)}, {"amount_residual", residual},
                               {"move_type", refund ? "out_refund" : "out_invoice"}, {"invoice_date", day},
                               {"invoice_date_due", day}, {"date", day}});
        }
        return his::Json{{"records", std::move(records)}, {"length", kDashboardMoves}}.dump();
    }();
    return text;
}

const std::string& dashboardJournals() {
    static const std::string text = [] {
        his::Json groups = his::Json::array();
        for (int i = 0; i < kDashboardJournals; ++i)
            groups.push_back({{"journal_id", {i + 1, "Journal " + std::to_string(i)}}, {"journal_id_count", i % 9 + 1},
                              {"amount_company_currency_signed", 1000.5 * ((i * 37) % kDashboardJournals)}});
        return his::Json{{"groups", std::move(groups)}, {"length", kDashboardJournals}}.dump();
    }();
    return text;
}

struct DashboardReplies {
    std::vector<his::AccountMove> moves;
    std::vector<his::JournalGroup> groups;
};

DashboardReplies dashboardDecode() {
    DashboardReplies out;
    for (const auto& record : his::Json::parse(dashboardMoves()).at("records"))
        out.moves.push_back(his::AccountMove::fromJson(record));
    for (const auto& group : his::Json::parse(dashboardJournals()).at("groups"))
        out.groups.push_back(his::JournalGroup::fromJson(group));
    return out;
}

void BM_PaymentDashboardFiguresRatio(benchmark::State& state) {
    double figures = 0, decode = 0;
    for (auto _ : state) {
        // Both sides pay for the decode, so the ratio shows what the figures add to it. The reply
        // texts are first built inside a timed round, which taking the best of 10 rounds keeps out
        // of the result.
        std::tie(figures, decode) = his::bench::bestAlternating(
            [] {
                DashboardReplies replies = dashboardDecode();
                benchmark::DoNotOptimize(his::PaymentDashboardProvider::figuresOf(replies.moves));
                // The groups can be given away because replies is local to this round; the moves
                // are a separate member.
                benchmark::DoNotOptimize(his::PaymentDashboardProvider::sortedByAmount(std::move(replies.groups)));
            },
            [] { benchmark::DoNotOptimize(dashboardDecode()); }, 10);
    }
    state.counters["figuresMs"] = figures * 1000;
    state.counters["decodeMs"] = decode * 1000;
    // With a decode of 100 ms, 1.3 means the figures and the sort took 30 ms more.
    state.counters["figuresOverDecode"] = figures / decode;
}

} // namespace

// One iteration is enough: the rounds repeat inside it, and a further iteration would overwrite
// both times.
BENCHMARK(BM_PaymentDashboardFiguresRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
