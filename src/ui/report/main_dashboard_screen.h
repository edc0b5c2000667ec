#pragma once

// The landing dashboard: the period card, the patients per speciality, the practitioner and
// admission figures, the slots of the bed cards, the readmission gauge and the weekly chart.

#include <array>
#include <vector>

#include <QWidget>

#include "core/lookup/main_dashboard_provider.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppSimpleCalendar;
class BedFigureCard;
class BedOccupancyRateCard;
class GraphCard;
class HoverCard;
class RadialGauge;
class RebuildHost;

class MainDashboardScreen : public QWidget {
    Q_OBJECT
public:
    // The inpatient area's bed cards, with the server's figures of the period ("—" where it gives none).
    enum class BedSlot { turnoverInterval, turnoverRate, averageLengthOfStay, occupancy };
    static constexpr std::size_t kBedSlots = 4;
    static constexpr int kChartHeight = 380;
    static constexpr int kWeekChartHeight = 320;
    static constexpr int kFigureHeight = 60;

    explicit MainDashboardScreen(QWidget* parent = nullptr);

    MainDashboardProvider& provider() { return provider_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    GraphCard* specialityChart() const;
    GraphCard* weekChart() const { return weekChart_; }
    HoverCard* doctorsCard() const { return doctors_; }
    HoverCard* admissionsCard() const { return admissions_; }
    // The container of a bed card.
    QWidget* bedSlot(BedSlot slot) const { return bedSlots_[std::size_t(slot)]; }
    // The card of one of the three figure slots (none for the occupancy), and the occupancy card.
    BedFigureCard* bedFigureCard(BedSlot slot) const { return bedFigures_[std::size_t(slot)]; }
    BedOccupancyRateCard* occupancyCard() const { return occupancy_; }
    RadialGauge* gauge() const { return gauge_; }
    QLabel* rateLabel() const { return rate_; }
    QLabel* partialNote() const { return partial_; }

    // Speciality names made unique for the chart's categories: a repeated name gets " (2)", " (3)" ...
    static std::vector<ChartData> withUniqueCategories(std::vector<ChartData> points);

private:
    QWidget* buildPeriodCard(QWidget* parent);
    QWidget* buildSpecialityRow(QWidget* parent);
    QWidget* buildFigures(QWidget* parent);
    QWidget* buildBedSlot(BedSlot slot, QWidget* parent);
    QWidget* buildReadmissionCard(QWidget* parent);
    QWidget* buildWeekChart(QWidget* parent);
    void render();

    MainDashboardProvider provider_;
    AppSimpleCalendar* calendar_ = nullptr;
    RebuildHost* specialityChart_ = nullptr;
    GraphCard* weekChart_ = nullptr;
    HoverCard* doctors_ = nullptr;
    HoverCard* admissions_ = nullptr;
    std::array<QWidget*, kBedSlots> bedSlots_{};
    std::array<BedFigureCard*, kBedSlots> bedFigures_{};
    BedOccupancyRateCard* occupancy_ = nullptr;
    RadialGauge* gauge_ = nullptr;
    QLabel* rate_ = nullptr;
    QLabel* partial_ = nullptr;
    int chartRevision_ = 0;
};

} // namespace his
