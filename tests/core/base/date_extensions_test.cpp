/*
 * Checks date formatting by pattern, calendar roll-over, week numbers, relative-time texts and
 * day-range filter texts against fixed values. Formatting takes a DateTime, ISO text, a Json value
 * or an optional, and input that gives no date yields an empty string. Tests that depend on local
 * time first set the process zone with ScopedTimeZone, and the relative texts also fix the current
 * time with ScopedClock, so results don't vary with the machine. Both guards must outlive the
 * calls they cover.
 */
#include <gtest/gtest.h>

#include <climits>

#include <nlohmann/json.hpp>

#include "core/base/date_extensions.h"
#include "support/time_zone.h"
#include "core/base/clock.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

TEST(DateTimeFormatting, PatternLetters) {
    // A Tuesday and day 65 of a leap year (31 + 29 + 5). The single-digit month, day, minute and
    // second show whether a pattern pads them.
    const auto d = DateTime::local(2024, 3, 5, 13, 7, 9);
    // Repeating a letter changes its form: M gives 3, MM 03, MMM Mar, MMMM March and MMMMM the
    // initial. Cyrillic words pass through unquoted, Latin literals need quotes, and a doubled
    // quote inside a literal gives one apostrophe.
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-MM-dd", "2024-03-05"},
        {"yyyy-MM-dd HH:mm:ss", "2024-03-05 13:07:09"},
        {"y M d", "2024 3 5"},
        {"yy", "24"},
        {"MMM dd yyyy", "Mar 05 2024"},
        {"MMMM", "March"},
        {"MMMMM", "M"},
        {"E, EEEE", "Tue, Tuesday"},
        {"h:mm a", "1:07 PM"},
        {"hh", "01"},
        {"D DDD", "65 065"},
        {"yyyy оны MM сарын dd", "2024 оны 03 сарын 05"},
        {"'at' HH 'o''clock'", "at 13 o'clock"},
        {"HH:mm", "13:07"},
    };
    for (const auto& [pattern, text] : cases)
        EXPECT_EQ(DateTimeFormatting::toStringFormatted(d, pattern), text) << pattern;
    // Without a pattern only the date is written and the 00:05 is dropped.
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(DateTime::local(2024, 1, 1, 0, 5)), "2024-01-01");
    // On the twelve-hour clock hour 0 is written as 12 AM and hour 12 as 12 PM, so a plain
    // remainder by 12 would give 0 for both.
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(DateTime::local(2024, 1, 1, 0, 5), "h a"), "12 AM");
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(DateTime::local(2024, 1, 1, 12, 5), "h a"), "12 PM");
}

TEST(DateTimeFormatting, TextAndOtherValues) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // Text ending in Z is formatted in universal time: 02:03 stays, although the local clock in
    // this zone would show 10:03.
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(std::string_view("2024-05-01T02:03:04Z"), "HH:mm"), "02:03");
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(std::string_view("2024-01-05T13:05:09"), std::nullopt),
              "January 5, 2024 1:05:09 PM");
    std::string error;
    // Text that does not parse gives an empty result, and the reason goes to the optional error
    // argument.
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(std::string_view("yesterday"), "yyyy", &error), "");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(Json(), "yyyy"), "");
    // A Json number is not taken as a timestamp; like null it gives an empty string, while Json
    // text is parsed.
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(Json(5), "yyyy"), "");
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(Json("2024-05-01"), "dd.MM"), "01.05");
    EXPECT_EQ(DateTimeFormatting::toStringFormatted(std::optional<DateTime>()), "");
}

TEST(DateTimeFormatting, MonthRollOver) {
    // February 31 runs past the month's end: 31 - 28 = 3 gives March 3 in 2023, and the leap year
    // below gives March 2.
    EXPECT_TRUE(makeLocalDateTime(2023, 1 + 1, 31)->sameFields(DateTime::local(2023, 3, 3)));
    EXPECT_TRUE(makeLocalDateTime(2024, 1 + 1, 31)->sameFields(DateTime::local(2024, 3, 2)));
    EXPECT_TRUE(makeLocalDateTime(2024, 13, 1)->sameFields(DateTime::local(2025, 1, 1)));
    // Day 0 is the day before the first, so March 0 is the last of February. Month 0 is likewise
    // December of the year before.
    EXPECT_TRUE(makeLocalDateTime(2024, 3, 0)->sameFields(DateTime::local(2024, 2, 29)));
    EXPECT_TRUE(makeLocalDateTime(2024, 0, 1)->sameFields(DateTime::local(2023, 12, 1)));
    // Roll-over carries through several fields: 61 minutes make 1:01, added to 25 hours that is
    // 26:01, or 02:01 the next day.
    EXPECT_TRUE(makeLocalDateTime(2024, 1, 1, 25, 61)->sameFields(DateTime::local(2024, 1, 2, 2, 1)));
}

