// The main of the core and drawing benchmarks: the project's log to standard error, so that
// standard output holds only the report, then Google Benchmark.
// Each benchmark makes the application it needs (gui_app.h).
#include <benchmark/benchmark.h>

#include "core/base/log.h"

int main(int argc, char** argv) {
    his::diag::setPrintToStandardError(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
