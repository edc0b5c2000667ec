#pragma once

// What both benchmark programs' mains do once their application is in place: the project's log
// to standard error, so that standard output holds only the report, then Google Benchmark.

#include <benchmark/benchmark.h>

#include "core/base/log.h"

namespace his::bench {

inline int runBenchmarks(int& argc, char** argv) {
    diag::setPrintToStandardError(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace his::bench
