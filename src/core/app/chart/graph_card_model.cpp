/*
 * Turns a card's series and options into what drawing needs: the axis description, point
 * positions, categories, tick times and label texts. Date axes pass through here as epoch
 * milliseconds: dateTicks places ticks on calendar unit starts, and dateLabel turns such a value
 * back into text. The date type picks the tick unit, and also the label form unless a pattern is
 * set. The model's methods are const; the one thing that changes here is the process-wide
 * animation flag at the end.
 */
#include "core/app/chart/graph_card_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_text.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

enum class TickUnit { day, week, month, year };

TickUnit unitFor(ChartDateType type) {
    switch (type) {
    case ChartDateType::week: return TickUnit::week;
    case ChartDateType::month: return TickUnit::month;
    case ChartDateType::year: return TickUnit::year;
    case ChartDateType::full:
    case ChartDateType::withName: break;
    }
    return TickUnit::day;
}

// Months and years are average lengths (365.2425 / 12 = 30.436875 days), good enough to estimate
// how many units a range spans. The ticks themselves are placed by unitsAfter, which counts on the
// calendar.
double unitMsecs(TickUnit unit) {
    constexpr double day = 86'400'000.0;
    switch (unit) {
    case TickUnit::day: return day;
    case TickUnit::week: return 7 * day;
    case TickUnit::month: return 30.436875 * day;
    case TickUnit::year: return 365.2425 * day;
    }
    return day;
}

DateTime unitStart(const DateTime& value, TickUnit unit) {
    const DateTime day = value.toLocal().startOfDay();
    switch (unit) {
    case TickUnit::day: return day;
    // Goes back to weekday 1. On the 2nd with weekday 3 the day number is 2 + 1 - 3 = 0, so this
    // relies on makeLocalDateTime carrying into the previous month.
    case TickUnit::week: return makeLocalDateTime(day.year(), day.month(), day.day() + 1 - day.weekday()).value_or(day);
    case TickUnit::month: return DateTime::local(day.year(), day.month(), 1);
    case TickUnit::year: return DateTime::local(day.year(), 1, 1);
    }
    return day;
}

// `count` units after `start` (a unit start), counted on the calendar so that days stay days
// across a change of clock.
std::optional<DateTime> unitsAfter(const DateTime& start, TickUnit unit, long long count) {
    switch (unit) {
    case TickUnit::day: return makeLocalDateTime(start.year(), start.month(), start.day() + count);
    case TickUnit::week: return makeLocalDateTime(start.year(), start.month(), start.day() + 7 * count);
    // Day 1 is fixed because start is already a month start; the month number may leave 1 to 12
    // and is left for makeLocalDateTime to carry.
    case TickUnit::month: return makeLocalDateTime(start.year(), start.month() + count, 1);
    case TickUnit::year: return makeLocalDateTime(start.year() + count, 1, 1);
    }
    return std::nullopt;
}

std::int64_t msecsOf(const DateTime& value) { return value.toEpochMicros() / 1000; }

DateTime fromMsecs(std::int64_t msecs) {
    // The clamp keeps the multiplication by 1000 from overflowing, which would be undefined for a
    // signed integer.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000;
    return DateTime::fromEpochMicros(std::clamp(msecs, -limit, limit) * 1000);
}

QString patternText(const DateTime& value, const char* pattern) {
    return QString::fromStdString(DateTimeFormatting::formatPattern(value, pattern));
}

} // namespace HIS_LOCAL
} // namespace

QString toString(ChartType value) {
    // Indexed by the enum's value, here and in the three functions below, so each table must keep
    // the order in which its enum is declared.
    static const char* const names[] = {"line", "column", "bar", "pie", "doughnut"};
    return QStringLiteral("ChartType.") + QLatin1String(names[static_cast<int>(value)]);
}

QString toString(ChartXAxisType value) {
    static const char* const names[] = {"date", "numeric", "string"};
    return QStringLiteral("ChartXAxisType.") + QLatin1String(names[static_cast<int>(value)]);
}

