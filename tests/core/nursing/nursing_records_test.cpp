// The nursing records built field by field: the shift type and the shift (the care plan has its
// own file).
#include <string>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "core/nursing/nursing_records.h"
#include "support/record_keys.h"

using namespace his;

namespace {

TEST(NursingRecords, AShiftTypeReadsItsFieldsAndWritesTheAuditKeysThenItsOwn) {
    const char* type =
        R"({"id":"dt1","dateCreated":"later","creatorUser":5,"voided":false,"name":"Night","description":null})";
    const auto dutyType = DutyType::fromJson(Json::parse(type));
    EXPECT_EQ(dutyType.name, "Night");
    EXPECT_FALSE(dutyType.dateCreated) << "audit dates are lenient";
    const Json written = dutyType.toJson();
    EXPECT_EQ(test::keysOf(written), test::auditKeysThen({"name", "description"}));
    EXPECT_EQ(DutyType::fromJson(written).name, "Night") << "a suggestion's value reads back";

    for (const char* text : {R"({"name":"Night","voided":false})", R"({"id":"dt1","name":"Night"})",
                             R"({"id":"dt1","voided":false,"name":1})"})
        EXPECT_THROW(DutyType::fromJson(Json::parse(text)), RecordReadError) << text;
}

constexpr const char* kShift = R"({"id":"s1","voided":false,"dateCreated":"2026-12-20T01:00:00Z",
    "practitionerId":"pr1","organizationId":"o1","startTime":"2026-12-21T00:00:00Z","endTime":"2026-12-21T12:00:00Z",
    "dutyTypeId":"dt1","status":"ASSIGNED","dutyType":{"id":"dt1","voided":false,"name":"Day"},
    "acceptOverTime":true,"breakTime":"2026-12-21T05:00:00Z",
    "practitioner":{"id":"pr1","firstName":"Saraa","lastName":"Bold"},"organization":{"id":"o1","name":"Surgery ward"}})";

TEST(NursingRecords, AShiftReadsItsTimesInLocalTimeAndNestsItsPractitionerAndDepartment) {
    const auto shift = DutyRoster::fromJson(Json::parse(kShift));
    EXPECT_EQ(shift.startTime, DateTime::local(2026, 12, 21, 8, 0));
    EXPECT_FALSE(shift.startTime->isUtc());
    EXPECT_EQ(shift.endTime, DateTime::local(2026, 12, 21, 20, 0));
    EXPECT_EQ(shift.breakTime, DateTime::local(2026, 12, 21, 13, 0));
    EXPECT_TRUE(shift.dateCreated->isUtc()) << "audit dates stay in the zone of their text";
    EXPECT_EQ(shift.dutyType->name, "Day");
    EXPECT_EQ(shift.practitioner->fullName(), "Saraa Bold");
    EXPECT_EQ(shift.organization->name, "Surgery ward");
    EXPECT_EQ(shift.acceptOverTime, true);

    const Json written = shift.toJson();
    EXPECT_EQ(test::keysOf(written),
              test::auditKeysThen({"practitionerId", "organizationId", "startTime", "endTime", "dutyTypeId", "status",
                                   "dutyType", "acceptOverTime", "breakTime", "practitioner", "organization"}));
    EXPECT_EQ(written["practitioner"]["fullName"], "Saraa Bold") << "the grid's paths resolve";
    EXPECT_EQ(written["organization"]["name"], "Surgery ward");
    EXPECT_EQ(written["dutyType"]["name"], "Day");
    EXPECT_EQ(written["startTime"], DateTime::local(2026, 12, 21, 8, 0).toIsoString());

    const auto bare = DutyRoster::fromJson(Json::parse(R"({"id":"s2","voided":false})"));
    const Json bareWritten = bare.toJson();
    for (const char* key : {"startTime", "dutyType", "breakTime", "practitioner", "organization"})
        EXPECT_TRUE(bareWritten[key].is_null()) << key;
}

TEST(NursingRecords, AShiftWithAnUnreadableTimeOrWithoutIdOrVoidedIsUnreadableButItsBreakIsLenient) {
    const std::string base = R"({"id":"s1","voided":false,)";
    for (const std::string& text :
         {base + R"("startTime":"tomorrow"})", base + R"("endTime":"2026-13-40T08:00:00"})",
          base + R"("dateChanged":"soon"})", std::string(R"({"voided":false})"), std::string(R"({"id":"s1"})"),
          base + R"("dutyType":{"name":"Day"}})"})
        EXPECT_THROW(DutyRoster::fromJson(Json::parse(text)), RecordReadError) << text;

    for (const char* breakTime : {R"("noon")", "null", R"("")"}) {
        const auto shift = DutyRoster::fromJson(Json::parse(base + R"("breakTime":)" + breakTime + "}"));
        EXPECT_FALSE(shift.breakTime) << breakTime;
    }
}

} // namespace
