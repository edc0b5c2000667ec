// Cold start to the first painted window (the splash) versus a bare Qt Widgets program, both
// started as whole processes on the offscreen platform. Target: ratio <= 2. "ratio" starts each
// run in a new home folder (the workstation's first start: the program creates its record store
// and settings); "profile_ratio" in a home folder both programs have started in before (every
// later start). "app_objects" and "bare_objects" count the shared objects each has loaded by its
// first paint (the program itself and the dynamic loader's own included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double startupRunMs(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (rc != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// A new home folder for every run, or the given one.
std::string startupEnv(const std::string& home = "$(mktemp -d)") {
    return "QT_QPA_PLATFORM=offscreen HOME=" + home + " XDG_RUNTIME_DIR= ";
}

// A home folder that lives as long as the benchmark.
std::string keptHome() {
    char folder[] = "/tmp/his-startup-home-XXXXXX";
    return mkdtemp(folder) ? std::string(folder) : std::string();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The objects the dynamic loader maps in one run of the command, as its file log names them.
double loadedObjects(const std::string& command) {
    const std::string counted = "LD_DEBUG=files " + command + " 2>&1 >/dev/null | grep -c 'generating link map'";
    std::FILE* out = popen(counted.c_str(), "r");
    if (!out) return -1;
    int count = -1;
    if (std::fscanf(out, "%d", &count) != 1) count = -1;
    pclose(out);
    return count;
}

void BM_ColdStartToSplash(benchmark::State& state) {
    // The programs are built beside the benchmark.
    const std::string dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const std::string appCommand = startupEnv() + "HIS_QUIT_ON_SPLASH_PAINT=1 " + dir + "/qorvane-his";
    const std::string bareCommand = startupEnv() + dir + "/his_bare_window";
    const std::string quiet = " >/dev/null 2>&1";
    const std::string app = appCommand + quiet;
    const std::string bare = bareCommand + quiet;
    const std::string home = keptHome();
    if (home.empty()) {
        state.SkipWithError("no home folder for the later starts");
        return;
    }
    const std::string appAgain = startupEnv(home) + "HIS_QUIT_ON_SPLASH_PAINT=1 " + dir + "/qorvane-his" + quiet;
    const std::string bareAgain = startupEnv(home) + dir + "/his_bare_window" + quiet;
    // The first start in that folder, not measured.
    if (startupRunMs(appAgain) < 0 || startupRunMs(bareAgain) < 0) {
        state.SkipWithError("a start-up run failed");
        return;
    }
    std::vector<double> appMs, bareMs, appAgainMs, bareAgainMs;
    for (auto _ : state) {
        bareMs.push_back(startupRunMs(bare));
        appMs.push_back(startupRunMs(app));
        bareAgainMs.push_back(startupRunMs(bareAgain));
        appAgainMs.push_back(startupRunMs(appAgain));
        if (bareMs.back() < 0 || appMs.back() < 0 || bareAgainMs.back() < 0 || appAgainMs.back() < 0) {
            state.SkipWithError("a start-up run failed");
            return;
        }
    }
    std::filesystem::remove_all(home);
    // Medians: one run delayed by the machine's other work moves a mean, not a median.
    state.counters["app_ms"] = median(appMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["ratio"] = median(appMs) / median(bareMs);
    state.counters["profile_app_ms"] = median(appAgainMs);
    state.counters["profile_bare_ms"] = median(bareAgainMs);
    state.counters["profile_ratio"] = median(appAgainMs) / median(bareAgainMs);
    state.counters["app_objects"] = loadedObjects(appCommand);
    state.counters["bare_objects"] = loadedObjects(bareCommand);
}
BENCHMARK(BM_ColdStartToSplash)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
