// FHIR date-time texts: the accepted forms, the zone each keeps, and what is left absent.
#include <gtest/gtest.h>

#include "core/fhir/fhir_date_time.h"
#include "core/fhir/fhir_types.h"
#include "core/base/schema.h"
#include "support/time_zone.h"

using namespace his;

namespace fhir_date_time_test {

// One row of the table: a text to parse and the normalised form it must be written in.
struct DateCase {
    const char* text;
    const char* written;  // nullptr: absent
};

// Runs each text through parsing, writing and parsing again. An offset is applied and then given
// up: 01:00 at +02 is 23:00 UTC on the day before, and a bare date with +08:00 is its midnight
// moved to 16:00 UTC the day before. Years beyond four digits are written with a sign and six
// digits, so 12345 becomes +012345, while seven digits are refused.
TEST(FhirDateTime, TextsReadInTheirZoneAndWriteNormalised) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // The refused texts mark the edges of the accepted ones: hour 24, minute 60 and second 60 are
    // out, a fraction needs seconds before it, an offset hour needs two digits, and a single blank
    // may stand before the zone but not two.
    const DateCase cases[] = {
        // full and compact forms
        {"2024-03-05T10:00:00Z", "2024-03-05T10:00:00.000Z"},
        {"2024-03-05T10:00:00z", "2024-03-05T10:00:00.000Z"},
        {"2024-03-05", "2024-03-05T00:00:00.000"},
        {"20240305", "2024-03-05T00:00:00.000"},
        {"2024-0305", "2024-03-05T00:00:00.000"},
        {"20240305T101530", "2024-03-05T10:15:30.000"},
        {"20240305T1015Z", "2024-03-05T10:15:00.000Z"},
        {"2024-03-05T10", "2024-03-05T10:00:00.000"},
        {"2024-03-05 10:30", "2024-03-05T10:30:00.000"},
        {"2024-03-05T10:3015", "2024-03-05T10:30:15.000"},
        // fractions after a point or a comma, microseconds kept, further digits dropped
        {"2024-03-05T10:30:15,5", "2024-03-05T10:30:15.500"},
        {"2024-03-05T10:30:15.123", "2024-03-05T10:30:15.123"},
        {"2024-03-05T10:30:15.1234567", "2024-03-05T10:30:15.123456"},
        {"2024-03-05T10:30:15.000001Z", "2024-03-05T10:30:15.000001Z"},
        // zones with and without a blank, with and without minutes and colon: held in UTC
        {"2024-03-05T10:00:00+08:00", "2024-03-05T02:00:00.000Z"},
        {"2024-03-05T10:00:00 +0800", "2024-03-05T02:00:00.000Z"},
        {"2024-03-05T01:00:00+02", "2024-03-04T23:00:00.000Z"},
        {"2024-03-05T10:00:00-05:30", "2024-03-05T15:30:00.000Z"},
        {"2024-03-05T10:00:00 Z", "2024-03-05T10:00:00.000Z"},
        {"2024-03-05 +08:00", "2024-03-04T16:00:00.000Z"},
        {"2024-12-31T23:30:00-01:00", "2025-01-01T00:30:00.000Z"},
        // signed and long years
        {"+002024-03-05", "2024-03-05T00:00:00.000"},
        {"+0020240305", "2024-03-05T00:00:00.000"},
        {"12345-01-01", "+012345-01-01T00:00:00.000"},
        {"-000044-03-15T12:00:00Z", "-000044-03-15T12:00:00.000Z"},
        {"2024-02-29", "2024-02-29T00:00:00.000"},
        // partial dates and garbage: absent, no error
        {"", nullptr},
        {"2024", nullptr},
        {"2024-03", nullptr},
        {"202403", nullptr},
        {"24-03-05", nullptr},
        {"1234567-01-01", nullptr},
        {"2023-02-29", nullptr},
        {"2024-13-01", nullptr},
        {"2024-03-00", nullptr},
        {"2024-03-05T", nullptr},
        {"2024-03-05T1", nullptr},
        {"2024-03-05t10:00", nullptr},
        {"2024-03-05T24:00:00", nullptr},
        {"2024-03-05T10:60", nullptr},
        {"2024-03-05T10:00:60", nullptr},
        {"2024-03-05T10:", nullptr},
        {"2024-03-05T10:30.5", nullptr},
        {"2024-03-05T10:30:15.", nullptr},
        {"2024-03-05T10:00:00 ", nullptr},
        {"2024-03-05T10:00:00+8", nullptr},
        {"2024-03-05T10:00:00+08:", nullptr},
        {"2024-03-05T10:00:00+24:00", nullptr},
        {"2024-03-05T10:00:00+08:60", nullptr},
        {"2024-03-05T10:00:00ZZ", nullptr},
        {"2024-03-05 10:00:00  +08", nullptr},
        {"March 5, 2024", nullptr},
        // beyond the range of DateTime: refused, never wrapped
        {"999999-12-31T23:59:59Z", nullptr},
        {"-999999-01-01", nullptr},
        {"+300000-01-01T00:00:00+23:59", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = FhirDateTime::parse(c.text);
        if (!c.written) {
            // The message is built only when the expectation fails, which is when a value is
            // present, so the dereference in it does not run on an absent result.
            EXPECT_FALSE(parsed) << c.text << " read as " << parsed->toIsoString();
            // Nothing was parsed, so the checks below, which dereference the result, must be
            // skipped.
            continue;
        }
        // A missing value ends the whole test, so later rows are not tried; the text in the
        // message tells which row stopped it.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(FhirDateTime::format(*parsed), c.written) << c.text;
        // The trailing Z of the expected text doubles as the expected zone, so the table needs no
        // column for it.
        EXPECT_EQ(parsed->isUtc(), std::string_view(c.written).ends_with('Z')) << c.text;
        // What is written reads back as the same fields and zone.
        const auto again = FhirDateTime::parse(FhirDateTime::format(*parsed));
        ASSERT_TRUE(again) << c.text;
        // Comparing fields is stricter than ==, which takes 18:00 local and 10:00 UTC as equal in
        // this zone. Only this check would notice a zone lost on the way through the text.
        EXPECT_TRUE(again->sameFields(*parsed)) << c.text;
    }
}

TEST(FhirDateTime, UnzonedTextStaysLocalWallClock) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    const auto d = FhirDateTime::parse("1990-01-02");
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->isUtc());
    // The date stands for local midnight. Eight hours earlier is 16:00 UTC on the first of
    // January, so the UTC date differs from the date in the text.
    EXPECT_EQ(d->toUtc().toIsoString(), "1990-01-01T16:00:00.000Z");
}

// Covers the same parsing when it is reached through a record's date fields. A partial or empty
// date text, a null and a missing key all end as null.
TEST(FhirDateTime, DateKeysReadThroughTheTable) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    struct Case {
        const char* json;
        const char* written;
    };
    const Case cases[] = {
        {R"({"start":"2024-03-05T10:00:00Z","end":"2024-03-05"})",
         R"({"start":"2024-03-05T10:00:00.000Z","end":"2024-03-05T00:00:00.000"})"},
        {R"({"start":"2024-03","end":""})", R"({"start":null,"end":null})"},
        {R"({"start":null})", R"({"start":null,"end":null})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FhirPeriod::fromJson(Json::parse(c.json)).toJson(), Json::parse(c.written)) << c.json;
    // The digits would be a valid compact date as text, but a JSON number is the wrong kind and
    // throws, where unreadable text only leaves the field empty.
    EXPECT_THROW(FhirPeriod::fromJson(Json::parse(R"({"start":20240305})")), RecordReadError);
}

} // namespace fhir_date_time_test
