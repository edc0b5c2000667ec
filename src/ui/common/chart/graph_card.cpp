/*
 * Turns a graph model into a card with a header, a chart and, for some legends, a wrapping legend
 * beside the plot. The card builds the header, the pane and that legend first and only then
 * describes the chart, because the description depends on whether the legend exists. Pies and
 * doughnuts are described as slices; line, column and bar charts get axes, on which categories
 * become the positions 0, 1, 2 and dates become milliseconds. While motion is enabled, the series
 * of charts with axes are held back until a timer attaches them, and the wrapping legend is then
 * filled again.
 */
#include "ui/common/chart/graph_card.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/app/chart/axis_label_step.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/chart/chart_backend.h"
#include "ui/common/chart/chart_pane.h"
#include "ui/common/flow_layout.h"
#include "ui/theme/chart_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kSlotHeight = 30;
constexpr int kListFilterWidth = 170;
constexpr int kDropdownWidth = 160;
constexpr int kChartMinimumHeight = 220;
// Serves both as the series' default animation time, which the model can replace, and as the
// growth time of rounded columns, which it cannot.
constexpr int kCartesianMotionMs = 4500;
constexpr int kCartesianDelayMs = 1000;
constexpr int kCircularMotionMs = 1500;
constexpr int kMaxDateTicks = 8;
constexpr int kFilterFillMs = 200;
constexpr int kSideLegendWidth = 200;
constexpr int kKitSwatch = 10;

// fromRgba() keeps the alpha byte; the QColor constructor that takes a QRgb would make the colour
// opaque.
QColor colorOf(std::uint32_t argb) { return QColor::fromRgba(argb); }

