#pragma once

#include <memory>

namespace his {

class ConnectivityMonitor;

// The process-wide connectivity monitor: the system's, created at first use, unless replaced.
ConnectivityMonitor& connectivityMonitor();
// Replaces the monitor (tests install a FakeConnectivityMonitor); null restores the system's.
void setConnectivityMonitor(std::unique_ptr<ConnectivityMonitor> monitor);

} // namespace his
