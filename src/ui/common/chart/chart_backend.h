#pragma once

// Qt Charts (with Qt OpenGL and OpenGL Widgets under it) lives in a plugin of its own,
// libhis_chart.so beside the program, loaded at the first chart shown: the program starts without
// it. This header is all the plugin and the program share: the plain description of one chart,
// its texts already translated and its colours and fonts taken from the theme, and the drawing
// the plugin makes of it.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace his::chart {

enum class Kind { line, column, bar, pie, doughnut };
// `card`: the chart card's look (no background, slice labels inside, a hover box, slices that
// come out at a tap); `plain`: the chart's own look, with a legend and nothing to hover.
enum class Look { card, plain };
enum class LegendSide { top, bottom, left, right };

// A value as the chart shows it, with up to 12 significant digits.
inline QString valueText(double value) { return QString::number(value, 'g', 12); }
// "Male: 12", or the value alone for an unnamed series.
inline QString valueEntry(const QString& name, double value) {
    return name.isEmpty() ? valueText(value) : name + QStringLiteral(": ") + valueText(value);
}

struct Dash {
    double width = 1;
    double on = 10;   // pixels drawn
    double off = 10;  // pixels left out
};

struct Corners {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
};

// A line chart's series, at x positions on the horizontal axis.
struct LineSeries {
    QString name;
    QColor color;
    QList<QPointF> points;
    bool area = false;    // filled below, with a border along the top
    bool spline = false;  // a smooth line (not for areas)
    std::optional<double> markerSize;  // none: no point markers
    bool valueLabels = false;          // each point's value above it
};

// A column or bar series: one value per category.
struct BarSeries {
    QString name;  // the bars' legend text; empty for columns
    QColor color;
    QList<qreal> values;
};

struct Slice {
    QString label;       // on the slice
    QString legendText;  // in the chart's legend
    QString category;    // the hover box's heading
    double value = 0;
    std::optional<QColor> color;  // none: the chart's own
};

struct PieSeries {
    QString name;
    std::vector<Slice> slices;
};

// Which of an axis's labels to show: each label's centre from the axis's start and its extent
// along the axis, in pixels, the axis's length and the room to keep between labels.
struct LabelSpan {
    double centre = 0;
    double extent = 0;
};
using LabelThinning = std::function<std::vector<int>(const std::vector<LabelSpan>& labels, double length, double gap)>;

// The theme's part of a chart, given again when the theme changes.
struct Style {
    QColor legendText;
    QColor axisText;
    QColor border;      // axis lines and grid lines
    QColor highlight;   // the highlighted date's line
    QColor card;        // where an area's fill fades to
    QColor hoverBox;
    QColor hoverText;
    QFont legendFont;
    QFont axisFont;
    QFont hoverFont;
    double hoverPadding = 0;
    double hoverOffset = 0;  // between the anchor and the box
    double hoverRadius = 0;
    double labelGap = 0;     // between two axis labels shown
};

struct Description {
    Kind kind = Kind::line;
    Look look = Look::card;
    QMargins margins;  // the card look's room around the plot
    std::optional<LegendSide> legend;  // none: the chart's own legend hidden

    // Series that grow in over this long; none: drawn at once. Line, column and bar series that
    // are held wait for Drawing::attachPending() (and rounded columns then grow from the axis).
    std::optional<int> animationMs;
    bool holdSeries = false;
    int columnGrowthMs = 0;

    // Line, column and bar charts: the axis along the points (vertical for bars). A label axis
    // shows `axisLabels` at `axisValues` over `axisRange` (categories at 0, 1, 2, …; dates in
    // milliseconds), leaving out those `thinLabels` does not keep; else the axis is numeric.
    bool labelAxis = false;
    bool labelGridLines = false;
    QStringList axisLabels;
    std::vector<double> axisValues;
    std::pair<double, double> axisRange{0, 1};
    LabelThinning thinLabels;
    double axisLineWidth = 0;  // 0: no axis line
    double gridWidth = 0;      // 0: no grid lines across it
    std::optional<Dash> gridDash;
    std::optional<double> highlightAt;  // the dashed line across the plot at this x
    Dash highlightLine;
    double valueMax = 0;  // the largest value shown; the value axis starts at 0

    std::vector<LineSeries> lines;
    std::vector<BarSeries> bars;  // columns or bars over the categories
    bool stackBars = false;
    double barWidth = 0.03;
    std::optional<Corners> roundedColumns;  // columns only; none: the bars' own square ones
    std::vector<PieSeries> pies;

    // The hover box of a line chart: the heading at a point's x (a date, category or number).
    std::function<QString(double x)> lineHeading;
    // The hover box of columns and bars: the lines shown over each category, in order.
    std::vector<QStringList> categoryHover;

    Style style;
};

// One item of the chart's own legend.
struct LegendEntry {
    QString text;
    QColor color;
};

// The chart drawn from one description, in its widget; it goes with the widget.
class Drawing {
public:
    virtual QWidget* widget() = 0;
    // Draws the held series (the card's motion starts them after a delay).
    virtual void attachPending() = 0;
    virtual void restyle(const Style& style) = 0;

    // The objects that draw the description's series, in order (Qt Charts' series, for tests
    // that look into them; for columns and bars the one series of their sets); helper lines are
    // not among them.
    virtual std::vector<QObject*> drawnSeries() const = 0;
    // The chart's own legend's items for the series or slices (of columns: none).
    virtual std::vector<LegendEntry> legendEntries() const = 0;
    virtual bool legendVisible() const = 0;
    // The indices of the axis labels shown at the plot's current size.
    virtual std::vector<int> shownLabels() const = 0;
    // The hover box's lines; empty when nothing is under the pointer.
    virtual QStringList hoverTexts() const = 0;
    // The rounded columns as drawn, in chart coordinates.
    virtual std::vector<QRectF> roundedColumnRects() const = 0;

protected:
    ~Drawing() = default;
};

class Backend {
public:
    virtual ~Backend() = default;
    // The chart drawn in a new widget of `parent`.
    virtual Drawing* draw(Description description, QWidget* parent) = 0;
};

// The function the plugin exports, by this name: its backend, made once and kept by the plugin.
using BackendEntry = Backend* (*)();
inline constexpr char kBackendEntry[] = "hisChartBackend";

// The plugin's backend, loaded at the first call; null, with the reason in `error` (and the log,
// once), when the plugin is missing or does not load.
Backend* chartBackend(QString* error = nullptr);

} // namespace his::chart