// Mixes each channel linearly, alpha included: progress 0 gives `from` and 1 gives `to`, and a red
// going from 0.2 to 0.6 stands at 0.4 halfway.
QColor blend(const QColor& from, const QColor& to, qreal progress) {
    const auto mix = [progress](float a, float b) { return a + (b - a) * static_cast<float>(progress); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

// The swatch of a header legend item.
class LegendSwatch : public QWidget {
public:
    LegendSwatch(QColor color, QWidget* parent, int size = 6) : QWidget(parent), color_(color) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        // Both sizes in use come out as circles, since Qt limits a corner radius to half the side:
        // for 6 pixels the 5 is cut to 3, and for 10 pixels it is exactly half.
        p.drawRoundedRect(rect(), 5, 5);
    }

private:
    QColor color_;
};

chart::Kind kindOf(ChartType type) {
    switch (type) {
    case ChartType::line: return chart::Kind::line;
    case ChartType::column: return chart::Kind::column;
    case ChartType::bar: return chart::Kind::bar;
    case ChartType::pie: return chart::Kind::pie;
    case ChartType::doughnut: return chart::Kind::doughnut;
    }
    // Reached only by a type that matches no case above.
    return chart::Kind::line;
}

chart::LegendSide sideOf(KitLegendPosition position) {
    switch (position) {
    case KitLegendPosition::top: return chart::LegendSide::top;
    case KitLegendPosition::bottom: return chart::LegendSide::bottom;
    case KitLegendPosition::left: return chart::LegendSide::left;
    case KitLegendPosition::right: return chart::LegendSide::right;
    }
    return chart::LegendSide::top;
}

chart::Dash dashOf(const DashedLine& line) { return {.width = line.width, .on = line.dashOn, .off = line.dashOff}; }

// Decides between the two ways of describing a chart, and also whether the card needs the delay
// timer: slices are never held back.
bool circular(ChartType type) { return type == ChartType::pie || type == ChartType::doughnut; }

// The slices of each series: a pie's show their texts in the points' colours, a doughnut's their
// values; the legend lists "name 12.0".
void describeCircular(const GraphCardModel& model, chart::Description& d) {
    const bool doughnut = model.type() == ChartType::doughnut;
    for (const GraphChartSeries& series : model.series()) {
        chart::PieSeries pie{.name = series.shownName()};
        for (const ChartData& point : series.data) {
            // A point without a text gets an empty category rather than being dropped, so its
            // value still takes its share of the circle.
            const QString category = point.stringValue.value_or(QString());
            chart::Slice slice{.label = doughnut ? QString::number(point.y) : category,
                               .legendText = sliceCategory(point),
                               .category = category,
                               .value = point.y};
            // A slice left without a colour gets the chart's own. For a doughnut this holds even
            // when the point has a colour.
            if (!doughnut && point.color) slice.color = colorOf(*point.color);
            pie.slices.push_back(std::move(slice));
        }
        d.pies.push_back(std::move(pie));
    }
}

// Each series' points at their places on the horizontal axis; points without one are left out.
void describeLines(const GraphCardModel& model, const std::vector<QString>& categories, chart::Description& d) {
    // The area form wins when a series asks for both an area and a smooth line, because the
    // drawing has no smooth areas.
    for (const GraphChartSeries& series : model.series()) {
        chart::LineSeries line{.name = series.shownName(),
                               .color = colorOf(series.color),
                               .area = series.isArea,
                               .spline = series.isSpline && !series.isArea,
                               .valueLabels = series.showDataLabel};
        if (series.markerSettings) line.markerSize = series.markerSettings->width;
        for (const ChartData& point : series.data) {
            const ChartXValue x = model.chartXValue(point);
            if (const auto* date = std::get_if<DateTime>(&x)) {
                // Microseconds become milliseconds, the unit of the date axis: 1,500,000 is drawn
                // at x 1500. The ticks and the highlighted date must use the same unit to line up
                // with the points.
                line.points.append(QPointF(static_cast<double>(date->toEpochMicros() / 1000), point.y));
            } else if (const auto* text = std::get_if<QString>(&x)) {
                const auto at = std::find(categories.begin(), categories.end(), *text);
                // The index of the category is its place on the axis, so the third category is
                // drawn at 2.
                line.points.append(QPointF(static_cast<double>(at - categories.begin()), point.y));
            } else if (const auto* number = std::get_if<double>(&x)) {
                line.points.append(QPointF(*number, point.y));
            }
        }
        d.lines.push_back(std::move(line));
    }
    // The hover box's heading: the date, category or number of the point nearest the pointer.
    d.lineHeading = [model, categories](double x) -> QString {
        // The function holds its own copies of the model and the categories, because it is called
        // when the pointer moves, long after this description was built.
        switch (model.xAxisType()) {
        case ChartXAxisType::date:
            // An axis label may break onto a second line; in the hover box the heading stays on
            // one, so the space and the break become a single space.
            return model.dateLabel(static_cast<std::int64_t>(x)).replace(QStringLiteral(" \n"), QStringLiteral(" "));
        case ChartXAxisType::string: {
            // Rounds to the nearest category, so 1.98 means index 2. A negative result turns into
            // a huge unsigned number and fails the bounds test, which gives an empty heading.
            const auto index = static_cast<std::size_t>(std::llround(x));
            return index < categories.size() ? categories[index] : QString();
        }
        case ChartXAxisType::numeric: break;
        }
        return chart::valueText(x);
    };
}

// One set of values over the categories per series, and the hover box of each category.
void describeBars(const GraphCardModel& model, const std::vector<QString>& categories, chart::Description& d) {
    const bool horizontal = model.type() == ChartType::bar;
    const auto indexOf = [&categories](const ChartData& point) {
        const auto at = std::find(categories.begin(), categories.end(), point.stringValue.value_or(QString()));
        // A category that is not in the list gives categories.size(), so callers must test the
        // index before they use it.
        return static_cast<std::size_t>(at - categories.begin());
    };
    // Bar series whose points never share a category (one series per drug) stack, so each bar
    // takes the whole category instead of one slot among many.
    std::vector<int> owners(categories.size(), 0);
    for (const GraphChartSeries& series : model.series()) {
        // Makes a series count once per category, however many of its points fall there; otherwise
        // one series with two points in a category would look like two owners.
        std::vector<bool> seen(categories.size(), false);
        for (const ChartData& point : series.data) {
            const std::size_t index = indexOf(point);
            if (index < seen.size() && !seen[index]) {
                seen[index] = true;
                ++owners[index];
            }
        }
    }
    // Two series with one point each, in categories 0 and 1, give owners {1, 1} and may stack. If
    // the second also has a point in category 0, the owners are {2, 1} and the bars stay side by
    // side.
    const bool disjoint = std::all_of(owners.begin(), owners.end(), [](int owner) { return owner <= 1; });
    // Columns are never stacked, and a single series has nothing to stack with.
    d.stackBars = horizontal && disjoint && model.series().size() > 1;
    d.barWidth = model.columnWidth();
    for (const GraphChartSeries& series : model.series()) {
        // Columns carry no name; bars are named by their series.
        chart::BarSeries bars{.name = horizontal ? series.shownName() : QString(), .color = colorOf(series.color)};
        // Every category gets a value, zero where the series has no point, because the values are
        // matched to the categories by index alone.
        bars.values = QList<qreal>(static_cast<qsizetype>(categories.size()), 0);
        for (const ChartData& point : series.data) {
            const std::size_t index = indexOf(point);
            if (index < categories.size()) bars.values[static_cast<qsizetype>(index)] = point.y;
        }
        d.bars.push_back(std::move(bars));
    }
    const ColumnCorners corners = model.columnCorners();
    // Corners equal to the default leave the option unset, and the bars then draw their own square
    // ends.
    if (!horizontal && corners != ColumnCorners{}) {
        d.roundedColumns = chart::Corners{.topLeft = corners.topLeft, .topRight = corners.topRight,
                                          .bottomLeft = corners.bottomLeft, .bottomRight = corners.bottomRight};
    }
    for (const QString& category : categories) {
        // The category is the heading. A series without a point in it adds no line, so the box
        // does not list the zeros filled in above.
        QStringList lines{category};
        for (const GraphChartSeries& series : model.series()) {
            for (const ChartData& point : series.data) {
                if (point.stringValue.value_or(QString()) == category) {
                    lines << chart::valueEntry(series.shownName(), point.y);
                    break;
                }
            }
        }
        // Pushed in the order of the categories, so that the index of a box is also the position
        // of its bar.
        d.categoryHover.push_back(std::move(lines));
    }
}

// The axes, the series and the motion of a line, column or bar chart.
void describeCartesian(const GraphCardModel& model, chart::Description& d) {
    const XAxisDescription axis = model.getPrimaryXAxis();
    const std::vector<QString> categories = model.categories();
    // Infinite values and NaN are left out, since a single infinity would leave the value axis
    // without a usable end. The maximum starts at 0, so a chart with only negative values keeps 0.
    for (const GraphChartSeries& series : model.series())
        for (const ChartData& point : series.data)
            if (std::isfinite(point.y)) d.valueMax = std::max(d.valueMax, point.y);

    switch (axis.kind) {
    case XAxisKind::category:
        // Categories sit at 0, 1, 2, … with half a category of room at either end.
        for (const QString& text : categories) {
            // The number of labels so far is the position of the next one, so this line must come
            // before the label is appended: the first text gets 0, the second 1.
            d.axisValues.push_back(static_cast<double>(d.axisLabels.size()));
            d.axisLabels << text;
        }
        // Three categories span -0.5 to 2.5. With none, the upper end is held at 0.5, so the range
        // runs from -0.5 to 0.5 and still has a width.
        d.axisRange = {-0.5, std::max<double>(0.5, static_cast<double>(categories.size()) - 0.5)};
        d.labelAxis = true;
        break;
    case XAxisKind::dateTime: {
        const DateAxisTicks ticks = model.dateTicks(kMaxDateTicks);
        // The range and the ticks stay in the milliseconds of the points; only the label texts go
        // through the model's date format.
        d.axisRange = {static_cast<double>(ticks.min), static_cast<double>(ticks.max)};
        for (const std::int64_t tick : ticks.ticks) {
            // Labels and values are appended in pairs and must keep the same length, since the
            // drawing matches them by index.
            d.axisLabels << model.dateLabel(tick);
            d.axisValues.push_back(static_cast<double>(tick));
        }
        d.labelAxis = true;
        d.labelGridLines = true;
        break;
    }
    // labelAxis stays false, so the drawing uses a numeric axis and the card has no axis labels to
    // report.
    case XAxisKind::numeric: break;
    }
    // The drawing measures its labels and asks here which ones fit, so the choice can be made
    // again for another plot size. Nothing is captured, so the function can outlive this call. The
    // spans are copied because the plugin's header has a type of its own for them.
    d.thinLabels = [](const std::vector<chart::LabelSpan>& labels, double length, double gap) {
        std::vector<AxisLabelSpan> spans;
        spans.reserve(labels.size());
        for (const chart::LabelSpan& label : labels) spans.push_back({.centre = label.centre, .extent = label.extent});
        return shownAxisLabels(spans, length, gap);
    };
    d.axisLineWidth = axis.axisLineWidth;
    d.gridWidth = axis.majorGridWidth;
    if (axis.majorGridDash) d.gridDash = dashOf(*axis.majorGridDash);
    // A position on the date axis in milliseconds, like the points' x, so the line falls on the
    // points of that date.
    if (axis.highlightDate) d.highlightAt = static_cast<double>(axis.highlightDate->toEpochMicros() / 1000);
    d.highlightLine = dashOf(axis.highlightLine);

    // Held series appear only through attachPending(), which the card's timer calls. The card
    // starts that timer under the same ChartMotion test, and the two must stay in step, or the
    // chart would remain empty.
    if (ChartMotion::enabled()) {
        d.animationMs = model.animationMs().value_or(kCartesianMotionMs);
        d.holdSeries = true;
        d.columnGrowthMs = kCartesianMotionMs;
    }
    if (model.type() == ChartType::line) {
        describeLines(model, categories, d);
    } else {
        describeBars(model, categories, d);
    }
}

} // namespace HIS_LOCAL
} // namespace

