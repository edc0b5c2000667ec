#pragma once

// The open clinical record the FHIR tab reads its patient from: visit "v1" of patient "p1" with
// the given national id, both served by the stub.

#include <memory>
#include <string>

#include "core/emr/emr_provider.h"
#include "support/stub_server.h"

namespace his::test {

// Waits until the record has loaded (a failed wait is a test failure).
std::unique_ptr<EmrProvider> openRecordOf(StubServer& stub, const std::string& nationalId);

} // namespace his::test
