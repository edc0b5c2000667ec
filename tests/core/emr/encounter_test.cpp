/*
 * Checks how encounters and episodes are read from JSON and written back. Each test parses a
 * record, writes it with toJson and compares keys, dates and derived values, with a fixed time
 * zone because the expected times depend on it. The two records follow different rules: an
 * encounter needs "id" and "voided" and lets an unreadable date pass as absent, while an episode
 * accepts an empty object but throws on a bad date.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/emr/encounter.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

// Mixes date forms on purpose: one in UTC, one with an offset, some without a zone and one that is
// no date. The "durationMinutes" of 1 disagrees with the duration of 3725.
const char* kEncounter =
    R"({"id":"e1","dateCreated":"2025-03-03T01:00:00.000Z","creatorUserId":"u1","dateChanged":"bad date",)"
    R"("modifierUserId":null,"uuid":"x","dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
    R"("visitDate":"2025-03-03T09:00:00.000","purpose":null,"outcome":null,"serviceTypeId":"st","serviceId":"s1",)"
    R"("locationId":"l1","organizationId":"o1","startDate":"2025-03-03T09:00:00.000",)"
    R"("actualStartDateTime":"2025-03-03T09:05:00.000+08:00","actualEndDateTime":null,"type":"OUTPATIENT",)"
    R"("patientId":"p1","practitionerId":"pr1","status":"IN_PROGRESS","episodeId":null,"episode":null,"patient":null,)"
    R"("duration":3725,"durationMinutes":1,"location":null,"practitioner":null,"nurseId":null,"nurse":null})";

TEST(Encounter, ReadsLenientlyAndWritesThirtyThreeKeys) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto e = Encounter::fromJson(Json::parse(kEncounter));
    EXPECT_FALSE(e.dateChanged);
    // A start date without a zone is treated as absent, just like "bad date" above, and is later
    // written as null.
    EXPECT_FALSE(e.startDate);
    const Json j = e.toJson();
    EXPECT_EQ(j.size(), 33u);
    EXPECT_EQ(keysOf(j), keysOf(Json::parse(kEncounter)));
    EXPECT_EQ(j["dateCreated"], "2025-03-03T01:00:00.000Z");
    // 09:05 at +08:00 is 01:05 in UTC, the form written back.
    EXPECT_EQ(j["actualStartDateTime"], "2025-03-03T01:05:00.000Z");
    // Worked out from the duration, not copied: 3725 / 60 is 62, the 5 spare seconds are dropped,
    // and the 1 in the input is ignored.
    EXPECT_EQ(j["durationMinutes"], 62);
    EXPECT_EQ(e.getDuration(), "1h 2m");
    EXPECT_TRUE(j["startDate"].is_null());

    const auto none = Encounter::fromJson(Json::parse(R"({"id":"e2","voided":true})"));
    EXPECT_TRUE(none.toJson()["duration"].is_null());
    EXPECT_EQ(none.toJson()["durationMinutes"], 0);
    EXPECT_EQ(none.getDuration(), "0h 0m");
    Encounter long_;
    long_.duration = 96000;
    // 96000 seconds are 1600 minutes, or 26 hours and 40 minutes; hours do not roll over into
    // days.
    EXPECT_EQ(long_.getDuration(), "26h 40m");
    // Leniency stops at unreadable date text. A missing or null required key, or a value of the
    // wrong type, still throws.
    for (const char* bad : {R"({"id":"e"})", R"({"voided":false})", R"({"id":"e","voided":null})",
                            R"({"id":"e","voided":false,"duration":"1"})", R"({"id":"e","voided":false,"visitDate":5})"})
        EXPECT_THROW(Encounter::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

TEST(Episode, OwnKeysThenBaseAndEndDateTime) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json in = Json::parse(
        R"({"id":"ep1","dateCreated":"2025-03-01T00:00:00.000Z","plannedStartDate":"2025-03-01T08:00:00",)"
        R"("plannedEndDate":"2025-03-10T00:00:00Z","status":"ACTIVE","episodeType":"DAYCARE","title":"Өдрийн эмчилгээ",)"
        R"("encounters":[{"id":"e1","voided":false,"dateCreated":"2025-03-01T00:00:00.000Z"}],)"
        R"("visits":[{"id":"v1"},{"id":"v2"}],"episodeStatuses":[{"id":"s1","status":"PLANNED","creatorUser":{"id":"u"}}]})");
    const auto e = Episode::fromJson(in);
    const Json j = e.toJson();
    const auto keys = keysOf(j);
    EXPECT_EQ(keys.front(), "plannedStartDate");
    EXPECT_EQ(keys[1], "endDateTime");
    // The planned end is read as "plannedEndDate" but written as "endDateTime", so the output
    // cannot simply be fed back in.
    EXPECT_FALSE(j.contains("plannedEndDate"));
    EXPECT_EQ(keys.back(), "modifierUser");
    EXPECT_EQ(keys.size(), 20u + 12u);
    EXPECT_EQ(j["endDateTime"], "2025-03-10T00:00:00.000Z");
    EXPECT_EQ(j["dateCreated"], "2025-03-01T08:00:00.000");           // shared reader: local
    EXPECT_EQ(j["encounters"][0]["dateCreated"], "2025-03-01T00:00:00.000Z");  // encounter keeps the zone
    EXPECT_EQ(j["episodeStatuses"][0].size(), 13u);
    EXPECT_FALSE(j["episodeStatuses"][0].contains("creatorUser"));
    EXPECT_EQ(e.getVisitIds(), (std::vector<std::string>{"v1", "v2"}));

    const Json bare = Episode::fromJson(Json::object()).toJson();
    EXPECT_EQ(bare["encounters"], Json::array());
    EXPECT_EQ(bare["visits"], Json::array());
    EXPECT_EQ(bare["episodeStatuses"], Json::array());
    EXPECT_EQ(bare["voided"], false);
    EXPECT_THROW(Episode::fromJson(Json::parse(R"({"plannedEndDate":"next week"})")), RecordReadError);
    // A visit without an id must raise an error instead of being skipped, since the ids are later
    // sent as the episode's full list.
    EXPECT_THROW(Episode::fromJson(Json::parse(R"({"visits":[{}]})")).getVisitIds(), RecordReadError);
}

} // namespace
