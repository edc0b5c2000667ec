// A page of 500 invoices with three lines each, decoded and mapped into grid rows with the
// product join, against decoding and mapping the same page without its lines, in turn in one run
// (target: joinOverPlain <= 1.5).
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/base/json.h"
#include "core/billing/erp_move_list_provider.h"
#include "core/erp/odoo_records.h"

#include "bench_timing.h"

namespace {

// Two JSON texts are generated once, a page of invoices and a list of their lines, and each timed
// round decodes from text. The joined side also parses and decodes the lines and hands them to
// attachLines before the moves are written out; the plain side writes the moves as decoded. The
// quotient thus covers the whole cost of the lines, their parse included, and not the attaching
// alone.
constexpr int kMoveBenchInvoices = 500;
constexpr int kMoveBenchLinesEach = 3;

const std::string& moveBenchPage() {
    static const std::string text = [] {
        his::Json records = his::Json::array();
        for (int i = 0; i < kMoveBenchInvoices; ++i) {
            his::Json lineIds = his::Json::array();
            // Must match the ids in moveBenchLines: invoice 2 lists 10006, 10007 and 10008, and
            // the last invoice ends at 11499.
            for (int j = 0; j < kMoveBenchLinesEach; ++j) lineIds.push_back(10000 + i * kMoveBenchLinesEach + j);
            // Braces that start with a number make an array, so write_uid and partner_id become
            // [id, name] pairs. ref is false, as Odoo sends an empty field.
            records.push_back({{"id", 1000 + i}, {"create_date", "2026-03-04 09:00:00"},
                               {"name", "INV/2026/" + std::to_string(1000 + i)}, {"ref", false},
                               {"amount_total_signed", 85000.0}, {"amount_tax_signed", 9107.14},
                               {"payment_state", "not_paid"}, {"state", "posted"}, {"write_uid", {2, "Cashier"}},
                               {"invoice_line_ids", lineIds}, {"partner_id", {57 + i, "Patient " + std::to_string(i)}},
                               {"invoice_origin", "S" + std::to_string(3000 + i)}, {"amount_residual", 85000.0},
                               {"invoice_date", "2026-03-04"}});
        }
        return his::Json{{"records", std::move(records)}, {"length", kMoveBenchInvoices}}.dump();
    }();
    return text;
}

const std::string& moveBenchLines() {
    static const std::string text = [] {
        his::Json lines = his::Json::array();
        // Runs over the same 1,500 ids in order. Products repeat every 40 lines, so n = 41 gets
        // product 2, named Service 1.
        for (int n = 0; n < kMoveBenchInvoices * kMoveBenchLinesEach; ++n)
            lines.push_back({{"id", 10000 + n}, {"product_id", {n % 40 + 1, "Service " + std::to_string(n % 40)}}});
        return lines.dump();
    }();
    return text;
}

std::vector<his::AccountMove> moveBenchDecode(const std::string& text) {
    // Kept in a variable because the loop below runs over a reference into it; at() on a temporary
    // would leave that reference dangling before C++23.
    const his::Json reply = his::Json::parse(text);
    std::vector<his::AccountMove> moves;
    for (const auto& record : reply.at("records")) moves.push_back(his::AccountMove::fromJson(record));
    return moves;
}

// Stands for the mapping into grid rows: each move is written out by toJson and its top-level
// fields are counted, which gives the caller a result to keep.
std::size_t moveBenchRows(const std::vector<his::AccountMove>& moves) {
    std::size_t cells = 0;
    for (const auto& move : moves) cells += move.toJson().size();
    return cells;
}

void BM_InvoicePageJoinRatio(benchmark::State& state) {
    double joined = 0, plain = 0;
    for (auto _ : state) {
        std::tie(joined, plain) = his::bench::bestAlternating(
            [] {
                std::vector<his::AccountMove> moves = moveBenchDecode(moveBenchPage());
                std::vector<his::AccountMoveLine> lines;
                for (const auto& line : his::Json::parse(moveBenchLines()))
                    lines.push_back(his::AccountMoveLine::fromJson(line));
                // Has to come before moveBenchRows, which is to write out the moves with their
                // lines attached.
                his::ErpMoveListProvider::attachLines(moves, std::move(lines));
                benchmark::DoNotOptimize(moveBenchRows(moves));
            },
            [] { benchmark::DoNotOptimize(moveBenchRows(moveBenchDecode(moveBenchPage()))); }, 10);
    }
    state.counters["joinedMs"] = joined * 1000;
    state.counters["plainMs"] = plain * 1000;
    state.counters["joinOverPlain"] = joined / plain;
}

} // namespace

BENCHMARK(BM_InvoicePageJoinRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
