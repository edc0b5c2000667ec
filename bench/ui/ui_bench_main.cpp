// The main of the widget benchmarks: a QApplication on the offscreen platform, then the
// benchmarks.
#include <QApplication>

#include "../run_benchmarks.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return his::bench::runBenchmarks(argc, argv);
}
