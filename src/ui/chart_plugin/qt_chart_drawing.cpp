// The chart plugin: draws a chart description with Qt Charts.

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QSplineSeries>
#include <QTextDocument>
#include <QValueAxis>
#include <QVariantAnimation>

#include "ui/common/chart/chart_backend.h"

namespace his::chart {
namespace {

// Qt takes the pie and hole sizes as shares of the plot's shorter side, both measured from the
// plot and not from each other. With a plot 200 pixels high and wider than that, the pie is 160
// across and the hole 100.
constexpr qreal kPieSize = 0.8;
constexpr qreal kHoleSize = 0.5;
constexpr qreal kExplode = 0.1;
constexpr char kHighlight[] = "graphHighlight";
constexpr qreal kLonePointMarkerSize = 8;

// A pen drawing `on` and `off` pixels, whatever its width (Qt counts dashes in pen widths).
QPen dashedPen(const QColor& color, double width, double on, double off) {
    // The pattern counts in pen widths, so 10 pixels on and 10 off at width 2 become 5 and 5. The
    // width must be above 0, since both lengths are divided by it.
    QPen pen(color, width);
    pen.setDashPattern({on / width, off / width});
    return pen;
}

// The axis keeps labels unique; equal texts (the same month of two years) differ by invisible
// marks.
QString uniqueLabel(QString text, const QStringList& taken) {
    // The line breaks are replaced before the comparison, since the taken texts already carry
    // theirs as markup. One mark is added per round, so a third "Jan" ends up with two.
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    while (taken.contains(text)) text += QChar(0x200B);
    return text;
}

// A rectangle with its own radius at each corner, each kept within half the width and height.
QPainterPath cornered(const QRectF& r, const Corners& corners) {
    // A rectangle of 20 by 6 gives a limit of 3, so a radius of 8 is cut to 3 and two corners on
    // one side cannot overlap. The rectangle must be normalized: a negative limit would break
    // std::clamp, whose lower bound is 0.
    const qreal limit = std::min(r.width(), r.height()) / 2;
    const auto clamp = [limit](double radius) { return std::clamp<qreal>(radius, 0, limit); };
    const qreal tl = clamp(corners.topLeft), tr = clamp(corners.topRight);
    const qreal bl = clamp(corners.bottomLeft), br = clamp(corners.bottomRight);
    QPainterPath path;
    // The outline runs clockwise from the top left. Qt counts angles counter-clockwise from three
    // o'clock, hence the sweeps of -90. With a radius of 0 the arc's box is empty and adds
    // nothing: the line before it has already reached the corner.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

// The hover box above the series: the trackball's vertical line (when it has one) and a box of
// texts beside its anchor, kept inside the plot.
class Callout : public QGraphicsItem {
public:
    // The chart, as parent item, owns the callout. Z value 20 puts it over the rounded columns at
    // 5, and as it accepts no mouse button, clicks pass to the slices below.
    Callout(QChart* chart, const Style& style) : QGraphicsItem(chart), chart_(chart), style_(style) {
        setZValue(20);
        setAcceptedMouseButtons(Qt::NoButton);
        setVisible(false);
    }

    void showAt(QStringList lines, QPointF anchor, std::optional<qreal> lineX) {
        prepareGeometryChange();
        lines_ = std::move(lines);
        anchor_ = anchor;
        lineX_ = lineX;
        setVisible(true);
        update();
    }
    void clear() {
        lines_.clear();
        setVisible(false);
    }
    const QStringList& lines() const { return lines_; }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), chart_->size()); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        if (lines_.isEmpty()) return;
        const QRectF plot = chart_->plotArea();
        painter->setRenderHint(QPainter::Antialiasing);
        if (lineX_) {
            painter->setPen(QPen(style_.hoverBox, 1));
            painter->drawLine(QPointF(*lineX_, plot.top()), QPointF(*lineX_, plot.bottom()));
        }
        const QFontMetricsF metrics(style_.hoverFont);
        qreal width = 0;
        for (const QString& line : lines_) width = std::max(width, metrics.horizontalAdvance(line));
        const qreal pad = style_.hoverPadding;
        const QSizeF size(width + 2 * pad, metrics.height() * lines_.size() + 2 * pad);
        // The box stands right of the anchor, centred on its height, and flips to the left where
        // it would cross the plot's edge. With the edge at 300, the anchor at 280, an offset of 10
        // and a box 60 wide, 290 + 60 is past 300, so the box starts at 210.
        QPointF at(anchor_.x() + style_.hoverOffset, anchor_.y() - size.height() / 2);
        if (at.x() + size.width() > plot.right()) at.setX(anchor_.x() - style_.hoverOffset - size.width());
        // The inner max keeps the upper bound from falling below the lower one when the box is
        // taller than the plot; the box then starts at the plot's top.
        at.setY(std::clamp(at.y(), plot.top(), std::max(plot.top(), plot.bottom() - size.height())));
        painter->setPen(Qt::NoPen);
        painter->setBrush(style_.hoverBox);
        painter->drawRoundedRect(QRectF(at, size), style_.hoverRadius, style_.hoverRadius);
        painter->setPen(style_.hoverText);
        for (int i = 0; i < lines_.size(); ++i) {
            QFont lineFont = style_.hoverFont;
            lineFont.setBold(i == 0);
            painter->setFont(lineFont);
            painter->drawText(QPointF(at.x() + pad, at.y() + pad + metrics.ascent() + metrics.height() * i), lines_[i]);
        }
    }

private:
    QChart* chart_;
    // Refers to the drawing's own style_, so a restyle shows at the next paint without being
    // passed on. That object must be assigned to, not replaced.
    const Style& style_;
    QStringList lines_;
    QPointF anchor_;
    std::optional<qreal> lineX_;
};

