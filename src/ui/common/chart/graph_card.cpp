#include "ui/common/chart/graph_card.h"

#include <algorithm>
#include <cmath>

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QPieSeries>
#include <QPieSlice>
#include <QSplineSeries>
#include <QValueAxis>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/app/chart/axis_label_step.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/flow_layout.h"
#include "ui/theme/chart_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kSlotHeight = 30;
constexpr int kListFilterWidth = 170;
constexpr int kDropdownWidth = 160;
constexpr int kCartesianMotionMs = 4500;
constexpr int kCartesianDelayMs = 1000;
constexpr int kCircularMotionMs = 1500;
constexpr qreal kExplode = 0.1;
constexpr int kMaxDateTicks = 8;
constexpr int kFilterFillMs = 200;
constexpr int kSideLegendWidth = 200;
constexpr int kKitSwatch = 10;

QColor colorOf(std::uint32_t argb) { return QColor::fromRgba(argb); }

QColor blend(const QColor& from, const QColor& to, qreal progress) {
    const auto mix = [progress](float a, float b) { return a + (b - a) * static_cast<float>(progress); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

// A pen drawing `on` and `off` pixels, whatever its width (Qt counts dashes in pen widths).
QPen dashedPen(const QColor& color, double width, double on, double off) {
    QPen pen(color, width);
    pen.setDashPattern({on / width, off / width});
    return pen;
}

// The axis keeps labels unique; equal texts (the same month of two years) differ by invisible
// marks.
QString uniqueLabel(QString text, const QStringList& taken) {
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    while (taken.contains(text)) text += QChar(0x200B);
    return text;
}

QString shownLabel(QString text) {
    text.remove(QChar(0x200B));
    text.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    return text;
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
        p.drawRoundedRect(rect(), 5, 5);
    }

private:
    QColor color_;
};

QString valueText(double value) { return QString::number(value, 'g', 12); }

// "Male: 12", or the value alone for an unnamed series.
QString valueEntry(const QString& name, double value) {
    return name.isEmpty() ? valueText(value) : name + QStringLiteral(": ") + valueText(value);
}

// A rectangle with its own radius at each corner, each kept within half the width and height.
QPainterPath cornered(const QRectF& r, const ColumnCorners& corners) {
    const qreal limit = std::min(r.width(), r.height()) / 2;
    const auto clamp = [limit](double radius) { return std::clamp<qreal>(radius, 0, limit); };
    const qreal tl = clamp(corners.topLeft), tr = clamp(corners.topRight);
    const qreal bl = clamp(corners.bottomLeft), br = clamp(corners.bottomRight);
    QPainterPath path;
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

} // namespace HIS_LOCAL
} // namespace

namespace chart_detail {

// The hover box above the series: the trackball's vertical line (when it has one) and a box of
// texts beside its anchor, kept inside the plot.
class ChartCallout : public QGraphicsItem {
public:
    explicit ChartCallout(QChart* chart) : QGraphicsItem(chart), chart_(chart) {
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
    static QColor color() { return QColor::fromRgba(theme::chart::trackball); }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), chart_->size()); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        if (lines_.isEmpty()) return;
        const theme::Tokens& t = theme::current();
        const QRectF plot = chart_->plotArea();
        painter->setRenderHint(QPainter::Antialiasing);
        if (lineX_) {
            painter->setPen(QPen(color(), 1));
            painter->drawLine(QPointF(*lineX_, plot.top()), QPointF(*lineX_, plot.bottom()));
        }
        const QFont font = theme::fontFor(t, t.bodySmall);
        const QFontMetricsF metrics(font);
        qreal width = 0;
        for (const QString& line : lines_) width = std::max(width, metrics.horizontalAdvance(line));
        const qreal pad = t.space.sm;
        const QSizeF size(width + 2 * pad, metrics.height() * lines_.size() + 2 * pad);
        QPointF at(anchor_.x() + t.space.md, anchor_.y() - size.height() / 2);
        if (at.x() + size.width() > plot.right()) at.setX(anchor_.x() - t.space.md - size.width());
        at.setY(std::clamp(at.y(), plot.top(), std::max(plot.top(), plot.bottom() - size.height())));
        painter->setPen(Qt::NoPen);
        painter->setBrush(color());
        painter->drawRoundedRect(QRectF(at, size), t.radius.sm, t.radius.sm);
        painter->setPen(t.onPrimary);
        for (int i = 0; i < lines_.size(); ++i) {
            QFont lineFont = font;
            lineFont.setBold(i == 0);
            painter->setFont(lineFont);
            painter->drawText(QPointF(at.x() + pad, at.y() + pad + metrics.ascent() + metrics.height() * i), lines_[i]);
        }
    }

