// The main of the widget benchmarks: a QApplication on the offscreen platform and the log to
// standard error, then Google Benchmark.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/base/log.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    his::diag::setPrintToStandardError(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