// Columns with rounded corners, drawn over the bar series, whose own bars are left unfilled.
// While the chart animates they grow in from the axis.
class RoundedColumns : public QGraphicsItem {
public:
    RoundedColumns(QChart* chart, QAbstractBarSeries* bars, Corners corners)
        : QGraphicsItem(chart), chart_(chart), bars_(bars), corners_(corners) {
        // Above the series but under the callout. The positions are worked out at each paint from
        // the chart's current mapping, so a changed plot area needs just a repaint.
        setZValue(5);
        setAcceptedMouseButtons(Qt::NoButton);
        QObject::connect(chart, &QChart::plotAreaChanged, chart, [this] { update(); });
    }

    void setProgress(qreal progress) {
        progress_ = progress;
        update();
    }

    // The columns as drawn, in chart coordinates, set by set.
    std::vector<QRectF> rects() const {
        std::vector<QRectF> out;
        // Walks the same columns as paint(), with the current growth applied. Values of 0 or less
        // yield no rectangle, so an index in the result need not match an index in the sets.
        forEachColumn([&out](QBarSet*, const QRectF& rect) { out.push_back(rect); });
        return out;
    }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), chart_->size()); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipRect(chart_->plotArea());
        painter->setPen(Qt::NoPen);
        forEachColumn([this, painter](QBarSet* set, const QRectF& rect) {
            // The set's brush fills nothing in the bar series but still holds the colour, which is
            // what is read here.
            painter->setBrush(set->color());
            painter->drawPath(cornered(rect, corners_));
        });
    }

