#pragma once

// Paths the build knows of: files of the source tree and programs the build made. They live in
// one file's compile line only (support/source_tree.cpp), so a checkout in another folder still
// finds the tests' compiles in the cache.

#include <filesystem>
#include <string_view>

#include <QString>

namespace his::test {

// "tests/fuzz/readers" → <source tree>/tests/fuzz/readers
std::filesystem::path sourceTreePath(std::string_view relative);
// The stand-in of the companion programs (support/recording_program.h).
QString recordingProgramPath();
// The card-terminal services for manual runs (programs/terminal_simulator.cpp).
QString terminalSimulatorPath();

} // namespace his::test