QString toString(ChartDateType value) {
    static const char* const names[] = {"full", "withName", "month", "year", "week"};
    return QStringLiteral("ChartDateType.") + QLatin1String(names[static_cast<int>(value)]);
}

QString toString(LegendType value) {
    static const char* const names[] = {"label", "listFilter", "dropdown", "date"};
    return QStringLiteral("LegendType.") + QLatin1String(names[static_cast<int>(value)]);
}

GraphCardModel::GraphCardModel(std::vector<GraphChartSeries> series, QString title, ChartXAxisType xAxisType,
                               Options options)
    : series_(std::move(series)), title_(std::move(title)), xAxisType_(xAxisType), options_(std::move(options)) {}

ColumnCorners GraphCardModel::columnCorners() const {
    return options_.columnBorderRadius.value_or(ColumnCorners{.topLeft = 15, .topRight = 15});
}

std::vector<DropdownItem> GraphCardModel::optionItems() const {
    std::vector<DropdownItem> items;
    // No option list and an empty one both give an empty dropdown.
    if (!options_.options) return items;
    for (const QString& option : *options_.options)
        items.emplace_back(options_.optionLabel ? options_.optionLabel(option) : option, option);
    return items;
}

void GraphCardModel::changeFilter(const QString& option) const {
    if (options_.onChangeFilter) options_.onChangeFilter(option);
}

XAxisDescription GraphCardModel::getPrimaryXAxis() const {
    XAxisDescription axis;
    switch (xAxisType_) {
    case ChartXAxisType::string:
        axis.kind = XAxisKind::category;
        axis.labelsBetweenTicks = true;
        axis.axisLineWidth = 1;
        axis.majorTickLength = 5;
        break;
    case ChartXAxisType::date:
        axis.kind = XAxisKind::dateTime;
        axis.axisLineWidth = 1;
        axis.majorGridWidth = 0.7;
        axis.highlightDate = options_.highlightDate;
        break;
    case ChartXAxisType::numeric:
        axis.kind = XAxisKind::numeric;
        axis.majorGridWidth = 1;
        axis.majorGridDash = DashedLine{};
        break;
    }
    return axis;
}

// A date point without a date becomes a gap, while a text point without text keeps a place under
// the empty category, matching what categories() collects.
ChartXValue GraphCardModel::chartXValue(const ChartData& point) const {
    switch (xAxisType_) {
    case ChartXAxisType::date:
        if (point.dateValue) return *point.dateValue;
        return std::monostate{};
    case ChartXAxisType::string: return point.stringValue.value_or(QString());
    case ChartXAxisType::numeric: break;
    }
    return point.x;
}

std::vector<QString> GraphCardModel::categories() const {
    std::vector<QString> found;
    for (const GraphChartSeries& one : series_) {
        for (const ChartData& point : one.data) {
            const QString text = point.stringValue.value_or(QString());
            // The linear search keeps the order of first appearance across all series, which a
            // sorted set would lose.
            if (std::find(found.begin(), found.end(), text) == found.end()) found.push_back(text);
        }
    }
    return found;
}

QString GraphCardModel::dateLabel(std::int64_t msecs) const {
    const DateTime date = HIS_LOCAL::fromMsecs(msecs);
    // A set pattern wins over the date type, even when the pattern is empty.
    if (options_.datePattern) {
        return QString::fromStdString(DateTimeFormatting::formatPattern(date, options_.datePattern->toStdString()));
    }
    switch (options_.dateType) {
    case ChartDateType::full: return HIS_LOCAL::patternText(date, "yyyy.MM.dd");
    case ChartDateType::withName:
        // The line break puts the weekday name under the day number.
        return HIS_LOCAL::patternText(date, "d") + QStringLiteral(" \n") +
               translate(shortWeekdayKeys()[std::size_t(date.weekday() - 1) % 7]);
    case ChartDateType::month: return translate(shortMonthKeys()[std::size_t(date.month() - 1) % 12]);
    case ChartDateType::year: return HIS_LOCAL::patternText(date, "yyyy");
    case ChartDateType::week:
        return translate("Week") + QStringLiteral(" %1 %2").arg(weekOfYear(date)).arg(HIS_LOCAL::patternText(date, "yyyy"));
    }
    return {};
}

