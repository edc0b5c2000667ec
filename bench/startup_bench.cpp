// Cold start to the first painted window (the splash) versus a bare Qt Widgets program, both
// started as whole processes on the offscreen platform. Target: ratio <= 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

double startupRunMs(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (rc != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

std::string startupEnv() {
    return "QT_QPA_PLATFORM=offscreen HOME=$(mktemp -d) XDG_RUNTIME_DIR= ";
}

void BM_ColdStartToSplash(benchmark::State& state) {
    // The programs are built beside the benchmark.
    const std::string dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const std::string app = startupEnv() + "HIS_QUIT_ON_SPLASH_PAINT=1 " + dir + "/qorvane-his >/dev/null 2>&1";
    const std::string bare = startupEnv() + dir + "/his_bare_window >/dev/null 2>&1";
    double appMs = 0, bareMs = 0;
    int runs = 0;
    for (auto _ : state) {
        bareMs += startupRunMs(bare);
        appMs += startupRunMs(app);
        ++runs;
    }
    state.counters["app_ms"] = appMs / runs;
    state.counters["bare_ms"] = bareMs / runs;
    state.counters["ratio"] = bareMs > 0 ? appMs / bareMs : 0;
}
BENCHMARK(BM_ColdStartToSplash)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
