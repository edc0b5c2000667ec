#pragma once

// Settings the sanitizers read when a program starts; include once, from the file with main().
// Without sanitizers nothing calls these.

// Allocations that Qt keeps until exit on purpose; each names where it is made, so that a leak of
// ours that merely passes through Qt stays reported.
extern "C" const char* __lsan_default_suppressions() {
    return "";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
