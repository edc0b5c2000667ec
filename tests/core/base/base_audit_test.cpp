// The audit entry records: their time stamps, the row shapes they accept and the differences
// between two states.
#include <gtest/gtest.h>

#include "core/base/base_audit.h"
#include "core/base/record.h"
#include "support/time_zone.h"

using namespace his;

// The timestamp counts milliseconds since 1970 in UTC. This one is 01:05 UTC on 7 March 2024, so
// the zone's +8 hours give 09:05. Writing adds the converted moment as text without a zone mark,
// next to the untouched number.
TEST(AuditTime, ReadsTheRevisionAndTheLocalMoment) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    const AuditTime time = AuditTime::fromJson(Json::parse(R"({"id":12,"timestamp":1709773500000})"));
    EXPECT_EQ(time.id, 12);
    EXPECT_EQ(time.timestamp, 1709773500000);
    EXPECT_EQ(time.convertedTimestamp, DateTime::local(2024, 3, 7, 9, 5));
    EXPECT_FALSE(time.convertedTimestamp.isUtc());
    EXPECT_EQ(time.toJson().dump(),
              R"({"id":12,"timestamp":1709773500000,"convertedTimestamp":"2024-03-07T09:05:00.000"})");

    // A null id is accepted and written back as null. A timestamp of 0 is a real moment, not a
    // missing one.
    const AuditTime noId = AuditTime::fromJson(Json::parse(R"({"id":null,"timestamp":0})"));
    EXPECT_EQ(noId.id, std::nullopt);
    EXPECT_EQ(noId.toJson()["id"], Json());
}

// The timestamp is required and must be a JSON whole number: null, 1.5 and "17" are all refused,
// as is a text id. The last number, the largest a signed 64-bit integer holds, is refused too, so
// the accepted range is narrower than the type.
TEST(AuditTime, RefusesWhatIsNotAWholeNumberInRange) {
    for (const char* json : {R"({"id":1})", R"({"id":1,"timestamp":null})", R"({"id":1,"timestamp":1.5})",
                             R"({"id":1,"timestamp":"17"})", R"({"id":"r1","timestamp":1})",
                             R"({"id":1,"timestamp":18446744073709551615})", R"({"id":1,"timestamp":9223372036854775807})",
                             R"([1,2])"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)AuditTime::fromJson(Json::parse(json)), RecordReadError);
    }
}

// A row is a list read by position: data, then time stamp, then action.
TEST(BaseAudit, ReadsARowOfDataTimeStampAndAction) {
    const BaseAudit entry = BaseAudit::fromArray(Json::parse(R"([{"name":"A"},{"id":3,"timestamp":1000},"MOD"])"));
    EXPECT_EQ(entry.data, Json::parse(R"({"name":"A"})"));
    EXPECT_EQ(entry.timeStamp.id, 3);
    EXPECT_EQ(entry.action, "MOD");
    EXPECT_EQ(entry.toJson()["timeStamp"]["timestamp"], 1000);
    EXPECT_EQ(entry.toJson()["data"], Json::parse(R"({"name":"A"})"));

    // Data and action may be null, but the time stamp may not be absent. No zone is fixed in this
    // test, so the expected text takes the converted moment from the entry itself. The written
    // order, time stamp, action, data, differs from the row's.
    const BaseAudit bare = BaseAudit::fromArray(Json::parse(R"([null,{"timestamp":1},null])"));
    EXPECT_FALSE(bare.data);
    EXPECT_FALSE(bare.action);
    EXPECT_EQ(bare.toJson().dump(), R"({"timeStamp":{"id":null,"timestamp":1,"convertedTimestamp":")" +
                                        bare.timeStamp.convertedTimestamp.toIsoString() + R"("},"action":null,"data":null})");
}

