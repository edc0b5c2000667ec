// Decoding an entity-map reply with 5,000 and 10,000 ids per kind (target: 10k/5k ≤ 2.3), and,
// against the plain parse of the same text in the same run, the entity-map decode and a
// 10,000-row list page read from its text (target for both: at least twice the parse's
// throughput, parseOverRead >= 2).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/base/base_table.h"
#include "core/net/ids_map.h"
#include "core/base/list_response.h"
#include "core/base/schema.h"

#include "parse_ratio.h"

namespace {

// Generates large JSON texts and times how they are turned into records: by way of a parsed tree
// or from the text, with a plain parse as the yardstick. Each text is made on its first request
// and kept for the process, so the benchmarks share it. The separate benchmarks report time and
// items per second for one way each, while the two ratio benchmarks hand their text and a reader
// to readOverParse.
const std::string& idsMapText(int perKind) {
    // A std::map keeps references to its values valid when others are inserted, so the text
    // returned for 5,000 stays good after the one for 10,000 is added.
    static std::map<int, std::string> texts;
    auto& text = texts[perKind];
    if (text.empty()) {
        his::Json reply = his::Json::object();
        for (const char* kind : {"patients", "practitioners", "organizations", "locations", "services",
                                 "equipments", "specialities", "orderDetails", "visits"}) {
            his::Json records = his::Json::object();
            for (int i = 0; i < perKind; ++i) {
                // Unique across the kinds too, as in visits-42, and used both as the key and as
                // the record's own id.
                const std::string id = std::string(kind) + "-" + std::to_string(i);
                records[id] = {{"id", id}, {"name", "Record " + std::to_string(i)}, {"active", true}};
            }
            reply[kind] = std::move(records);
        }
        text = reply.dump();
    }
    return text;
}

void BM_IdsMapDecode(benchmark::State& state) {
    // Fetched before the loop, so making the text is not timed.
    const auto& text = idsMapText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto reply = his::IdsMapResponse::fromText(text);
        benchmark::DoNotOptimize(reply);
    }
    // The 9 is the number of kinds in idsMapText and has to follow that list: 5,000 per kind make
    // 45,000 records an iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 9);
}

const std::string& listText() {
    static const std::string text = [] {
        his::Json rows = his::Json::array();
        for (int i = 0; i < 10000; ++i)
            rows.push_back({{"id", std::to_string(i)}, {"dateCreated", "2024-05-01T02:00:00.000Z"},
                            {"creatorUserId", "u1"}, {"dateChanged", "2024-05-02T10:00:00.123456"},
                            {"modifierUserId", "u2"}, {"uuid", "6f1c2a9e-0000-4000-8000-000000000000"}});
        // count and totalCount repeat the number of rows above, so this is a complete list on a
        // single page.
        his::Json reply = {{"page", 0}, {"count", 10000}, {"totalPage", 1}, {"totalCount", 10000}, {"data", rows}};
        return reply.dump();
    }();
    return text;
}

void BM_ListPlainParse(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = his::Json::parse(listText());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_ListResponseRead(benchmark::State& state) {
    for (auto _ : state) {
        // Takes two steps, the full tree and then the records from it, to be compared with
        // BM_ListPageTextRead, which passes the text itself.
        auto page = his::ListResponse<his::BaseTableId>::fromJson(his::Json::parse(listText()));
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_ListPageTextRead(benchmark::State& state) {
    for (auto _ : state) {
        auto page = his::readListPageText<his::BaseTableId>(listText());
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_ListPageRatio(benchmark::State& state) {
    his::bench::readOverParse(state, listText(), [](const std::string& text) {
        auto page = his::readListPageText<his::BaseTableId>(text);
        benchmark::DoNotOptimize(page);
    });
}

void BM_IdsMapRatio(benchmark::State& state) {
    // The text argument is evaluated before readOverParse starts, so it is ready ahead of the
    // first timing.
    his::bench::readOverParse(state, idsMapText(5000), [](const std::string& text) {
        auto reply = his::IdsMapResponse::fromText(text);
        benchmark::DoNotOptimize(reply);
    });
}

} // namespace

BENCHMARK(BM_ListPageRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdsMapRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPageTextRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdsMapDecode)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPlainParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListResponseRead)->Unit(benchmark::kMillisecond);
