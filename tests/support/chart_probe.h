#pragma once

// What the chart plugin drew, looked into through Qt Charts' own classes (the tests link Qt Charts,
// the program does not).

#include <vector>

#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QPieSeries>

#include "ui/common/chart/chart_pane.h"
#include "ui/common/chart/graph_card.h"

namespace his::test {

// The chart view the plugin drew; none when the pane shows that charts are unavailable.
inline QChartView* chartViewOf(const ChartPane* pane) { return qobject_cast<QChartView*>(pane->view()); }
inline QChartView* chartViewOf(const GraphCard* card) { return chartViewOf(card->chartPane()); }

inline QChart* chartOf(const ChartPane* pane) {
    QChartView* view = chartViewOf(pane);
    return view ? view->chart() : nullptr;
}
inline QChart* chartOf(const GraphCard* card) { return chartOf(card->chartPane()); }

// The pane's first pie; none before the first drawing.
inline QPieSeries* pieOf(const ChartPane* pane) {
    QChart* chart = chartOf(pane);
    return chart ? qobject_cast<QPieSeries*>(chart->series().value(0)) : nullptr;
}

// The card's drawn series as Qt Charts' series.
inline std::vector<QAbstractSeries*> drawnSeriesOf(const GraphCard* card) {
    std::vector<QAbstractSeries*> out;
    for (QObject* series : card->drawnSeries()) out.push_back(qobject_cast<QAbstractSeries*>(series));
    return out;
}

} // namespace his::test
