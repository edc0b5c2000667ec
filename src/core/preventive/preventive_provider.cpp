/*
 * Keeps the dashboard's period, one live count and a set of fixed chart points. Construction fills
 * the chart lists from literals and starts the first count; onChangeDate stores a new period and
 * starts another. searchCarePlan turns the period into a filter, awaits the nursing repository and
 * puts the total into stats_, where stat finds it as text. Listeners hear changed both when the
 * dates move and when a count that is still current comes back.
 */
#include "core/preventive/preventive_provider.h"

#include <utility>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/net/guarded_reply.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/color_tables.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The value goes in first and x second, fixed at 0. The fourth slot stays empty so that the colour
// lands in the fifth.
ChartData slice(const char* text, double y, Argb color) {
    return ChartData(y, 0, QString::fromUtf8(text), std::nullopt, color);
}

// Here the colour slot is the empty one and the sixth argument carries the full name.
ChartData package(const char* text, double y, const char* name) {
    return ChartData(y, 0, QString::fromUtf8(text), std::nullopt, std::nullopt, QString::fromUtf8(name));
}

// The six packages of the programme, one per age band of insured persons, with their full names.
std::vector<ChartData> packagePoints() {
    // Literals that do not depend on the period. They add up to 106, so they are not shares of
    // 100.
    return {package("Багц 1", 10, "5 хүртэлх насны даатгуулагчийн урьдчилан сэргийлэх, эрт илрүүлгийн багц"),
            package("Багц 2", 20, "6-17 насны даатгуулагчийн урьдчилан сэргийлэх, эрт илрүүлгийн багц"),
            package("Багц 3", 4, "18-30 насны даатгуулагчийн урьдчилан сэргийлэх, эрт илрүүлгийн багц"),
            package("Багц 4", 33, "31-45 насны  даатгуулагчийн урьдчилан сэргийлэх, эрт илрүүлгийн багц"),
            package("Багц 5", 25, "46-60 насны  даатгуулагчийн урьдчилан сэргийлэх, эрт илрүүлгийн багц"),
            package("Багц 6", 14, "61-ээс дээш насны  даатгуулагчийн урьдчилан сэргийлэх, эрт илрүүлгийн багц")};
}

} // namespace HIS_LOCAL
} // namespace

// The tests are on the optionals and not on their values, so a count of 0 is written as 0 and not
// as null.
Json PackageStats::toJson() const {
    Json out = Json::object();
    out["name"] = name ? Json(*name) : Json();
    out["all"] = all ? Json(*all) : Json();
    out["person"] = person ? Json(*person) : Json();
    out["org"] = org ? Json(*org) : Json();
    return out;
}

// endDate_ copies startDate_ instead of reading the clock again, so both ends are the same
// instant. This relies on startDate_ being declared first in the class.
PreventiveProvider::PreventiveProvider(QObject* parent)
    : QObject(parent), startDate_(Clock::now()), endDate_(startDate_) {
    using HIS_LOCAL::slice;
    namespace m = material;
    packageCounts_ = HIS_LOCAL::packagePoints();
    atherosclerosisRisk_ = {slice("Эрсдэлгүй", 55, m::kGreen), slice("Эрсдэлтэй", 31, m::kYellow),
                            slice("Батлагдсан", 7, m::kRed)};
    riskLevels_ = {slice("Бага", 55, m::kGreen), slice("Дунд зэрэг", 31, m::kYellow), slice("Өндөр", 7.7, m::kRed),
                   slice("Маш өндөр", 7, m::kRed900)};
    diabetesRisk_ = {slice("Эрсдэлгүй", 55, m::kGreen), slice("Эрсдэлтэй", 31, m::kYellow),
                     slice("Чихрийн шижинтэй", 7, m::kRed)};
    metabolicSyndromeRisk_ = {slice("Эрсдэлгүй", 55, m::kGreen), slice(" Эрсдэлтэй /2-оос дээш шинж/", 31, m::kRed)};
    // Not awaited: the slot leaves a closed screen's holder alone.
    (void)searchCarePlan();
}

// Uses find because operator[] would insert an entry and cannot be called on a const map. Before
// the first reply the answer is "0" too.
std::string PreventiveProvider::stat(const std::string& key) const {
    const auto it = stats_.find(key);
    return it == stats_.end() ? std::string("0") : it->second;
}

// The bounds cover whole days, so a period whose ends are the same instant still counts that day.
// One record is enough because searchCarePlan reads nothing but totalCount.
BaseFilter PreventiveProvider::countFilter(const DateTime& start, const DateTime& end) {
    BaseFilter filter;
    filter.setFilterAnd("dateCreated", "BET", Json(Helper::dateToBaseFilterBet(start, end)));
    filter.setFilterAnd("episodeType", "EQ", Json("PREVENTIVE"));
    filter.setRange(1, 0);
    return filter;
}

QCoro::Task<void> PreventiveProvider::searchCarePlan() {
    // Taken before the wait, so that a later call can overtake this one.
    const LoadSlot::Ticket ticket = count_.begin();
    const BaseFilter filter = countFilter(startDate_, endDate_);
    auto reply = co_await guardedReply(NursingRepoImpl::instance().searchCarePlan(filter));
    // Must come before any member is touched: by now the holder may be closed or a newer count
    // under way.
    if (!ticket) co_return;
    // A success without a result is stored as "0".
    if (reply.isSuccess)
        stats_[kEnrolledPatients] = reply.result ? std::to_string(reply.result->totalCount) : std::string("0");
    emit changed();
}

// Both ends must be stored before the search starts, since the task runs at once up to its first
// wait and builds its filter from them.
void PreventiveProvider::onChangeDate(DateTime start, DateTime end) {
    startDate_ = std::move(start);
    endDate_ = std::move(end);
    (void)searchCarePlan();
    // Does not wait for the count, so the new dates can be shown while the old number still
    // stands.
    emit changed();
}

} // namespace his

#include "moc_preventive_provider.cpp"
