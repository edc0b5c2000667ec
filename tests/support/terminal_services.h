#pragma once

// Loopback stand-ins of the three card-terminal services of a cashier's workstation (Golomt, TDB,
// Databank), each on a port of its own and scripted to approve, decline, refuse, stay silent,
// answer slowly or answer garbage.

#include <chrono>
#include <memory>
#include <string>

#include "support/stub_server.h"

namespace his::test {

enum class TerminalBehaviour {
    approve,    // the payment goes through
    decline,    // the service answers that the card was declined
    refuse,     // the service answers with an HTTP error status
    silent,     // takes the request and never answers
    slow,       // approves after `slowBy`
    malformed,  // answers text that is not JSON
};

class TerminalServices {
public:
    TerminalServices();
    // Every service behaves so from now on.
    void script(TerminalBehaviour behaviour, std::chrono::milliseconds slowBy = std::chrono::milliseconds(1500));

    std::string golomtAddress() const;    // the service's base address
    std::string tdbAddress() const;       // the service's base address
    std::string databankAddress() const;  // the full address of the sale call

    static constexpr const char* kSerial = "TDB-0042";

    std::unique_ptr<StubServer> golomt = std::make_unique<StubServer>();
    std::unique_ptr<StubServer> tdb = std::make_unique<StubServer>();
    std::unique_ptr<StubServer> databank = std::make_unique<StubServer>();
};

} // namespace his::test
