/*
 * Loads and holds a bed dashboard's figures: the indicators, the beds counted by status, and the
 * admitted and discharged patients with the age groups drawn from the former. The constructor
 * starts both admission searches, which do not depend on the period, and then onChangeDateRange(),
 * which loads the indicators and counters and does so again for each new period. The loads
 * overlap, so each takes a ticket before it waits and stores its reply only if that ticket still
 * holds. The free functions build the request bodies and read the replies without touching the
 * provider.
 */
#include "core/inpatient/bed_dashboard_provider.h"

#include <algorithm>
#include <utility>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/inpatient/bed_repo.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/guarded_reply.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kAdmitted = "ADMITTED";

// The upper age of each group but the last, with its label.
constexpr std::pair<int, const char*> kAgeGroups[] = {{17, "<18"},   {29, "18-30"}, {39, "30-40"},
                                                      {49, "40-50"}, {59, "50-60"}, {69, "60-70"}};

// The upper ages are inclusive and ascending, and the first that fits wins: 17 gives "<18", 18 and
// 29 give "18-30", 30 gives "30-40", and 70 or more falls through to ">70".
const char* ageGroupOf(std::int64_t age) {
    for (const auto& [upTo, label] : kAgeGroups)
        if (age <= upTo) return label;
    return ">70";
}

BaseFilter admissionsOf(BedListType type, const std::string& status) {
    BaseFilter filter;
    filter.setFilterAnd("baseType", "EQ", Json(bedListBaseType(type)));
    filter.setFilterAnd("status", "EQ", Json(status));
    // Only the first page is requested, so the lists, and the age groups counted from them, cover
    // at most kAdmissionPageSize admissions.
    filter.setRange(BedDashboardProvider::kAdmissionPageSize, 0);
    return filter;
}

// The body is taken by value so that it lives in the coroutine while the request runs. The
// occupancy rate leaves the switch and is sent by the last line.
QCoro::Task<ResponseHelper<NoResult>> sendIndicator(BedIndicator indicator, CreateBodyBedDashboard body) {
    BedRepoImpl& beds = BedRepoImpl::instance();
    switch (indicator) {
    case BedIndicator::TurnoverRate: co_return co_await guardedReply(beds.bedDashboardTurnOverRate(body));
    case BedIndicator::TurnoverInterval: co_return co_await guardedReply(beds.bedDashboardTurnOverInterval(body));
    case BedIndicator::AverageLengthOfStay: co_return co_await guardedReply(beds.bedDashboardAvgLOS(body));
    case BedIndicator::OccupancyRate: break;
    }
    co_return co_await guardedReply(beds.bedDashboardBedOccupancyRate(body));
}

// No ward and a ward without an id both come out as an empty text, so the request bodies carry a
// location id in either case.
std::string wardIdOf(const std::optional<Location>& ward) { return ward ? ward->id.value_or("") : std::string(); }

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<std::optional<double>> loadBedIndicator(BedIndicator indicator, CreateBodyBedDashboard body) {
    auto reply = co_await HIS_LOCAL::sendIndicator(indicator, std::move(body));
    if (!reply.isSuccess) co_return std::nullopt;
    // A reply without a body is read as empty text, which is no JSON and therefore yields no
    // figure.
    co_return readBedIndicator(reply.body.value_or(""));
}

// Nothing means that the search failed; a successful reply without entries gives a map of zeros,
// so callers can tell the two apart.
QCoro::Task<std::optional<std::map<std::string, int>>> loadBedCounters(Json body) {
    auto found = co_await guardedReply(BedRepoImpl::instance().searchBedSlotCount(body));
    if (!found.isSuccess || !found.result) co_return std::nullopt;
    co_return bedCounters(found.result->data);
}

