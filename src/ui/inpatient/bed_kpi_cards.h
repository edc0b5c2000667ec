#pragma once

// The four bed figures of the dashboards. Each draws the figure it is given and fetches nothing;
// a figure not given (not measured) shows "—".

#include <optional>

#include <QString>

#include "ui/common/app_widgets.h"
#include "ui/common/dashboard/hover_card.h"

class QLabel;

namespace his {

// A figure as the cards write it: at most two decimals, a whole number without any; "—" for none.
QString bedFigureText(const std::optional<double>& value);
// A rate with "%": a whole rate as "N.0%"; "—" for none.
QString bedRateText(const std::optional<double>& rate);

// The occupancy: the rate with "%" under a downward arrow, and the occupied and bed counts.
class BedOccupancyRateCard : public AppCard {
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 135;
    BedOccupancyRateCard(std::optional<double> height = std::nullopt, std::optional<double> rate = std::nullopt,
                         std::optional<int> occupied = std::nullopt, std::optional<int> beds = std::nullopt,
                         QWidget* parent = nullptr);
    void setFigures(std::optional<double> rate, std::optional<int> occupied, std::optional<int> beds);
    QLabel* rateLabel() const { return rate_; }
    QLabel* occupiedLabel() const { return occupied_; }
    QLabel* bedsLabel() const { return beds_; }

private:
    QLabel* rate_;
    QLabel* occupied_;
    QLabel* beds_;
};

// A bed figure on a hover card whose tooltip explains it, the figure in bold.
class BedFigureCard : public HoverCard {
    Q_OBJECT
public:
    enum class Kind { turnOver, averageStay, turnoverInterval };
    BedFigureCard(Kind kind, std::optional<double> value = std::nullopt, QWidget* parent = nullptr);
    void setFigure(std::optional<double> value);

private:
    Kind kind_;
    std::optional<double> figure_;  // the last figure given, written again in a new language
};

class BedTurnOverCard : public BedFigureCard {
    Q_OBJECT
public:
    explicit BedTurnOverCard(std::optional<double> value = std::nullopt, QWidget* parent = nullptr)
        : BedFigureCard(Kind::turnOver, value, parent) {}
};

class BedAvgLosCard : public BedFigureCard {
    Q_OBJECT
public:
    explicit BedAvgLosCard(std::optional<double> value = std::nullopt, QWidget* parent = nullptr)
        : BedFigureCard(Kind::averageStay, value, parent) {}
};

class BedTurnoverIntervalCard : public BedFigureCard {
    Q_OBJECT
public:
    explicit BedTurnoverIntervalCard(std::optional<double> value = std::nullopt, QWidget* parent = nullptr)
        : BedFigureCard(Kind::turnoverInterval, value, parent) {}
};

} // namespace his
