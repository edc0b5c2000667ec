/*
 * Turns date-time text into a DateTime in two stages: a cursor fills a Fields record, then
 * toDateTime checks the range and builds the value. FhirDateTime::parse tries year lengths from
 * long to short, with a fresh cursor copy and record for each, and leaves time and zone to
 * readRest. Calendar limits are tested before toDateTime, which takes the fields as already valid.
 */
#include "core/fhir/fhir_date_time.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/base/checked_math.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must lie in 1 to 12, as it indexes the table; parse tests the month first in the same
// condition.
int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Cursor {
public:
    explicit Cursor(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}

    bool atEnd() const { return at_ >= text_.size(); }
    // Past the end this gives '\0', neither a digit nor a separator, so callers can look ahead
    // without testing the length.
    char peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    bool accept(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    std::size_t digitRun() const {
        std::size_t n = 0;
        while (isDigit(peek(n))) ++n;
        return n;
    }
    // Exactly n digits (n <= 6).
    bool digits(std::size_t n, int& out) {
        int v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!isDigit(peek(i))) return false;
            v = v * 10 + (peek(i) - '0');
        }
        at_ += n;
        out = v;
        return true;
    }
    // Two digits, after an optional colon; false (and nothing taken) when they are not there.
    bool part(int& out) {
        // Both digits are checked before the colon is taken, so "T10:" keeps its colon and later
        // fails the end-of-text test.
        const std::size_t from = peek() == ':' ? 1 : 0;
        if (!isDigit(peek(from)) || !isDigit(peek(from + 1))) return false;
        at_ += from;
        return digits(2, out);
    }
    void skip(std::size_t n) { at_ += n; }

private:
    std::string_view text_;
    std::size_t at_;
};

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micro = 0;
    bool zoned = false;
    int offsetMinutes = 0;
};

// Time, zone and end of text after the date.
bool readRest(Cursor& c, Fields& f) {
    // A blank can open the time or the zone; two digits after it decide for the time, so " +07"
    // goes on to the zone below.
    if ((c.peek() == 'T' || c.peek() == ' ') && isDigit(c.peek(1)) && isDigit(c.peek(2))) {
        c.skip(1);
        c.digits(2, f.hour);
        if (c.part(f.minute) && c.part(f.second) && (c.peek() == '.' || c.peek() == ',')) {
            c.skip(1);
            // A short fraction is padded with zeros: ".5" becomes 500000, while ".1234567" becomes
            // 123456.
            const std::size_t n = c.digitRun();
            if (n == 0) return false;
            // Microseconds: the first six digits, the rest dropped.
            for (std::size_t i = 0; i < 6; ++i) f.micro = f.micro * 10 + (i < n ? c.peek(i) - '0' : 0);
            c.skip(n);
        }
        if (f.hour > 23 || f.minute > 59 || f.second > 59) return false;
    }
    // The zone is read on a copy so that c still stands before the optional blank: a trailing
    // blank with no zone then fails the end test on c.
    Cursor zone = c;
    zone.accept(' ');
    if (zone.accept('Z') || zone.accept('z')) {
        f.zoned = true;
    } else if (zone.peek() == '+' || zone.peek() == '-') {
        const int sign = zone.peek() == '-' ? -1 : 1;
        zone.skip(1);
        int hours = 0, minutes = 0;
        if (!zone.digits(2, hours)) return false;
        // Minutes may be absent and then stay 0: "+07" gives 420 minutes, "-0330" gives -210.
        zone.part(minutes);
        if (hours > 23 || minutes > 59) return false;
        f.zoned = true;
        f.offsetMinutes = sign * (hours * 60 + minutes);
    } else {
        return c.atEnd();
    }
    return zone.atEnd();
}

std::optional<DateTime> toDateTime(const Fields& f) {
    const DateTime wall = DateTime::utc(f.year, f.month, f.day, f.hour, f.minute, f.second, f.micro);
    const auto asUtc = wall.checkedEpochMicros();
    if (!f.zoned) {
        const DateTime local = DateTime::local(f.year, f.month, f.day, f.hour, f.minute, f.second, f.micro);
        // A zone moves the instant by less than a day: with two days to spare the local reading
        // fits too, and the zone need not be asked.
        const bool roomy = asUtc && *asUtc > std::numeric_limits<std::int64_t>::min() + 2 * kMicrosPerDay &&
                           *asUtc < std::numeric_limits<std::int64_t>::max() - 2 * kMicrosPerDay;
        if (!roomy && !local.checkedEpochMicros()) return std::nullopt;
        return local;
    }
    if (!asUtc) return std::nullopt;
    const auto offset = checked::mul(f.offsetMinutes, 60 * kMicrosPerSecond);
    if (!offset) return std::nullopt;
    // The offset says how far the local clock is ahead, so it is taken away: 10:00+07:00 becomes
    // 03:00 universal time.
    const auto instant = checked::sub(*asUtc, *offset);
    if (!instant) return std::nullopt;
    return DateTime::fromEpochMicros(*instant, true);
}

} // namespace HIS_LOCAL
} // namespace

std::optional<DateTime> FhirDateTime::parse(std::string_view text) {
    using HIS_LOCAL::Cursor;
    using HIS_LOCAL::Fields;
    Cursor start(text);
    int sign = 1;
    if (start.accept('-')) sign = -1;
    else start.accept('+');
    const std::size_t run = start.digitRun();
    if (run < 4) return std::nullopt;
    // The longest year that leaves a reading of the rest, as a backtracking match would take it:
    // "+0020240305" has a six-digit year, "20240305" a four-digit one.
    for (std::size_t yearDigits = std::min<std::size_t>(run, 6); yearDigits >= 4; --yearDigits) {
        // "20240305" fails with six year digits (month 05, no day) and with five (month 30, one
        // digit left), then reads with four.
        Cursor c = start;
        Fields f;
        c.digits(yearDigits, f.year);
        c.accept('-');
        if (!c.digits(2, f.month)) continue;
        c.accept('-');
        if (!c.digits(2, f.day) || !HIS_LOCAL::readRest(c, f)) continue;
        f.year *= sign;
        // An impossible date ends the parse here instead of trying a shorter year.
        if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > HIS_LOCAL::daysInMonth(f.year, f.month))
            return std::nullopt;
        return HIS_LOCAL::toDateTime(f);
    }
    return std::nullopt;
}

} // namespace his
