// The libFuzzer program: HIS_FUZZ_TARGET names the target (scripts/fuzz sets it); "list" prints
// the names.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz_targets.h"
#include "support/sanitizer_defaults.h"

namespace {
const his::fuzz::FuzzTarget* gFuzzTarget = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const char* name = std::getenv("HIS_FUZZ_TARGET");
    if (name && std::string_view(name) == "list") {
        // A string_view need not end in a zero byte, so the length is passed as the precision.
        for (const auto& t : his::fuzz::fuzzTargets()) std::printf("%.*s\n", int(t.name.size()), t.name.data());
        std::exit(0);
    }
    // An unset name and an unknown one both give null and end in the usage text with exit code 2.
    gFuzzTarget = name ? his::fuzz::findFuzzTarget(name) : nullptr;
    if (!gFuzzTarget) {
        std::fprintf(stderr, "Set HIS_FUZZ_TARGET to one of:");
        for (const auto& t : his::fuzz::fuzzTargets())
            std::fprintf(stderr, " %.*s", int(t.name.size()), t.name.data());
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    his::fuzz::initFuzzProcess(*argc > 0 ? (*argv)[0] : "his_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No null check is needed: LLVMFuzzerInitialize runs first and exits the process when no
    // target was found.
    return gFuzzTarget->run(data, size);
}