// ---- header

LegendLabel::LegendLabel(const GraphCardModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("graphLegendLabel"));
    const theme::Tokens& t = theme::current();
    // The names wrap onto another line before they widen a narrow card.
    auto* row = new FlowLayout(this, t.space.md, t.space.xxs);
    row->setContentsMargins(0, 0, 0, 0);
    for (const GraphChartSeries& series : model.series()) {
        auto* item = new QWidget(this);
        auto* line = new QHBoxLayout(item);
        line->setContentsMargins(0, 0, t.space.xs, 0);
        line->setSpacing(t.space.xs);
        line->addWidget(new HIS_LOCAL::LegendSwatch(HIS_LOCAL::colorOf(series.color), item));
        auto* name = new QLabel(series.shownName(), item);
        // texts() finds the labels by this name, so the two must change together. The swatches and
        // item widgets have no such name and are passed over.
        name->setObjectName(QStringLiteral("graphLegendName"));
        name->setFont(theme::fontFor(t, t.bodyMedium));
        line->addWidget(name);
        row->addWidget(item);
    }
}

QStringList LegendLabel::texts() const {
    QStringList out;
    for (const QLabel* name : findChildren<QLabel*>(QStringLiteral("graphLegendName"))) out << name->text();
    return out;
}

// A model without options gives an empty list, so the filter has no segments to paint or tap.
ListFilter::ListFilter(const GraphCardModel& model, QWidget* parent)
    : QWidget(parent), model_(model), options_(model.options().value_or(std::vector<QString>{})) {
    setObjectName(QStringLiteral("graphListFilter"));
    setFixedSize(HIS_LOCAL::kListFilterWidth, HIS_LOCAL::kSlotHeight);
    setCursor(Qt::PointingHandCursor);
    // The owner answers a tap with a new card; its chosen segment fills in.
    if (ChartMotion::enabled() && selectedIndex() >= 0) {
        // Set before the first paint, so that the chosen segment starts empty and does not flash
        // full before the animation begins.
        fillProgress_ = 0;
        fill_ = new QVariantAnimation(this);
        fill_->setObjectName(QStringLiteral("graphListFilterFill"));
        fill_->setStartValue(0.0);
        fill_->setEndValue(1.0);
        fill_->setDuration(HIS_LOCAL::kFilterFillMs);
        connect(fill_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            // paintEvent() reads this value for both the opacity of the fill and the colour of the
            // chosen text, so one animation moves them together.
            fillProgress_ = value.toReal();
            update();
        });
        fill_->start();
    }
}