private:
    QChart* chart_;
    QAbstractBarSeries* bars_;
    Corners corners_;
    qreal progress_ = 1;

    // Where the bar series places each bar: a set's share of the bar width within its category.
    template <typename Fn>
    void forEachColumn(Fn&& fn) const {
        const int sets = bars_->count();
        // A held series has no chart yet, and without one there is no mapping to place the columns
        // by.
        if (bars_->chart() == nullptr || sets == 0) return;
        const qreal width = bars_->barWidth();
        for (int s = 0; s < sets; ++s) {
            QBarSet* set = bars_->barSets()[s];
            for (int c = 0; c < set->count(); ++c) {
                const qreal value = set->at(c) * progress_;
                // Written as a negation so that NaN is skipped as well; a test for value <= 0
                // would let it through.
                if (!(value > 0)) continue;
                // Category c is centred on the number c. With a bar width of 0.8 and two sets, the
                // columns of category 3 start at 2.6 and 3.0 and are 0.4 wide.
                const qreal left = c - width / 2 + s * width / sets;
                const QPointF top = chart_->mapToPosition(QPointF(left, value), bars_);
                const QPointF bottom = chart_->mapToPosition(QPointF(left + width / sets, 0), bars_);
                fn(set, QRectF(top, bottom).normalized());
            }
        }
    }
};

// One chart, built whole in the constructor from its description; later calls attach held series
// or change the style. Series that carry the data go to drawn_, extra lines to helpers_, and the
// hover, legend and style code relies on that split. The style, callout and mouse tracking belong
// to the card look; the plain look keeps Qt's own appearance.
class ChartDrawing final : public QChartView, public Drawing {
public:
    ChartDrawing(Description description, QWidget* parent)
        : QChartView(new QChart, parent), d_(std::move(description)), style_(d_.style) {
        setObjectName(QStringLiteral("graphChart"));
        setRenderHint(QPainter::Antialiasing);
        chart()->setTitle(QString());
        // Set before the building starts, because attach() reads it to decide whether a series
        // goes on the chart or waits.
        hold_ = d_.holdSeries;
        const bool card = d_.look == Look::card;
        if (card) {
            chart()->setMargins(d_.margins);
            chart()->setBackgroundVisible(false);
            setFrameShape(QFrame::NoFrame);
            setBackgroundBrush(Qt::NoBrush);
            viewport()->setAutoFillBackground(false);
            setMouseTracking(true);
            viewport()->setMouseTracking(true);
            viewport()->installEventFilter(this);
        }
        QLegend* legend = chart()->legend();
        legend->setVisible(d_.legend.has_value());
        if (d_.legend) {
            switch (*d_.legend) {
            case LegendSide::top: legend->setAlignment(Qt::AlignTop); break;
            case LegendSide::bottom: legend->setAlignment(Qt::AlignBottom); break;
            case LegendSide::left: legend->setAlignment(Qt::AlignLeft); break;
            case LegendSide::right: legend->setAlignment(Qt::AlignRight); break;
            }
        }
        if (d_.animationMs) {
            chart()->setAnimationOptions(QChart::SeriesAnimations);
            chart()->setAnimationDuration(*d_.animationMs);
        }
        if (circular()) {
            buildCircular();
        } else {
            buildCartesian();
        }
        if (card) callout_ = new Callout(chart(), style_);
    }

    QWidget* widget() override { return this; }

    void attachPending() override {
        // Ends the hold and puts the waiting series on the chart in the order they were made.
        // Passing true lets rounded columns grow in; a second call finds nothing pending.
        hold_ = false;
        for (QAbstractSeries* series : pending_) attachNow(series, true);
        pending_.clear();
    }

    void restyle(const Style& style) override {
        style_ = style;
        restyle();
    }

    std::vector<QObject*> drawnSeries() const override { return {drawn_.begin(), drawn_.end()}; }

    std::vector<LegendEntry> legendEntries() const override {
        std::vector<LegendEntry> out;
        if (d_.kind == Kind::column) return out;
        for (QLegendMarker* marker : chart()->legend()->markers()) {
            if (std::find(helpers_.begin(), helpers_.end(), marker->series()) != helpers_.end()) continue;
            out.push_back({marker->label(), marker->brush().color()});
        }
        return out;
    }

    bool legendVisible() const override { return chart()->legend()->isVisible(); }

    std::vector<int> shownLabels() const override { return shownLabels_; }

    QStringList hoverTexts() const override {
        return callout_ != nullptr && callout_->isVisible() ? callout_->lines() : QStringList{};
    }