private:
    QChart* chart_;
    QStringList lines_;
    QPointF anchor_;
    std::optional<qreal> lineX_;
};

// Columns with rounded corners, drawn over the bar series, whose own bars are left unfilled.
// While the card animates they grow in from the axis.
class RoundedColumns : public QGraphicsItem {
public:
    RoundedColumns(QChart* chart, QAbstractBarSeries* bars, ColumnCorners corners)
        : QGraphicsItem(chart), chart_(chart), bars_(bars), corners_(corners) {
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
        forEachColumn([&out](QBarSet*, const QRectF& rect) { out.push_back(rect); });
        return out;
    }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), chart_->size()); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipRect(chart_->plotArea());
        painter->setPen(Qt::NoPen);
        forEachColumn([this, painter](QBarSet* set, const QRectF& rect) {
            painter->setBrush(set->color());
            painter->drawPath(HIS_LOCAL::cornered(rect, corners_));
        });
    }

private:
    QChart* chart_;
    QAbstractBarSeries* bars_;
    ColumnCorners corners_;
    qreal progress_ = 1;

    // Where the bar series places each bar: a set's share of the bar width within its category.
    template <typename Fn>
    void forEachColumn(Fn&& fn) const {
        const int sets = bars_->count();
        if (bars_->chart() == nullptr || sets == 0) return;
        const qreal width = bars_->barWidth();
        for (int s = 0; s < sets; ++s) {
            QBarSet* set = bars_->barSets()[s];
            for (int c = 0; c < set->count(); ++c) {
                const qreal value = set->at(c) * progress_;
                if (!(value > 0)) continue;
                const qreal left = c - width / 2 + s * width / sets;
                const QPointF top = chart_->mapToPosition(QPointF(left, value), bars_);
                const QPointF bottom = chart_->mapToPosition(QPointF(left + width / sets, 0), bars_);
                fn(set, QRectF(top, bottom).normalized());
            }
        }
    }
};

} // namespace chart_detail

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

ListFilter::ListFilter(const GraphCardModel& model, QWidget* parent)
    : QWidget(parent), model_(model), options_(model.options().value_or(std::vector<QString>{})) {
    setObjectName(QStringLiteral("graphListFilter"));
    setFixedSize(HIS_LOCAL::kListFilterWidth, HIS_LOCAL::kSlotHeight);
    setCursor(Qt::PointingHandCursor);
    // The owner answers a tap with a new card; its chosen segment fills in.
    if (ChartMotion::enabled() && selectedIndex() >= 0) {
        fillProgress_ = 0;
        fill_ = new QVariantAnimation(this);
        fill_->setObjectName(QStringLiteral("graphListFilterFill"));
        fill_->setStartValue(0.0);
        fill_->setEndValue(1.0);
        fill_->setDuration(HIS_LOCAL::kFilterFillMs);
        connect(fill_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            fillProgress_ = value.toReal();
            update();
        });
        fill_->start();
    }
}

int ListFilter::selectedIndex() const {
    for (int i = 0; i < count(); ++i)
        if (model_.isSelectedOption(options_[i])) return i;
    return -1;
}

QRect ListFilter::segmentRect(int index) const {
    if (count() == 0) return {};
    const int width = this->width() / count();
    return {index * width, 0, index == count() - 1 ? this->width() - index * width : width, height()};
}

QString ListFilter::segmentText(int index) const { return translate(options_[index]); }

QSize ListFilter::sizeHint() const { return {HIS_LOCAL::kListFilterWidth, HIS_LOCAL::kSlotHeight}; }

void ListFilter::paintEvent(QPaintEvent*) {
    const theme::Tokens& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, 5, 5);
    const int chosen = selectedIndex();
    if (chosen >= 0) {
        p.save();
        p.setClipPath(outline);
        QColor fill = t.accent;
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
        if (i > 0) p.fillRect(QRectF(segment.left() - 1, (height() - 20) / 2.0, 2, 20), t.accent);
        p.setPen(i == chosen ? HIS_LOCAL::blend(t.heading, t.onSecondary, fillProgress_) : t.heading);
        p.drawText(segment, Qt::AlignCenter, segmentText(i));
    }
}

