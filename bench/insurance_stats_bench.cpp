// The insurance statistics over 10,000 claims read as 100 pages of 100: the figures and the
// per-day lines by sub-type, ICD-10 and DRG code, against decoding the same pages alone, in turn
// in one run (target: tallyOverDecode <= 1.3).
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/base/json.h"
#include "core/base/schema.h"
#include "core/lookup/insurance_stats_model.h"
#include "core/orders/emd_records.h"

#include "bench_timing.h"

namespace {

// Encodes 10,000 made-up claims as 100 JSON pages, then times two jobs in turn: decoding all pages
// and tallying the claims, and decoding alone. The first job repeats the whole of the second, so
// tallyOverDecode is 1 plus the share the tally adds. The page text is a function-local static
// that both jobs read by reference, so encoding happens once.
constexpr int kStatClaims = 10000;
constexpr int kStatPage = 100;

const std::vector<std::string>& statPages() {
    static const std::vector<std::string> pages = [] {
        std::vector<std::string> out;
        for (int p = 0; p < kStatClaims / kStatPage; ++p) {
            his::Json data = his::Json::array();
            for (int n = 0; n < kStatPage; ++n) {
                const int i = p * kStatPage + n;
                // Integer division spreads the claims evenly over 28 days: claim 357 gives 9996 /
                // 10000 = 0, so day 1, claim 358 gives day 2, and claim 9999 gives day 28.
                const int day = 1 + i * 28 / kStatClaims;
                data.push_back({{"id", "c" + std::to_string(i)},
                                {"voided", false},
                                {"dateCreated", "2026-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                                                    "T10:00:00"},
                                {"visitId", "v" + std::to_string(i)},
                                {"parentServiceNumber", i % 17 == 0 ? "S" + std::to_string(i) + "_CANCEL"
                                                                    : "S" + std::to_string(i)},
                                {"discountAmount", 20000 + i % 7},
                                {"totalAmount", 25000.5 + i % 11},
                                {"isComplete", i % 3 == 0},
                                {"hicsServiceId", 20100 + i % 12},
                                {"icdCode", "J" + std::to_string(i % 90)},
                                {"drgCode", "D" + std::to_string(i % 40)}});
            }
            out.push_back(his::Json{{"data", data}, {"totalCount", kStatClaims}}.dump());
        }
        return out;
    }();
    return pages;
}

std::vector<his::EmdDiagnosis> decodeStatPages() {
    std::vector<his::EmdDiagnosis> claims;
    claims.reserve(kStatClaims);
    // Claims are moved out of each page, which is dropped after its inner loop, so the strings are
    // not copied into the joined list.
    for (const std::string& page : statPages())
        for (his::EmdDiagnosis& claim : his::readListPageText<his::EmdDiagnosis>(page).data)
            claims.push_back(std::move(claim));
    return claims;
}

void BM_InsuranceStatsRatio(benchmark::State& state) {
    double tallying = 0, decoding = 0;
    for (auto _ : state) {
        // The results come back in the order of the two jobs; swapping either pair would turn the
        // ratio upside down.
        std::tie(tallying, decoding) = his::bench::bestAlternating(
            [] {
                const std::vector<his::EmdDiagnosis> claims = decodeStatPages();
                benchmark::DoNotOptimize(his::InsuranceStatsModel::tally(claims));
            },
            [] { benchmark::DoNotOptimize(decodeStatPages()); }, 10);
    }
    state.counters["tallyMs"] = tallying * 1000;
    state.counters["decodeMs"] = decoding * 1000;
    // Both times are in seconds, so 0.065 over 0.050 gives 1.3.
    state.counters["tallyOverDecode"] = tallying / decoding;
}

} // namespace

// One iteration is enough because the 10 rounds run inside it, and a further one would overwrite
// the times.
BENCHMARK(BM_InsuranceStatsRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
