/*
 * Sends each line to the installed sink, or to the console when there is none. The sink and the
 * redirect flag are function-local statics, built on first use, so lines can be printed during
 * static initialisation.
 */
#include "core/base/log.h"

#include <cstdio>

namespace his::diag {
namespace {
Sink& currentSink() {
    static Sink sink;
    return sink;
}

bool& printsToStandardError() {
    static bool toError = false;
    return toError;
}

void writeLine(Stream stream, std::string_view line) {
    if (const auto& sink = currentSink()) {
        sink(stream, line);
        return;
    }
    std::FILE* out = stream == Stream::Out && !printsToStandardError() ? stdout : stderr;
    // Written by length, as a string_view need not end in a zero byte.
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}
} // namespace

void print(std::string_view line) { writeLine(Stream::Out, line); }
void printError(std::string_view line) { writeLine(Stream::Error, line); }
void setSink(Sink sink) { currentSink() = std::move(sink); }
void setPrintToStandardError(bool toError) { printsToStandardError() = toError; }

} // namespace his::diag
