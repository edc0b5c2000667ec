#pragma once

// A reader of a reply text against the plain parse of the same text, in turn in one run; the
// counters give both times and parseOverRead (above 1: the reader is the faster).

#include <string>
#include <tuple>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench_timing.h"
#include "core/base/json.h"

namespace his::bench {

template <class Read> void readOverParse(benchmark::State& state, const std::string& text, Read read, int rounds = 15) {
    double reading = 0, parse = 0;
    for (auto _ : state) {
        std::tie(reading, parse) = bestAlternating([&] { read(text); },
                                                   [&] {
                                                       auto parsed = Json::parse(text);
                                                       benchmark::DoNotOptimize(parsed);
                                                   },
                                                   rounds);
    }
    state.counters["readMs"] = reading * 1000;
    state.counters["parseMs"] = parse * 1000;
    state.counters["parseOverRead"] = parse / reading;
}

} // namespace his::bench
