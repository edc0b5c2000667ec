#pragma once

// The description of one chart card: its series of chart points, the chart kind, the horizontal
// axis with its date label texts, the header legend or filter and the chart's own legend. Made
// once and never changed; the card draws it.

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"

namespace his {

enum class ChartType { line, column, bar, pie, doughnut };
enum class ChartXAxisType { date, numeric, string };
enum class ChartDateType { full, withName, month, year, week };
enum class LegendType { label, listFilter, dropdown, date };

// "ChartType.line" and so on.
QString toString(ChartType value);
QString toString(ChartXAxisType value);
QString toString(ChartDateType value);
QString toString(LegendType value);

// The point markers of a line-family series.
struct ChartMarker {
    double width = 8;
    double height = 8;
    double borderWidth = 2;
    bool operator==(const ChartMarker&) const = default;
};

struct GraphChartSeries {
    std::optional<QString> name;  // shown in legends; none shows as an empty text
    std::uint32_t color = 0;      // ARGB
    std::vector<ChartData> data;
    std::optional<ChartMarker> markerSettings;  // none: no markers
    bool isArea = false;                        // line charts: a filled area
    bool isSpline = false;                      // line charts without isArea: a smooth line
    bool showDataLabel = false;                 // line charts: each point's value above it

    QString shownName() const { return name.value_or(QString()); }
};

// The header switch of a card: the header shows its legend or filter only when it is on.
struct GraphCardLegendModel {
    bool showLegend = false;
};

// The chart's own legend.
enum class KitLegendPosition { top, bottom, left, right };
enum class KitLegendOverflow { wrap, scroll };
struct KitLegend {
    KitLegendPosition position = KitLegendPosition::top;
    KitLegendOverflow overflow = KitLegendOverflow::scroll;
};

// Corner radii of a column.
struct ColumnCorners {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
    bool operator==(const ColumnCorners&) const = default;
};

// The horizontal axis as the card builds it.
enum class XAxisKind { category, dateTime, numeric };
struct DashedLine {
    double width = 1;
    double dashOn = 10;
    double dashOff = 10;
};
struct XAxisDescription {
    XAxisKind kind = XAxisKind::numeric;
    bool labelsBetweenTicks = false;  // category axes
    double axisLineWidth = 0;         // 0: no axis line
    double majorTickLength = 0;       // 0: no ticks
    double majorGridWidth = 0;        // 0: no major grid lines
    std::optional<DashedLine> majorGridDash;
    std::optional<DateTime> highlightDate;  // date axes: the dashed vertical line
    DashedLine highlightLine;
    bool hideOverlappingLabels = true;
};

// The horizontal position of a point: nothing (a gap), its date, its category or its number.
using ChartXValue = std::variant<std::monostate, DateTime, QString, double>;

// The ticks and range of a date axis, in milliseconds since the epoch.
struct DateAxisTicks {
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::vector<std::int64_t> ticks;
};

class GraphCardModel {
public:
    using OnChangeFilter = std::function<void(const QString& option)>;
    struct Options {
        ChartType type = ChartType::line;
        ChartDateType dateType = ChartDateType::full;
        // Date axes: labels in this date pattern instead of the date type's (ticks still follow
        // the date type).
        std::optional<QString> datePattern;
        // Line, column and bar charts: how long the series grow in; none: the card's own length.
        std::optional<int> animationMs;
        std::optional<GraphCardLegendModel> legend;
        LegendType legendType = LegendType::label;
        std::optional<KitLegend> defaultLegend;  // none: the chart's own legend is hidden
        std::optional<DateTime> highlightDate;
        double columnWidth = 0.03;
        std::optional<ColumnCorners> columnBorderRadius;  // none: top corners rounded 15
        std::optional<std::vector<QString>> options;
        std::optional<QString> selectedOption;
        OnChangeFilter onChangeFilter;
        // The label an option shows (a code's in the interface language); none: the option itself.
        std::function<QString(const QString& option)> optionLabel;
    };

    GraphCardModel(std::vector<GraphChartSeries> series, QString title, ChartXAxisType xAxisType)
        : GraphCardModel(std::move(series), std::move(title), xAxisType, Options{}) {}
    GraphCardModel(std::vector<GraphChartSeries> series, QString title, ChartXAxisType xAxisType, Options options);

    const std::vector<GraphChartSeries>& series() const { return series_; }
    const QString& title() const { return title_; }
    ChartXAxisType xAxisType() const { return xAxisType_; }
    ChartType type() const { return options_.type; }
    ChartDateType dateType() const { return options_.dateType; }
    const std::optional<QString>& datePattern() const { return options_.datePattern; }
    const std::optional<int>& animationMs() const { return options_.animationMs; }
    const std::optional<GraphCardLegendModel>& legend() const { return options_.legend; }
    LegendType legendType() const { return options_.legendType; }
    const std::optional<KitLegend>& defaultLegend() const { return options_.defaultLegend; }
    const std::optional<DateTime>& highlightDate() const { return options_.highlightDate; }
    double columnWidth() const { return options_.columnWidth; }
    ColumnCorners columnCorners() const;
    const std::optional<std::vector<QString>>& options() const { return options_.options; }
    const std::optional<QString>& selectedOption() const { return options_.selectedOption; }

    // Whether the header shows its legend or filter.
    bool showsHeaderLegend() const { return options_.legend && options_.legend->showLegend; }
    bool isSelectedOption(const QString& option) const { return options_.selectedOption == option; }
    // One dropdown option per option text: label and value the text.
    std::vector<DropdownItem> optionItems() const;
    // Hands the chosen option to the filter action, when there is one.
    void changeFilter(const QString& option) const;

    XAxisDescription getPrimaryXAxis() const;
    ChartXValue chartXValue(const ChartData& point) const;
    // The categories of a category axis: the points' texts in the order first met.
    std::vector<QString> categories() const;

    // The text of a date-axis label at `msecs` since the epoch, in local time, by the date pattern
    // or else the date type.
    QString dateLabel(std::int64_t msecs) const;
    // The ticks of a date axis over the points' dates (and the highlighted date): one per day,
    // week, month or year as the date type labels them, thinned to at most maxTicks. Without
    // dates, the seven days up to today.
    DateAxisTicks dateTicks(int maxTicks = 8) const;

    static int weekOfYear(const DateTime& date);

private:
    std::vector<GraphChartSeries> series_;
    QString title_;
    ChartXAxisType xAxisType_;
    Options options_;
};

// The category of a pie or doughnut slice, which the chart's legend lists: the point's text, a
// blank and its value in text form ("Male 12.0").
QString sliceCategory(const ChartData& point);

// Whether cards animate their series. Tests switch it off.
namespace ChartMotion {
bool enabled();
void setEnabled(bool enabled);
} // namespace ChartMotion

} // namespace his
