// The emergency quick registration offscreen over the stub: the temporary ID in the form, a
// patient chosen in the search field going straight to the booking step, and a registration
// closed before its booking leaving the queue as it was.
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/patient/patient.h"
#include "ui/appointment/create_appointment_drawer.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_patient_field.h"
#include "ui/common/form/app_form.h"
#include "ui/emergency/emergency_queue_screen.h"
#include "ui/emergency/emergency_register_drawer.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

namespace emergency_register_drawer_test {

using his::EmergencyRegisterDrawer;
using his::Json;
using his::test::StubReply;

// Asks the drawer for its form on each call, because the form changes with the step. The marker
// text tells a missing cell from an empty one, so a wrong key fails the comparison visibly.
QString cellText(EmergencyRegisterDrawer* drawer, const char* key) {
    QWidget* cell = drawer->form() ? drawer->form()->cell(key) : nullptr;
    auto* input = cell ? cell->findChild<QLineEdit*>() : nullptr;
    return input ? input->text() : QStringLiteral("<no cell>");
}

// Unlike the other steps of a real registration, the patient is chosen through the drawer's state
// here, so no search replies are needed. Each test registers the further replies it uses.
class EmergencyRegisterDrawerTest : public his::test::DialogWindowFixture {
protected:
    his::test::RecordingPopupPort popups;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1280, 800));
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
    }
    // The drawer is reached through the active modal widget, not through the call's result. If it
    // does not appear the pointer stays null, which is why callers assert it first.
    EmergencyRegisterDrawer* open() {
        (void)his::showEmergencyRegister(window_.get());
        EmergencyRegisterDrawer* drawer = nullptr;
        EXPECT_TRUE(his::test::waitFor([&] {
            drawer = qobject_cast<EmergencyRegisterDrawer*>(QApplication::activeModalWidget());
            return drawer != nullptr;
        }));
        his::test::settle();
        return drawer;
    }
};

// The server's reply is the bare ID without JSON quotes, and the form has to show it unchanged.
TEST_F(EmergencyRegisterDrawerTest, AGeneratedIdFillsTheFormDisablesTheButtonAndRemovesTheSearch) {
    stub->on("GET", "/main/patient/generate-nationality-id", StubReply::json("ЖШ26121601"));
    EmergencyRegisterDrawer* drawer = open();
    ASSERT_TRUE(drawer);
    EXPECT_FALSE(drawer->barrierDismissible());
    EXPECT_EQ(drawer->bodyWidth(), 800);
    // Both ways in are offered at first, the search and the generated ID; the checks after the
    // click depend on this starting point.
    ASSERT_TRUE(drawer->patientField());
    ASSERT_TRUE(drawer->generateButton());
    EXPECT_FALSE(drawer->generateButton()->isButtonDisabled());
    QTest::mouseClick(drawer->generateButton(), Qt::LeftButton);
    // The flag changes once the reply is in; the settling after it lets the form be rebuilt before
    // its cells are read.
    ASSERT_TRUE(his::test::waitFor([&] { return drawer->state().isIdGenerated(); }));
    his::test::settle();
    EXPECT_EQ(cellText(drawer, "nationalityId"), QStringLiteral("ЖШ26121601"));
    // The search field is gone, not hidden, so the accessor gives null.
    EXPECT_FALSE(drawer->patientField());
    // Asked for anew instead of kept from before the click, since the drawer's content has
    // changed. It must still exist, but disabled, so a second ID cannot be requested.
    ASSERT_TRUE(drawer->generateButton());
    EXPECT_TRUE(drawer->generateButton()->isButtonDisabled());
    EXPECT_FALSE(drawer->registerButton()->isHidden());
}

// A patient who already exists counts as registered at once, and the booking step takes over the
// patient's data without a request to create one.
TEST_F(EmergencyRegisterDrawerTest, AChosenPatientSkipsTheRegistrationAndFillsTheBookingForm) {
    EmergencyRegisterDrawer* drawer = open();
    ASSERT_TRUE(drawer);
    drawer->state().selectPatient(his::Patient::fromJson(Json::parse(
        R"({"id":"pat-3","firstName":"Сараа","lastName":"Болд","nationalityId":"УБ80010101","gender":"FEMALE"})")));
    his::test::settle();
    EXPECT_TRUE(drawer->state().isRegistered());
    ASSERT_TRUE(drawer->booking());
    // The booking is opened for the emergency department, not as an ordinary appointment.
    EXPECT_EQ(drawer->booking()->state().options().type, "EMERGENCY");
    EXPECT_EQ(cellText(drawer, "firstFirstName"), QStringLiteral("Сараа"));
    EXPECT_EQ(cellText(drawer, "nationalityId"), QStringLiteral("УБ80010101"));
    // form() now returns the booking step's form, so a cell of the registration form is no longer
    // found.
    EXPECT_FALSE(drawer->form()->cell("isForeign")) << "the booking step has no foreign field";
    EXPECT_FALSE(drawer->generateButton());
    // The register button is hidden but still there, while the generate button no longer exists;
    // check the latter for null.
    EXPECT_TRUE(drawer->registerButton()->isHidden());
    // Registering would post to this path, so an empty list shows that no duplicate patient was
    // made.
    EXPECT_TRUE(stub->requestsTo("POST", "/main/patient/").empty());
}

// Runs the drawer from the real queue screen, because the decision to reload is taken there after
// the drawer closes. Empty replies are enough, as just the number of searches matters.
TEST_F(EmergencyRegisterDrawerTest, ClosingTheRegistrationWithoutABookingDoesNotReloadTheQueue) {
    stub->on("POST", "/emergency/emergency-case/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json("{}"));
    stub->on("POST", "/laboratory/main_order/search", StubReply::json(R"({"data":[]})"));
    stub->on("POST", "/radiology/order/search", StubReply::json(R"({"data":[]})"));
    auto* screen = new his::EmergencyQueueScreen(window_.get());
    window_->setCentralWidget(screen);
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    // Taken after the first load has finished, so that a late reply of the opening is not mistaken
    // for a reload.
    const std::size_t searches = stub->requestsTo("POST", "/emergency/emergency-case/search").size();
    QTest::mouseClick(screen->quickRegisterButton(), Qt::LeftButton);
    EmergencyRegisterDrawer* drawer = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] {
        drawer = qobject_cast<EmergencyRegisterDrawer*>(QApplication::activeModalWidget());
        return drawer != nullptr;
    }));
    // An id alone is enough to reach the booking step.
    drawer->state().selectPatient(his::Patient(std::string("pat-3")));
    his::test::settle();
    // Leaves at the booking step: a patient is chosen but nothing is booked, so the queue has
    // nothing new to show.
    drawer->leave();
    his::test::settle();
    // Gives an unwanted reload time to reach the stub before the searches are counted again.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", "/emergency/emergency-case/search").size(), searches);
}

} // namespace emergency_register_drawer_test
