#pragma once

// The chart card of the dashboards and histories: a header row (the title and, at its right end,
// a legend, an option filter, a dropdown filter or a period chooser) above a chart drawn from one
// GraphCardModel. The card keeps no state; to change the chart its owner builds a new card. The
// chart itself is drawn by the chart plugin from the card's description of it (chart_pane.h).

#include <utility>
#include <vector>

#include <QWidget>

#include "core/app/chart/graph_card_model.h"

class QLabel;
class QVariantAnimation;

namespace his::chart {
struct Description;
} // namespace his::chart

namespace his {

class ChartPane;
class DelayTimer;

// One item of the header legend: the series' colour swatch and name.
class LegendLabel : public QWidget {
    Q_OBJECT
public:
    explicit LegendLabel(const GraphCardModel& model, QWidget* parent = nullptr);
    // The names shown, in order.
    QStringList texts() const;
};

// The segmented option filter: one segment per option, the chosen one filled.
class ListFilter : public QWidget {
    Q_OBJECT
public:
    explicit ListFilter(const GraphCardModel& model, QWidget* parent = nullptr);
    int count() const { return static_cast<int>(options_.size()); }
    // The filled segment, or -1.
    int selectedIndex() const;
    QRect segmentRect(int index) const;
    // The translated text of a segment.
    QString segmentText(int index) const;
    QSize sizeHint() const override;
    // How far the chosen segment's fill has come in (1 when shown without motion).
    qreal fillProgress() const { return fillProgress_; }
    // The fill's fade-in, while the card animates.
    QVariantAnimation* fillAnimation() const { return fill_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const GraphCardModel& model_;
    std::vector<QString> options_;
    QVariantAnimation* fill_ = nullptr;
    qreal fillProgress_ = 1;
};

// The header row: the title, a flexible space and, when the model switches it on, the legend or
// filter of its kind.
class GraphLegend : public QWidget {
    Q_OBJECT
public:
    explicit GraphLegend(const GraphCardModel& model, QWidget* parent = nullptr);
    QLabel* title() const { return title_; }
    // The legend or filter shown, or none.
    QWidget* legendWidget() const { return legend_; }

private:
    QLabel* title_;
    QWidget* legend_ = nullptr;
};

class GraphCard : public QWidget {
    Q_OBJECT
public:
    explicit GraphCard(GraphCardModel model, QWidget* parent = nullptr);
    ~GraphCard() override;

    const GraphCardModel& model() const { return model_; }
    GraphLegend* header() const { return header_; }
    // The chart, or the text that says it is unavailable (ChartPane::view()).
    ChartPane* chartPane() const { return pane_; }
    // The objects that draw the model's series, in order (for columns and bars the one bar series
    // whose sets stand for them); helper lines (an area's top border, the highlighted date) are
    // not among them. None without the chart plugin.
    std::vector<QObject*> drawnSeries() const;
    // The texts of the chart's own legend (its hidden items left out), and whether it shows.
    QStringList kitLegendTexts() const;
    bool kitLegendVisible() const;
    // The labels of the horizontal axis, one per category or date tick.
    QStringList xAxisLabels() const;
    // The labels the axis shows at its current size: every label whose neighbours leave it room.
    QStringList shownXAxisLabels() const;
    // The hover box: the trackball's position and the series' values there, or a slice's
    // category and value; empty when nothing is under the pointer.
    QStringList hoverTexts() const;
    QColor hoverColor() const;
    // The columns drawn with rounded corners, in chart coordinates (none when the corners are
    // square and the bar series draws them itself).
    std::vector<QRectF> roundedColumnRects() const;
    // The wrapping legend that stands for the chart's own when its items wrap, or none.
    QWidget* wrappingLegend() const { return wrapLegend_; }

private:
    // The chart as the plugin draws it: the model's points placed on the axes, its texts and
    // colours.
    chart::Description describe();
    void fillWrappingLegend();

    GraphCardModel model_;
    GraphLegend* header_;
    ChartPane* pane_;
    DelayTimer* delay_ = nullptr;
    QStringList axisLabels_;  // every label of a category or date axis, in order
    QWidget* wrapLegend_ = nullptr;
};

} // namespace his