// Gives the first option the model calls selected, or -1 when there is none; callers test for that
// before they paint or animate a segment.
int ListFilter::selectedIndex() const {
    for (int i = 0; i < count(); ++i)
        if (model_.isSelectedOption(options_[i])) return i;
    return -1;
}

QRect ListFilter::segmentRect(int index) const {
    // Guards the division below when there are no options.
    if (count() == 0) return {};
    const int width = this->width() / count();
    // The last segment takes the pixels that the integer division leaves over: 170 pixels over
    // three options give 56, 56 and 58, so no gap is left at the right edge.
    return {index * width, 0, index == count() - 1 ? this->width() - index * width : width, height()};
}

// The option itself is the translation key. Only the shown text is translated; the model is always
// given the untranslated option.
QString ListFilter::segmentText(int index) const { return translate(options_[index]); }

QSize ListFilter::sizeHint() const { return {HIS_LOCAL::kListFilterWidth, HIS_LOCAL::kSlotHeight}; }

void ListFilter::paintEvent(QPaintEvent*) {
    const theme::Tokens& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the half pixel of inset keeps the whole one-pixel outline
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, 5, 5);
    const int chosen = selectedIndex();
    if (chosen >= 0) {
        p.save();
        // The fill is a plain rectangle, and the clip gives it the rounded corners when the first
        // or last segment is chosen. The restore() below lifts the clip again before the outline
        // and the texts are painted.
        p.setClipPath(outline);
        // The accent in a shade its text reads on.
        QColor fill = theme::readableFill(t, t.accent, t.onSecondary);
        // Scales the alpha rather than the width, so the fill fades in over the whole segment: at
        // progress 0.5 an opaque colour is half transparent.
        fill.setAlphaF(fill.alphaF() * static_cast<float>(fillProgress_));
        p.fillRect(segmentRect(chosen), fill);
        p.restore();
    }
    p.setPen(QPen(t.accent, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.setFont(theme::fontFor(t, t.labelSmall));
    for (int i = 0; i < count(); ++i) {
        const QRect segment = segmentRect(i);
        // A divider lies across each inner boundary, one pixel to either side, and none stands
        // before the first segment. At a height of 30 it runs from y 5 to 25.
        if (i > 0) p.fillRect(QRectF(segment.left() - 1, (height() - 20) / 2.0, 2, 20), t.accent);
        // The text changes colour in step with the fill behind it, so it is not already in the
        // final colour while the background is still bare.
        p.setPen(i == chosen ? HIS_LOCAL::blend(t.heading, t.onSecondary, fillProgress_) : t.heading);
        p.drawText(segment, Qt::AlignCenter, segmentText(i));
    }
}

void ListFilter::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            // The selection is not changed here, only reported. The owner may answer by replacing
            // the card, so nothing of this widget is used after the call.
            model_.changeFilter(options_[i]);
            return;
        }
    }
}

