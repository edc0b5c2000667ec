// The performer dialog of the reception cart over the stub: the performer searches, the booking
// map it hands back, the insurance flag and the map's reset on a performer change.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/appointment/appointment_slot.h"
#include "core/base/clock.h"
#include "ui/common/app_dropdowns.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/reception/service_card/reception_choose_practitioner_dialog.h"
#include "support/dialog_window_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Search paths shared by the fixture's answers and the tests, so that a changed answer or a
// request lookup hits the same route.
constexpr const char* kPractitioners = "/main/practitioner/search";
constexpr const char* kDevices = "/main/equipment/search";
constexpr const char* kSpecialities = "/main/speciality/search";

// The extra text is spliced in before the closing brace, so it must be empty or start with a
// comma: `,"emd":true` gives {"id":"s1","name":"Scan","emd":true}.
std::shared_ptr<const Service> serviceWith(const char* extra) {
    return std::make_shared<const Service>(Service::fromJson(Json::parse(std::string(R"({"id":"s1","name":"Scan")") + extra + "}")));
}

// The count is fixed at 1, so this fits exactly one item. The empty page in the room test is
// written out by hand.
std::string pageOf(const std::string& items) { return R"({"data":[)" + items + R"(],"totalCount":1})"; }

const char* kDoctor = R"({"id":"d1","lastName":"Bat","firstName":"Dorj","specialities":[{"id":"sp1","name":"ENT"}]})";

} // namespace HIS_LOCAL

// Opens the dialog over stubbed searches and collects what its save callback receives. The tests
// mostly drive the dialog through its state object and then compare the booking map inside the
// dialog with the one handed back.
class ReceptionChoosePractitionerDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1400, 900));
        stub->on("POST", HIS_LOCAL::kPractitioners, StubReply::json(HIS_LOCAL::pageOf(HIS_LOCAL::kDoctor)));
        // The device names speciality "sp7", which is also the one the speciality search returns,
        // so the two answers fit together.
        stub->on("POST", HIS_LOCAL::kDevices, StubReply::json(HIS_LOCAL::pageOf(R"({"id":"e1","voided":false,"name":"MRI","specialityIds":["sp7"]})")));
        stub->on("POST", HIS_LOCAL::kSpecialities, StubReply::json(HIS_LOCAL::pageOf(R"({"id":"sp7","name":"Radiology"})")));
    }

    // Returns with the dialog still open and its first searches answered, so a choice the dialog
    // makes by itself from a single result is already in place.
    ReceptionChoosePractitionerDialog* open(std::shared_ptr<const Service> service, bool device) {
        auto* dialog = new ReceptionChoosePractitionerDialog(
            window_.get(), std::move(service),
            [this](const Performer& p, const FormValues& map) {
                // One save appends to both lists, so equal indexes belong together until a test
                // clears one of them.
                performers.push_back(p);
                maps.push_back(map);
            },
            std::nullopt, device);
        (void)showModal(dialog);
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog;
    }

    // Keeps the order of the entries, so the comparisons check the order of the keys as well as
    // their presence.
    static std::vector<std::string> keys(const FormValues& map) {
        std::vector<std::string> out;
        for (const auto& [key, value] : map.entries()) out.push_back(key);
        return out;
    }

    std::vector<Performer> performers;
    std::vector<FormValues> maps;
};

TEST_F(ReceptionChoosePractitionerDialogTest, ASlotOrAQueuePlaceBecomesTheMapWithThePerformerAdded) {
    auto* dialog = open(HIS_LOCAL::serviceWith(""), false);
    // No location: the doctor row at once, the single practitioner chosen with his speciality.
    ASSERT_NE(dialog->tabBar(), nullptr);
    // Index 1 is the performer tab; index 0 is the room tab, used when the service has a location.
    EXPECT_EQ(dialog->state().tabIndex(), 1);
    ASSERT_NE(dialog->performerDropdown(), nullptr);
    ASSERT_TRUE(dialog->state().selected().has_value());
    EXPECT_TRUE(std::holds_alternative<Practitioner>(*dialog->state().selected()));
    ASSERT_NE(dialog->picker(), nullptr);
    EXPECT_TRUE(dialog->picker()->state().options().showQueue);
    // A chosen performer is not enough to save: the booking map is still empty.
    EXPECT_FALSE(dialog->saveButton()->isEnabled());

    const Json slot = Json::parse(R"({"id":"sl1","status":"ACTIVE","practitioner":{"id":"d1"}})");
    dialog->state().chooseSlot(slot);
    EXPECT_EQ(keys(dialog->state().booking()),
              (std::vector<std::string>{"type", "id", "status", "practitioner", "appointmentSlotId"}));
    // A queue place afterwards: only the queue's keys.
    const DateTime day = DateTime::local(2025, 3, 4, 0, 0);
    // The queue place replaces the slot's map instead of merging into it: "status", "practitioner"
    // and "appointmentSlotId" are gone, and "id" is now the queue's.
    dialog->state().chooseQueue(day, Json::parse(R"({"id":"q1","name":"Room 3"})"));
    EXPECT_EQ(keys(dialog->state().booking()), (std::vector<std::string>{"type", "date", "id", "name", "queueId"}));
    ASSERT_TRUE(dialog->saveButton()->isEnabled());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(maps.size(), 1u);
    // Saving keeps the five booking keys in order and appends three about the performer and the
    // insurance.
    EXPECT_EQ(keys(maps[0]), (std::vector<std::string>{"type", "date", "id", "name", "queueId", "practitionerId",
                                                       "specialityId", "byEmd"}));
    // The date is held as a DateTime value, not as JSON text, hence the different accessor.
    EXPECT_EQ(maps[0].find("date")->dateTime(), day);
    EXPECT_EQ(maps[0].find("queueId")->json(), "q1");
    EXPECT_EQ(maps[0].find("practitionerId")->json(), "d1");
    // The practitioner the search chose by himself brings no speciality list.
    EXPECT_TRUE(maps[0].find("specialityId")->json().is_null());
    EXPECT_EQ(maps[0].find("byEmd")->json(), false);
    EXPECT_EQ(std::get<Practitioner>(performers[0]).id, "d1");
}