TEST(DateTimeFormatting, Weeks) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // 2023 begins on a Sunday.
    EXPECT_EQ(DateTimeFormatting::weekOfYear(DateTime::local(2023, 1, 1)), 0);
    // Weeks begin on Monday. January 2 opens week 1, and the Sunday before it falls in week 0
    // rather than in the last week of 2022.
    EXPECT_EQ(DateTimeFormatting::weekOfYear(DateTime::local(2023, 1, 2)), 1);
    EXPECT_EQ(DateTimeFormatting::weekOfYear(DateTime::local(2020, 12, 31)), 53);
    // Returns the first and last day of the week, Monday and Sunday, here January 2 and 8.
    const auto week1 = DateTimeFormatting::getDaysInWeek(2023, 1);
    EXPECT_TRUE(week1[0].sameFields(DateTime::local(2023, 1, 2)));
    EXPECT_TRUE(week1[1].sameFields(DateTime::local(2023, 1, 8)));
    // 2024 begins on a Monday; 2025 on a Wednesday.
    EXPECT_TRUE(DateTimeFormatting::getDaysInWeek(2024, 1)[0].sameFields(DateTime::local(2024, 1, 1)));
    // January 1, 2025 is a Wednesday and already belongs to week 1, so week 2 starts on the first
    // Monday of the year, January 6.
    EXPECT_TRUE(DateTimeFormatting::getDaysInWeek(2025, 2)[0].sameFields(DateTime::local(2025, 1, 6)));

    const auto a = DateTime::local(2024, 5, 1, 23, 59);
    EXPECT_TRUE(DateTimeFormatting::isSameDay(a, DateTime::local(2024, 5, 1, 0, 0)));
    EXPECT_FALSE(DateTimeFormatting::isSameDay(a, DateTime::local(2024, 5, 2)));
    EXPECT_TRUE(DateTimeFormatting::isBetween(a, DateTime::local(2024, 5, 1), DateTime::local(2024, 5, 2)));
    // The lower bound is exclusive: a moment is not between itself and a later one.
    EXPECT_FALSE(DateTimeFormatting::isBetween(a, a, DateTime::local(2024, 5, 2)));
}

TEST(TimeAgoExtension, Texts) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto now = DateTime::local(2024, 6, 1, 12, 0);
    ScopedClock clock(now);
    // Ages are in seconds and cut down to whole units: 23 h 59 min is 23 hours, 45 days is 1
    // month. The unit stays plural even for one. An age of -3600 lies in the future and reads
    // "Just now".
    const std::pair<std::int64_t, const char*> cases[] = {
        {400LL * 86400, "1 years ago"},  {45LL * 86400, "1 months ago"},  {3LL * 86400, "3 days ago"},
        {23 * 3600 + 59 * 60, "23 hours ago"}, {30, "Just now"}, {5 * 60, "5 minutes ago"}, {-3600, "Just now"}};
    for (const auto& [secondsAgo, text] : cases)
        EXPECT_EQ(TimeAgoExtension::timeAgo(now.addSeconds(-secondsAgo)), text) << secondsAgo;
}

TEST(TimeAgoExtension, ParseDateTime) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto d = TimeAgoExtension::parseDateTime("2024-05-01T10:20:30");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->sameFields(DateTime::local(2024, 5, 1, 10, 20, 30)));
    // This parser is narrower than the general ISO one: it wants the T separator and a time, and
    // refuses a zone suffix.
    for (const char* bad : {"2024-05-01", "2024-05-01 10:20:30", "2024-05-01T10:20:30Z", "", "x"})
        EXPECT_FALSE(TimeAgoExtension::parseDateTime(bad)) << bad;
}

TEST(TimeAgoExtension, FieldsAndDifferencesBeyondTheRangeGiveNothingOrAreHeld) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // Each text is well formed but has one field too large to make a date, so the result is empty
    // rather than a wrapped value.
    for (const char* far : {"999999999999-01-01T00:00:00", "2024-01-01T999999999999:00:00",
                            "2024-999999999999-01T00:00:00", "2024-01-999999999999T00:00:00"})
        EXPECT_FALSE(TimeAgoExtension::parseDateTime(far)) << far;
    // A field past its usual limit is still accepted when the sum fits: 48 hours from January 1 is
    // January 3.
    EXPECT_TRUE(TimeAgoExtension::parseDateTime("2024-01-01T48:00:00")->sameFields(DateTime::local(2024, 1, 3)));
    // The extreme 64-bit values would overflow in plain field arithmetic, for instance when one is
    // subtracted from the month, so each has to be refused first.
    EXPECT_FALSE(makeLocalDateTime(LLONG_MIN, 1, 1));
    EXPECT_FALSE(makeLocalDateTime(2024, LLONG_MIN, 1));
    EXPECT_FALSE(makeLocalDateTime(2024, 1, LLONG_MIN));
    EXPECT_FALSE(makeLocalDateTime(2024, 1, 1, LLONG_MAX));
    EXPECT_FALSE(makeLocalDateTime(2024, 1, 1, 0, 0, 0, LLONG_MAX));
    ScopedClock clock(DateTime::local(2024, 6, 1, 12, 0));
    // The true difference from 2024 back to the earliest instant exceeds 64 bits and is held at
    // the maximum. 9223372036854775807 microseconds are 106751991 whole days, and divided by 365
    // that gives 292471 years.
    EXPECT_EQ(TimeAgoExtension::timeAgo(DateTime::fromEpochMicros(LLONG_MIN, true)), "292471 years ago");
}

TEST(Helper, WholeDayBetween) {
    // Both ends are widened to whole days: the 15:00 of the first date is replaced by 00:00:00,
    // and the last date runs to 23:59:59.
    EXPECT_EQ(Helper::dateToBaseFilterBet(DateTime::local(2024, 5, 1, 15), DateTime::local(2024, 5, 3)),
              "2024-05-01 00:00:00 - 2024-05-03 23:59:59");
}

} // namespace
