#pragma once

// The FHIR R4 server of the exchange tests: tests/support/fhir/server.mjs under node (the FHIR
// router and its in-memory repository), started once per test program on a free loopback port.
// It ends with the program: at its normal end the server is stopped and waited for; when the
// program dies the server sees its standard input close and ends by itself.

#include <string>

namespace his::test {

class FhirTestServer {
public:
    // The entries of one search page when a search asks for no "_count".
    static constexpr int kPageSize = 5;

    // The running server, started at the first call; null when it cannot run here (no node, the
    // packages not installed, or no "PORT n" line in time): unavailableReason() says why.
    static FhirTestServer* shared();
    static const std::string& unavailableReason();
    // Whether a missing server fails the test instead of skipping it: on CI (CI set).
    static bool required();

    ~FhirTestServer();
    FhirTestServer(const FhirTestServer&) = delete;
    FhirTestServer& operator=(const FhirTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/fhir"
    std::string baseUrl() const;

private:
    FhirTestServer() = default;
    // Starts node; the reason of the failure when it did not come up.
    std::string start();
    void stop();

    int pid_ = -1;
    int input_ = -1;   // the server's standard input; closing it ends the server
    int output_ = -1;  // its standard output, read for the port
    int port_ = 0;
};

} // namespace his::test

// In a fixture's SetUp: the shared server into `server`, or the test skipped (failed on CI) with
// the reason.
#define HIS_REQUIRE_FHIR_SERVER(server)                                                                 \
    do {                                                                                                \
        (server) = ::his::test::FhirTestServer::shared();                                               \
        if (!(server)) {                                                                                \
            if (::his::test::FhirTestServer::required())                                                \
                FAIL() << "The FHIR test server is needed on CI: "                                      \
                       << ::his::test::FhirTestServer::unavailableReason();                             \
            GTEST_SKIP() << "No FHIR test server: " << ::his::test::FhirTestServer::unavailableReason(); \
        }                                                                                               \
    } while (false)
