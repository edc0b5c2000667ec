/*
 * Holds the one shared monitor in a function-local slot that is filled lazily when empty, so
 * clearing the slot brings the system monitor back at the next call.
 */
#include "core/store/connectivity.h"

#include "core/store/connectivity_monitor.h"

namespace his {
namespace {
std::unique_ptr<ConnectivityMonitor>& connectivityMonitorSlot() {
    static std::unique_ptr<ConnectivityMonitor> monitor;
    return monitor;
}
} // namespace

ConnectivityMonitor& connectivityMonitor() {
    auto& slot = connectivityMonitorSlot();
    if (!slot) slot = std::make_unique<SystemConnectivityMonitor>();
    return *slot;
}

void setConnectivityMonitor(std::unique_ptr<ConnectivityMonitor> monitor) {
    // The previous monitor is destroyed here, so references obtained earlier must not be used
    // afterwards.
    connectivityMonitorSlot() = std::move(monitor);
}

} // namespace his
