// The visit record: the keys the record screen reads, their type errors, and the server's map
// given back as it came (it is also the body of the visit update).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/reception/visit.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

TEST(VisitRecord, ReadsItsKeysAndGivesTheReplyBackUnchanged) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json visit = Json::parse(R"({"id":"v1","dateCreated":"2025-03-03T06:05:00.000Z","status":"IN_PROGRESS",)"
                                   R"("practitionerId":"d1","locationId":"l1","parentId":"v0","episodeId":"e1",)"
                                   R"("saleOrderName":"SO/0042","actualStartDateTime":"2025-03-03T06:10:00.000Z",)"
                                   R"("duration":12.5,"emdDiagnosis":{"id":"x"}})");
    const auto v = Visit::fromJson(visit);
    EXPECT_EQ(v.id, "v1");
    EXPECT_EQ(v.status, "IN_PROGRESS");
    EXPECT_EQ(v.practitionerId, "d1");
    EXPECT_EQ(v.locationId, "l1");
    EXPECT_EQ(v.parentId, "v0");
    EXPECT_EQ(v.episodeId, "e1");
    EXPECT_EQ(v.saleOrderName, "SO/0042");
    ASSERT_TRUE(v.dateCreated && v.actualStartDateTime);
    EXPECT_EQ(v.dateCreated->hour(), 14);
    EXPECT_EQ(v.actualStartDateTime->minute(), 10);
    EXPECT_EQ(v.duration, Json(12.5));
    EXPECT_EQ(v.toJson().dump(), visit.dump());
    // Start and creation times that do not read are left out rather than failing the visit.
    const auto unread = Visit::fromJson(Json::parse(R"({"dateCreated":"","actualStartDateTime":"soon"})"));
    EXPECT_FALSE(unread.dateCreated || unread.actualStartDateTime);
}

TEST(VisitRecord, AValueOfTheWrongTypeFailsTheRead) {
    for (const char* json : {R"({"id":1})", R"({"status":["IN_PROGRESS"]})", R"({"locationId":2})",
                             R"({"parentId":{}})", R"({"episodeId":true})", R"({"duration":"12"})",
                             R"({"practitionerId":3})", R"([])"})
        EXPECT_THROW(Visit::fromJson(Json::parse(json)), RecordReadError) << json;
}

} // namespace
