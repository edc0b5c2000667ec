// The work list's day range (today at the start, a chosen period after) and what it does with the
// patients another screen hands over.
#include <memory>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/base/clock.h"
#include "core/emr/emr_order_list_provider.h"
#include "core/patient/patient.h"
#include "support/recording_ports.h"
#include "support/time_zone.h"

namespace his {
namespace {

// The range always covers whole days. Started at 16:45, it still runs from 00:00:00 to 23:59:59 of
// that day.
TEST(EmrOrderListProviderTest, StartsOnTodayAndTakesAChosenPeriod) {
    // Zone and clock are fixed before the provider is built, because it takes its first day from
    // them.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 4, 16, 45)};
    EmrOrderListProvider dates;
    EXPECT_EQ(dates.dateRange(), "2025-03-04 00:00:00 - 2025-03-04 23:59:59");
    EXPECT_EQ(dates.from().toDateString(), "2025-03-04");

    QSignalSpy changed(&dates, &EmrOrderListProvider::changed);
    // The times of day are dropped: 09:30 becomes the start of the first day and 01:00 the end of
    // the last. Both ends change together with a single signal.
    dates.onChangeDate(DateTime::local(2025, 3, 1, 9, 30), DateTime::local(2025, 3, 7, 1, 0));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(dates.dateRange(), "2025-03-01 00:00:00 - 2025-03-07 23:59:59");
    EXPECT_EQ(dates.to().toDateString(), "2025-03-07");
}

// Holds the application state through which patients are handed over. Each test creates the
// hand-over object itself, because the current location and the waiting patients have to be set
// before it in some cases.
class WorkListHandOverTest : public ::testing::Test {
protected:
    static std::vector<Patient> patients(std::initializer_list<const char*> ids) {
        std::vector<Patient> out;
        for (const char* id : ids) out.emplace_back(std::string(id));
        return out;
    }
    // The hand-over puts off its work to the event loop; this runs what is waiting there.
    void runQueued() { QCoreApplication::processEvents(); }

    test::RecordingTabPort tabs;
    test::ScriptedDialogPort dialogs;
    AppProvider app;
    QObject screen;
};

TEST_F(WorkListHandOverTest, OnTheWorkListTheFirstPatientOpensTheBookingDrawerOnce) {
    tabs.currentPath = "/outpatient";
    WorkListHandOver handOver(app, &screen);
    QSignalSpy replaced(&handOver, &WorkListHandOver::patientsReplaced);
    app.setPatients(patients({"pa1", "pa2"}));
    // After the current frame.
    EXPECT_TRUE(dialogs.opened.empty());
    runQueued();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "CreateAppointmentByPractitioner");
    EXPECT_EQ(dialogs.opened[0].arguments["patient"]["id"], "pa1");
    // The list goes with the drawer: both patients dropped, no second drawer.
    EXPECT_TRUE(app.patients().empty());
    // Emptying the list is itself a change of the patients. This second run shows that it queues
    // no further drawer.
    runQueued();
    EXPECT_EQ(dialogs.opened.size(), 1u);
    // Handed over, then emptied.
    EXPECT_EQ(replaced.count(), 2);
}

// The list belongs to whichever screen is current. Away from the work list the change is still
// announced, but the patients stay and no drawer opens.
TEST_F(WorkListHandOverTest, OnAnotherLocationTheListIsLeftForItsScreen) {
    tabs.currentPath = "/emr-home";
    WorkListHandOver handOver(app, &screen);
    QSignalSpy replaced(&handOver, &WorkListHandOver::patientsReplaced);
    app.setPatients(patients({"pa1"}));
    runQueued();
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(app.patients().size(), 1u);
    EXPECT_EQ(replaced.count(), 1);
    // Other changes of the application state are no replacement.
    app.setTemplateInputs(Json::object());
    EXPECT_EQ(replaced.count(), 1);
}

// The patients are set before the hand-over exists, so it cannot have heard of the change. It has
// to look at the list when it is created.
TEST_F(WorkListHandOverTest, AListWaitingWhenTheWorkListOpensIsHandedOver) {
    app.setPatients(patients({"pa7"}));
    tabs.currentPath = "/outpatient";
    WorkListHandOver handOver(app, &screen);
    runQueued();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["patient"]["id"], "pa7");
    EXPECT_TRUE(app.patients().empty());
}

// The list is read when the queued work runs, not when the change is announced. By then it is
// empty, so there is no first patient to open a drawer for.
TEST_F(WorkListHandOverTest, AListTakenBeforeTheFrameEndsOpensNothing) {
    tabs.currentPath = "/outpatient";
    WorkListHandOver handOver(app, &screen);
    app.setPatients(patients({"pa1"}));
    app.setPatients({});
    runQueued();
    EXPECT_TRUE(dialogs.opened.empty());
}

} // namespace
} // namespace his