GraphLegend::GraphLegend(const GraphCardModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("graphHeader"));
    const theme::Tokens& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(model.title(), this);
    title_->setObjectName(QStringLiteral("graphTitle"));
    title_->setFont(theme::fontFor(t, t.titleMedium));
    row->addWidget(title_);
    row->addStretch(1);
    // A card without a header legend keeps just the title and the stretch.
    if (!model.showsHeaderLegend()) return;
    switch (model.legendType()) {
    case LegendType::label: legend_ = new LegendLabel(model, this); break;
    case LegendType::listFilter: legend_ = new ListFilter(model, this); break;
    case LegendType::dropdown: {
        // Holds the model by reference, so the model passed in must live as long as the dropdown
        // can call back. The card passes its own member for this reason.
        const auto onChanged = [&model](const std::optional<QString>& value) {
            // An empty choice leaves the filter as it was.
            if (value) model.changeFilter(*value);
        };
        auto* dropdown = new AppDropdown(model.optionItems(), onChanged,
                                         AppDropdown::Options{.selectedValue = model.selectedOption(),
                                                              .hideLabel = true,
                                                              .width = HIS_LOCAL::kDropdownWidth,
                                                              .padding = QMargins(t.space.sm, t.space.xxs,
                                                                                  t.space.sm, t.space.xxs)},
                                         nullptr, this);
        dropdown->setObjectName(QStringLiteral("graphDropdownFilter"));
        dropdown->setFixedWidth(HIS_LOCAL::kDropdownWidth);
        legend_ = dropdown;
        break;
    }
    case LegendType::date:
        // The chosen period goes nowhere: the card's owner gives it no action.
        legend_ = new AppSimpleCalendar(Clock::now(), std::nullopt, [](const DateTime&, const DateTime&) {}, this);
        legend_->setObjectName(QStringLiteral("graphDateLegend"));
        break;
    }
    // The period chooser and the dropdown keep the height their controls need; the other legends
    // fit the slot.
    if (model.legendType() != LegendType::date && model.legendType() != LegendType::dropdown)
        legend_->setMaximumHeight(HIS_LOCAL::kSlotHeight);
    row->addWidget(legend_, 0, Qt::AlignRight | Qt::AlignVCenter);
}


