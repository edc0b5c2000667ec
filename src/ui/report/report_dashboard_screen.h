#pragma once

// The insurance statistics of a period: the filter card, the seal and money cards and the line
// charts of claims per day by sub-type, ward, age band, DRG code and ICD-10 code.

#include <vector>

#include <QWidget>

#include "core/app/chart/graph_card_model.h"
#include "core/lookup/insurance_stats_model.h"

class QLabel;

namespace his {

class AppAutoCompleteAsync;
class AppLoadingAnimation;
class AppSimpleCalendar;
class GraphCard;
class InfoCard;
class RebuildHost;

class ReportDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChartHeight = 300;
    // The number cards in their order: total, cancelled, completed, insurance, citizen, total amount.
    static constexpr int kCards = 6;

    explicit ReportDashboardScreen(QWidget* parent = nullptr);

    InsuranceStatsModel& model() { return model_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    AppAutoCompleteAsync* doctorField() const { return doctor_; }
    InfoCard* card(int index) const { return cards_.at(std::size_t(index)); }
    AppLoadingAnimation* progress() const { return progress_; }
    // The charts as last built: sub-type, ward, age, DRG, ICD.
    GraphCard* subTypeChart() const;
    GraphCard* wardChart() const;
    GraphCard* ageChart() const;
    GraphCard* drgChart() const;
    GraphCard* icdChart() const;

private:
    QWidget* buildFilterCard(QWidget* parent);
    QWidget* buildTitleCard(const QString& text, const char* name, QWidget* parent);
    QWidget* buildCards(QWidget* parent);
    QWidget* buildCharts(QWidget* parent);
    // One line chart over the days: one series per line, as the model's period labels it.
    GraphCard* graph(const QString& heading, std::vector<GraphChartSeries> lines, const char* name, QWidget* parent);
    GraphCard* chartNamed(const char* name) const;
    void render();

    InsuranceStatsModel model_;
    AppSimpleCalendar* calendar_ = nullptr;
    AppAutoCompleteAsync* doctor_ = nullptr;
    std::vector<InfoCard*> cards_;
    AppLoadingAnimation* progress_ = nullptr;
    RebuildHost* charts_ = nullptr;
    int chartRevision_ = 0;
};

} // namespace his
