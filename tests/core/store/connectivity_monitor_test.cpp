/*
 * Checks that the scripted monitor signals a change with its new kinds, and that the system
 * monitor reports at least one kind.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/store/connectivity_monitor.h"

namespace {

TEST(Connectivity, FakeReportsWhatTheTestScripts) {
    his::FakeConnectivityMonitor monitor;
    QSignalSpy spy(&monitor, &his::ConnectivityMonitor::changed);
    EXPECT_FALSE(monitor.isOffline());
    monitor.setKinds({"wifi", "none"});
    // A single "none" means offline, even beside "wifi".
    EXPECT_TRUE(monitor.isOffline());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), (QStringList{"wifi", "none"}));
}

TEST(Connectivity, SystemMonitorGivesAState) {
    his::SystemConnectivityMonitor monitor;
    EXPECT_FALSE(monitor.current().isEmpty());
}

} // namespace
