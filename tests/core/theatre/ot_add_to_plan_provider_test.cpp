// The add-to-plan holder against the stub: the plan values a slot starts with, the changes the
// form reports, the team by role, and the update the save sends.
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "core/theatre/ot_add_to_plan_provider.h"
#include "core/theatre/theatre_records.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ot_add_to_plan_provider_test {

constexpr const char* kUpdate = "/ot/surgery/s1";

class OtAddToPlanProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("PUT", kUpdate, StubReply::json(R"({"id":"s1","status":"PLANNED"})"));
        stub->on("GET", "/ot/enums/all", StubReply::json(R"({"surgeryPriority":["ROUTINE","EMERGENCY"]})"));
        stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"practitioners":{
            "d1":{"id":"d1","firstName":"Anu","lastName":"Bat"},"as1":{"id":"as1","firstName":"Tuya","lastName":"Bat"}}})"));
    }
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 4, 8, 0)};
    test::RecordingPopupPort popups;
    std::unique_ptr<OtAddToPlanProvider> holder;

    // A surgery planned from an empty slot of theatre T at 10:00.
    void openFromSlot() {
        auto surgery = std::make_shared<Surgery>(Surgery::fromJson(Json::parse(R"({"id":"s1","status":"QUEUED",
            "priority":"EMERGENCY","durationMin":60,"operationTheatre":{"id":"T","name":"OR 1"},
            "plannedStartDateTime":"2025-03-05T10:00:00",
            "surgeons":[{"practitionerId":"d1"}],"assistantSurgeons":[{"practitionerId":"as1"}]})")));
        holder = std::make_unique<OtAddToPlanProvider>(surgery, DialogType::edit);
        ASSERT_TRUE(test::waitFor([this] { return holder->isTeamLoaded() && !holder->priorities().empty(); }, 5000));
    }
    Json saved() {
        const std::optional<Surgery> answer = QCoro::waitFor(holder->save());
        EXPECT_TRUE(answer.has_value());
        const auto sent = stub->requestsTo("PUT", kUpdate);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(OtAddToPlanProviderTest, ASaveWithoutChangesSendsTheSlotsStartAndTheatre) {
    openFromSlot();
    EXPECT_EQ(holder->prioritySelection(), 1);
    const Json body = saved();
    EXPECT_EQ(body["plannedStartDateTime"], "2025-03-05T10:00:00.000");
    EXPECT_EQ(body["plannedEndDateTime"], "2025-03-05T11:00:00.000");
    EXPECT_EQ(body["operationTheatreId"], "T");
    EXPECT_EQ(body["priority"], "EMERGENCY");
    EXPECT_EQ(body["surgeons"], Json::parse(R"([{"practitionerId":"d1"}])"));
    // The assistant surgeons are kept, not erased.
    EXPECT_EQ(body["assistantSurgeons"], Json::parse(R"([{"practitionerId":"as1"}])"));
    // Nothing the plan does not set: no status, patient or ASA class.
    EXPECT_FALSE(body.contains("status"));
    EXPECT_FALSE(body.contains("asaClass"));
}

TEST_F(OtAddToPlanProviderTest, TheReportedFieldsBecomeThePlan) {
    openFromSlot();
    holder->onChangeSurgeonValues({{OtAddToPlanProvider::time, "2025-03-04 13:30:00.000"},
                                   {OtAddToPlanProvider::priority, translate("ROUTINE")},
                                   {OtAddToPlanProvider::theatre, R"({"id":"T2","name":"OR 2"})"},
                                   {OtAddToPlanProvider::service, R"({"id":"sv9","name":"Appendectomy"})"},
                                   {0, "Head"}});
    const Json body = saved();
    EXPECT_EQ(body["plannedStartDateTime"], "2025-03-05T13:30:00.000");
    EXPECT_EQ(body["priority"], "ROUTINE");
    EXPECT_EQ(body["operationTheatreId"], "T2");
    EXPECT_EQ(body["serviceId"], "sv9");
    // The body site is never sent.
    EXPECT_EQ(body.dump().find("Head"), std::string::npos);
}

TEST_F(OtAddToPlanProviderTest, ARoleHoldsEachPractitionerOnceAndSendsNoEmptyRow) {
    openFromSlot();
    const auto* nurses = holder->members("anesthesiaNurses");
    ASSERT_NE(nurses, nullptr);
    ASSERT_EQ(nurses->size(), 1u);
    EXPECT_TRUE((*nurses)[0].id.empty());
    // An empty row goes out as nothing.
    EXPECT_EQ(saved()["anesthesiaNurses"], Json::array());

    // Nurse N chosen in the empty row fills it.
    holder->onChangeMember("anesthesiaNurses", 0, "N", "Nara Bat");
    EXPECT_EQ(*holder->members("anesthesiaNurses"), (OtAddToPlanProvider::Members{{"N", "Nara Bat"}}));
    EXPECT_EQ(saved()["anesthesiaNurses"], Json::parse(R"([{"practitionerId":"N"}])"));

    // The same surgeon chosen again in a second row leaves one entry.
    holder->addMoreItem("surgeon");
    ASSERT_EQ(holder->members("surgeon")->size(), 2u);
    holder->onChangeMember("surgeon", 1, "d1", "Anu Bat");
    EXPECT_EQ(*holder->members("surgeon"), (OtAddToPlanProvider::Members{{"d1", "Anu Bat"}}));
    // The first row can be emptied; its empty entry is not sent.
    holder->onChangeMember("surgeon", 0, "", "");
    EXPECT_EQ(saved()["surgeons"], Json::array());
    // An unknown role changes nothing.
    holder->addMoreItem("cleaners");
    EXPECT_EQ(holder->members("cleaners"), nullptr);
}

TEST_F(OtAddToPlanProviderTest, ARefusedSaveShowsTheServersMessage) {
    stub->on("PUT", kUpdate, StubReply::json(R"({"message":"Slot taken"})", 409));
    openFromSlot();
    EXPECT_FALSE(QCoro::waitFor(holder->save()).has_value());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Slot taken");
}

} // namespace ot_add_to_plan_provider_test