const char* bedIndicatorKey(BedIndicator indicator) {
    switch (indicator) {
    case BedIndicator::TurnoverRate: return "overRate";
    case BedIndicator::TurnoverInterval: return "interval";
    case BedIndicator::AverageLengthOfStay: return "avgLOS";
    case BedIndicator::OccupancyRate: break;
    }
    return "bedOccupancyRate";
}

// Compares against bedIndicatorKey() itself, so a key changed there is recognised here without a
// second table.
std::optional<BedIndicator> bedIndicatorOf(std::string_view key) {
    for (BedIndicator indicator : kBedIndicators)
        if (key == bedIndicatorKey(indicator)) return indicator;
    return std::nullopt;
}

// Accepts a bare number such as 0.75 or an object such as {"data": 0.75}. A number in quotes, or
// any other shape, gives nothing.
std::optional<double> readBedIndicator(const std::string& body) {
    const Json value = parseJsonOrDiscarded(body);
    if (value.is_number()) return value.get<double>();
    if (value.is_object()) {
        const auto data = value.find("data");
        if (data != value.end() && data->is_number()) return data->get<double>();
    }
    return std::nullopt;
}

std::map<std::string, int> bedCounters(const std::vector<BedCount>& counts) {
    std::map<std::string, int> out;
    // Every known key starts at 0, so a status the reply leaves out still shows a figure, and the
    // lookup below can tell known statuses from others.
    for (const char* key : kBedCounterKeys) out[key] = 0;
    const std::string total = kBedCounterKeys.front();
    for (const BedCount& entry : counts) {
        const int n = static_cast<int>(entry.count.value_or(0));
        out[total] += n;
        const std::string status = entry.status.value_or("");
        // The total is the sum of all entries, so an entry named like it must not overwrite it.
        // Counts of 4 and 6 under two known statuses and 1 under an unknown one give a total of
        // 11, and the unknown one gets no counter.
        if (status != total && out.contains(status)) out[status] = n;
    }
    return out;
}

std::vector<ChartData> ageGroupPoints(const std::vector<Admission>& admitted) {
    std::vector<ChartData> points;
    for (const Admission& admission : admitted) {
        const std::optional<std::int64_t> age = admission.patient ? admission.patient->shownAge() : std::nullopt;
        // An admission without a patient or a known age is in no group, so the points may add up
        // to less than the admissions.
        if (!age) continue;
        const QString group = QString::fromLatin1(HIS_LOCAL::ageGroupOf(*age));
        auto found = std::find_if(points.begin(), points.end(), [&](const ChartData& p) { return p.stringValue == group; });
        // A group is added when its first patient is met, so the points follow the admissions and
        // not the ages: 45, 20 and 47 give "40-50" with 2, then "18-30" with 1.
        if (found == points.end()) points.emplace_back(1, 0, group);
        else found->y += 1;
    }
    return points;
}

std::vector<ChartData> weeklySamplePoints() {
    std::vector<ChartData> points;
    const std::pair<int, double> samples[] = {{1, 5}, {8, 10}, {15, 15}, {22, 10}, {29, 5}};
    for (const auto& [day, value] : samples) points.emplace_back(value, 0, std::nullopt, DateTime::local(2024, 1, day));
    return points;
}

Json bedCountBody(const std::optional<Location>& ward, const DateTime& start, const DateTime& end) {
    Json body = Json::object();
    body["locationId"] = HIS_LOCAL::wardIdOf(ward);
    body["startDate"] = start.toIsoString();
    body["endDate"] = end.toIsoString();
    return body;
}

CreateBodyBedDashboard bedIndicatorBody(BedListType type, const std::optional<Location>& ward, const DateTime& start,
                                        const DateTime& end) {
    CreateBodyBedDashboard body;
    body.startDate = start;
    body.endDate = end;
    body.baseType = bedListBaseType(type);
    body.locationId = HIS_LOCAL::wardIdOf(ward);
    return body;
}