TEST_F(ReceptionChoosePractitionerDialogTest, ADeviceDialogChoosesTheOnlyDeviceAndLoadsItsSpecialities) {
    auto* dialog = open(HIS_LOCAL::serviceWith(R"(,"baseType":"RADIOLOGY")"), true);
    EXPECT_EQ(dialog->tabBar(), nullptr);
    ASSERT_TRUE(dialog->state().selected().has_value());
    EXPECT_EQ(std::get<Equipment>(*dialog->state().selected()).id, "e1");
    EXPECT_EQ(dialog->state().specialityId(), "sp7");
    // One speciality: shown, not changeable.
    ASSERT_NE(dialog->specialityDropdown(), nullptr);
    EXPECT_FALSE(dialog->specialityDropdown()->isEnabled());
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kSpecialities);
    // One request went out, filtered by the ids the device itself carries.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body)["filter"][0][0]["value"], Json::parse(R"(["sp7"])"));
    dialog->state().chooseSlot(Json::parse(R"({"id":"sl2"})"));
    ASSERT_TRUE(dialog->state().save());
    EXPECT_EQ(maps[0].find("equipmentId")->json(), "e1");
    // For a device the key is absent altogether, not present with a null value.
    EXPECT_EQ(maps[0].find("practitionerId"), nullptr);
}

TEST_F(ReceptionChoosePractitionerDialogTest, AServiceWithARoomOffersTheRoomsSlotsOnly) {
    // With nobody found by the performer search, the selection checked below can come only from
    // the service's own locationId.
    stub->on("POST", HIS_LOCAL::kPractitioners, StubReply::json(R"({"data":[],"totalCount":0})"));
    auto* dialog = open(HIS_LOCAL::serviceWith(R"(,"locationId":"r1")"), false);
    EXPECT_EQ(dialog->state().tabIndex(), 0);
    ASSERT_TRUE(dialog->state().selected().has_value());
    EXPECT_EQ(std::get<Location>(*dialog->state().selected()).id, "r1");
    EXPECT_EQ(dialog->performerDropdown(), nullptr);
    ASSERT_NE(dialog->picker(), nullptr);
    EXPECT_FALSE(dialog->picker()->state().options().showQueue);
    EXPECT_EQ(dialog->picker()->state().owner().location->id, "r1");
    // The room stands as the performer under "practitionerId".
    dialog->state().chooseSlot(Json::parse(R"({"id":"sl3"})"));
    ASSERT_TRUE(dialog->state().save());
    EXPECT_EQ(maps[0].find("practitionerId")->json(), "r1");
    EXPECT_TRUE(maps[0].find("specialityId")->json().is_null());
}

TEST_F(ReceptionChoosePractitionerDialogTest, ByEmdNeedsAnInsuredPatientAndTheTickedBox) {
    struct Case {
        // The expected flag is true only in the row where both conditions hold.
        bool insured, ticked, byEmd;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        // The list is shared by all passes; clearing it makes maps[0] the result of this one.
        maps.clear();
        auto* dialog = open(HIS_LOCAL::serviceWith(R"(,"emd":true)"), false);
        dialog->state().setHasInsurance(c.insured);
        EXPECT_EQ(dialog->serviceInfo()->emdBox() != nullptr, c.insured);
        // Set on the state even when there is no box to tick, so the third case shows that the
        // tick alone does not count without insurance.
        dialog->state().setByEmd(c.ticked);
        dialog->state().chooseSlot(Json::parse(R"({"id":"sl1"})"));
        ASSERT_TRUE(dialog->state().save());
        EXPECT_EQ(maps[0].find("byEmd")->json(), c.byEmd) << c.insured << c.ticked;
        dialog->leave();
        test::settle();
    }
}

TEST_F(ReceptionChoosePractitionerDialogTest, AnotherPerformerOrTabEmptiesTheMap) {
    auto* dialog = open(HIS_LOCAL::serviceWith(R"(,"locationId":"r1")"), false);
    dialog->state().chooseSlot(Json::parse(R"({"id":"sl1"})"));
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    // The performer arrives as JSON text in a string, and the speciality "sp2" is taken from its
    // list.
    dialog->state().choosePerformer(QStringLiteral(R"({"id":"d2","specialities":[{"id":"sp2"}]})"));
    // A slot belongs to the performer it was picked for, so the change drops it and saving is
    // blocked until a new one is chosen.
    EXPECT_TRUE(dialog->state().booking().empty());
    EXPECT_EQ(dialog->state().specialityId(), "sp2");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    // Fills the map again; otherwise the tab change below would have nothing to empty.
    dialog->state().chooseSlot(Json::parse(R"({"id":"sl2"})"));
    dialog->tabBar()->setCurrentIndex(1);
    EXPECT_TRUE(dialog->state().booking().empty());
    // No performer: "Save" does nothing and the dialog stays.
    EXPECT_FALSE(dialog->state().save());
    // The refused save did not reach the callback.
    EXPECT_TRUE(maps.empty());
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
} // namespace his
