#pragma once

// The ready-made chart cards of the dashboards: each takes the points a screen has computed (and,
// for a card with a filter, the filter's state and action) and fixes the title, chart kind, axis,
// legends and series colours. No server work, nothing kept.

#include <optional>
#include <vector>

#include "core/app/chart/graph_card_model.h"

namespace his {

class GraphCard;

namespace GraphFactory {

using Points = std::vector<ChartData>;

// The measures of a patient's vital-sign history.
struct VitalSignPoints {
    Points upperBloodPressure;
    Points lowerBloodPressure;
    Points heartRate;
    Points height;
    Points pulse;
    Points respiratoryRate;
    Points temperature;
    Points weight;
};

// Line charts on a date axis.
GraphCard* bedPatientsByWeek(Points points);
// The fourth series, "Cancelled", plots the cancelled points a caller supplies (none by default).
GraphCard* lastWeekVisits(Points male, Points female, Points children, std::optional<DateTime> highlightDate,
                          Points cancelled = {});
GraphCard* vitalSignHistory(VitalSignPoints points);
GraphCard* triageHistory(Points respiratoryRate, Points heartRate, Points temperature, Points lowerBloodPressure,
                         Points upperBloodPressure);
GraphCard* dashboardPatientsByWeek(Points inpatient, Points outpatient);
// "Year" and "Month" label years and months; any other period the days.
GraphCard* otDashboardTotalProcedure(Points points, QString period, GraphCardModel::OnChangeFilter onChangeFilter);

// Column and bar charts on a category axis.
GraphCard* exclusionReason(Points points);
GraphCard* dashboardConnectedReason(Points points);
GraphCard* bloodDashboard(Points points, std::vector<QString> options, std::optional<QString> selectedOption,
                          GraphCardModel::OnChangeFilter onChangeFilter);
GraphCard* dashboardPatientBySpec(Points inpatient, Points outpatient);
// One bar series per point, named by its text.
GraphCard* pharmacyDrugStats(Points points);
GraphCard* preventivePackage(Points points);

// Circular charts.
GraphCard* bedPatientsByAgeGroup(Points points);
GraphCard* preventiveMetabolicSyndrome(Points points);
GraphCard* preventiveRisDiabetes(Points points);
GraphCard* preventiveRiskLevel(Points points);
GraphCard* preventiveAtherosclerosis(Points points);

} // namespace GraphFactory
} // namespace his