DateAxisTicks GraphCardModel::dateTicks(int maxTicks) const {
    const HIS_LOCAL::TickUnit unit = HIS_LOCAL::unitFor(options_.dateType);
    std::optional<DateTime> first;
    std::optional<DateTime> last;
    // Widens the range by one date. Points without a date never reach it, and the highlighted date
    // does, so its line falls inside the axis even when no point is near.
    const auto include = [&](const DateTime& date) {
        if (!first || date < *first) first = date;
        if (!last || *last < date) last = date;
    };
    for (const GraphChartSeries& one : series_)
        for (const ChartData& point : one.data)
            if (point.dateValue) include(*point.dateValue);
    if (options_.highlightDate) include(*options_.highlightDate);
    if (!first) {
        last = Clock::today();
        // Six units back from the start of the current unit, so a month axis without dates begins
        // six months ago, not six days.
        first = HIS_LOCAL::unitsAfter(HIS_LOCAL::unitStart(*last, unit), unit, -6).value_or(*last);
    }

    const DateTime start = HIS_LOCAL::unitStart(*first, unit);
    const std::int64_t startMs = HIS_LOCAL::msecsOf(start);
    const std::int64_t lastMs = HIS_LOCAL::msecsOf(*last);
    const double units = (static_cast<double>(lastMs) - static_cast<double>(startMs)) / HIS_LOCAL::unitMsecs(unit);
    // The 1 added counts the tick at the start itself. From 1 to 31 January by day with maxTicks
    // 8, units is 30 and 31 / 8 rounds up to step 4, giving ticks on 1, 5, 9 and so on to 29. The
    // inner max prevents division by zero, and the outer one keeps the step from being 0, which
    // would never advance the loop below.
    const long long step = std::max(1LL, static_cast<long long>(std::ceil((units + 1) / std::max(1, maxTicks))));

    DateAxisTicks axis;
    for (long long i = 0;; ++i) {
        // Each tick is counted from start rather than from the tick before it. The loop ends past
        // the last date or when the calendar gives no date.
        const std::optional<DateTime> tick = HIS_LOCAL::unitsAfter(start, unit, i * step);
        if (!tick || HIS_LOCAL::msecsOf(*tick) > lastMs) break;
        axis.ticks.push_back(HIS_LOCAL::msecsOf(*tick));
    }
    // Reached when the dates share one unit or the step is longer than the range. The list is
    // rebuilt around the start, so it holds at least one tick for front() and back() below.
    if (axis.ticks.size() < 2) {
        // One date: a tick on either side keeps it off the axis's ends.
        const auto before = HIS_LOCAL::unitsAfter(start, unit, -step);
        const auto after = HIS_LOCAL::unitsAfter(start, unit, step);
        axis.ticks = {startMs};
        if (before) axis.ticks.insert(axis.ticks.begin(), HIS_LOCAL::msecsOf(*before));
        if (after) axis.ticks.push_back(HIS_LOCAL::msecsOf(*after));
    }
    axis.min = axis.ticks.front();
    // The last date can lie beyond the last tick, as 31 January does after a tick on the 29th, so
    // the axis is stretched to include it. The lower end needs no such care because the first tick
    // is rounded down to a unit start.
    axis.max = std::max(axis.ticks.back(), lastMs);
    return axis;
}

int GraphCardModel::weekOfYear(const DateTime& date) { return DateTimeFormatting::weekOfYear(date); }

QString sliceCategory(const ChartData& point) {
    return point.stringValue.value_or(QString()) + QLatin1Char(' ') + QString::fromStdString(decimalText(point.y));
}

namespace {
// One flag for the whole process, reached by both functions below. It is a plain bool without
// locking.
bool& chartMotionEnabled() {
    static bool enabled = true;
    return enabled;
}
} // namespace

bool ChartMotion::enabled() { return chartMotionEnabled(); }
void ChartMotion::setEnabled(bool enabled) { chartMotionEnabled() = enabled; }

} // namespace his
