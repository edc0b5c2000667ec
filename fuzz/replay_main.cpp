// Feeds every file of the corpus folders (tests/fuzz/<target>/) once to its fuzz target. A crash
// or a sanitizer report ends the program, and the test with it.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "support/sanitizer_defaults.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus root> [target...]\n", argv[0]);
        return 2;
    }
    his::fuzz::initFuzzProcess(argv[0]);
    const fs::path root = argv[1];
    // With no names after the corpus root the range is empty, and an empty list selects every
    // target.
    std::vector<std::string> only(argv + 2, argv + argc);
    int inputs = 0, failed = 0;
    for (const auto& target : his::fuzz::fuzzTargets()) {
        const std::string name(target.name);
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
        const fs::path folder = root / name;
        std::vector<fs::path> files;
        if (fs::is_directory(folder))
            for (const auto& e : fs::directory_iterator(folder))
                if (e.is_regular_file()) files.push_back(e.path());
        // A missing folder and an empty one count alike as a failure, so a target cannot lose its
        // corpus unnoticed. The other targets still run.
        if (files.empty()) {
            std::printf("%s: no corpus in %s\n", name.c_str(), folder.c_str());
            ++failed;
            continue;
        }
        // The directory iterator gives files in no set order; sorting makes each run replay them
        // in the same one.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::printf("%s: %s\n", name.c_str(), file.filename().c_str());
            // Flushed before the input runs, so that after a crash the last line printed names the
            // file that caused it.
            std::fflush(stdout);
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++inputs;
        }
    }
    std::printf("replayed %d inputs; %d targets without a corpus\n", inputs, failed);
    // Only targets without a corpus lead here to exit code 1; a crashing input has ended the
    // process earlier.
    return failed == 0 ? 0 : 1;
}