// ---- card

GraphCard::GraphCard(GraphCardModel model, QWidget* parent) : QWidget(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("graphCard"));
    const theme::Tokens& t = theme::current();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.lg);
    // Takes the member and not the constructor's parameter: the parameter has been moved from, and
    // it would be gone when the dropdown calls back.
    header_ = new GraphLegend(model_, content);
    column->addWidget(header_);
    pane_ = new ChartPane(content);
    pane_->setMinimumHeight(HIS_LOCAL::kChartMinimumHeight);
    // A chart legend whose items wrap is ours, beside the plot at its side.
    const std::optional<KitLegend>& kitLegend = model_.defaultLegend();
    if (kitLegend && kitLegend->overflow == KitLegendOverflow::wrap) {
        const bool side = kitLegend->position == KitLegendPosition::left || kitLegend->position == KitLegendPosition::right;
        // The box lays its items out left to right or top to bottom, so a legend at the left or
        // top must be added before the pane and one at the right or bottom after it.
        const bool first = kitLegend->position == KitLegendPosition::left || kitLegend->position == KitLegendPosition::top;
        auto* plot = new QBoxLayout(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        plot->setSpacing(t.space.sm);
        wrapLegend_ = new QWidget(content);
        wrapLegend_->setObjectName(QStringLiteral("graphWrapLegend"));
        // The layout attaches itself to its parent widget, and fillWrappingLegend() later fetches
        // it from there through layout().
        new FlowLayout(wrapLegend_, t.space.md, t.space.xs);
        // The limit makes long legends wrap downwards instead of taking width from the plot beside
        // them.
        if (side) wrapLegend_->setMaximumWidth(HIS_LOCAL::kSideLegendWidth);
        // Above or below the plot no alignment is set, so the legend can use the full width before
        // it wraps.
        const Qt::Alignment align = side ? Qt::AlignVCenter : Qt::Alignment();
        if (first) plot->addWidget(wrapLegend_, 0, align);
        // The stretch gives the spare room to the plot and none to the legend.
        plot->addWidget(pane_, 1);
        if (!first) plot->addWidget(wrapLegend_, 0, align);
        column->addLayout(plot, 1);
    } else {
        column->addWidget(pane_, 1);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppCard(content, {}, nullptr, theme::cardPadding(), this));
    // Must follow the legend block, because describe() looks at wrapLegend_ to decide whether the
    // chart shows a legend of its own. Without the plugin the pane ignores the description, but
    // describe() has still stored the axis labels.
    pane_->draw(describe());
    // Line, column and bar series arrive after a delay while the card animates.
    if (pane_->drawing() && ChartMotion::enabled() && !HIS_LOCAL::circular(model_.type())) {
        // The timer is a child of the card and goes with it, so it cannot fire after the pane is
        // gone.
        delay_ = new DelayTimer(this);
        delay_->setSingleShot(true);
        connect(delay_, &DelayTimer::timeout, this, [this] {
            // Needs no null test, since the timer is made only when there is a drawing.
            pane_->drawing()->attachPending();
            // The entries come from the drawing, which has just gained its series, so the legend
            // is built anew.
            fillWrappingLegend();
        });
        delay_->start(std::chrono::milliseconds(HIS_LOCAL::kCartesianDelayMs));
    }
    // Fills the legend straight away, which is the only filling for charts that are not held back.
    fillWrappingLegend();
}