// A row needs exactly three items, each of the right kind. The last case has the right shape but
// lacks the timestamp, which shows that a failed AuditTime read fails the entire row.
TEST(BaseAudit, RefusesRowsOfAnotherShape) {
    for (const char* json : {R"({"a":1})", R"([{"a":1},{"timestamp":1}])", R"([{"a":1},{"timestamp":1},"ADD",4])",
                             R"([[1],{"timestamp":1},"ADD"])", R"([{"a":1},[1],"ADD"])", R"([{"a":1},{"timestamp":1},7])",
                             R"([{"a":1},{"id":2},"ADD"])"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)BaseAudit::fromArray(Json::parse(json)), RecordReadError);
    }
}

// "old" holds the value from the first argument and "new" the one from the second, with null for a
// missing side. Maps are compared key by key, so only the changed inner key is reported; lists are
// compared and reported whole. 1 equals 1.0, but "1" differs from 1.
TEST(BaseAudit, DifferencesPairThisStateWithTheOtherOne) {
    struct Case {
        const char* name;
        const char* current;
        const char* other;
        const char* want;
    };
    const Case cases[] = {
        {"equal values", R"({"a":1,"b":"x","c":true,"d":null})", R"({"a":1,"b":"x","c":true,"d":null})", "{}"},
        {"changed value", R"({"a":1})", R"({"a":2})", R"({"a":{"old":1,"new":2}})"},
        {"only here", R"({"a":1})", "{}", R"({"a":{"old":1,"new":null}})"},
        {"only there", "{}", R"({"a":1})", R"({"a":{"old":null,"new":1}})"},
        {"equal lists", R"({"l":[1,{"x":2}]})", R"({"l":[1,{"x":2}]})", "{}"},
        {"changed list", R"({"l":[1,2]})", R"({"l":[2,1]})", R"({"l":{"old":[1,2],"new":[2,1]}})"},
        {"equal maps", R"({"m":{"x":1}})", R"({"m":{"x":1}})", "{}"},
        {"nested change", R"({"m":{"x":1,"y":2}})", R"({"m":{"x":1,"y":3}})", R"({"m":{"y":{"old":2,"new":3}}})"},
        {"map against value", R"({"m":{"x":1}})", R"({"m":5})", R"({"m":{"old":{"x":1},"new":5}})"},
        {"number kinds", R"({"a":1})", R"({"a":1.0})", "{}"},
        {"text against number", R"({"a":"1"})", R"({"a":1})", R"({"a":{"old":"1","new":1}})"},
        {"order: current, then other", R"({"b":1,"a":1})", R"({"c":2,"a":2})",
         R"({"b":{"old":1,"new":null},"a":{"old":1,"new":2},"c":{"old":null,"new":2}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the dumped text makes key order count: the first state's keys come first in
        // their own order, then those found only in the second. In the last case that gives b, a,
        // c.
        EXPECT_EQ(BaseAudit::findDifferences(Json::parse(c.current), Json::parse(c.other)).dump(), Json::parse(c.want).dump());
    }
}

// Rows are read one at a time, and a bad one is skipped without ending the feed: the text "row"
// and the entry with timestamp "x" go, leaving ids 1 and 3. Missing or null data means an empty
// feed, but data of another kind, or a top level that is not an object, throws.
TEST(BaseAudit, AFeedLeavesOutTheRowsThatDoNotRead) {
    const auto feed = readAuditFeed(Json::parse(
        R"({"data":[[{"a":1},{"id":1,"timestamp":1},"ADD"],"row",[{"a":2},{"id":2,"timestamp":"x"},"MOD"],
                    [{"a":3},{"id":3,"timestamp":3},"MOD"]],"totalCount":4})"));
    ASSERT_EQ(feed.size(), 2u);
    EXPECT_EQ(feed[0].timeStamp.id, 1);
    EXPECT_EQ(feed[1].timeStamp.id, 3);
    EXPECT_TRUE(readAuditFeed(Json::parse(R"({"data":null})")).empty());
    EXPECT_TRUE(readAuditFeed(Json::parse("{}")).empty());
    EXPECT_THROW((void)readAuditFeed(Json::parse(R"({"data":{}})")), RecordReadError);
    EXPECT_THROW((void)readAuditFeed(Json::parse("[]")), RecordReadError);
}