// The end date is computed from startDate_, and members are initialised in the order of their
// declaration, so startDate_ has to stay declared before endDate_.
BedDashboardProvider::BedDashboardProvider(BedListType type, std::optional<Location> ward, QObject* parent)
    : QObject(parent), type_(type), ward_(std::move(ward)), startDate_(Clock::now()), endDate_(startDate_.addSeconds(kPeriod)),
      weeklyCounts_(weeklySamplePoints()) {
    // Not awaited: each load checks its ticket after its reply.
    (void)searchAdmission(HIS_LOCAL::kAdmitted);
    (void)searchAdmission("DISCHARGED");
    onChangeDateRange(startDate_, endDate_);
}

std::optional<int> BedDashboardProvider::statusCount(const std::string& key) const {
    const auto found = statusCounts_.find(key);
    return found == statusCounts_.end() ? std::nullopt : std::optional<int>(found->second);
}

std::optional<double> BedDashboardProvider::indicator(BedIndicator indicator) const {
    // The enumerator's value is the index, so the array needs a place for each indicator.
    return indicators_[static_cast<std::size_t>(indicator)];
}

void BedDashboardProvider::onChangeDateRange(DateTime start, DateTime end) {
    // Both dates are set before any load starts, because the loads read them from the members when
    // they build their bodies.
    startDate_ = start;
    endDate_ = end;
    for (BedIndicator indicator : kBedIndicators) (void)getDashboardStat(bedIndicatorKey(indicator));
    (void)searchCount();
}

QCoro::Task<void> BedDashboardProvider::getDashboardStat(std::string key) {
    const std::optional<BedIndicator> indicator = bedIndicatorOf(key);
    if (!indicator) co_return;
    // Each indicator has its own slot, so the loads started side by side do not cancel one
    // another.
    const LoadSlot::Ticket ticket = indicatorSlot(*indicator).begin();
    // A dash while it loads, and after a failure: never a figure of another period.
    indicators_[static_cast<std::size_t>(*indicator)].reset();
    emit changed();
    std::optional<double> figure = co_await loadBedIndicator(*indicator, bedIndicatorBody(type_, ward_, startDate_, endDate_));
    // A failed load leaves the figure empty, as it was reset above.
    if (!ticket || !figure) co_return;
    indicators_[static_cast<std::size_t>(*indicator)] = figure;
    emit changed();
}

QCoro::Task<void> BedDashboardProvider::searchCount() {
    const LoadSlot::Ticket ticket = counts_.begin();
    std::optional<std::map<std::string, int>> counters = co_await loadBedCounters(bedCountBody(ward_, startDate_, endDate_));
    // The counters already shown stay in place while the search runs and when it fails; only a
    // complete new set replaces them.
    if (!ticket || !counters) co_return;
    statusCounts_ = std::move(*counters);
    emit changed();
}

QCoro::Task<void> BedDashboardProvider::searchAdmission(std::string status) {
    const bool admitted = status == HIS_LOCAL::kAdmitted;
    // The two searches run at the same time, so each status has its own slot; with a shared one
    // the second would void the first one's ticket.
    const LoadSlot::Ticket ticket = (admitted ? admittedSlot_ : dischargedSlot_).begin();
    // Each load empties both lists and fills only its own, so both end filled.
    admitted_.clear();
    discharged_.clear();
    emit changed();
    const BaseFilter filter = HIS_LOCAL::admissionsOf(type_, status);
    auto found = co_await guardedReply(IpdRepoImpl::instance().searchAdmission(filter));
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        if (admitted) {
            admitted_ = std::move(found.result->data);
            // Runs after the new list is in place, since the groups are counted from it, and emits
            // changed() itself, which is why this branch returns without reaching the emit below.
            calculateAgeGroup();
            co_return;
        }
        discharged_ = std::move(found.result->data);
    }
    emit changed();
}

void BedDashboardProvider::calculateAgeGroup() {
    ageGroups_ = ageGroupPoints(admitted_);
    emit changed();
}

} // namespace his

#include "moc_bed_dashboard_provider.cpp"
