#pragma once

// A workstation wired to the loopback stub: BASE_URL points at the stub, preferences and secrets
// in memory, the record store in a temporary folder, a scriptable connectivity monitor, and the
// diagnostic lines captured.

#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/stub_server.h"

namespace his {
class SharedPref;
class FakeConnectivityMonitor;
} // namespace his

namespace his::test {

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    SharedPref& prefs();
    // "wifi" or "none".
    void setNetwork(bool online);
    // The stub's address followed by the path.
    QString url(const std::string& path) const;
    // Stops answering: the port stays closed.
    void stopServer();
    bool printed(const std::string& prefix) const;
    // The same for the error lines.
    bool printedError(const std::string& prefix) const;
    // Waits until every reply of the shared network access has arrived and been handled (the
    // code that awaited it has run on); false when some are still open after the timeout.
    static bool waitForReplies(int timeoutMs = 5000);

    std::unique_ptr<StubServer> stub = std::make_unique<StubServer>();
    std::vector<std::string> out, err;

private:
    QTemporaryDir storeDir_;
    FakeConnectivityMonitor* network_ = nullptr;
    QString baseUrl_;
};

} // namespace his::test
