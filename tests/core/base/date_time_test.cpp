/*
 * Checks how DateTime reads and writes ISO text, converts between universal and local time, and
 * behaves at the ends of the signed 64-bit microsecond range. A value carries calendar fields and
 * a UTC flag, and its instant is worked out from them, for local values through the process's time
 * zone. ScopedTimeZone therefore has to be in place before a conversion runs. Parsing refuses an
 * instant out of range, while values made in code are held at the nearest end. Local readings are
 * compared with Qt's own answers, and the last test fixes the clock.
 */
#include <gtest/gtest.h>

#include "support/time_zone.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"

#include <limits>
#include <vector>

#include <QDateTime>

using his::DateTime;
using his::test::ScopedTimeZone;

namespace {

// One row of the table below: a text and the local reading expected for it.
struct ParseCase {
    const char* text;
    const char* localIso;  // in Asia/Ulaanbaatar (UTC+8); nullptr: does not parse
};

class DateTimeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateTimeParse, ReadsIsoTextIntoLocalTime) {
    // Set before parsing, since zoned texts are converted with the zone in force at the call.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto& c = GetParam();
    const auto parsed = DateTime::parseIsoToLocal(c.text);
    if (!c.localIso) {
        EXPECT_FALSE(parsed.has_value()) << c.text;
        // Leaves before the checks below, which dereference the parsed value.
        return;
    }
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_FALSE(parsed->isUtc());
    EXPECT_EQ(parsed->toIsoString(), c.localIso) << c.text;
}

// Offsets are subtracted to reach UTC, then eight hours added: 10:20:30-0130 is 11:50:30Z, or
// 19:50:30 local. A seventh fraction digit is cut, not rounded. The rows with .775808Z and
// .224191Z lie one microsecond outside the 64-bit range, and +00:01 pushes the first valid instant
// a minute too early.
INSTANTIATE_TEST_SUITE_P(
    Formats, DateTimeParse,
    ::testing::Values(
        ParseCase{"2024-03-05", "2024-03-05T00:00:00.000"},
        ParseCase{"2024-03-05T10:20", "2024-03-05T10:20:00.000"},
        ParseCase{"2024-03-05 10:20:30", "2024-03-05T10:20:30.000"},
        ParseCase{"2024-03-05T10:20:30.5", "2024-03-05T10:20:30.500"},
        ParseCase{"2024-03-05T10:20:30.123456", "2024-03-05T10:20:30.123456"},
        ParseCase{"2024-03-05T10:20:30.1234567", "2024-03-05T10:20:30.123456"},
        ParseCase{"2024-03-05T02:20:30Z", "2024-03-05T10:20:30.000"},
        ParseCase{"2024-03-05T20:00:00Z", "2024-03-06T04:00:00.000"},
        ParseCase{"2024-03-05T10:20:30+08:00", "2024-03-05T10:20:30.000"},
        ParseCase{"2024-03-05T10:20:30-0130", "2024-03-05T19:50:30.000"},
        ParseCase{"20240305T102030", "2024-03-05T10:20:30.000"},
        ParseCase{"not a date", nullptr}, ParseCase{"", nullptr},
        ParseCase{"2024-13-01", nullptr}, ParseCase{"2023-02-29", nullptr},
        ParseCase{"2024-03-05T25:00", nullptr}, ParseCase{"2024-03-05T10:20:30X", nullptr},
        ParseCase{"2024-03-05T10:", nullptr}, ParseCase{"300000-01-01T00:00:00Z", nullptr},
        ParseCase{"300000-01-01T00:00:00", nullptr}, ParseCase{"-300000-01-01", nullptr},
        ParseCase{"+294247-01-10T04:00:54.775808Z", nullptr},
        ParseCase{"-290308-12-21T19:59:05.224191Z", nullptr},
        ParseCase{"-290308-12-21T19:59:05.224192+00:01", nullptr},
        // Unzoned text near the ends: eight hours east the last instants still fit, then none.
        ParseCase{"+294247-01-10T12:00:54.775807", "+294247-01-10T12:00:54.775807"},
        ParseCase{"+294247-01-10T12:00:54.775808", nullptr}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "Case" + std::to_string(info.index); });

// parseIso keeps zoned text in UTC, whereas parseIsoToLocal turns it into local time. Text without
// a zone is local either way.
TEST(DateTime, ZonedTextKeepsUniversalTimeWhenAskedTo) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto utc = DateTime::parseIso("2024-03-05T02:20:30.250Z");
    ASSERT_TRUE(utc);
    EXPECT_TRUE(utc->isUtc());
    EXPECT_EQ(utc->toIsoString(), "2024-03-05T02:20:30.250Z");
    const auto local = DateTime::parseIso("2024-03-05T02:20:30");
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->isUtc());
    // Equality compares instants, not fields: 02:20:30.250Z equals 10:20:30.250 in a zone eight
    // hours ahead.
    EXPECT_EQ(*utc, DateTime::local(2024, 3, 5, 10, 20, 30, 250000));
}

