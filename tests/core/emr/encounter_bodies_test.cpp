/*
 * Checks the JSON that encounter and episode request bodies produce, and for the episode body also
 * how form values are read into it. Unset fields are written as null instead of being left out,
 * and key order is part of what is compared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/emr/encounter_bodies.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

TEST(CreateBodyEpisode, ReadsFormValuesAndWritesInOrder) {
    // Pins the local zone, so dates behave alike on every machine and a UTC value must come out
    // unshifted.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json form = Json::parse(
        R"({"plannedStartDate":"2025-03-03T01:00:00.000Z","plannedEndDate":"not a date","title":"Өдрийн эмчилгээ",)"
        R"("emd":true,"patientId":"p1","visitIds":["v1","v2"],"unknown":5})");
    const auto b = CreateBodyEpisode::fromJson(form);
    ASSERT_TRUE(b.plannedStartDate);
    EXPECT_TRUE(b.plannedStartDate->isUtc());
    // Unreadable date text gives an empty field, whereas a wrong JSON type, as in the last two
    // checks, throws.
    EXPECT_FALSE(b.plannedEndDate);
    const Json out = b.toJson();
    // The unknown key from the form is dropped, and fields the form never set still appear.
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"plannedStartDate", "plannedEndDate", "outcome", "comment",
                                                     "title", "emd", "patientId", "locationId", "organizationId",
                                                     "practitionerId", "specialityId", "visitIds"}));
    EXPECT_EQ(out["plannedStartDate"], "2025-03-03T01:00:00.000Z");
    EXPECT_TRUE(out["plannedEndDate"].is_null());
    EXPECT_EQ(out["visitIds"].dump(), R"(["v1","v2"])");

    const auto empty = CreateBodyEpisode::fromJson(Json::parse(R"({"plannedStartDate":"2025-03-03 10:00"})"));
    // Text without a zone suffix is taken as local time.
    EXPECT_FALSE(empty.plannedStartDate->isUtc());
    EXPECT_TRUE(empty.toJson()["visitIds"].is_null());
    EXPECT_THROW(CreateBodyEpisode::fromJson(Json::parse(R"({"visitIds":[1]})")), RecordReadError);
    EXPECT_THROW(CreateBodyEpisode::fromJson(Json::parse(R"({"emd":"yes"})")), RecordReadError);
}

TEST(EncounterBodies, StatusAndIds) {
    EXPECT_EQ(UpdateBodyEncounterStatus(754).toJson().dump(),
              R"({"status":null,"practitionerId":null,"duration":754,"actualStartDateTime":null,"actualEndDateTime":null})");
    EXPECT_EQ(CreateBodyEncounterIds(std::vector<std::string>{"e1"}).toJson().dump(), R"({"encounterId":["e1"]})");
}

} // namespace
