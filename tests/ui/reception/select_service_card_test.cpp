// The service card over its cart: the tabs, a catalogue row added, a performer chosen through the
// dialog and starred, and the patient check outside the picker.
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/env.h"
#include "ui/common/app_buttons.h"
#include "ui/common/service_card/reception_choose_practitioner_dialog.h"
#include "ui/reception/select_service_card.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// Runs the card against a stub server that answers both searches with a page of one item. A test
// builds the card through recordCard, which returns once the catalogue has loaded, then clicks in
// it and reads the result from its cart. Popups are recorded instead of shown, so a refusal can be
// checked by its text.
class SelectServiceCardTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1400, 900));
        stub->on("POST", "/main/service/search",
                 StubReply::json(R"({"data":[{"id":"s1","name":"Consult","baseType":"OUTPATIENT","price":1000}],"totalCount":1})"));
        stub->on("POST", "/main/practitioner/search", StubReply::json(R"({"data":[{"id":"d1","lastName":"Bat","firstName":"Dorj"}],"totalCount":1})"));
    }

    // The callbacks capture by value, so they stay valid after this function returns. The patient
    // is therefore fixed for the life of the card, and a test that needs another one builds a new
    // card.
    SelectServiceCard* recordCard(std::optional<Patient> patient) {
        SelectServiceCardRecordOrder order;
        order.patientId = [] { return std::string("p1"); };
        order.visitId = "v2";
        order.patient = [patient] { return patient; };
        auto* card = new SelectServiceCard(std::move(order), window_.get());
        window_->setCentralWidget(card);
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return card;
    }

    test::RecordingPopupPort popups;
};

TEST_F(SelectServiceCardTest, TheTabsFollowTheModeAndTheProductSetting) {
    struct Case {
        const char* env;
        std::vector<QString> tabs;
    } cases[] = {
        {"", {"All", "OUTPATIENT", "LABORATORY", "RADIOLOGY", "My_packages"}},
        {"CAN_CELL_PRODUCT=true\n", {"All", "OUTPATIENT", "LABORATORY", "RADIOLOGY", "Products", "My_packages"}},
    };
    for (const Case& c : cases) {
        // Loaded before the card is built, since the tabs are read from it right afterwards.
        // BASE_URL is given again with each case to keep requests going to the stub.
        Env::loadFromText(std::string("BASE_URL=") + stub->baseUrl().toStdString() + "\n" + c.env);
        SelectServiceCard* card = recordCard(std::nullopt);
        EXPECT_EQ(card->tabKeys(), c.tabs) << c.env;
        delete card;
    }
    // Being on the stack, the picker is destroyed before its parent window and leaves the parent's
    // child list, so it is not deleted twice.
    SelectServiceCard picker(std::vector<LcAddedService>(), SelectServiceCard::OnChanged(), window_.get());
    EXPECT_EQ(picker.tabKeys(), (std::vector<QString>{"LABORATORY", "RADIOLOGY"}));
    EXPECT_EQ(picker.saveButton(), nullptr);
    // Lets the picker's requests finish while it still exists.
    ASSERT_TRUE(waitForReplies());
}

TEST_F(SelectServiceCardTest, ARowIsAddedForAPatientAndItsPerformerComesFromTheDialog) {
    SelectServiceCard* card = recordCard(std::nullopt);
    auto* add = card->findChild<QAbstractButton*>(QStringLiteral("serviceCartAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Please_select_a_patient");
    EXPECT_TRUE(card->services().empty());
    delete card;

    card = recordCard(Patient{std::string("p1")});
    QTest::mouseClick(card->findChild<QAbstractButton*>(QStringLiteral("serviceCartAdd")), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(card->services().size(), 1u);
    EXPECT_NE(card->services()[0].additionalBody->find("scheduledDate"), nullptr);
    // Added: the row offers no plus any more.
    EXPECT_EQ(card->findChild<QAbstractButton*>(QStringLiteral("serviceCartAdd")), nullptr);
    // No star yet: the row has a service but no performer.
    EXPECT_EQ(card->findChild<QAbstractButton*>(QStringLiteral("serviceCartStar")), nullptr);

    card->choosePerformer(0);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* dialog = qobject_cast<ReceptionChoosePractitionerDialog*>(card->performerDialog());
    ASSERT_NE(dialog, nullptr);
    // The stub offers one practitioner, so a slot is all that is chosen here before saving.
    dialog->state().chooseSlot(Json::parse(R"({"id":"sl1"})"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(card->services()[0].performer.has_value());
    EXPECT_EQ(card->cart().mainAppointmentServiceId(), "s1");
    EXPECT_NE(card->findChild<QAbstractButton*>(QStringLiteral("serviceCartStar")), nullptr);
    // The id of the chosen slot, "sl1", ends up in the entry's extra map next to the earlier data.
    EXPECT_EQ(card->services()[0].additionalBody->find("appointmentSlotId")->json(), "sl1");
}

} // namespace
} // namespace his
