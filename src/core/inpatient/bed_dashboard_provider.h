#pragma once

// The bed dashboard of one kind of bed screen and ward: the bed counters of a period, the four
// bed-use indicators, the recently admitted and discharged patients of the kind with the admitted
// patients by age group, and the weekly chart's sample figures.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/directory/location.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

// The four indicators, in the order they are asked for.
enum class BedIndicator { TurnoverRate, TurnoverInterval, AverageLengthOfStay, OccupancyRate };
inline constexpr std::array<BedIndicator, 4> kBedIndicators{BedIndicator::TurnoverRate, BedIndicator::TurnoverInterval,
                                                           BedIndicator::AverageLengthOfStay, BedIndicator::OccupancyRate};
// "overRate", "interval", "avgLOS", "bedOccupancyRate".
const char* bedIndicatorKey(BedIndicator indicator);
// The indicator of a key; none for any other text (which sends nothing).
std::optional<BedIndicator> bedIndicatorOf(std::string_view key);
// An indicator reply's figure: the body as a number, or an object's number under "data";
// none for anything else.
std::optional<double> readBedIndicator(const std::string& body);

// The counters' keys, in the order the cards show them.
inline constexpr std::array<const char*, 5> kBedCounterKeys{"Total", "AVAILABLE", "OCCUPIED", "MAINTENANCE", "CLEANING"};
// The five counters of a count reply: each status its count, "Total" the sum over every entry.
std::map<std::string, int> bedCounters(const std::vector<BedCount>& counts);

// One point per age group of the patients, in the order the groups first occur: "<18", "18-30",
// "30-40", "40-50", "50-60", "60-70", ">70". A patient without an age is in none.
std::vector<ChartData> ageGroupPoints(const std::vector<Admission>& admitted);
// The weekly chart's fixed sample figures: 1, 8, 15, 22 and 29 January 2024 with 5, 10, 15, 10, 5.
std::vector<ChartData> weeklySamplePoints();

// One indicator of the beds of a period as the server gives it; none when it gives no number or
// the request fails. The bed dashboards and the landing dashboard read them through here.
QCoro::Task<std::optional<double>> loadBedIndicator(BedIndicator indicator, CreateBodyBedDashboard body);
// The five counters of a count body (bedCountBody); none when the request fails.
QCoro::Task<std::optional<std::map<std::string, int>>> loadBedCounters(Json body);

// The counter body: the ward's id ("" without a ward, which the request road leaves out) and both
// dates as full ISO-8601 text.
Json bedCountBody(const std::optional<Location>& ward, const DateTime& start, const DateTime& end);
// An indicator body: both days, the kind in upper case and the ward's id ("" without one).
CreateBodyBedDashboard bedIndicatorBody(BedListType type, const std::optional<Location>& ward, const DateTime& start,
                                        const DateTime& end);

class BedDashboardProvider : public QObject {
    Q_OBJECT
public:
    // Thirty days, in seconds.
    static constexpr std::int64_t kPeriod = 2592000;
    static constexpr int kAdmissionPageSize = 10;

    // Starts both admission loads and the period from now to thirty days on.
    BedDashboardProvider(BedListType type, std::optional<Location> ward, QObject* parent = nullptr);

    BedListType bedListType() const { return type_; }
    const std::optional<Location>& ward() const { return ward_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // Empty until the first count reply.
    const std::map<std::string, int>& statusCounts() const { return statusCounts_; }
    // The counter under a key of kBedCounterKeys; none before the first count reply.
    std::optional<int> statusCount(const std::string& key) const;
    const std::vector<Admission>& admittedPatients() const { return admitted_; }
    const std::vector<Admission>& dischargedPatients() const { return discharged_; }
    // None while it loads and after a failed load.
    std::optional<double> indicator(BedIndicator indicator) const;
    const std::vector<ChartData>& ageGroups() const { return ageGroups_; }
    const std::vector<ChartData>& weeklyCounts() const { return weeklyCounts_; }

    // Keeps the period and loads its indicators and counters again.
    void onChangeDateRange(DateTime start, DateTime end);
    QCoro::Task<void> searchCount();
    QCoro::Task<void> getDashboardStat(std::string key);
    // "ADMITTED" fills the admitted list (and the age groups), any other status the discharged one.
    QCoro::Task<void> searchAdmission(std::string status);
    void calculateAgeGroup();

signals:
    void changed();

private:
    LoadSlot& indicatorSlot(BedIndicator indicator) { return indicatorSlots_[static_cast<std::size_t>(indicator)]; }

    BedListType type_;
    std::optional<Location> ward_;
    DateTime startDate_;
    DateTime endDate_;
    std::map<std::string, int> statusCounts_;
    std::vector<Admission> admitted_;
    std::vector<Admission> discharged_;
    std::array<std::optional<double>, 4> indicators_{};
    std::vector<ChartData> ageGroups_;
    std::vector<ChartData> weeklyCounts_;
    std::array<LoadSlot, 4> indicatorSlots_{LoadSlot{this}, LoadSlot{this}, LoadSlot{this}, LoadSlot{this}};
    LoadSlot counts_{this};
    LoadSlot admittedSlot_{this};
    LoadSlot dischargedSlot_{this};
};

} // namespace his