TEST(DateTime, WriterFormatsYearsAndFractions) {
    EXPECT_EQ(DateTime::local(2024, 1, 2, 3, 4, 5).toIsoString(), "2024-01-02T03:04:05.000");
    // The fraction has three digits when the microseconds are whole milliseconds and six
    // otherwise, so 7000 gives .007 and 7001 gives .007001.
    EXPECT_EQ(DateTime::local(2024, 1, 2, 3, 4, 5, 7000).toIsoString(), "2024-01-02T03:04:05.007");
    EXPECT_EQ(DateTime::local(2024, 1, 2, 3, 4, 5, 7001).toIsoString(), "2024-01-02T03:04:05.007001");
    EXPECT_EQ(DateTime::utc(12, 1, 2).toIsoString(), "0012-01-02T00:00:00.000Z");
    // Years of more than four digits get a sign and at least six digits. Negative years take the
    // same form, while year 12 is only padded to four.
    EXPECT_EQ(DateTime::utc(12345, 1, 2).toIsoString(), "+012345-01-02T00:00:00.000Z");
    EXPECT_EQ(DateTime::utc(-5, 1, 2).toIsoString(), "-000005-01-02T00:00:00.000Z");
    EXPECT_EQ(DateTime::local(2024, 1, 2, 3, 4, 5, 7001).toPlainString(), "2024-01-02 03:04:05.007001");
    EXPECT_EQ(DateTime::local(2024, 1, 2, 3, 4, 5).toDateString(), "2024-01-02");
    // Fields made in code out of their range are written as they are.
    EXPECT_EQ(DateTime::local(2024, 13, -1, 100, 4, 5, -7001).toPlainString(), "2024-13--1 100:04:05.-07-01");
}

TEST(DateTime, ConvertsAcrossZonesAndKeepsMicroseconds) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // Three in the morning is less than the eight-hour offset, so the conversion to UTC has to
    // step back over both a day and a year.
    const auto local = DateTime::local(2024, 1, 1, 3, 0, 0, 123456);
    const auto utc = local.toUtc();
    EXPECT_TRUE(utc.isUtc());
    EXPECT_EQ(utc.toIsoString(), "2023-12-31T19:00:00.123456Z");
    EXPECT_TRUE(utc.toLocal().sameFields(local));
    // Before 1970 the split into seconds has to round down: -1 microsecond is 23:59:59.999999 of
    // the day before, where truncation towards zero would give second 0 and a negative fraction.
    EXPECT_EQ(DateTime::fromEpochMicros(-1, true).toIsoString(), "1969-12-31T23:59:59.999999Z");
    EXPECT_EQ(DateTime::local(2024, 2, 28).addDays(2).toDateString(), "2024-03-01");
    // Weekdays count from Monday as 1.
    EXPECT_EQ(DateTime::local(2024, 12, 16).weekday(), 1);
}

TEST(DateTime, InstantsAreHeldWithinSixtyFourBitMicroseconds) {
    const std::int64_t last = std::numeric_limits<std::int64_t>::max();
    const std::int64_t first = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(DateTime::fromEpochMicros(last, true).toIsoString(), "+294247-01-10T04:00:54.775807Z");
    EXPECT_EQ(DateTime::fromEpochMicros(first, true).toIsoString(), "-290308-12-21T19:59:05.224192Z");
    // The two extreme instants must survive the way from text back to a number, so the bounds
    // themselves are still valid.
    EXPECT_EQ(DateTime::parseIso("+294247-01-10T04:00:54.775807Z")->toEpochMicros(), last);
    EXPECT_EQ(DateTime::parseIso("-290308-12-21T19:59:05.224192Z")->toEpochMicros(), first);
    // Values made in code beyond the range are held at its ends, never wrapped.
    EXPECT_FALSE(DateTime::utc(300000, 1, 1).checkedEpochMicros());
    // The checked call reports the overflow with an empty result, while the plain one returns the
    // nearest end.
    EXPECT_EQ(DateTime::utc(300000, 1, 1).toEpochMicros(), last);
    EXPECT_EQ(DateTime::utc(-300000, 1, 1).toEpochMicros(), first);
    // Five microseconds of room are left and ten are added, so the sum stops at the maximum.
    EXPECT_EQ(DateTime::fromEpochMicros(last - 5, true).addMicros(10).toEpochMicros(), last);
    // Turning this many seconds into microseconds overflows before anything is added, so the
    // multiplication needs the same guard as the sum.
    EXPECT_EQ(DateTime::utc(1900, 1, 1).addSeconds(first).toEpochMicros(), first);
    EXPECT_EQ(DateTime::utc(2024, 1, 1).addSeconds(3600).toIsoString(), "2024-01-01T01:00:00.000Z");
}

