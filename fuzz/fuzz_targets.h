#pragma once

// The fuzz targets: each reads one input the way the program reads outside input (a reply, a
// stored value, a settings or table file). libFuzzer's program and the corpus replay of the test
// run call the same entry functions.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/base/json.h"

namespace his::fuzz {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    std::string_view name;  // also the corpus folder under tests/fuzz
    std::string_view what;
    FuzzEntry run;
};

std::span<const FuzzTarget> fuzzTargets();
const FuzzTarget* findFuzzTarget(std::string_view name);

// Once per process, before the first input: the application object, a private home folder,
// a fixed time zone and silenced diagnostics.
void initFuzzProcess(const char* programName);

int fuzzRecordReaders(const std::uint8_t* data, std::size_t size);
int fuzzTextAndDates(const std::uint8_t* data, std::size_t size);
int fuzzPreferences(const std::uint8_t* data, std::size_t size);
int fuzzRecordStore(const std::uint8_t* data, std::size_t size);
int fuzzTranslator(const std::uint8_t* data, std::size_t size);
int fuzzEnvironment(const std::uint8_t* data, std::size_t size);
int fuzzPipeline(const std::uint8_t* data, std::size_t size);
int fuzzSpreadsheet(const std::uint8_t* data, std::size_t size);

// Walks a value as the program does when it shows, copies and sends one.
void walkJson(const Json& value);

} // namespace his::fuzz
