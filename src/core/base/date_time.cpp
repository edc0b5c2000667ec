#include "core/base/date_time.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "core/base/checked_math.h"
#include "core/base/civil_date.h"

namespace his {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kSecondsPerDay = 86400;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// The process zone's offset from universal time at an instant, asked of the zone: its wall clock
// less the instant (Qt's own offsetFromUtc is off for old offsets with seconds).
int zoneOffsetSeconds(std::int64_t utcSecs) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(utcSecs, Qt::LocalTime);
    const QDate date = local.date();
    const QTime time = local.time();
    if (!date.isValid() || !time.isValid()) return 0;
    const int year = date.year() < 0 ? date.year() + 1 : date.year();  // Qt has no year 0
    const std::int64_t wall =
        daysFromCivil(year, static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day())) *
            kSecondsPerDay +
        time.hour() * 3600 + time.minute() * 60 + time.second();
    return static_cast<int>(wall - utcSecs);
}

// The same, remembered per quarter hour: asking the zone checks its file every time. A quarter
// hour is kept only when its two ends agree (a zone changes at most once within one), per
// thread and for the TZ value it was asked under.
int localOffsetSeconds(std::int64_t utcSecs) {
    struct Slot {
        std::int64_t quarter = std::numeric_limits<std::int64_t>::min();
        int offset = 0;
    };
    constexpr std::int64_t kQuarter = 900;
    thread_local std::array<Slot, 1024> remembered;
    thread_local std::optional<std::string> zone;
    thread_local bool filled = false;
    const char* tz = std::getenv("TZ");
    if (!filled || zone.has_value() != (tz != nullptr) || (tz && *zone != tz)) {
        remembered.fill(Slot{});
        zone = tz ? std::optional<std::string>(tz) : std::nullopt;
        filled = true;
    }
    const std::int64_t quarter = floorDiv(utcSecs, kQuarter);
    Slot& slot = remembered[static_cast<std::size_t>(quarter) % remembered.size()];
    if (slot.quarter == quarter) return slot.offset;
    const std::int64_t start = quarter * kQuarter;
    const int atStart = zoneOffsetSeconds(start);
    if (zoneOffsetSeconds(start + kQuarter - 1) != atStart) return zoneOffsetSeconds(utcSecs);
    slot = Slot{quarter, atStart};
    return atStart;
}