void ListFilter::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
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
    if (!model.showsHeaderLegend()) return;
    switch (model.legendType()) {
    case LegendType::label: legend_ = new LegendLabel(model, this); break;
    case LegendType::listFilter: legend_ = new ListFilter(model, this); break;
    case LegendType::dropdown: {
        const auto onChanged = [&model](const std::optional<QString>& value) {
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
    // The period chooser keeps the height its buttons need; the other legends fit the slot.
    if (model.legendType() != LegendType::date) legend_->setMaximumHeight(HIS_LOCAL::kSlotHeight);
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
    header_ = new GraphLegend(model_, content);
    column->addWidget(header_);
    auto* chart = new QChart;
    chart->setMargins(QMargins(t.space.m, t.space.m, t.space.m, t.space.m));
    chart->setBackgroundVisible(false);
    chart->setTitle(QString());
    view_ = new QChartView(chart, content);
    view_->setObjectName(QStringLiteral("graphChart"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(220);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setBackgroundBrush(Qt::NoBrush);
    view_->viewport()->setAutoFillBackground(false);
    view_->setMouseTracking(true);
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
    // A chart legend whose items wrap is ours, beside the plot at its side.
    const std::optional<KitLegend>& kitLegend = model_.defaultLegend();
    if (kitLegend && kitLegend->overflow == KitLegendOverflow::wrap) {
        const bool side = kitLegend->position == KitLegendPosition::left || kitLegend->position == KitLegendPosition::right;
        const bool first = kitLegend->position == KitLegendPosition::left || kitLegend->position == KitLegendPosition::top;
        auto* plot = new QBoxLayout(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        plot->setSpacing(t.space.sm);
        wrapLegend_ = new QWidget(content);
        wrapLegend_->setObjectName(QStringLiteral("graphWrapLegend"));
        new FlowLayout(wrapLegend_, t.space.md, t.space.xs);
        if (side) wrapLegend_->setMaximumWidth(HIS_LOCAL::kSideLegendWidth);
        const Qt::Alignment align = side ? Qt::AlignVCenter : Qt::Alignment();
        if (first) plot->addWidget(wrapLegend_, 0, align);
        plot->addWidget(view_, 1);
        if (!first) plot->addWidget(wrapLegend_, 0, align);
        column->addLayout(plot, 1);
    } else {
        column->addWidget(view_, 1);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppCard(content, {}, nullptr, theme::cardPadding(), this));
    buildChart();
    callout_ = new chart_detail::ChartCallout(chart);
    fillWrappingLegend();
    theme::follow(this, [this] { restyle(); });
}

GraphCard::~GraphCard() = default;

QChart* GraphCard::chart() const { return view_->chart(); }

void GraphCard::buildChart() {
    const std::optional<KitLegend>& legend = model_.defaultLegend();
    QLegend* kitLegend = chart()->legend();
    kitLegend->setVisible(legend.has_value() && wrapLegend_ == nullptr);
    if (legend) {
        switch (legend->position) {
        case KitLegendPosition::top: kitLegend->setAlignment(Qt::AlignTop); break;
        case KitLegendPosition::bottom: kitLegend->setAlignment(Qt::AlignBottom); break;
        case KitLegendPosition::left: kitLegend->setAlignment(Qt::AlignLeft); break;
        case KitLegendPosition::right: kitLegend->setAlignment(Qt::AlignRight); break;
        }
    }
    if (model_.type() == ChartType::pie || model_.type() == ChartType::doughnut) {
        buildCircular();
    } else {
        buildCartesian();
    }
}

void GraphCard::buildCircular() {
    const bool doughnut = model_.type() == ChartType::doughnut;
    if (ChartMotion::enabled()) {
        chart()->setAnimationOptions(QChart::SeriesAnimations);
        chart()->setAnimationDuration(HIS_LOCAL::kCircularMotionMs);
    }
    for (const GraphChartSeries& series : model_.series()) {
        auto* pie = new QPieSeries;
        pie->setName(series.shownName());
        pie->setPieSize(0.8);
        pie->setPieStartAngle(0);
        pie->setPieEndAngle(360);
        if (doughnut) pie->setHoleSize(0.5);
        for (const ChartData& point : series.data) {
            auto* slice = pie->append(doughnut ? QString::number(point.y) : point.stringValue.value_or(QString()), point.y);
            slice->setLabelVisible(true);
            slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            slice->setExplodeDistanceFactor(HIS_LOCAL::kExplode);
            if (!doughnut && point.color) slice->setColor(HIS_LOCAL::colorOf(*point.color));
            connect(slice, &QPieSlice::clicked, slice, [slice] { slice->setExploded(!slice->isExploded()); });
            slice->setProperty("graphCategory", point.stringValue.value_or(QString()));
        }
        connect(pie, &QPieSeries::hovered, this, [this](QPieSlice* slice, bool state) { hoverSlice(slice, state); });
        chart()->addSeries(pie);
        drawn_.push_back(pie);
        // The legend lists "name 12.0" while the slice shows its name; markers exist once attached.
        const QList<QLegendMarker*> markers = chart()->legend()->markers(pie);
        for (int i = 0; i < markers.size() && i < static_cast<int>(series.data.size()); ++i) {
            markers[i]->setLabel(sliceCategory(series.data[static_cast<std::size_t>(i)]));
        }
    }
}

void GraphCard::buildCartesian() {
    const XAxisDescription axis = model_.getPrimaryXAxis();
    const std::vector<QString> categories = model_.categories();
    const bool horizontalBars = model_.type() == ChartType::bar;

    double yMax = 0;
    for (const GraphChartSeries& series : model_.series())
        for (const ChartData& point : series.data)
            if (std::isfinite(point.y)) yMax = std::max(yMax, point.y);

    auto* values = new QValueAxis;
    values->setObjectName(QStringLiteral("graphValueAxis"));
    values->setRange(0, yMax > 0 ? yMax : 1);
    values->applyNiceNumbers();
    values->setMin(0);
    values->setLabelFormat(QStringLiteral("%g"));
    values->setLineVisible(false);
    yAxis_ = values;

    switch (axis.kind) {
    case XAxisKind::category: {
        // Categories sit at 0, 1, 2, … with half a category of room at either end.
        for (const QString& text : categories) {
            axisTexts_ << HIS_LOCAL::uniqueLabel(text, axisTexts_);
            axisValues_.push_back(static_cast<double>(axisValues_.size()));
        }
        axisRange_ = {-0.5, std::max<double>(0.5, static_cast<double>(categories.size()) - 0.5)};
        break;
    }
    case XAxisKind::dateTime: {
        const DateAxisTicks ticks = model_.dateTicks(HIS_LOCAL::kMaxDateTicks);
        axisRange_ = {static_cast<double>(ticks.min), static_cast<double>(ticks.max)};
        for (const std::int64_t tick : ticks.ticks) {
            axisTexts_ << HIS_LOCAL::uniqueLabel(model_.dateLabel(tick), axisTexts_);
            axisValues_.push_back(static_cast<double>(tick));
        }
        break;
    }
    case XAxisKind::numeric: {
        auto* numericAxis = new QValueAxis;
        numericAxis->setLineVisible(false);
        numericAxis->setLabelFormat(QStringLiteral("%g"));
        xAxis_ = numericAxis;
        break;
    }
    }
    if (xAxis_ == nullptr) {
        // Category and date labels are our own texts on our own ticks, so that crowded ones can
        // be left out rather than shortened.
        auto* labelAxis = new QCategoryAxis;
        labelAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        labelAxis->setTruncateLabels(false);
        labelAxis->setGridLineVisible(axis.kind != XAxisKind::category);
        for (int i = 0; i < axisTexts_.size(); ++i) shownLabels_.push_back(i);
        xAxis_ = labelAxis;
        placeAxisLabels();
        connect(chart(), &QChart::plotAreaChanged, this, [this] { thinAxisLabels(); });
    }
    xAxis_->setObjectName(QStringLiteral("graphXAxis"));
    xAxis_->setLineVisible(axis.axisLineWidth > 0);
    chart()->addAxis(xAxis_, horizontalBars ? Qt::AlignLeft : Qt::AlignBottom);
    chart()->addAxis(yAxis_, horizontalBars ? Qt::AlignBottom : Qt::AlignLeft);

    if (ChartMotion::enabled()) {
        chart()->setAnimationOptions(QChart::SeriesAnimations);
        chart()->setAnimationDuration(model_.animationMs().value_or(HIS_LOCAL::kCartesianMotionMs));
        delay_ = new DelayTimer(this);
        delay_->setSingleShot(true);
        connect(delay_, &DelayTimer::timeout, this, [this] {
            for (QAbstractSeries* series : pending_) attachNow(series);
            pending_.clear();
            fillWrappingLegend();
        });
        delay_->start(std::chrono::milliseconds(HIS_LOCAL::kCartesianDelayMs));
    }

    if (model_.type() == ChartType::line) {
        for (const GraphChartSeries& series : model_.series()) addLineSeries(series, categories);
    } else {
        addBarSeries(categories);
    }
    if (axis.highlightDate) addHighlight(values->max());
    restyle();
}

void GraphCard::addLineSeries(const GraphChartSeries& series, const std::vector<QString>& categories) {
    const QColor color = HIS_LOCAL::colorOf(series.color);
    const auto fill = [&](QXYSeries* target) {
        for (const ChartData& point : series.data) {
            const ChartXValue x = model_.chartXValue(point);
            if (const auto* date = std::get_if<DateTime>(&x)) {
                target->append(static_cast<double>(date->toEpochMicros() / 1000), point.y);
            } else if (const auto* text = std::get_if<QString>(&x)) {
                const auto at = std::find(categories.begin(), categories.end(), *text);
                target->append(static_cast<double>(at - categories.begin()), point.y);
            } else if (const auto* number = std::get_if<double>(&x)) {
                target->append(*number, point.y);
            }
        }
    };
    const auto decorate = [&](QXYSeries* target) {
        if (series.markerSettings) {
            target->setPointsVisible(true);
            target->setMarkerSize(series.markerSettings->width);
        }
        if (series.showDataLabel) {
            target->setPointLabelsVisible(true);
            target->setPointLabelsFormat(QStringLiteral("@yPoint"));
            target->setPointLabelsColor(color);
        }
    };

    if (series.isArea) {
        auto* upper = new QLineSeries;
        fill(upper);
        auto* area = new QAreaSeries(upper);
        upper->setParent(area);
        area->setName(series.shownName());
        area->setColor(color);
        area->setPen(Qt::NoPen);
        attach(area, false);
        // The border runs along the top only.
        auto* border = new QLineSeries;
        fill(border);
        border->setPen(QPen(color, 3));
        decorate(border);
        attach(border, true);
        return;
    }
    QXYSeries* line = series.isSpline ? static_cast<QXYSeries*>(new QSplineSeries) : new QLineSeries;
    line->setName(series.shownName());
    line->setPen(QPen(color, 2));
    fill(line);
    decorate(line);
    attach(line, false);
}

void GraphCard::addBarSeries(const std::vector<QString>& categories) {
    const bool horizontal = model_.type() == ChartType::bar;
    // Bar series whose points never share a category (one series per drug) stack, so each bar
    // takes the whole category instead of one slot among many.
    bool disjoint = true;
    std::vector<int> owners(categories.size(), 0);
    for (const GraphChartSeries& series : model_.series()) {
        std::vector<bool> seen(categories.size(), false);
        for (const ChartData& point : series.data) {
            const auto at = std::find(categories.begin(), categories.end(), point.stringValue.value_or(QString()));
            const auto index = static_cast<std::size_t>(at - categories.begin());
            if (index < seen.size() && !seen[index]) {
                seen[index] = true;
                ++owners[index];
            }
        }
    }
    for (const int owner : owners) disjoint = disjoint && owner <= 1;

    QAbstractBarSeries* bars = nullptr;
    if (!horizontal) {
        bars = new QBarSeries;
    } else if (disjoint && model_.series().size() > 1) {
        bars = new QHorizontalStackedBarSeries;
    } else {
        bars = new QHorizontalBarSeries;
    }
    bars->setBarWidth(model_.columnWidth());
    bars->setLabelsVisible(false);
    for (const GraphChartSeries& series : model_.series()) {
        // Columns carry no name; bars are named by their series.
        auto* set = new QBarSet(horizontal ? series.shownName() : QString());
        set->setColor(HIS_LOCAL::colorOf(series.color));
        set->setBorderColor(HIS_LOCAL::colorOf(series.color));
        QList<qreal> values(static_cast<qsizetype>(categories.size()), 0);
        for (const ChartData& point : series.data) {
            const auto at = std::find(categories.begin(), categories.end(), point.stringValue.value_or(QString()));
            if (at != categories.end()) values[at - categories.begin()] = point.y;
        }
        set->append(values);
        bars->append(set);
    }
    const ColumnCorners corners = model_.columnCorners();
    if (!horizontal && corners != ColumnCorners{}) {
        // The bar series cannot round corners: its bars keep their colours but draw nothing, and
        // ours are drawn over them.
        for (QBarSet* set : bars->barSets()) {
            set->setBrush(QBrush(set->color(), Qt::NoBrush));
            set->setPen(QPen(set->borderColor(), 0, Qt::NoPen));
        }
        columns_ = new chart_detail::RoundedColumns(chart(), bars, corners);
    }
    attach(bars, false);
    if (!horizontal) {
        for (QLegendMarker* marker : chart()->legend()->markers(bars)) marker->setVisible(false);
    }
}

void GraphCard::addHighlight(double yMax) {
    const XAxisDescription axis = model_.getPrimaryXAxis();
    auto* line = new QLineSeries;
    line->setObjectName(QStringLiteral("graphHighlight"));
    const double at = static_cast<double>(axis.highlightDate->toEpochMicros() / 1000);
    line->append(at, 0);
    line->append(at, yMax);
    attach(line, true);
}

void GraphCard::attach(QAbstractSeries* series, bool helper) {
    (helper ? helpers_ : drawn_).push_back(series);
    if (delay_ && delay_->isActive()) {
        series->setParent(this);
        pending_.push_back(series);
        return;
    }
    attachNow(series);
}

void GraphCard::attachNow(QAbstractSeries* series) {
    chart()->addSeries(series);
    if (xAxis_) series->attachAxis(xAxis_);
    if (yAxis_) series->attachAxis(yAxis_);
    if (std::find(helpers_.begin(), helpers_.end(), series) != helpers_.end()) {
        for (QLegendMarker* marker : chart()->legend()->markers(series)) marker->setVisible(false);
    }
    if (series->objectName() == QLatin1String("graphHighlight")) restyle();
    if (columns_ && delay_ && qobject_cast<QAbstractBarSeries*>(series)) {
        auto* grow = new QVariantAnimation(this);
        grow->setObjectName(QStringLiteral("graphColumnGrowth"));
        grow->setStartValue(0.0);
        grow->setEndValue(1.0);
        grow->setDuration(HIS_LOCAL::kCartesianMotionMs);
        auto* columns = columns_;
        connect(grow, &QVariantAnimation::valueChanged, this,
                [columns](const QVariant& value) { columns->setProgress(value.toReal()); });
        columns->setProgress(0);
        grow->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void GraphCard::restyle() {
    const theme::Tokens& t = theme::current();
    chart()->legend()->setLabelColor(t.text);
    chart()->legend()->setFont(theme::fontFor(t, t.bodySmall));
    const XAxisDescription axis = model_.getPrimaryXAxis();
    if (xAxis_) {
        xAxis_->setLabelsColor(t.mutedText);
        xAxis_->setLabelsFont(theme::fontFor(t, t.labelSmall));
        xAxis_->setLinePen(QPen(t.border, std::max(1.0, axis.axisLineWidth)));
        xAxis_->setGridLineVisible(axis.majorGridWidth > 0);
        if (axis.majorGridDash) {
            xAxis_->setGridLinePen(HIS_LOCAL::dashedPen(t.border, axis.majorGridDash->width, axis.majorGridDash->dashOn,
                                                        axis.majorGridDash->dashOff));
        } else if (axis.majorGridWidth > 0) {
            xAxis_->setGridLinePen(QPen(t.border, axis.majorGridWidth));
        }
    }
    if (yAxis_) {
        yAxis_->setLabelsColor(t.mutedText);
        yAxis_->setLabelsFont(theme::fontFor(t, t.labelSmall));
        yAxis_->setGridLinePen(HIS_LOCAL::dashedPen(t.border, 2, 10, 10));
    }
    for (QAbstractSeries* helper : helpers_) {
        if (helper->objectName() == QLatin1String("graphHighlight")) {
            static_cast<QLineSeries*>(helper)->setPen(HIS_LOCAL::dashedPen(
                t.inputError, axis.highlightLine.width, axis.highlightLine.dashOn, axis.highlightLine.dashOff));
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
            gradient.setColorAt(1, t.card);
            area->setBrush(gradient);
        }
    }
    thinAxisLabels();
}

QList<QLegendMarker*> GraphCard::seriesMarkers() const {
    QList<QLegendMarker*> out;
    if (model_.type() == ChartType::column) return out;
    for (QLegendMarker* marker : chart()->legend()->markers()) {
        const bool helper = std::find(helpers_.begin(), helpers_.end(), marker->series()) != helpers_.end();
        if (!helper) out << marker;
    }
    return out;
}

QStringList GraphCard::kitLegendTexts() const {
    QStringList out;
    for (const QLegendMarker* marker : seriesMarkers()) out << marker->label();
    return out;
}

bool GraphCard::kitLegendVisible() const {
    return chart()->legend()->isVisible() || (wrapLegend_ != nullptr && !wrapLegend_->isHidden());
}

void GraphCard::fillWrappingLegend() {
    if (wrapLegend_ == nullptr) return;
    QLayout* flow = wrapLegend_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const theme::Tokens& t = theme::current();
    for (QLegendMarker* marker : seriesMarkers()) {
        auto* item = new QWidget(wrapLegend_);
        auto* line = new QHBoxLayout(item);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(t.space.xs);
        line->addWidget(new HIS_LOCAL::LegendSwatch(marker->brush().color(), item, HIS_LOCAL::kKitSwatch));
        auto* name = new QLabel(marker->label(), item);
        name->setObjectName(QStringLiteral("graphWrapLegendName"));
        name->setFont(theme::fontFor(t, t.bodySmall));
        line->addWidget(name);
        flow->addWidget(item);
    }
}

std::vector<QRectF> GraphCard::roundedColumnRects() const {
    return columns_ ? columns_->rects() : std::vector<QRectF>{};
}

QStringList GraphCard::hoverTexts() const { return callout_->isVisible() ? callout_->lines() : QStringList{}; }

QColor GraphCard::hoverColor() const { return chart_detail::ChartCallout::color(); }

bool GraphCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            pointer_ = chart()->mapFromScene(view_->mapToScene(at));
            hover(pointer_);
        } else if (event->type() == QEvent::Leave) {
            callout_->clear();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GraphCard::hover(QPointF chartPos) {
    if (model_.type() == ChartType::pie || model_.type() == ChartType::doughnut) return;  // slices report
    QAbstractSeries* attached = nullptr;
    for (QAbstractSeries* series : drawn_)
        if (series->chart() != nullptr) attached = series;
    if (attached == nullptr || !chart()->plotArea().contains(chartPos)) {
        callout_->clear();
        return;
    }
    const QPointF value = chart()->mapToValue(chartPos, attached);
    if (model_.type() == ChartType::line) {
        hoverLines(value);
    } else {
        hoverBars(value);
    }
}

// The trackball of a line chart: the points nearest the pointer's horizontal position, one line
// per series that has a point there.
void GraphCard::hoverLines(QPointF value) {
    const auto pointsOf = [](QAbstractSeries* series) -> const QXYSeries* {
        if (series->chart() == nullptr) return nullptr;
        if (auto* area = qobject_cast<QAreaSeries*>(series)) return area->upperSeries();
        return qobject_cast<QXYSeries*>(series);
    };
    std::optional<qreal> nearest;
    for (QAbstractSeries* series : drawn_) {
        const QXYSeries* xy = pointsOf(series);
        if (xy == nullptr) continue;
        for (const QPointF& point : xy->points())
            if (!nearest || std::abs(point.x() - value.x()) < std::abs(*nearest - value.x())) nearest = point.x();
    }
    if (!nearest) {
        callout_->clear();
        return;
    }
    QString heading;
    const std::vector<QString> categories = model_.categories();
    switch (model_.xAxisType()) {
    case ChartXAxisType::date:
        heading = model_.dateLabel(static_cast<std::int64_t>(*nearest)).replace(QStringLiteral(" \n"), QStringLiteral(" "));
        break;
    case ChartXAxisType::string: {
        const auto index = static_cast<std::size_t>(std::llround(*nearest));
        heading = index < categories.size() ? categories[index] : QString();
        break;
    }
    case ChartXAxisType::numeric: heading = HIS_LOCAL::valueText(*nearest); break;
    }
    QStringList lines{heading};
    for (std::size_t i = 0; i < drawn_.size() && i < model_.series().size(); ++i) {
        const QXYSeries* xy = pointsOf(drawn_[i]);
        if (xy == nullptr) continue;
        for (const QPointF& point : xy->points()) {
            if (point.x() == *nearest) {
                lines << HIS_LOCAL::valueEntry(model_.series()[i].shownName(), point.y());
                break;
            }
        }
    }
    const QPointF anchor = chart()->mapToPosition(QPointF(*nearest, value.y()), drawn_.front());
    callout_->showAt(lines, anchor, anchor.x());
}

// The trackball of columns and bars: the category under the pointer and each series' value in it.
void GraphCard::hoverBars(QPointF value) {
    const bool horizontal = model_.type() == ChartType::bar;
    const std::vector<QString> categories = model_.categories();
    const qreal position = horizontal ? value.y() : value.x();
    const long long index = std::llround(position);
    if (index < 0 || index >= static_cast<long long>(categories.size())) {
        callout_->clear();
        return;
    }
    const QString& category = categories[static_cast<std::size_t>(index)];
    QStringList lines{category};
    for (const GraphChartSeries& series : model_.series()) {
        for (const ChartData& point : series.data) {
            if (point.stringValue.value_or(QString()) == category) {
                lines << HIS_LOCAL::valueEntry(series.shownName(), point.y);
                break;
            }
        }
    }
    if (horizontal) {
        callout_->showAt(lines, pointer_, std::nullopt);
        return;
    }
    const QPointF anchor = chart()->mapToPosition(QPointF(static_cast<qreal>(index), value.y()), drawn_.front());
    callout_->showAt(lines, anchor, anchor.x());
}

// The tooltip of a slice: its category and value.
void GraphCard::hoverSlice(QPieSlice* slice, bool entered) {
    if (!entered) {
        callout_->clear();
        return;
    }
    callout_->showAt({slice->property("graphCategory").toString(), HIS_LOCAL::valueText(slice->value())}, pointer_,
                     std::nullopt);
}

QStringList GraphCard::xAxisLabels() const {
    QStringList out;
    for (const QString& label : axisTexts_) out << HIS_LOCAL::shownLabel(label);
    return out;
}

QStringList GraphCard::shownXAxisLabels() const {
    QStringList out;
    for (const int index : shownLabels_) out << HIS_LOCAL::shownLabel(axisTexts_[index]);
    return out;
}

void GraphCard::thinAxisLabels() {
    if (axisTexts_.isEmpty()) return;
    const bool vertical = xAxis_->orientation() == Qt::Vertical;
    const QRectF plot = chart()->plotArea();
    const qreal length = vertical ? plot.height() : plot.width();
    const auto [min, max] = axisRange_;
    if (!(length > 0)) return;

    // Measured as the chart's label items are: rich text in a document with a 1-pixel margin.
    QTextDocument measure;
    measure.setDocumentMargin(1);
    measure.setDefaultFont(xAxis_->labelsFont());
    std::vector<AxisLabelSpan> spans;
    spans.reserve(static_cast<std::size_t>(axisTexts_.size()));
    for (int i = 0; i < axisTexts_.size(); ++i) {
        measure.setHtml(axisTexts_[i]);
        const QSizeF size = measure.size();
        const double value = axisValues_[static_cast<std::size_t>(i)];
        spans.push_back({.centre = (value - min) / (max - min) * length, .extent = vertical ? size.height() : size.width()});
    }
    // The items' own margins already part neighbours a little.
    std::vector<int> shown = shownAxisLabels(spans, length, theme::current().space.xs);
    if (shown == shownLabels_) return;
    shownLabels_ = std::move(shown);
    placeAxisLabels();
}

void GraphCard::placeAxisLabels() {
    auto* labelAxis = static_cast<QCategoryAxis*>(xAxis_);
    for (const QString& label : labelAxis->categoriesLabels()) labelAxis->remove(label);
    labelAxis->setStartValue(axisRange_.first);
    for (const int index : shownLabels_)
        labelAxis->append(axisTexts_[index], axisValues_[static_cast<std::size_t>(index)]);
    labelAxis->setRange(axisRange_.first, axisRange_.second);
}

} // namespace his

#include "moc_graph_card.cpp"