    std::vector<QRectF> roundedColumnRects() const override {
        return columns_ ? columns_->rects() : std::vector<QRectF>{};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter is installed for the card look alone, which also creates the callout, so
        // callout_ is set when events arrive here.
        if (watched == viewport()) {
            if (event->type() == QEvent::MouseMove) {
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                // From viewport pixels through the scene to chart coordinates. The filter runs
                // before the view passes the move to the scene, so pointer_ is already current
                // when a slice reports its hover, which comes without a position.
                pointer_ = chart()->mapFromScene(mapToScene(at));
                hover(pointer_);
            } else if (event->type() == QEvent::Leave) {
                callout_->clear();
            }
        }
        return QChartView::eventFilter(watched, event);
    }

private:
    bool circular() const { return d_.kind == Kind::pie || d_.kind == Kind::doughnut; }

    void buildCircular() {
        const bool doughnut = d_.kind == Kind::doughnut;
        const bool card = d_.look == Look::card;
        for (const PieSeries& series : d_.pies) {
            auto* pie = new QPieSeries;
            pie->setName(series.name);
            if (card) {
                pie->setPieSize(kPieSize);
                pie->setPieStartAngle(0);
                pie->setPieEndAngle(360);
            }
            if (doughnut) pie->setHoleSize(kHoleSize);
            for (const Slice& part : series.slices) {
                QPieSlice* slice = pie->append(part.label, part.value);
                slice->setLabelVisible(true);
                if (part.color) slice->setColor(*part.color);
                if (!card) continue;
                slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
                slice->setExplodeDistanceFactor(kExplode);
                QObject::connect(slice, &QPieSlice::clicked, slice, [slice] { slice->setExploded(!slice->isExploded()); });
                slice->setProperty("graphCategory", part.category);
            }
            if (card) {
                QObject::connect(pie, &QPieSeries::hovered, this,
                                 [this](QPieSlice* slice, bool state) { hoverSlice(slice, state); });
            }
            // Pies go on the chart directly instead of through attach(): they have no axes, and
            // holdSeries does not delay them.
            chart()->addSeries(pie);
            drawn_.push_back(pie);
            // The legend's texts are the description's; markers exist once attached.
            const QList<QLegendMarker*> markers = chart()->legend()->markers(pie);
            for (int i = 0; i < markers.size() && i < static_cast<int>(series.slices.size()); ++i)
                markers[i]->setLabel(series.slices[static_cast<std::size_t>(i)].legendText);
        }
        restyle();
    }

    void buildCartesian() {
        const bool horizontalBars = d_.kind == Kind::bar;
        auto* values = new QValueAxis;
        values->setObjectName(QStringLiteral("graphValueAxis"));
        // With no positive maximum the axis runs to 1, as a range from 0 to 0 has no length to
        // divide. Rounding to nice numbers may widen the range, and setMin() then fixes the base
        // at 0.
        values->setRange(0, d_.valueMax > 0 ? d_.valueMax : 1);
        values->applyNiceNumbers();
        values->setMin(0);
        values->setLabelFormat(QStringLiteral("%g"));
        values->setLineVisible(false);
        yAxis_ = values;

        if (d_.labelAxis) {
            // Our own texts on our own ticks, so that crowded ones can be left out rather than
            // shortened.
            for (const QString& label : d_.axisLabels) axisTexts_ << uniqueLabel(label, axisTexts_);
            auto* labelAxis = new QCategoryAxis;
            labelAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            labelAxis->setTruncateLabels(false);
            labelAxis->setGridLineVisible(d_.labelGridLines);
            for (int i = 0; i < axisTexts_.size(); ++i) shownLabels_.push_back(i);
            xAxis_ = labelAxis;
            placeAxisLabels();
            QObject::connect(chart(), &QChart::plotAreaChanged, this, [this] { thinAxisLabels(); });
        } else {
            auto* numericAxis = new QValueAxis;
            numericAxis->setLineVisible(false);
            numericAxis->setLabelFormat(QStringLiteral("%g"));
            xAxis_ = numericAxis;
        }
        xAxis_->setObjectName(QStringLiteral("graphXAxis"));
        xAxis_->setLineVisible(d_.axisLineWidth > 0);
        // Both axes must be on the chart before attachAxis() can use them, so they are added ahead
        // of the series.
        chart()->addAxis(xAxis_, horizontalBars ? Qt::AlignLeft : Qt::AlignBottom);
        chart()->addAxis(yAxis_, horizontalBars ? Qt::AlignBottom : Qt::AlignLeft);

        if (d_.kind == Kind::line) {
            for (const LineSeries& series : d_.lines) addLineSeries(series);
        } else {
            addBarSeries();
        }
        // The axis maximum after rounding, not valueMax, so that the line reaches the top of the
        // plot.
        if (d_.highlightAt) addHighlight(*d_.highlightAt, values->max());
        restyle();
    }