GraphCard::~GraphCard() = default;

chart::Description GraphCard::describe() {
    const theme::Tokens& t = theme::current();
    chart::Description d;
    d.kind = HIS_LOCAL::kindOf(model_.type());
    d.margins = QMargins(t.space.m, t.space.m, t.space.m, t.space.m);
    const std::optional<KitLegend>& legend = model_.defaultLegend();
    // A wrapping legend already stands beside the plot, and with the chart's own legend shown as
    // well the entries would appear twice.
    if (legend && wrapLegend_ == nullptr) d.legend = HIS_LOCAL::sideOf(legend->position);
    if (HIS_LOCAL::circular(model_.type())) {
        if (ChartMotion::enabled()) d.animationMs = HIS_LOCAL::kCircularMotionMs;
        HIS_LOCAL::describeCircular(model_, d);
    } else {
        HIS_LOCAL::describeCartesian(model_, d);
    }
    // Kept because the drawing reports the labels it shows as indices; shownXAxisLabels() turns
    // them back into texts with this list.
    axisLabels_ = d.axisLabels;
    return d;
}

std::vector<QObject*> GraphCard::drawnSeries() const {
    return pane_->drawing() ? pane_->drawing()->drawnSeries() : std::vector<QObject*>{};
}

// Asks the drawing for its entries, whether or not its own legend is visible, so the texts are
// also found when the wrapping legend shows them.
QStringList GraphCard::kitLegendTexts() const {
    QStringList out;
    if (pane_->drawing() == nullptr) return out;
    for (const chart::LegendEntry& entry : pane_->drawing()->legendEntries()) out << entry.text;
    return out;
}

bool GraphCard::kitLegendVisible() const {
    // isVisible() would be false as long as the card itself is not on screen; isHidden() tells
    // only whether the legend was hidden.
    return (pane_->drawing() && pane_->drawing()->legendVisible()) ||
           (wrapLegend_ != nullptr && !wrapLegend_->isHidden());
}

// Can be called repeatedly: it empties the legend before it fills it. Without a wrapping legend or
// a drawing it does nothing.
void GraphCard::fillWrappingLegend() {
    if (wrapLegend_ == nullptr || pane_->drawing() == nullptr) return;
    QLayout* flow = wrapLegend_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        // takeAt() only detaches the layout item. The item does not own its widget, so both are
        // deleted, and the widget first, while the item can still give its address.
        delete item->widget();
        delete item;
    }
    const theme::Tokens& t = theme::current();
    for (const chart::LegendEntry& entry : pane_->drawing()->legendEntries()) {
        auto* item = new QWidget(wrapLegend_);
        auto* line = new QHBoxLayout(item);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(t.space.xs);
        line->addWidget(new HIS_LOCAL::LegendSwatch(entry.color, item, HIS_LOCAL::kKitSwatch));
        auto* name = new QLabel(entry.text, item);
        name->setObjectName(QStringLiteral("graphWrapLegendName"));
        name->setFont(theme::fontFor(t, t.bodySmall));
        line->addWidget(name);
        flow->addWidget(item);
    }
}

std::vector<QRectF> GraphCard::roundedColumnRects() const {
    return pane_->drawing() ? pane_->drawing()->roundedColumnRects() : std::vector<QRectF>{};
}

QStringList GraphCard::hoverTexts() const {
    return pane_->drawing() ? pane_->drawing()->hoverTexts() : QStringList{};
}

// The same constant that ChartPane::themedStyle() gives the hover box, so it does not follow the
// theme.
QColor GraphCard::hoverColor() const { return QColor::fromRgba(theme::chart::trackball); }

// Every label of the description, including those left out of the plot for want of room.
QStringList GraphCard::xAxisLabels() const { return axisLabels_; }

QStringList GraphCard::shownXAxisLabels() const {
    QStringList out;
    if (pane_->drawing() == nullptr) return out;
    // value() gives an empty text for an index outside the list, where operator[] would require a
    // valid one.
    for (const int index : pane_->drawing()->shownLabels()) out << axisLabels_.value(index);
    return out;
}

} // namespace his

#include "moc_graph_card.cpp"
