// The value map's two passes over a whole filled template, against the plain parse of the same
// map text: the map prepared for sending (getValues) and a stored map loaded into the template's
// tree (loadStored: keys given their "/", counts raised, instances added). Targets, for 5,000
// keys of which 500 make a further instance: each pass at most the parse's time
// (parseOverRead >= 1); 10,000 keys in at most 2.3 times the time of 5,000 (tenOverFive <= 2.3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/templates/template_records.h"
#include "core/templates/value_map.h"

#include "bench_timing.h"

namespace his::value_map_bench {

// Per group, 50 keys: a section "s" holds the repeated cluster r<j> of ten coded leaves and five
// identifiers; the stored map has both parts of every leaf of the cluster's first instance, both
// parts of five leaves of a second instance (five further instances) and the four parts of each
// identifier.
struct Fixture {
    std::shared_ptr<const Json> tree;
    Json stored;      // as the server keeps it
    std::string storedText;
    Json form;        // in the form state's key form
    std::string formText;
};

// A program that has run a while has freed a large block once, and the C library then serves
// blocks of up to that size from its heap and keeps freed memory instead of handing every
// large block back to the system. Done once here, so the rounds time the passes and not the
// system's page faults.
void settleAllocator() {
    void* block = std::malloc(std::size_t(24) << 20);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

Json leaf(const std::string& abv, const char* type) {
    Json j = Json::object();
    j["id"] = "at" + abv;
    j["abv"] = abv;
    j["name"] = "Leaf " + abv;
    j["min"] = 0;
    j["max"] = 1;
    j["type"] = type;
    return j;
}

Fixture fixture(int keys) {
    settleAllocator();
    const int groups = keys / 50;
    Json section = leaf("s", "SECTION");
    section["childs"] = Json::array();
    Json stored = Json::object();
    for (int j = 0; j < groups; ++j) {
        const std::string r = "r" + std::to_string(j);
        Json cluster = leaf(r, "CLUSTER");
        cluster["max"] = -1;
        cluster["childs"] = Json::array();
        for (int k = 0; k < 10; ++k) cluster["childs"].push_back(leaf("l" + std::to_string(j * 10 + k), "DV_CODED_TEXT"));
        section["childs"].push_back(std::move(cluster));
        for (int instance = 0; instance < 2; ++instance)
            for (int k = 0; k < (instance == 0 ? 10 : 5); ++k) {
                const std::string path = "s/" + r + ":" + std::to_string(instance) + "/l" + std::to_string(j * 10 + k);
                objectEntries(stored).emplace_back(path + "|code", "at00" + std::to_string(k));
                objectEntries(stored).emplace_back(path + "|value", "Chosen value " + std::to_string(k));
            }
        for (int k = 0; k < 5; ++k) {
            const std::string abv = "p" + std::to_string(j * 5 + k);
            section["childs"].push_back(leaf(abv, "DV_IDENTIFIER"));
            for (const char* part : {"|id", "|type", "|issuer", "|assigner"})
                objectEntries(stored).emplace_back("s/" + abv + part, "Typed " + std::string(part + 1) + " of " + abv);
        }
    }
    Json root = Json::object();
    root["id"] = "t1";
    root["childs"] = Json::array({std::move(section)});
    Fixture f;
    f.tree = std::make_shared<const Json>(std::move(root));
    f.stored = std::move(stored);
    f.storedText = f.stored.dump();
    TemplateElement tree = TemplateElement::fromShared(f.tree);
    f.form = ValueMap::loadStored(f.stored, &tree);
    f.formText = f.form.dump();
    return f;
}

const Fixture& five() {
    static const Fixture f = fixture(5000);
    return f;
}

const Fixture& ten() {
    static const Fixture f = fixture(10000);
    return f;
}

constexpr int kRounds = 25;

double getValuesSeconds(const Fixture& f, int) {
    return bench::secondsOf([&f] {
        Json sent = ValueMap::getValues(f.form);
        benchmark::DoNotOptimize(sent);
    });
}

// Each load goes into a fresh tree read just before it; reading and freeing the tree are not
// timed. Freed trees give the next round's instances their memory, so the rounds time the load
// rather than the system handing out new pages.
double loadSeconds(const Fixture& f, int) {
    TemplateElement tree = TemplateElement::fromShared(f.tree);
    return bench::secondsOf([&] {
        Json loaded = ValueMap::loadStored(f.stored, &tree);
        benchmark::DoNotOptimize(loaded);
    });
}

double parseSeconds(const std::string& text) {
    return bench::secondsOf([&text] {
        Json parsed = Json::parse(text);
        benchmark::DoNotOptimize(parsed);
    });
}

// The fastest of the rounds of each, in turn.
template <class A, class B> std::pair<double, double> bestOf(A a, B b) {
    double x = 1e300, y = 1e300;
    for (int r = 0; r < kRounds; ++r) {
        x = std::min(x, a(r));
        y = std::min(y, b(r));
    }
    return {x, y};
}

template <class Pass> void ratio(benchmark::State& state, Pass pass, const std::string& text) {
    double reading = 0, parse = 0;
    for (auto _ : state)
        std::tie(reading, parse) = bestOf([&](int r) { return pass(five(), r); }, [&](int) { return parseSeconds(text); });
    state.counters["readMs"] = reading * 1000;
    state.counters["parseMs"] = parse * 1000;
    state.counters["parseOverRead"] = parse / reading;
}

template <class Pass> void scaling(benchmark::State& state, Pass pass) {
    double fiveS = 0, tenS = 0;
    for (auto _ : state)
        std::tie(fiveS, tenS) = bestOf([&](int r) { return pass(five(), r); }, [&](int r) { return pass(ten(), r); });
    state.counters["fiveMs"] = fiveS * 1000;
    state.counters["tenMs"] = tenS * 1000;
    state.counters["tenOverFive"] = tenS / fiveS;
}

void BM_ValueMapGetValuesRatio(benchmark::State& state) { ratio(state, getValuesSeconds, five().formText); }
void BM_ValueMapLoadRatio(benchmark::State& state) { ratio(state, loadSeconds, five().storedText); }
void BM_ValueMapGetValuesScaling(benchmark::State& state) { scaling(state, getValuesSeconds); }
void BM_ValueMapLoadScaling(benchmark::State& state) { scaling(state, loadSeconds); }

BENCHMARK(BM_ValueMapGetValuesRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueMapLoadRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueMapGetValuesScaling)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueMapLoadScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace his::value_map_bench
