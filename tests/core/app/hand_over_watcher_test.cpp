// The patients another screen hands over: taken once, after the frame, while the screen's path
// is current, and kept for the screen while another path is current.
#include <string>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/hand_over_watcher.h"
#include "core/app/router.h"
#include "core/patient/patient.h"
#include "support/recording_ports.h"

namespace his {
namespace {

class HandOverWatcherTest : public ::testing::Test {
protected:
    static std::vector<Patient> patients(std::initializer_list<const char*> ids) {
        std::vector<Patient> out;
        for (const char* id : ids) out.emplace_back(std::string(id));
        return out;
    }
    // The handler captures the fixture and appends one entry to runs for each call, so runs.size()
    // counts calls. A patient without an id is recorded as "", which keeps the length of the entry
    // equal to the list handed over.
    HandOverWatcher::Handler recorder() {
        return [this](std::vector<Patient> given) {
            std::vector<std::string> ids;
            for (const Patient& p : given) ids.push_back(p.id.value_or(""));
            runs.push_back(ids);
        };
    }
    // The watcher runs its handler from the event loop, so a test sees nothing in runs until it
    // calls this.
    static void runQueued() { QCoreApplication::processEvents(); }

    test::RecordingTabPort tabs;
    AppProvider app;
    QObject screen;
    std::vector<std::vector<std::string>> runs;
};

TEST_F(HandOverWatcherTest, TwoPatientsRunTheHandlerOnceAfterTheFrameAndEmptyTheList) {
    tabs.currentPath = "/emergency-triage-queue";
    HandOverWatcher watcher(app, "/emergency-triage-queue", recorder(), &screen);
    app.setPatients(patients({"pa1", "pa2"}));
    // A second trigger in the same turn.
    watcher.check();
    EXPECT_TRUE(runs.empty());
    runQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"pa1", "pa2"}));
    EXPECT_TRUE(app.patients().empty());
    // A second pass over the event loop shows that setPatients and check() together queued one
    // run, not two.
    runQueued();
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(HandOverWatcherTest, AHandOverOnAnotherTabWaitsUntilThePathBecomesCurrent) {
    tabs.currentPath = "/dashboard";
    HandOverWatcher watcher(app, "/emergency-triage-queue", recorder(), &screen);
    app.setPatients(patients({"pa1"}));
    runQueued();
    EXPECT_TRUE(runs.empty());
    ASSERT_EQ(app.patients().size(), 1u);
    // The router moves to the queue.
    tabs.currentPath = "/emergency-triage-queue";
    // Setting currentPath on the port is a plain assignment that tells no one, so the router's
    // signal is emitted by hand to make the watcher look again.
    emit app.router().changed();
    runQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::vector<std::string>{"pa1"});
    EXPECT_TRUE(app.patients().empty());
}

TEST_F(HandOverWatcherTest, AListWaitingAtTheStartIsTakenAndOneEmptiedInTheFrameIsNot) {
    app.setPatients(patients({"pa7"}));
    tabs.currentPath = "/dayService";
    {
        // The block ends this watcher before the next one is made; otherwise two watchers would
        // compete for pa8.
        HandOverWatcher watcher(app, "/dayService", recorder(), &screen);
        runQueued();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0], std::vector<std::string>{"pa7"});
    }
    HandOverWatcher watcher(app, "/dayService", recorder(), &screen);
    app.setPatients(patients({"pa8"}));
    app.setPatients({});
    runQueued();
    // The one run is still that of pa7: the list was empty again by the time the queued check
    // came.
    EXPECT_EQ(runs.size(), 1u);
}

} // namespace
} // namespace his
