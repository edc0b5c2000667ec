#pragma once

#include <functional>
#include <string_view>

namespace his::diag {

enum class Stream { Out, Error };

// Plain console output: one line per call. Tests capture it with a sink.
void print(std::string_view line);
void printError(std::string_view line);

using Sink = std::function<void(Stream, std::string_view)>;
// Replaces the console; an empty sink restores it.
void setSink(Sink sink);
// Sends the console's print() lines to standard error as well (programs whose standard output is
// a report of their own, such as the benchmarks).
void setPrintToStandardError(bool toError);

} // namespace his::diag