    void addLineSeries(const LineSeries& series) {
        const auto decorate = [&](QXYSeries* target) {
            if (series.markerSize) {
                target->setPointsVisible(true);
                target->setMarkerSize(*series.markerSize);
            } else if (series.points.size() == 1) {
                // A lone point draws no line: show it as a marker.
                target->setPointsVisible(true);
                target->setMarkerSize(kLonePointMarkerSize);
            }
            if (series.valueLabels) {
                target->setPointLabelsVisible(true);
                target->setPointLabelsFormat(QStringLiteral("@yPoint"));
                target->setPointLabelsColor(series.color);
            }
        };
        if (series.area) {
            auto* upper = new QLineSeries;
            upper->append(series.points);
            auto* area = new QAreaSeries(upper);
            // QAreaSeries does not take over its upper line, so the line is made its child and
            // deleted with it. Without a lower line the area is filled down to the base of the
            // plot.
            upper->setParent(area);
            area->setName(series.name);
            area->setColor(series.color);
            area->setPen(Qt::NoPen);
            attach(area, false);
            // The border runs along the top only.
            auto* border = new QLineSeries;
            border->append(series.points);
            border->setPen(QPen(series.color, 3));
            decorate(border);
            // Attached as a helper, so that drawn_ keeps one entry per described line and the
            // border adds nothing to the legend. hoverLines() needs this to match series and names
            // by index.
            attach(border, true);
            return;
        }
        QXYSeries* line = series.spline ? static_cast<QXYSeries*>(new QSplineSeries) : new QLineSeries;
        line->setName(series.name);
        line->setPen(QPen(series.color, 2));
        line->append(series.points);
        decorate(line);
        attach(line, false);
    }

    void addBarSeries() {
        const bool horizontal = d_.kind == Kind::bar;
        QAbstractBarSeries* bars = nullptr;
        if (!horizontal) {
            bars = new QBarSeries;
        } else if (d_.stackBars) {
            bars = new QHorizontalStackedBarSeries;
        } else {
            bars = new QHorizontalBarSeries;
        }
        bars->setBarWidth(d_.barWidth);
        bars->setLabelsVisible(false);
        for (const BarSeries& series : d_.bars) {
            auto* set = new QBarSet(series.name);
            set->setColor(series.color);
            set->setBorderColor(series.color);
            set->append(series.values);
            bars->append(set);
        }
        if (!horizontal && d_.roundedColumns) {
            // The bar series cannot round corners: its bars keep their colours but draw nothing,
            // and ours are drawn over them.
            for (QBarSet* set : bars->barSets()) {
                set->setBrush(QBrush(set->color(), Qt::NoBrush));
                set->setPen(QPen(set->borderColor(), 0, Qt::NoPen));
            }
            columns_ = new RoundedColumns(chart(), bars, *d_.roundedColumns);
        }
        attach(bars, false);
        if (!horizontal) {
            for (QLegendMarker* marker : chart()->legend()->markers(bars)) marker->setVisible(false);
        }
    }

