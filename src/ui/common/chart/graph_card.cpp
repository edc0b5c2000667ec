#include "ui/common/chart/graph_card.h"

#include <algorithm>
#include <cmath>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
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
#include <QPieSeries>
#include <QPieSlice>
#include <QSplineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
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

QColor colorOf(std::uint32_t argb) { return QColor::fromRgba(argb); }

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
    LegendSwatch(QColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(6, 6); }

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

} // namespace HIS_LOCAL
} // namespace

// ---- header

LegendLabel::LegendLabel(const GraphCardModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("graphLegendLabel"));
    const theme::Tokens& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.md);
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
        p.fillRect(segmentRect(chosen), t.accent);
        p.restore();
    }
    p.setPen(QPen(t.accent, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.setFont(theme::fontFor(t, t.labelSmall));
    for (int i = 0; i < count(); ++i) {
        const QRect segment = segmentRect(i);
        if (i > 0) p.fillRect(QRectF(segment.left() - 1, (height() - 20) / 2.0, 2, 20), t.accent);
        p.setPen(i == chosen ? t.onSecondary : t.heading);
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
    column->addWidget(view_, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppCard(content, {}, nullptr, theme::cardPadding(), this));
    buildChart();
    theme::follow(this, [this] { restyle(); });
}

GraphCard::~GraphCard() = default;

QChart* GraphCard::chart() const { return view_->chart(); }

void GraphCard::buildChart() {
    const std::optional<KitLegend>& legend = model_.defaultLegend();
    QLegend* kitLegend = chart()->legend();
    kitLegend->setVisible(legend.has_value());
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
        }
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
        auto* categoryAxis = new QBarCategoryAxis;
        QStringList texts;
        for (const QString& text : categories) texts << HIS_LOCAL::uniqueLabel(text, texts);
        categoryAxis->append(texts);
        categoryAxis->setGridLineVisible(false);
        xAxis_ = categoryAxis;
        break;
    }
    case XAxisKind::dateTime: {
        auto* dateAxis = new QCategoryAxis;
        dateAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        const DateAxisTicks ticks = model_.dateTicks(HIS_LOCAL::kMaxDateTicks);
        dateAxis->setRange(static_cast<double>(ticks.min), static_cast<double>(ticks.max));
        dateAxis->setStartValue(static_cast<double>(ticks.min));
        QStringList taken;
        for (const std::int64_t tick : ticks.ticks) {
            const QString label = HIS_LOCAL::uniqueLabel(model_.dateLabel(tick), taken);
            taken << label;
            dateAxis->append(label, static_cast<double>(tick));
        }
        xAxis_ = dateAxis;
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
    xAxis_->setObjectName(QStringLiteral("graphXAxis"));
    xAxis_->setLineVisible(axis.axisLineWidth > 0);
    chart()->addAxis(xAxis_, horizontalBars ? Qt::AlignLeft : Qt::AlignBottom);
    chart()->addAxis(yAxis_, horizontalBars ? Qt::AlignBottom : Qt::AlignLeft);

    if (ChartMotion::enabled()) {
        chart()->setAnimationOptions(QChart::SeriesAnimations);
        chart()->setAnimationDuration(HIS_LOCAL::kCartesianMotionMs);
        delay_ = new DelayTimer(this);
        delay_->setSingleShot(true);
        connect(delay_, &DelayTimer::timeout, this, [this] {
            for (QAbstractSeries* series : pending_) attachNow(series);
            pending_.clear();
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
}

QStringList GraphCard::kitLegendTexts() const {
    QStringList out;
    for (QLegendMarker* marker : chart()->legend()->markers()) {
        const bool helper = std::find(helpers_.begin(), helpers_.end(), marker->series()) != helpers_.end();
        if (!helper && model_.type() != ChartType::column) out << marker->label();
    }
    return out;
}

bool GraphCard::kitLegendVisible() const { return chart()->legend()->isVisible(); }

QStringList GraphCard::xAxisLabels() const {
    QStringList out;
    if (auto* dateAxis = qobject_cast<QCategoryAxis*>(xAxis_)) {
        for (const QString& label : dateAxis->categoriesLabels()) out << HIS_LOCAL::shownLabel(label);
    } else if (auto* categoryAxis = qobject_cast<QBarCategoryAxis*>(xAxis_)) {
        for (const QString& label : categoryAxis->categories()) out << HIS_LOCAL::shownLabel(label);
    }
    return out;
}

} // namespace his
