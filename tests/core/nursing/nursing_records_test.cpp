// The nursing records built field by field: the care plan and the shift type.
#include <gtest/gtest.h>

#include "core/nursing/nursing_records.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

TEST(NursingRecords, ACarePlanAndAShiftTypeReadTheirFieldsAndGiveTheMapBack) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* plan =
        R"({"id":"cp1","voided":false,"title":"Post-op","status":"ACTIVE","startDate":"2024-03-05T01:00:00Z",)"
        R"("endDate":"","activities":[{"id":"ac1","tasks":[]}],"servicePackage":{"id":"sp1"},)"
        R"("patient":{"id":"p1"},"visit":{"id":"v1"},"packageId":"sp1"})";
    const auto carePlan = CarePlan::fromJson(Json::parse(plan));
    EXPECT_EQ(carePlan.id, "cp1");
    EXPECT_EQ(carePlan.status, "ACTIVE");
    ASSERT_TRUE(carePlan.startDate);
    EXPECT_TRUE(carePlan.startDate->isUtc());
    EXPECT_FALSE(carePlan.endDate);
    EXPECT_EQ(carePlan.activities.size(), 1u);
    EXPECT_EQ(carePlan.patient->id, "p1");
    EXPECT_EQ(carePlan.visit->id, "v1");
    EXPECT_EQ(carePlan.toJson().dump(), Json::parse(plan).dump());

    const char* type = R"({"id":"dt1","dateCreated":"later","creatorUser":5,"name":"Night","description":null})";
    const auto dutyType = DutyType::fromJson(Json::parse(type));
    EXPECT_EQ(dutyType.name, "Night");
    EXPECT_FALSE(dutyType.dateCreated);
    EXPECT_EQ(dutyType.toJson().dump(), type);

    const char* plans[] = {R"({"activities":[1]})", R"({"servicePackage":"sp1"})", R"({"title":5})", R"({"patient":[]})"};
    for (const char* text : plans) EXPECT_THROW(CarePlan::fromJson(Json::parse(text)), RecordReadError) << text;
    for (const char* text : {R"({"name":"Night"})", R"({"id":"dt1","name":1})"})
        EXPECT_THROW(DutyType::fromJson(Json::parse(text)), RecordReadError) << text;
}

} // namespace