// Universal seconds of local wall-clock fields, through the process time zone.
std::int64_t localFieldsToUtcSeconds(int y, int mo, int d, int h, int mi, int s) {
    // Away from any change of the zone's offset the reading is unique: wall clock minus offset.
    const std::int64_t wall =
        daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * kSecondsPerDay + h * 3600 +
        mi * 60 + s;
    const int offset = localOffsetSeconds(wall);
    const std::int64_t guess = wall - offset;
    if (localOffsetSeconds(guess) == offset && localOffsetSeconds(guess - kSecondsPerDay) == offset &&
        localOffsetSeconds(guess + kSecondsPerDay) == offset)
        return guess;
    const QDateTime local(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
    if (local.isValid()) return local.toSecsSinceEpoch();
    // A wall-clock time skipped by a daylight-saving change: step an hour forward.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).addSecs(3600).toSecsSinceEpoch();
}

class IsoScanner {
public:
    explicit IsoScanner(std::string_view t) : t_(t) {}
    bool atEnd() const { return pos_ >= t_.size(); }
    char peek() const { return atEnd() ? '\0' : t_[pos_]; }
    bool accept(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    // Exactly n digits.
    bool digits(std::size_t n, int& out) {
        if (pos_ + n > t_.size()) return false;
        int v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = t_[pos_ + i];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        pos_ += n;
        out = v;
        return true;
    }
    std::size_t digitRun() const {
        std::size_t n = 0;
        while (pos_ + n < t_.size() && t_[pos_ + n] >= '0' && t_[pos_ + n] <= '9') ++n;
        return n;
    }
    std::string_view take(std::size_t n) {
        auto s = t_.substr(pos_, n);
        pos_ += n;
        return s;
    }

private:
    std::string_view t_;
    std::size_t pos_ = 0;
};

// `value` at p in `width` digits, zeros in front (a value out of that range as printf writes
// it); gives the end.
char* putDigits(char* p, int value, int width) {
    if (value < 0 || value >= (width == 2 ? 100 : width == 3 ? 1000 : 10000))
        return p + std::snprintf(p, 16, "%0*d", width, value);
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

void appendDigits(std::string& out, int value, int width) {
    char buf[16];
    out.append(buf, static_cast<std::size_t>(putDigits(buf, value, width) - buf));
}

void appendYear(std::string& out, int year) {
    if (year >= 0 && year <= 9999) {
        appendDigits(out, year, 4);
        return;
    }
    out += year < 0 ? '-' : '+';
    const std::int64_t magnitude = year < 0 ? -std::int64_t(year) : year;
    const std::string digits = std::to_string(magnitude);
    if (digits.size() < 6) out.append(6 - digits.size(), '0');
    out += digits;
}

} // namespace

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int microsecond) {
    DateTime d;
    d.year_ = year;
    d.month_ = month;
    d.day_ = day;
    d.hour_ = hour;
    d.minute_ = minute;
    d.second_ = second;
    d.microsecond_ = microsecond;
    d.utc_ = false;
    return d;
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int microsecond) {
    DateTime d = local(year, month, day, hour, minute, second, microsecond);
    d.utc_ = true;
    return d;
}

DateTime DateTime::fromEpochMicros(std::int64_t micros, bool asUtc) {
    const std::int64_t secs = floorDiv(micros, kMicrosPerSecond);
    // The remainder, not micros - secs * 10^6: that product leaves the range at its low end.
    int micro = static_cast<int>(micros % kMicrosPerSecond);
    if (micro < 0) micro += static_cast<int>(kMicrosPerSecond);
    DateTime d;
    d.utc_ = asUtc;
    d.microsecond_ = micro;
    // Seconds of an int64 of microseconds leave room for any offset.
    const std::int64_t wall = asUtc ? secs : secs + localOffsetSeconds(secs);
    const std::int64_t days = floorDiv(wall, kSecondsPerDay);
    const std::int64_t rest = wall - days * kSecondsPerDay;
    d.setDate(days);
    d.hour_ = static_cast<int>(rest / 3600);
    d.minute_ = static_cast<int>(rest / 60 % 60);
    d.second_ = static_cast<int>(rest % 60);
    return d;
}

void DateTime::setDate(std::int64_t daysSinceEpoch) {
    int year = 0, month = 0, day = 0;
    civilFromDays(daysSinceEpoch, year, month, day);
    year_ = year;
    month_ = month;
    day_ = day;
}

std::optional<std::int64_t> DateTime::checkedEpochMicros() const {
    std::int64_t secs;
    if (utc_) {
        // Days of an int year stay far inside the range; their microseconds may not.
        secs = daysFromCivil(year_, static_cast<unsigned>(month_), static_cast<unsigned>(day_)) *
                   kSecondsPerDay +
               hour_ * 3600 + minute_ * 60 + second_;
    } else {
        secs = localFieldsToUtcSeconds(year_, month_, day_, hour_, minute_, second_);
    }
    // Near the low end the whole seconds alone may not fit while the instant does: count from the
    // next second down.
    const bool borrow = secs < 0 && microsecond_ > 0;
    const auto whole = checked::mul(borrow ? secs + 1 : secs, kMicrosPerSecond);
    if (!whole) return std::nullopt;
    return checked::add(*whole, borrow ? microsecond_ - kMicrosPerSecond : microsecond_);
}

std::int64_t DateTime::toEpochMicros() const {
    if (const auto micros = checkedEpochMicros()) return *micros;
    return year_ < 1970 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

DateTime DateTime::toLocal() const { return utc_ ? fromEpochMicros(toEpochMicros(), false) : *this; }
DateTime DateTime::toUtc() const { return utc_ ? *this : fromEpochMicros(toEpochMicros(), true); }

DateTime DateTime::addMicros(std::int64_t micros) const {
    const auto to = checked::add(toEpochMicros(), micros);
    if (to) return fromEpochMicros(*to, utc_);
    return fromEpochMicros(micros < 0 ? std::numeric_limits<std::int64_t>::min()
                                      : std::numeric_limits<std::int64_t>::max(),
                           utc_);
}

DateTime DateTime::addSeconds(std::int64_t seconds) const {
    const auto micros = checked::mul(seconds, kMicrosPerSecond);
    if (micros) return addMicros(*micros);
    return addMicros(seconds < 0 ? std::numeric_limits<std::int64_t>::min()
                                 : std::numeric_limits<std::int64_t>::max());
}

DateTime DateTime::addDays(int days) const {
    // Calendar days: the wall-clock time stays, whatever daylight saving does.
    DateTime d = *this;
    d.setDate(daysFromCivil(year_, static_cast<unsigned>(month_), static_cast<unsigned>(day_)) + days);
    return d;
}

int DateTime::weekday() const {
    const std::int64_t days =
        daysFromCivil(year_, static_cast<unsigned>(month_), static_cast<unsigned>(day_));
    // 1970-01-01 was a Thursday (4).
    return static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
}

DateTime DateTime::startOfDay() const {
    DateTime d = *this;
    d.hour_ = d.minute_ = d.second_ = d.microsecond_ = 0;
    return d;
}

bool DateTime::sameFields(const DateTime& o) const {
    return year_ == o.year_ && month_ == o.month_ && day_ == o.day_ && hour_ == o.hour_ &&
           minute_ == o.minute_ && second_ == o.second_ && microsecond_ == o.microsecond_ &&
           utc_ == o.utc_;
}

std::optional<DateTime> DateTime::parseIso(std::string_view text) {
    IsoScanner s(text);
    int sign = 1;
    if (s.accept('-')) sign = -1;
    else s.accept('+');
    const std::size_t yearDigits = s.digitRun();
    if (yearDigits < 4 || yearDigits > 6) {
        // "yyyyMMdd" without separators has eight digits.
        if (yearDigits != 8) return std::nullopt;
    }
    int year = 0, month = 0, day = 0;
    if (yearDigits == 8) {
        if (!s.digits(4, year) || !s.digits(2, month) || !s.digits(2, day)) return std::nullopt;
    } else {
        if (!s.digits(yearDigits, year)) return std::nullopt;
        const bool dashed = s.accept('-');
        if (!s.digits(2, month)) return std::nullopt;
        if (dashed && !s.accept('-')) return std::nullopt;
        if (!s.digits(2, day)) return std::nullopt;
    }
    year *= sign;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;

    int hour = 0, minute = 0, second = 0, micro = 0;
    if (s.peek() == 'T' || s.peek() == 't' || s.peek() == ' ') {
        s.take(1);
        if (!s.digits(2, hour)) return std::nullopt;
        const bool colon = s.accept(':');
        if (s.digitRun() >= 2) {
            s.digits(2, minute);
            const bool colon2 = s.accept(':');
            if (s.digitRun() >= 2) {
                s.digits(2, second);
                if (s.accept('.') || s.accept(',')) {
                    const std::size_t n = s.digitRun();
                    if (n == 0) return std::nullopt;
                    const auto frac = s.take(n);
                    for (std::size_t i = 0; i < 6; ++i)
                        micro = micro * 10 + (i < frac.size() ? frac[i] - '0' : 0);
                }
            } else if (colon2) {
                return std::nullopt;
            }
        } else if (colon) {
            return std::nullopt;
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }

    bool zoned = false;
    int offsetMinutes = 0;
    s.accept(' ');
    if (s.accept('Z') || s.accept('z')) {
        zoned = true;
    } else if (s.peek() == '+' || s.peek() == '-') {
        const int offSign = s.peek() == '-' ? -1 : 1;
        s.take(1);
        int oh = 0, om = 0;
        if (!s.digits(2, oh)) return std::nullopt;
        s.accept(':');
        if (s.digitRun() >= 2) s.digits(2, om);
        if (oh > 23 || om > 59) return std::nullopt;
        zoned = true;
        offsetMinutes = offSign * (oh * 60 + om);
    }
    if (!s.atEnd()) return std::nullopt;

    if (!zoned) {
        const DateTime asLocal = local(year, month, day, hour, minute, second, micro);
        // A zone moves the instant by at most a day, so read as UTC with two days to spare the
        // local reading fits too; only near the ends is the zone asked (it costs a time-zone look-up).
        const auto asUtc = utc(year, month, day, hour, minute, second, micro).checkedEpochMicros();
        constexpr std::int64_t kSpare = 2 * kSecondsPerDay * kMicrosPerSecond;
        const bool roomy = asUtc && *asUtc > std::numeric_limits<std::int64_t>::min() + kSpare &&
                           *asUtc < std::numeric_limits<std::int64_t>::max() - kSpare;
        if (!roomy && !asLocal.checkedEpochMicros()) return std::nullopt;
        return asLocal;
    }
    // Universal time of a four-digit year is the text's own fields: no instant to move.
    if (offsetMinutes == 0 && year >= 0 && year <= 9999) return utc(year, month, day, hour, minute, second, micro);
    const auto asUtc = utc(year, month, day, hour, minute, second, micro).checkedEpochMicros();
    if (!asUtc) return std::nullopt;
    const auto instant = checked::sub(*asUtc, std::int64_t(offsetMinutes) * 60 * kMicrosPerSecond);
    if (!instant) return std::nullopt;
    return fromEpochMicros(*instant, true);
}

std::optional<DateTime> DateTime::parseIsoToLocal(std::string_view text) {
    auto parsed = parseIso(text);
    if (!parsed) return std::nullopt;
    return parsed->toLocal();
}

std::string DateTime::toPlainString() const { return text(' ', false); }

std::string DateTime::toIsoString() const { return text('T', utc_); }

std::string DateTime::text(char between, bool zoned) const {
    std::string out;
    out.reserve(32);
    appendYear(out, year_);
    char buf[128];
    char* p = buf;
    *p++ = '-';
    p = putDigits(p, month_, 2);
    *p++ = '-';
    p = putDigits(p, day_, 2);
    *p++ = between;
    p = putDigits(p, hour_, 2);
    *p++ = ':';
    p = putDigits(p, minute_, 2);
    *p++ = ':';
    p = putDigits(p, second_, 2);
    *p++ = '.';
    p = putDigits(p, microsecond_ / 1000, 3);
    if (microsecond_ % 1000 != 0) p = putDigits(p, microsecond_ % 1000, 3);
    if (zoned) *p++ = 'Z';
    out.append(buf, static_cast<std::size_t>(p - buf));
    return out;
}

std::string DateTime::toDateString() const {
    std::string out;
    appendYear(out, year_);
    out += '-';
    appendDigits(out, month_, 2);
    out += '-';
    appendDigits(out, day_, 2);
    return out;
}

} // namespace his
