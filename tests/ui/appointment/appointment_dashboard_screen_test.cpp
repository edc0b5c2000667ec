// The appointment dashboard's widgets: the placeholder while the first counts load, then the
// number cards, the cancellation table and the doctors and wards cards its holder filled; the
// day stepper moves the day and loads it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "core/base/clock.h"
#include "support/narrow_frame.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "ui/appointment/appointment_dashboard_screen.h"
#include "ui/common/app_buttons.h"
#include "ui/appointment/appointment_dashboard_cards.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace his {
namespace {

using test::StubReply;

// Puts the dashboard in a main window, answers its requests from stubbed replies and reads the
// result off the widgets by object name. Replies are registered before the screen exists, because
// it loads by itself once set up. The tests then wait for the replies and settle the event loop
// before they read anything that depends on loaded data. One test follows a loaded day and a step
// to a day whose count fails; the other checks the layout in a narrow frame.
class AppointmentDashboardScreenTest : public test::ServerFixture {
protected:
    // The screen is given no date, so this fixed time decides the day: the stubbed path ending in
    // 2024-05-01 is asked for only because the clock says so.
    ScopedClock clock{DateTime::local(2024, 5, 1, 8, 0)};
    std::unique_ptr<QMainWindow> window;

    // The window goes first and takes the screen with it as its child; settling then runs what is
    // still queued while the server fixture is standing.
    void TearDown() override {
        window.reset();
        test::settle();
        ServerFixture::TearDown();
    }
};

TEST_F(AppointmentDashboardScreenTest, TheScreenShowsTheDayItsHolderLoaded) {
    stub->on("GET", "/appointment/dashboard/daily-appointment-patient-count/2024-05-01",
             StubReply::json(R"({"appointments":7,"totalPatients":5,"newPatients":2,"confirmed":3,"cancelled":2})"));
    const std::string doctor = R"("practitioner":{"id":"p1","voided":false,"firstName":"Bold"})";
    // Two cancelled appointments for the table, but only the first names a doctor and a ward, so
    // the doctors and wards cards get one row each. The second has a reason instead.
    stub->on("POST", "/appointment/appointment/search",
             StubReply::json(R"({"data":[{"id":"1","status":"CANCELLED",)" + doctor +
                             R"(,"location":{"id":"l1","parentId":"w1","parentLocation":{"id":"w1","name":"Ward A"}}},)"
                             R"({"id":"2","status":"CANCELLED","cancellationReason":"Late"}]})"));
    stub->on("POST", "/appointment/appointment-slot/search", StubReply::json(R"({"data":[]})"));
    stub->on("POST", "/queue/queue-entry/search", StubReply::json(R"({"data":[]})"));
    window = std::make_unique<QMainWindow>();
    window->resize(1400, 900);
    auto* screen = new AppointmentDashboardScreen(window.get());
    window->setCentralWidget(screen);
    window->show();
    // Read before waiting for any reply; after the wait the placeholder has already given way to
    // page 1.
    EXPECT_EQ(screen->body()->currentIndex(), 0) << "the placeholder while the counts load";
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(screen->body()->currentIndex(), 1);
    EXPECT_EQ(screen->dateFilter()->dateLabel()->text(), QStringLiteral("May 01, 2024"));
    // Looks for the large value label first and then for the small one, since the cards come in
    // both kinds. A card or label that is not found gives "missing", so the comparison fails with
    // a readable text instead of a null pointer.
    auto value = [&](const char* name) {
        QWidget* card = screen->findChild<QWidget*>(QString::fromLatin1(name));
        if (!card) return QStringLiteral("missing");
        auto* label = card->findChild<QLabel*>(QStringLiteral("infoCardValue"));
        if (!label) label = card->findChild<QLabel*>(QStringLiteral("infoCardLittleValue"));
        return label ? label->text() : QStringLiteral("missing");
    };
    EXPECT_EQ(value("dashboardAppointments"), QStringLiteral("7"));
    // The reply has no number of its own for booked. The expected 7 equals its appointments number
    // and cannot come from the search, whose two rows are both CANCELLED.
    EXPECT_EQ(value("dashboardBooked"), QStringLiteral("7"));
    EXPECT_EQ(value("dashboardConfirmed"), QStringLiteral("3"));
    EXPECT_EQ(value("dashboardCancelled"), QStringLiteral("2"));
    EXPECT_EQ(value("dashboardTotalPatients"), QStringLiteral("5"));
    EXPECT_EQ(value("dashboardNewPatients"), QStringLiteral("2"));
    EXPECT_EQ(screen->cancelledTable()->model().rowCount(), 2);
    EXPECT_EQ(screen->doctorsCard()->rowCount(), 1);
    // An assertion, because the next check reads row 0. The name expected there is that of the
    // parent location w1; the location l1 itself has no name.
    ASSERT_EQ(screen->departmentsCard()->rowCount(), 1);
    EXPECT_EQ(screen->departmentsCard()->row(0)->findChild<QLabel*>(QStringLiteral("departmentsCardName"))->text(),
              QStringLiteral("Ward A"));

    // A step on: the numbers clear at once, without the placeholder, and the next day loads.
    stub->on("GET", "/appointment/dashboard/daily-appointment-patient-count/2024-05-02",
             StubReply::json(R"({"message":"down"})", 500));
    // The reply for the new day has to be registered by now, since the click starts the load.
    QTest::mouseClick(screen->dateFilter()->onButton(), Qt::LeftButton);
    EXPECT_EQ(screen->body()->currentIndex(), 1);
    // Still before the wait, so the change from 7 to 0 is the clearing and not the failed reply.
    EXPECT_EQ(value("dashboardAppointments"), QStringLiteral("0"));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(screen->dateFilter()->dateLabel()->text(), QStringLiteral("May 02, 2024"));
    EXPECT_EQ(value("dashboardAppointments"), QStringLiteral("0")) << "a failed count shows 0";
    // The 0 was already there before the reply came, so only this count shows that the new day was
    // asked for, and just once.
    EXPECT_EQ(stub->requestsTo("GET", "/appointment/dashboard/daily-appointment-patient-count/2024-05-02").size(), 1u);
}

// At the smallest window beside the open sidebar, with a doctor whose names are long: the page
// scrolls down only, the doctors and wards stand under the charts when they cannot stand
// beside them, and the first small card's caption is English in English.
TEST_F(AppointmentDashboardScreenTest, TheDashboardFitsTheSmallestWindow) {
    stub->on("GET", "/appointment/dashboard/daily-appointment-patient-count/2024-05-01",
             StubReply::json(R"({"appointments":7,"totalPatients":5,"newPatients":2,"confirmed":3,"cancelled":2})"));
    const std::string doctor = R"("practitioner":{"id":"p1","voided":false,"firstName":"Батсайханы Отгонбаяр",)"
                               R"("lastName":"Цэрэндоржийн","specialities":[{"id":"s1","name":"Зүрх судасны эмчилгээ"}]})";
    stub->on("POST", "/appointment/appointment/search",
             StubReply::json(R"({"data":[{"id":"1","status":"BOOKED",)" + doctor + "}]}"));
    stub->on("POST", "/appointment/appointment-slot/search", StubReply::json(R"({"data":[]})"));
    stub->on("POST", "/queue/queue-entry/search", StubReply::json(R"({"data":[]})"));
    window = std::make_unique<QMainWindow>();
    auto* screen = new AppointmentDashboardScreen(window.get());
    test::placeInNarrowFrame(*window, screen);
    ASSERT_TRUE(waitForReplies());
    test::settleLayout(window.get());
    // Without the doctor's row the long names would take no part in the layout, and the checks
    // below would prove little.
    ASSERT_EQ(screen->doctorsCard()->rowCount(), 1);
    // A main window cannot be smaller than its content's minimum size, so content that is too wide
    // would show here as a larger window.
    EXPECT_EQ(window->size(), test::kSmallestWindow);
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("appointmentDashboardScroll"));
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    QWidget* booked = screen->findChild<QWidget*>(QStringLiteral("dashboardBooked"));
    ASSERT_TRUE(booked);
    // The card holds several labels, so every text is collected; the joined list tells what was
    // there if the caption is not found.
    QStringList captions;
    for (QLabel* label : booked->findChildren<QLabel*>()) captions << label->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Booked"))) << captions.join(u'|').toStdString();
}

} // namespace
} // namespace his
