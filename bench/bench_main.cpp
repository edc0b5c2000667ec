// The main of the core and drawing benchmarks. Each benchmark makes the application it needs
// (gui_app.h).
#include "run_benchmarks.h"

int main(int argc, char** argv) { return his::bench::runBenchmarks(argc, argv); }
