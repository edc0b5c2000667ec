/*
 * Holds the state behind a date range dialog. AppCalendarProvider builds the month chips and day
 * cells of one panel around the day it was made, and reports a tapped day through its callback.
 * AppDateRangePickerProvider keeps the two ends of the range and counts its days. Both emit
 * changed after an update, and dayCard is given the range by its caller because a panel does not
 * store it.
 */
#include "core/app/calendar/date_range_model.h"

#include "core/base/clock.h"
#include "core/base/date_extensions.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// If the date cannot be formed, 1 January of the given year stands in.
DateTime firstOfMonth(int year, int month) {
    return makeLocalDateTime(year, month, 1).value_or(DateTime::local(year, 1, 1));
}

// The date part of the moment's text with a fixed time of day, read back as local time.
DateTime dayAt(const DateTime& moment, std::string_view timeOfDay) {
    const std::string text = moment.toDateString() + " " + std::string(timeOfDay);
    // Text that cannot be parsed gives back the moment with its own time of day.
    return DateTime::parseIsoToLocal(text).value_or(moment);
}

} // namespace HIS_LOCAL
} // namespace

AppCalendarProvider::AppCalendarProvider(std::function<void(const DateTime&)> onSelect, QObject* parent)
    : QObject(parent), onSelect_(std::move(onSelect)), today_(Clock::now()) {
    init();
}

const std::array<const char*, 7>& AppCalendarProvider::weekdayLabels() {
    static const std::array<const char*, 7> labels{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return labels;
}

// Works from the stored today_, so a later call returns to the day of construction and does not
// read the clock again. The month has to be set before initDays, which fills the cells from it.
void AppCalendarProvider::init() {
    selectedMonth_ = HIS_LOCAL::firstOfMonth(today_.year(), today_.month());
    selectedDay_ = today_.startOfDay();
    initMonths();
    initDays();
}

void AppCalendarProvider::initMonths() {
    months_.clear();
    // The month number may leave 1..12: in November the last step passes 14. This counts on
    // makeLocalDateTime to carry it into the next year.
    for (int step = -3; step <= 3; ++step) months_.push_back(HIS_LOCAL::firstOfMonth(today_.year(), today_.month() + step));
    emit changed();
}

void AppCalendarProvider::initDays() {
    days_.clear();
    const DateTime first = selectedMonth_;
    // The week starts on Monday, weekday 1, so a month that begins on a Wednesday (3) gets two
    // blank cells.
    for (int blank = 1; blank < first.weekday(); ++blank) days_.emplace_back(std::nullopt);
    for (DateTime day = first; day.month() == first.month() && day.year() == first.year(); day = day.addDays(1))
        days_.emplace_back(day);
    emit changed();
}

void AppCalendarProvider::onChangeSelectedMonth(const DateTime& month) {
    selectedMonth_ = HIS_LOCAL::firstOfMonth(month.year(), month.month());
    initDays();
}

void AppCalendarProvider::onChangeSelectedDate(const DateTime& day) {
    selectedDay_ = day;
    // An empty callback is skipped, since calling it would throw. The owner hears of the day
    // before the panel's listeners do.
    if (onSelect_) onSelect_(day);
    emit changed();
}

DayCard AppCalendarProvider::dayCard(const DateTime& day, const DateTime& date, const DateTime& otherDate,
                                     bool isStart) const {
    using DateTimeFormatting::isSameDay;
    // Puts the two dates in range order: on the end panel, a date of the 20th and an otherDate of
    // the 10th give a start of the 10th and an end of the 20th.
    const DateTime& start = isStart ? date : otherDate;
    const DateTime& end = isStart ? otherDate : date;
    DayCard card;
    card.day = day;
    card.isSelected = isSameDay(day, selectedDay_) || isSameDay(day, otherDate);
    card.isInRange = DateTimeFormatting::isBetween(day.startOfDay(), start, end);
    card.isRangeStart = isSameDay(day, start);
    card.isRangeEnd = isSameDay(day, end);
    return card;
}

std::vector<MonthCard> AppCalendarProvider::monthCards() const {
    std::vector<MonthCard> cards;
    for (const DateTime& month : months_) {
        MonthCard card;
        card.month = month;
        // The year counts too: with March of another year selected, this year's March chip stays
        // unmarked.
        card.isSelected = month.year() == selectedMonth_.year() && month.month() == selectedMonth_.month();
        card.label = DateTimeFormatting::formatPattern(month, "MMM");
        cards.push_back(std::move(card));
    }
    return cards;
}

AppDateRangePickerProvider::AppDateRangePickerProvider(QObject* parent) : QObject(parent) { init(); }

void AppDateRangePickerProvider::init() {
    // One clock reading serves both ends, so they cannot fall on different days around midnight.
    const DateTime now = Clock::now();
    start_ = HIS_LOCAL::dayAt(now, "00:00:00");
    end_ = HIS_LOCAL::dayAt(now, "23:59:59");
}

void AppDateRangePickerProvider::setStart(const DateTime& start) {
    start_ = start;
    emit changed();
}

void AppDateRangePickerProvider::setEnd(const DateTime& end) {
    end_ = end;
    emit changed();
}

long long AppDateRangePickerProvider::days() const {
    constexpr long long kDayMicros = 86'400'000'000LL;
    // One day from 00:00:00 to 23:59:59 divides to 0 and counts as 1; the 1st to the 3rd gives 2 +
    // 1 = 3.
    return (end_.toEpochMicros() - start_.toEpochMicros()) / kDayMicros + 1;
}

} // namespace his

#include "moc_date_range_model.cpp"
