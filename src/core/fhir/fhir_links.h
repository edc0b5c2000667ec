#pragma once

// Addresses that copied records carry (a coding's system, a badge's link), opened with the
// system's handler.

#include <string>

namespace his {

// Opens an http or https address through urlOpener(); any other scheme is refused and an
// address the system cannot open gives "Could not launch " + address, each as a diagnostic line.
// True when it was opened.
bool openFhirLink(const std::string& address);

} // namespace his
