#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace his {

// A wall-clock date-time with microseconds that knows whether it is local time (the process
// time zone) or universal time. Records hold these; the wire form is ISO-8601 text.
class DateTime {
public:
    DateTime() = default;

    static DateTime local(int year, int month, int day, int hour = 0, int minute = 0,
                          int second = 0, int microsecond = 0);
    static DateTime utc(int year, int month, int day, int hour = 0, int minute = 0,
                        int second = 0, int microsecond = 0);
    // Microseconds since 1970-01-01T00:00:00Z, shown in local or universal time.
    static DateTime fromEpochMicros(std::int64_t micros, bool asUtc = false);

    // ISO-8601: a date, optionally "T" or a blank and a time of day with optional seconds and
    // fraction, optionally "Z" or a signed hh:mm offset. A zoned text gives a universal value,
    // an unzoned text a local one. Nothing when the text does not parse or names an instant
    // outside the range of epoch microseconds (about ±292,000 years).
    static std::optional<DateTime> parseIso(std::string_view text);
    // As parseIso, then turned into local time.
    static std::optional<DateTime> parseIsoToLocal(std::string_view text);

    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    int second() const { return second_; }
    int millisecond() const { return microsecond_ / 1000; }
    int microsecond() const { return microsecond_; }
    bool isUtc() const { return utc_; }

    // Held at the ends of the 64-bit range for an instant beyond it; see checkedEpochMicros.
    std::int64_t toEpochMicros() const;
    // Nothing for an instant whose microseconds since the epoch do not fit in 64 bits.
    std::optional<std::int64_t> checkedEpochMicros() const;
    DateTime toLocal() const;
    DateTime toUtc() const;
    // Held at the ends of the range, as toEpochMicros.
    DateTime addMicros(std::int64_t micros) const;
    DateTime addSeconds(std::int64_t seconds) const;
    DateTime addDays(int days) const;
    // Day of week, Monday = 1 .. Sunday = 7.
    int weekday() const;
    // The same wall-clock day at midnight.
    DateTime startOfDay() const;

    // "yyyy-MM-ddTHH:mm:ss.mmm", three more digits when the microseconds are not zero, "Z" for a
    // universal value; years outside 0..9999 as a sign and six digits.
    std::string toIsoString() const;
    // "yyyy-MM-dd HH:mm:ss.mmm" with microseconds as above and no zone letter.
    std::string toPlainString() const;
    // "yyyy-MM-dd".
    std::string toDateString() const;

    // Compared as instants.
    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.toEpochMicros() == b.toEpochMicros();
    }
    friend auto operator<=>(const DateTime& a, const DateTime& b) {
        return a.toEpochMicros() <=> b.toEpochMicros();
    }
    // Same wall-clock fields and the same zone kind.
    bool sameFields(const DateTime& other) const;

private:
    // Date, `between`, time to the millisecond (microseconds when there are any), 'Z' when zoned.
    std::string text(char between, bool zoned) const;
    // Year, month and day of a count of days since 1970-01-01.
    void setDate(std::int64_t daysSinceEpoch);

    // Packed into twelve bytes (records hold many dates); each field has room beyond its
    // calendar range.
    int year_ = 1970;
    int month_ : 8 = 1, day_ : 8 = 1, hour_ : 8 = 0, minute_ : 8 = 0;
    int second_ : 8 = 0, microsecond_ : 23 = 0;
    bool utc_ : 1 = false;
};
static_assert(sizeof(DateTime) == 12);

} // namespace his
