// The emergency dashboard and the discharged list offscreen over the stub: the triage boxes, the
// waiting figures and rows, the bed figures and the visit blocks; the discharged list's filter,
// its rows and the morgue action that sends nothing.
#include <memory>
#include <string>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/emergency/emergency_records.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/stub_server.h"
#include "support/wait_for.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/emergency/emergency_dashboard_screen.h"
#include "ui/emergency/emergency_dashboard_widgets.h"
#include "ui/emergency/emergency_discharged_screen.h"

namespace emergency_dashboard_screen_test {

using his::DateTime;
using his::Json;
using his::test::StubReply;

// Every time in these tests is counted back from this fixed noon, so the waiting figures do not
// depend on when the tests run.
const DateTime kNow = DateTime::utc(2024, 5, 1, 12, 0, 0);

// Counts from the constant and not from `now`, so records keep their times when a test moves the
// clock on, and appear older. ago(90) is 11:58:30.
std::string ago(long long seconds) { return kNow.addSeconds(-seconds).toIsoString(); }

Json patient(const std::string& id, const std::string& first) {
    return {{"id", id}, {"fullName", "Дорж " + first}};
}

// The ids hang together by the short id: case "1" gets visit "v-1" and patient "p-1", which the
// other stubbed records name again. Both times are set to the same moment, minutes turned into the
// seconds that ago() takes.
Json emergencyCase(const std::string& id, const std::string& status, long long minutesAgo) {
    return {{"id", id},
            {"voided", false},
            {"visitId", "v-" + id},
            {"status", status},
            {"patient", patient("p-" + id, "Бат" + id)},
            {"arrivalTime", ago(minutesAgo * 60)},
            {"dateCreated", ago(minutesAgo * 60)}};
}

// `rows` has to be a JSON array, since its size becomes the total count. The total equals the rows
// sent, so the reply reads as the complete result.
std::string page(const Json& rows) { return Json{{"data", rows}, {"totalCount", rows.size()}}.dump(); }

// The base supplies the window and the stub server; this class adds a clock that can be moved and
// a record of the popups. Each test registers its replies, builds a screen, waits for the loads,
// and then reads the widgets.
class EmergencyDashboardScreenTest : public his::test::DialogWindowFixture {
protected:
    his::test::RecordingPopupPort popups;
    // Reads `now` on each call, so assigning `now` is enough to move the time for code that asks
    // the clock.
    his::ScopedClock clock{[this] { return now; }};
    DateTime now = kNow;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1280, 800));
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
    }

    // Replies are registered before the screen is built because the screen loads its data without
    // being told to. The checks inside are EXPECT and not ASSERT, as a fatal assertion cannot be
    // used in a function that returns a value.
    his::EmergencyDashboardScreen* openDashboard() {
        // Waits of 130 and 59 minutes are 2 and 0 whole hours. The second is one minute short of
        // an hour, so a small step of the clock changes the sum.
        stub->on("POST", "/emergency/emergency-case/search",
                 StubReply::json(page(Json::array({emergencyCase("1", "ARRIVED", 130), emergencyCase("2", "ARRIVED", 59)}))));
        stub->on("POST", "/laboratory/specimen/search",
                 StubReply::json(page(Json::array({{{"id", "s1"}, {"visitId", "v-1"}, {"statusId", "$collected"},
                                                    {"patient", patient("p-1", "Бат1")}, {"dateCreated", ago(90)}}}))));
        stub->on("POST", "/appointment/appointment/search",
                 StubReply::json(page(Json::array({{{"id", "a1"}, {"voided", false}, {"visitId", "v-1"},
                                                    {"patient", patient("p-1", "Бат1")},
                                                    {"practitioner", patient("pr-1", "Эмч")},
                                                    {"speciality", {{"id", "sp"}, {"name", "Дотор"}}},
                                                    {"dateTime", "2024-05-01 13:00"}}}))));
        // This entry and the appointment above belong to different visits and give the observation
        // block its two rows.
        stub->on("POST", "/queue/queue-entry/search",
                 StubReply::json(page(Json::array({{{"id", "q1"}, {"voided", false}, {"visitId", "v-2"}, {"priority", 2},
                                                    {"patient", patient("p-2", "Бат2")}}}))));
        stub->on("POST", "/radiology/order/search", StubReply::json(page(Json::array({{{"id", "r1"}, {"visitId", "v-1"}}}))));
        stub->on("POST", "/main/location/search",
                 StubReply::json(page(Json::parse(R"([{"id":"L1","name":"Resus"},{"id":"L2","name":"Hall"}])"))));
        // One bed of each status, all in L1: the cleaning one counts in the total but in neither
        // the occupied nor the available figure. L2 gets no bed on purpose.
        stub->on("POST", "/ipd/bed-patient/search", StubReply::json(page(Json::parse(R"([
            {"id":"b1","voided":false,"locationId":"L1","status":"OCCUPIED"},
            {"id":"b2","voided":false,"locationId":"L1","status":"AVAILABLE"},
            {"id":"b3","voided":false,"locationId":"L1","status":"CLEANING"}])"))));
        auto* screen = new his::EmergencyDashboardScreen(window_.get());
        window_->setCentralWidget(screen);
        // The replies may come in any order, so each condition covers a different load. The size
        // is tested first because the last condition indexes the boxes, and that one also shows
        // the bed figures have reached the widget.
        EXPECT_TRUE(his::test::waitFor([&] {
            return screen->bedBoxes().size() == 2u && !screen->provider().radiologyOrders().empty() &&
                   !screen->provider().queueEntries().empty() && screen->bedBoxes()[0]->total()->number() == "3";
        }));
        EXPECT_TRUE(waitForReplies());
        his::test::settle();
        return screen;
    }
};

// The admitted block is kept by pointer through the whole test, so the last part also shows that a
// recompute updates the same block instead of building a new one.
TEST_F(EmergencyDashboardScreenTest, TheBlocksShowTheFiguresRowsAndBedsOfTheDepartment) {
    his::EmergencyDashboardScreen* screen = openDashboard();

    ASSERT_EQ(screen->triageBoxes().size(), 6u);
    EXPECT_EQ(screen->triageBoxes()[0]->label(), "I (0 min)");
    EXPECT_EQ(screen->triageBoxes()[1]->label(), "II (15 min)");
    EXPECT_EQ(screen->triageBoxes()[4]->label(), "V (120 min)");
    for (his::TriageBox* box : screen->triageBoxes()) EXPECT_EQ(box->countText(), "—") << "no invented counts";

    his::PatientsWaiting* triage = screen->triageBlock();
    // Both stubbed cases are ARRIVED and are counted in the admitted block, so this one has no
    // cases. Its rate and average must then read "0", with no division by zero showing through.
    EXPECT_EQ(triage->patients()->number(), "0");
    EXPECT_EQ(triage->perHour()->number(), "0");
    EXPECT_EQ(triage->average()->number(), "0");

    his::PatientsWaiting* admitted = screen->admittedBlock();
    EXPECT_EQ(admitted->title(), his::translate("Admitted"));
    EXPECT_EQ(admitted->patients()->number(), "2");
    EXPECT_EQ(admitted->perHour()->number(), "1.0") << "2 cases, 2 + 0 whole hours";
    // 2 hours over 2 cases. At this moment the rate and the average are equal; only the later
    // clock step tells them apart.
    EXPECT_EQ(admitted->average()->number(), "1.0");
    EXPECT_EQ(admitted->perHour()->caption(), his::translate("Patient/Hour"));
    // The count is of patients; one patient's line names a patient.
    EXPECT_EQ(admitted->patients()->caption(), QStringLiteral("Patients"));
    ASSERT_EQ(admitted->rowTexts().size(), 2u);
    EXPECT_EQ(admitted->rowTexts()[0], QStringLiteral("Дорж Бат1 waiting more than 130 minute"));

    his::PatientsWaiting* lab = screen->laboratoryBlock();
    EXPECT_EQ(lab->patients()->number(), "1");
    // The laboratory block has no hourly figure at all, so the accessor gives null and callers
    // must check it.
    EXPECT_EQ(lab->perHour(), nullptr);
    ASSERT_EQ(lab->rowTexts().size(), 1u);
    // 90 seconds count as 1 whole minute, rounded down. The leading space in the compared text
    // keeps "11 minute" from passing.
    EXPECT_TRUE(lab->rowTexts()[0].endsWith(QStringLiteral(" 1 minute"))) << "created 90 s ago";

    his::PatientsWaiting* observation = screen->observationBlock();
    // One appointment and one queue entry make 2.
    EXPECT_EQ(observation->patients()->number(), "2");
    ASSERT_EQ(observation->rowTexts().size(), 2u);
    // The appointment comes before the queue entry. Its line joins the patient, the practitioner's
    // full name, the speciality and the time as the server sent it.
    EXPECT_EQ(observation->rowTexts()[0], QStringLiteral("Patient: Дорж Бат1 ") + his::translate("Doctor") +
                                              ": Дорж Эмч Дотор 2024-05-01 13:00");
    // The queue entry's line ends in its priority, 2, and the three spaces before it are part of
    // the text.
    EXPECT_TRUE(observation->rowTexts()[1].endsWith(QStringLiteral(":   2"))) << observation->rowTexts()[1].toStdString();
    EXPECT_EQ(screen->radiologyBlock()->patients()->number(), "1");

    his::BedBox* resus = screen->bedBoxes()[0];
    EXPECT_EQ(resus->name(), "Resus");
    EXPECT_EQ(resus->total()->number(), "3");
    EXPECT_EQ(resus->occupied()->number(), "1");
    EXPECT_EQ(resus->available()->number(), "1");
    EXPECT_EQ(resus->total()->caption(), his::translate("Total"));
    EXPECT_EQ(screen->bedBoxes()[1]->total()->number(), "0") << "a location without beds";

    // The recompute moves the figures and the rows' minutes on.
    now = kNow.addSeconds(60);
    // Called directly so the test need not wait for a timer. One minute on, the waits are 131 and
    // 60 minutes, which is 2 + 1 = 3 whole hours.
    screen->provider().timeCalculate();
    EXPECT_EQ(admitted->perHour()->number(), "1.0");
    // 3 / 2 is 1.5 and shows as 2.0, while the rate above, 2 / 3, shows as 1.0: the figures are
    // whole numbers written with one decimal.
    EXPECT_EQ(admitted->average()->number(), "2.0") << "3 hours for 2 cases";
    EXPECT_EQ(admitted->rowTexts()[1], QStringLiteral("Дорж Бат2 waiting more than 60 minute"));
    // A wider hint would mean the blocks do not fit the 1280 pixels the fixture gives the window.
    EXPECT_LE(screen->sizeHint().width(), 1280);
}

TEST_F(EmergencyDashboardScreenTest, TheDischargedListAsksForLeftCasesAndTheMorgueSendsNothing) {
    // The reply is fixed for this path whatever filter is sent, so the rows prove nothing about
    // the filter; that is checked on the request body below.
    stub->on("POST", "/emergency/emergency-case/search",
             StubReply::json(page(Json::array({emergencyCase("7", "DISCHARGED", 600), emergencyCase("8", "TRANSFERRED", 900)}))));
    auto* screen = new his::EmergencyDischargedScreen(window_.get());
    window_->setCentralWidget(screen);
    ASSERT_TRUE(his::test::waitFor([&] { return screen->table()->holder().rows().size() == 2u; }));
    // Waiting here lets a second, unwanted search arrive before the searches are counted.
    ASSERT_TRUE(waitForReplies());
    const auto searches = stub->requestsTo("POST", "/emergency/emergency-case/search");
    ASSERT_EQ(searches.size(), 1u);
    const Json body = Json::parse(searches[0].body);
    EXPECT_EQ(body["filter"][0][0], Json::parse(R"({"key":"status","operation":"EQ","value":["DISCHARGED","TRANSFERRED"],"obj":null})"));
    EXPECT_EQ(body["range"]["count"], 15);
    EXPECT_EQ(screen->table()->holder().rows()[1].as<his::EmergencyCase>()->status, "TRANSFERRED");

    // Drops the list's own search, so the empty check at the end covers just the morgue action.
    stub->clearRequests();
    // A copy, so the case does not depend on the table's rows while the dialog is open.
    const his::EmergencyCase chosen = *screen->table()->holder().rows()[0].as<his::EmergencyCase>();
    auto task = screen->sendToMorgue(chosen);
    his::NoteInputDialog* note = nullptr;
    // The dialog is a top-level window that the screen does not hand out, so it is looked for
    // among the application's windows. Hidden ones are passed over.
    ASSERT_TRUE(his::test::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<his::NoteInputDialog*>(w); d && d->isVisible()) note = d;
        return note != nullptr;
    }, 2000));
    EXPECT_EQ(note->title(), his::translate("Reason"));
    QTest::keyClicks(note->field()->editor()->input(), "Deceased");
    // The button is found by its object name, so renaming it in the dialog breaks this step.
    QTest::mouseClick(note->findChild<QWidget*>("noteDialogSave"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !popups.shown.empty(); }, 2000));
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, his::translate("Morgue_transfer_not_recorded"));
    // Must come before the empty check, or a request still on its way would be missed.
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requests().empty()) << "nothing is sent";
    // The case stays in the list with its old status, since nothing was recorded for it.
    EXPECT_EQ(screen->table()->holder().rows().size(), 2u);
    EXPECT_EQ(screen->table()->holder().rows()[0].as<his::EmergencyCase>()->status, "DISCHARGED");
}

} // namespace emergency_dashboard_screen_test
