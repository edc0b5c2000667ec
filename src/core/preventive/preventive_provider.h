#pragma once

// The preventive programme's dashboard: the count of preventive enrolments in a period and the
// programme's built-in chart figures.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/base/json.h"
#include "core/directory/organization.h"
#include "core/net/load_slot.h"

namespace his {

// One row of the programmes table: a package with its counts.
struct PackageStats {
    std::optional<std::string> name;
    std::optional<std::int64_t> all, person, org;
    // {"name", "all", "person", "org"}; absent values as null.
    Json toJson() const;
};

class PreventiveProvider : public QObject {
    Q_OBJECT
public:
    // The keys of the number cards; only kEnrolledPatients is ever written.
    static constexpr const char* kAppointments = "appointments";
    static constexpr const char* kEnrolledPatients = "enrolledPatients";
    static constexpr const char* kAverageWaitingTime = "averageWaitingTime";
    static constexpr const char* kAverageElapsedTime = "averageElapsedTime";

    // The period from now to now; the count of today starts at once.
    explicit PreventiveProvider(QObject* parent = nullptr);

    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    const std::map<std::string, std::string>& stats() const { return stats_; }
    // The text under the key, "0" when there is none.
    std::string stat(const std::string& key) const;
    const std::vector<Organization>& organizations() const { return organizations_; }
    const std::vector<PackageStats>& packageStats() const { return packageStats_; }
    const std::vector<ChartData>& packageCounts() const { return packageCounts_; }
    const std::vector<ChartData>& atherosclerosisRisk() const { return atherosclerosisRisk_; }
    const std::vector<ChartData>& riskLevels() const { return riskLevels_; }
    const std::vector<ChartData>& diabetesRisk() const { return diabetesRisk_; }
    const std::vector<ChartData>& metabolicSyndromeRisk() const { return metabolicSyndromeRisk_; }

    // Counts the preventive plans created in the period. A failure keeps the count shown; a
    // newer period's count overtakes one still running.
    QCoro::Task<void> searchCarePlan();
    void onChangeDate(DateTime start, DateTime end);

    // The count as sent: the period's whole days, preventive plans, one record.
    static BaseFilter countFilter(const DateTime& start, const DateTime& end);

signals:
    void changed();

private:
    DateTime startDate_;
    DateTime endDate_;
    std::map<std::string, std::string> stats_;
    std::vector<Organization> organizations_;
    std::vector<PackageStats> packageStats_;
    std::vector<ChartData> packageCounts_;
    std::vector<ChartData> atherosclerosisRisk_;
    std::vector<ChartData> riskLevels_;
    std::vector<ChartData> diabetesRisk_;
    std::vector<ChartData> metabolicSyndromeRisk_;
    LoadSlot count_{this};
};

} // namespace his