TEST(DateTime, LocalTimeFollowsTheProcessZone) {
    // The same kind of text as in the table above, now with the process in UTC: 10:20:30+08:00
    // reads as 02:20:30.
    ScopedTimeZone tz("UTC");
    const auto local = DateTime::parseIsoToLocal("2024-03-05T10:20:30+08:00");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->toIsoString(), "2024-03-05T02:20:30.000");
}

// Local readings are remembered per quarter hour: around each zone's changes, and across a
// century and a half, they must be what the zone itself answers, and follow a change of zone.
TEST(DateTime, LocalReadingsAreTheZonesOwnAroundItsChanges) {
    struct ZoneCase {
        const char* zone;
        std::int64_t change;  // a change of the zone's offset, seconds since 1970
    };
    const ZoneCase zones[] = {
        {"Europe/Berlin", 1711846800},        // 2024-03-31 01:00Z, clocks forward
        {"Europe/Berlin", 1729990800},        // 2024-10-27 01:00Z, clocks back
        {"Australia/Lord_Howe", 1712415600},  // 2024-04-06 15:00Z, back half an hour
        {"Asia/Kathmandu", 504901800},        // 1985-12-31 18:30Z, +05:30 to +05:45
        {"Asia/Ulaanbaatar", -2032931252},    // 1905-07-31 16:52:28Z, +07:07:32 to +07:00
        {"America/New_York", 1710054000},     // 2024-03-10 07:00Z
    };
    for (const auto& c : zones) {
        ScopedTimeZone tz(c.zone);
        std::vector<std::int64_t> instants;
        // Covers four hours on both sides of the change. A step of 113 seconds does not divide the
        // 900 of a quarter hour, so the samples fall at shifting places inside the quarters.
        for (std::int64_t d = -4 * 3600; d <= 4 * 3600; d += 113) instants.push_back(c.change + d);
        // A fixed seed makes the pseudo-random instants the same on each run, so a failure can be
        // repeated.
        std::uint64_t seed = 88172645463325252ull;
        for (int i = 0; i < 400; ++i) {
            seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
            // The remainder is taken unsigned and cast before the negative start is added. Without
            // the cast the sum would be unsigned and wrap.
            instants.push_back(-2500000000 + static_cast<std::int64_t>(seed % 4700000000ull));  // 1890..2118
        }
        for (const std::int64_t secs : instants) {
            // Qt's local time is the reference here; it follows the zone that ScopedTimeZone has
            // just set.
            const QDateTime zone = QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime);
            const DateTime ours = DateTime::fromEpochMicros(secs * 1000000, false);
            const DateTime expected = DateTime::local(zone.date().year(), zone.date().month(), zone.date().day(),
                                                      zone.time().hour(), zone.time().minute(), zone.time().second());
            ASSERT_TRUE(ours.sameFields(expected)) << c.zone << " " << secs << ": " << ours.toIsoString();
            // Built again from the wall-clock fields, because a local value keeps no offset. When
            // clocks go back an hour occurs twice, so the way back may not give secs; it has to
            // agree with Qt's choice for the same fields.
            const QDateTime wall(zone.date(), zone.time(), Qt::LocalTime);
            ASSERT_EQ(ours.toEpochMicros() / 1000000, wall.toSecsSinceEpoch()) << c.zone << " " << ours.toIsoString();
        }
    }
    // One instant read in two zones in turn. A reading remembered from the first zone would give
    // 20:00 in Berlin instead of 14:00.
    const std::int64_t noon = 1718884800 * std::int64_t(1000000);  // 2024-06-20 12:00Z
    {
        ScopedTimeZone tz("Asia/Ulaanbaatar");
        EXPECT_EQ(DateTime::fromEpochMicros(noon).toIsoString(), "2024-06-20T20:00:00.000");
    }
    // Declared after the block so the first zone has been put away before this one is set.
    ScopedTimeZone tz("Europe/Berlin");
    EXPECT_EQ(DateTime::fromEpochMicros(noon).toIsoString(), "2024-06-20T14:00:00.000");
}

TEST(Clock, CanBeFixedForAScope) {
    const auto fixed = DateTime::local(2026, 12, 15, 9, 30);
    {
        his::ScopedClock clock(fixed);
        EXPECT_TRUE(his::Clock::now().sameFields(fixed));
        // today() follows the fixed clock too, cut back to midnight.
        EXPECT_EQ(his::Clock::today().toIsoString(), "2026-12-15T00:00:00.000");
    }
    // The guard ended with the block, so now() no longer answers with the fixed time.
    EXPECT_FALSE(his::Clock::now().sameFields(fixed));
}

} // namespace