    void addHighlight(double at, double yMax) {
        auto* line = new QLineSeries;
        // The name must be set before attach(), since attachNow() and restyle() look for it. Two
        // points with the same x make the vertical line.
        line->setObjectName(QLatin1String(kHighlight));
        line->append(at, 0);
        line->append(at, yMax);
        attach(line, true);
    }

    void attach(QAbstractSeries* series, bool helper) {
        (helper ? helpers_ : drawn_).push_back(series);
        if (hold_) {
            // addSeries() takes ownership later; until then the view is the parent, so a series
            // that is never attached is still deleted.
            series->setParent(this);
            pending_.push_back(series);
            return;
        }
        attachNow(series, false);
    }

    void attachNow(QAbstractSeries* series, bool held) {
        // The series has to be on the chart first: attaching axes and looking up its legend
        // markers both need that. The held flag is true when the call comes from attachPending().
        chart()->addSeries(series);
        if (xAxis_) series->attachAxis(xAxis_);
        if (yAxis_) series->attachAxis(yAxis_);
        if (std::find(helpers_.begin(), helpers_.end(), series) != helpers_.end()) {
            for (QLegendMarker* marker : chart()->legend()->markers(series)) marker->setVisible(false);
        }
        if (series->objectName() == QLatin1String(kHighlight)) restyle();
        // Qt animates its own bars, which draw nothing here, so the growth is run by hand for
        // columns that were held back. Progress is set to 0 before the start, or the columns could
        // flash at full height. Halfway through, at 0.5, a value of 40 is drawn as 20.
        if (columns_ && held && qobject_cast<QAbstractBarSeries*>(series)) {
            auto* grow = new QVariantAnimation(this);
            grow->setObjectName(QStringLiteral("graphColumnGrowth"));
            grow->setStartValue(0.0);
            grow->setEndValue(1.0);
            grow->setDuration(d_.columnGrowthMs);
            auto* columns = columns_;
            QObject::connect(grow, &QVariantAnimation::valueChanged, this,
                             [columns](const QVariant& value) { columns->setProgress(value.toReal()); });
            columns->setProgress(0);
            grow->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

    void restyle() {
        if (d_.look == Look::plain) return;
        chart()->legend()->setLabelColor(style_.legendText);
        chart()->legend()->setFont(style_.legendFont);
        if (xAxis_) {
            xAxis_->setLabelsColor(style_.axisText);
            xAxis_->setLabelsFont(style_.axisFont);
            xAxis_->setLinePen(QPen(style_.border, std::max(1.0, d_.axisLineWidth)));
            xAxis_->setGridLineVisible(d_.gridWidth > 0);
            if (d_.gridDash) {
                xAxis_->setGridLinePen(dashedPen(style_.border, d_.gridDash->width, d_.gridDash->on, d_.gridDash->off));
            } else if (d_.gridWidth > 0) {
                xAxis_->setGridLinePen(QPen(style_.border, d_.gridWidth));
            }
        }
        if (yAxis_) {
            yAxis_->setLabelsColor(style_.axisText);
            yAxis_->setLabelsFont(style_.axisFont);
            yAxis_->setGridLinePen(dashedPen(style_.border, 2, 10, 10));
        }
        for (QAbstractSeries* helper : helpers_) {
            if (helper->objectName() == QLatin1String(kHighlight)) {
                static_cast<QLineSeries*>(helper)->setPen(
                    dashedPen(style_.highlight, d_.highlightLine.width, d_.highlightLine.on, d_.highlightLine.off));
            }
        }
        for (QAbstractSeries* series : drawn_) {
            if (auto* area = qobject_cast<QAreaSeries*>(series)) {
                // From the series colour at 30 % below to the card's colour at the top.
                QColor from = area->color();
                from.setAlphaF(0.3f);
                QLinearGradient gradient(QPointF(0, 1), QPointF(0, 0));
                gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
                gradient.setColorAt(0, from);
                gradient.setColorAt(1, style_.card);
                area->setBrush(gradient);
            }
        }
        // Comes last, since a changed font changes the sizes the labels are measured at.
        thinAxisLabels();
    }

    void hover(QPointF chartPos) {
        if (circular()) return;  // slices report
        // The mapping needs a series that is on the chart. The series share both axes, so it does
        // not matter which one; while they are held back, none is found and the callout is
        // cleared.
        QAbstractSeries* attached = nullptr;
        for (QAbstractSeries* series : drawn_)
            if (series->chart() != nullptr) attached = series;
        if (attached == nullptr || !chart()->plotArea().contains(chartPos)) {
            callout_->clear();
            return;
        }
        const QPointF value = chart()->mapToValue(chartPos, attached);
        if (d_.kind == Kind::line) {
            hoverLines(value);
        } else {
            hoverBars(value);
        }
    }

    // The trackball of a line chart: the points nearest the pointer's horizontal position, one
    // line per series that has a point there.
    void hoverLines(QPointF value) {
        const auto pointsOf = [](QAbstractSeries* series) -> const QXYSeries* {
            if (series->chart() == nullptr) return nullptr;
            if (auto* area = qobject_cast<QAreaSeries*>(series)) return area->upperSeries();
            return qobject_cast<QXYSeries*>(series);
        };
        std::optional<qreal> nearest;
        for (QAbstractSeries* series : drawn_) {
            const QXYSeries* xy = pointsOf(series);
            if (xy == nullptr) continue;
            // With points at 1, 2 and 4 and the pointer at 2.9, the distances are 1.9, 0.9 and
            // 1.1, so 2 is taken. On a tie the point met first stays.
            for (const QPointF& point : xy->points())
                if (!nearest || std::abs(point.x() - value.x()) < std::abs(*nearest - value.x())) nearest = point.x();
        }
        if (!nearest) {
            callout_->clear();
            return;
        }
        QStringList lines{d_.lineHeading ? d_.lineHeading(*nearest) : valueText(*nearest)};
        for (std::size_t i = 0; i < drawn_.size() && i < d_.lines.size(); ++i) {
            const QXYSeries* xy = pointsOf(drawn_[i]);
            if (xy == nullptr) continue;
            for (const QPointF& point : xy->points()) {
                // An exact comparison works here: the value was copied from one of these points,
                // not computed.
                if (point.x() == *nearest) {
                    lines << valueEntry(d_.lines[i].name, point.y());
                    break;
                }
            }
        }
        const QPointF anchor = chart()->mapToPosition(QPointF(*nearest, value.y()), drawn_.front());
        callout_->showAt(lines, anchor, anchor.x());
    }

    // The trackball of columns and bars: the category under the pointer and each series' value
    // in it.
    void hoverBars(QPointF value) {
        const bool horizontal = d_.kind == Kind::bar;
        const qreal position = horizontal ? value.y() : value.x();
        // Categories sit on whole numbers, so rounding finds the one within half a step: 2.4 gives
        // 2 and 2.6 gives 3. The index is signed, so a position such as -0.7 becomes -1 and is
        // refused.
        const long long index = std::llround(position);
        if (index < 0 || index >= static_cast<long long>(d_.categoryHover.size())) {
            callout_->clear();
            return;
        }
        const QStringList& lines = d_.categoryHover[static_cast<std::size_t>(index)];
        if (horizontal) {
            callout_->showAt(lines, pointer_, std::nullopt);
            return;
        }
        const QPointF anchor = chart()->mapToPosition(QPointF(static_cast<qreal>(index), value.y()), drawn_.front());
        callout_->showAt(lines, anchor, anchor.x());
    }

    // The tooltip of a slice: its category and value.
    void hoverSlice(QPieSlice* slice, bool entered) {
        if (!entered) {
            callout_->clear();
            return;
        }
        callout_->showAt({slice->property("graphCategory").toString(), valueText(slice->value())}, pointer_,
                         std::nullopt);
    }

    // Hides the labels that would overlap another at the plot's current size.
    void thinAxisLabels() {
        if (axisTexts_.isEmpty() || !d_.thinLabels) return;
        const bool vertical = xAxis_->orientation() == Qt::Vertical;
        const QRectF plot = chart()->plotArea();
        const qreal length = vertical ? plot.height() : plot.width();
        const auto [min, max] = d_.axisRange;
        // Before the first layout the plot may have no size, and nothing could be placed then.
        if (!(length > 0)) return;

        // Measured as the chart's label items are: rich text in a document with a 1-pixel margin.
        QTextDocument measure;
        measure.setDocumentMargin(1);
        measure.setDefaultFont(xAxis_->labelsFont());
        std::vector<LabelSpan> spans;
        spans.reserve(static_cast<std::size_t>(axisTexts_.size()));
        for (int i = 0; i < axisTexts_.size(); ++i) {
            measure.setHtml(axisTexts_[i]);
            const QSizeF size = measure.size();
            const double at = d_.axisValues[static_cast<std::size_t>(i)];
            // With a range of -0.5 to 3.5 and a length of 400 pixels, the value 1 is centred at
            // 1.5 / 4 * 400 = 150. Along a vertical axis the labels compete in height, otherwise
            // in width.
            spans.push_back({.centre = (at - min) / (max - min) * length, .extent = vertical ? size.height() : size.width()});
        }
        // The items' own margins already part neighbours a little.
        std::vector<int> shown = d_.thinLabels(spans, length, style_.labelGap);
        // Placing labels can change the plot area, which calls this method again. Stopping at an
        // unchanged choice ends that, and shownLabels_ is stored before placing so that the nested
        // call compares with the new choice.
        if (shown == shownLabels_) return;
        shownLabels_ = std::move(shown);
        placeAxisLabels();
    }

    void placeAxisLabels() {
        // The cast holds because the callers are the code that creates the label axis and
        // thinAxisLabels(), which returns early when there are no label texts.
        auto* labelAxis = static_cast<QCategoryAxis*>(xAxis_);
        for (const QString& label : labelAxis->categoriesLabels()) labelAxis->remove(label);
        // The start has to be set while the axis has no categories. append() then ignores a label
        // whose value is not above the one before, so shownLabels_ must list the indexes by rising
        // value.
        labelAxis->setStartValue(d_.axisRange.first);
        for (const int index : shownLabels_)
            labelAxis->append(axisTexts_[index], d_.axisValues[static_cast<std::size_t>(index)]);
        labelAxis->setRange(d_.axisRange.first, d_.axisRange.second);
    }

    Description d_;
    // Must stay declared after d_, from which the constructor initialises it.
    Style style_;
    bool hold_ = false;
    // The series that carry the data, in the description's order, held ones included. For a line
    // chart, index i matches d_.lines[i].
    std::vector<QAbstractSeries*> drawn_;
    std::vector<QAbstractSeries*> helpers_;
    // Series waiting for attachPending(), owned by the view meanwhile. They are listed in drawn_
    // or helpers_ as well.
    std::vector<QAbstractSeries*> pending_;
    // The axis of categories or x values, which stands upright for horizontal bars. Both axes stay
    // null for pies and doughnuts.
    QAbstractAxis* xAxis_ = nullptr;
    QAbstractAxis* yAxis_ = nullptr;
    QStringList axisTexts_;        // the axis's labels, made unique
    std::vector<int> shownLabels_;  // the labels shown at the plot's current size
    Callout* callout_ = nullptr;
    RoundedColumns* columns_ = nullptr;
    QPointF pointer_;
};

class QtChartBackend final : public Backend {
public:
    Drawing* draw(Description description, QWidget* parent) override {
        return new ChartDrawing(std::move(description), parent);
    }
};

} // namespace
} // namespace his::chart

// C linkage keeps the symbol name plain, and default visibility exports it even from a library
// built with hidden symbols, so that it can be looked up by name. The backend is one static object
// made at the first call; the caller must not delete it.
extern "C" __attribute__((visibility("default"))) his::chart::Backend* hisChartBackend() {
    static his::chart::QtChartBackend backend;
    return &backend;
}
