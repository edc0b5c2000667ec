/*
 * Takes the peak from the VmHWM line of /proc/self/status, or from getrusage when no such line is
 * found.
 */
#include "support/resident_peak.h"

#include <fstream>
#include <string>

#include <sys/resource.h>

namespace his::test {

long residentPeakKib(bool restart) {
    // Must precede the read below; writing 5 makes Linux reset the peak, and a failed write is
    // ignored.
    if (restart) std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace his::test
