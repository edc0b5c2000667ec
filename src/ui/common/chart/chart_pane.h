#pragma once

// A chart drawn from a plain description by the chart plugin (chart_backend.h), under the theme's
// colours and fonts; without the plugin a "chart unavailable" text stands in its place.

#include <QWidget>

#include "ui/common/chart/chart_backend.h"

class QLabel;

namespace his {

class ChartPane : public QWidget {
    Q_OBJECT
public:
    // `backend` draws the charts: the plugin's, or none.
    explicit ChartPane(QWidget* parent = nullptr, chart::Backend* backend = chart::chartBackend());

    // Draws the description in place of the chart before; its style is the theme's.
    void draw(chart::Description description);

    // The drawn chart; none before the first drawing or without the plugin.
    chart::Drawing* drawing() const { return drawing_; }
    // The chart's widget, or the text that says it is unavailable.
    QWidget* view() const;

    // The theme's colours, fonts and room for a chart.
    static chart::Style themedStyle();

private:
    chart::Backend* backend_;
    chart::Drawing* drawing_ = nullptr;
    QLabel* unavailable_ = nullptr;
};

} // namespace his
