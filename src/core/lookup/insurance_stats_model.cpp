/*
 * Loads the claim lines of a period page by page and folds them into money and seal figures and
 * into per-day counts under three groupings, next to the sub-type and ward lists. init and
 * onChangeDateRange start the loads without awaiting them. Each load takes a ticket on its own
 * slot and, after a co_await, gives up if the ticket no longer holds. The claim load empties the
 * old claims and tally first, gathers the pages in a local list, and publishes claims and tally
 * together only when no page failed.
 */
#include "core/lookup/insurance_stats_model.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include <QStringList>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_text.h"
#include "core/base/list_response.h"
#include "core/base/log.h"
#include "core/directory/directory_endpoints.h"
#include "core/net/guarded_reply.h"
#include "core/orders/emd_repo.h"
#include "core/orders/orders_endpoints.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The counts of one group: key → day → count, keys and days in the order met.
class GroupCounts {
public:
    // Both indexes hold positions rather than pointers, so they stay valid while the vectors grow.
    // A key's first claim on a day adds a point at zero, which the last line raises; claims keyed
    // A, B, A on one day leave A at 2 and B at 1.
    void add(const std::string& key, const std::string& day, const DateTime& midnight) {
        auto [at, added] = index_.try_emplace(key, keys_.size());
        if (added) keys_.push_back(Key{key, {}, {}});
        Key& line = keys_[at->second];
        auto [dayAt, dayAdded] = line.dayIndex.try_emplace(day, line.points.size());
        if (dayAdded) line.points.emplace_back(0.0, 0.0, std::nullopt, midnight);
        line.points[dayAt->second].y += 1;
    }
    // Callable on an rvalue only, because it moves the names and points out and leaves the counts
    // spent.
    InsuranceStatsModel::Lines lines() && {
        InsuranceStatsModel::Lines out;
        out.reserve(keys_.size());
        for (Key& key : keys_) out.emplace_back(std::move(key.name), std::move(key.points));
        return out;
    }

private:
    struct Key {
        std::string name;
        std::vector<ChartData> points;
        std::unordered_map<std::string, std::size_t> dayIndex;
    };
    std::vector<Key> keys_;
    std::unordered_map<std::string, std::size_t> index_;
};

// Claims without the value are still counted, gathered on the line "null".
std::string keyOf(const std::optional<std::string>& value) { return value ? *value : std::string("null"); }

std::string keyOf(const std::optional<Json>& value) { return value ? textForm(*value) : std::string("null"); }

// A sub-type without name parts gives a null string, which compares below any non-empty name and
// so sorts first.
QString firstNamePart(const HsSubType& subType) {
    return subType.hsSubTypeNameL.empty() ? QString() : QString::fromStdString(subType.hsSubTypeNameL.front());
}

void printClaimCount(std::size_t count) { diag::print("Emd Diagnoses: " + std::to_string(count)); }

// lines() returns a reference, so an unknown group needs an empty list that outlives the call.
const InsuranceStatsModel::Lines& noLines() {
    static const InsuranceStatsModel::Lines none;
    return none;
}

} // namespace HIS_LOCAL
} // namespace

const std::vector<QString>& InsuranceStatsModel::ageBands() {
    static const std::vector<QString> bands{
        QStringLiteral("0-2"),   QStringLiteral("2-6"),   QStringLiteral("6-12"),  QStringLiteral("12-18"),
        QStringLiteral("18-30"), QStringLiteral("30-50"), QStringLiteral("50-55"), QStringLiteral("55-60"),
        QStringLiteral("60-70"), QStringLiteral("70-80"), QStringLiteral("80+")};
    return bands;
}

// end_ copies start_, which relies on start_ being declared first in the class.
InsuranceStatsModel::InsuranceStatsModel(QObject* parent)
    : QObject(parent), start_(Clock::now()), end_(start_) {}

void InsuranceStatsModel::init() {
    start_ = Clock::now();
    end_ = start_;
    loading_ = true;
    // Not awaited: the three run side by side; each slot leaves a closed screen alone.
    (void)getType();
    (void)searchLocations();
    (void)searchEmdDiagnoses();
}

// Both bounds must be stored before the search starts, since it reads them from the members.
void InsuranceStatsModel::onChangeDateRange(DateTime start, DateTime end) {
    start_ = std::move(start);
    end_ = std::move(end);
    emit changed();
    (void)searchEmdDiagnoses();
}

const InsuranceStatsModel::Lines& InsuranceStatsModel::lines(const std::string& group) const {
    if (group == kBySubType) return tally_.bySubType;
    if (group == kByIcd) return tally_.byIcd;
    if (group == kByDrg) return tally_.byDrg;
    return HIS_LOCAL::noLines();
}

// The pointer leads into tally_, so it must not be kept past the next claim search, which replaces
// the tally.
const std::vector<ChartData>* InsuranceStatsModel::points(const std::string& group, const std::string& key) const {
    for (const Line& line : lines(group))
        if (line.first == key) return &line.second;
    return nullptr;
}

// The division drops the fraction: 24 h 59 min gives 24 and keeps the hourly axis, 25 h does not.
bool InsuranceStatsModel::hourlyAxis() const {
    const std::int64_t hours = (end_.toEpochMicros() - start_.toEpochMicros()) / (std::int64_t(3600) * 1000000);
    return hours <= 24;
}

// The parts are joined with nothing between them, so "OUT", "patient CARE" becomes "Outpatient
// Care". Empty words from doubled blanks are kept, which preserves the spacing.
QString InsuranceStatsModel::subTypeLegend(const HsSubType& subType) {
    QString joined;
    for (const std::string& part : subType.hsSubTypeNameL) joined += QString::fromStdString(part);
    QStringList words = joined.split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The sort is stable, so sub-types with the same first part keep the order of the reply.
void InsuranceStatsModel::sortSubTypes(std::vector<HsSubType>& subTypes) {
    std::stable_sort(subTypes.begin(), subTypes.end(), [](const HsSubType& a, const HsSubType& b) {
        return QString::compare(HIS_LOCAL::firstNamePart(a), HIS_LOCAL::firstNamePart(b), Qt::CaseSensitive) < 0;
    });
}

BaseFilter InsuranceStatsModel::wardFilter() {
    BaseFilter filter;
    filter.setRange(kPageSize, 0);
    filter.setFilterAnd("type", "EQ", Json("WARD"));
    return filter;
}

// The ascending order matters to tally(), which adds days as it meets them; it makes each line's
// points run forward in time.
BaseFilter InsuranceStatsModel::claimsFilter(const DateTime& start, const DateTime& end, int page) {
    BaseFilter filter;
    filter.setRange(kPageSize, page);
    filter.setFilterAnd("dateCreated", "BET", Json(Helper::dateToBaseFilterBet(start, end)));
    filter.setSort(true, "dateCreated");
    return filter;
}

// Two claims, one with total 100 and discount 30, one with discount 20 and no total, give
// insurance 50, citizen 70 and a total amount of 120.
InsuranceStatsModel::Tally InsuranceStatsModel::tally(const std::vector<EmdDiagnosis>& claims) {
    Tally out;
    Figures& f = out.figures;
    HIS_LOCAL::GroupCounts subTypes, icd, drg;
    for (const EmdDiagnosis& claim : claims) {
        const Money discount = claim.discountAmount.value_or(Money());
        f.insurance += discount;
        // A claim without its total adds nothing to the citizen's share.
        if (claim.totalAmount) f.citizen += *claim.totalAmount - discount;
        // A missing seal number counts as not cancelled. Cancellation only picks the counter: the
        // claim's money, completion and day counts are added either way.
        const bool cancelled =
            claim.parentServiceNumber && claim.parentServiceNumber->find("CANCEL") != std::string::npos;
        ++(cancelled ? f.cancelled : f.total);
        if (claim.isComplete) ++f.completed;
        // A claim without a creation date counts in the figures only.
        if (!claim.dateCreated) continue;
        // The day is cut after the change to local time, so a claim made shortly before midnight
        // UTC may belong to the next local day.
        const DateTime local = claim.dateCreated->toLocal();
        const std::string day = local.toDateString();
        const DateTime midnight = local.startOfDay();
        subTypes.add(HIS_LOCAL::keyOf(claim.hicsServiceId), day, midnight);
        icd.add(HIS_LOCAL::keyOf(claim.icdCode), day, midnight);
        drg.add(HIS_LOCAL::keyOf(claim.drgCode), day, midnight);
    }
    f.totalAmount = f.insurance + f.citizen;
    out.bySubType = std::move(subTypes).lines();
    out.byIcd = std::move(icd).lines();
    out.byDrg = std::move(drg).lines();
    return out;
}

QCoro::Task<void> InsuranceStatsModel::getType() {
    const LoadSlot::Ticket ticket = subTypeLoad_.begin();
    auto reply = co_await guardedReply(PmsApi::getHsSubType(kSubTypeQuery));
    // The ticket is tested before any member is touched. A failed reply keeps the previous list,
    // while a success without a body empties it.
    if (!ticket || !reply.isSuccess) co_return;
    std::vector<HsSubType> found = reply.result ? std::move(reply.result->docs) : std::vector<HsSubType>();
    sortSubTypes(found);
    subTypes_ = std::move(found);
    emit changed();
}

QCoro::Task<void> InsuranceStatsModel::searchLocations() {
    const LoadSlot::Ticket ticket = wardLoad_.begin();
    const BaseFilter filter = wardFilter();
    auto reply = co_await guardedReply(PmsApi::searchLocation(filter));
    if (!ticket || !reply.isSuccess) co_return;
    wards_ = reply.result ? std::move(reply.result->data) : std::vector<Location>();
    emit changed();
}

QCoro::Task<void> InsuranceStatsModel::searchEmdDiagnoses() {
    const LoadSlot::Ticket ticket = claimLoad_.begin();
    loading_ = true;
    claims_.clear();
    tally_ = Tally();
    emit changed();
    // Copied so that all pages of this run ask for the same period, whatever happens to the
    // members while it is suspended.
    const DateTime start = start_;
    const DateTime end = end_;
    std::vector<EmdDiagnosis> claims;
    bool failed = false;
    int page = 0;
    std::int64_t total = 0;
    // Page by page up to the reply's total, all with the same terms.
    while (true) {
        const BaseFilter filter = claimsFilter(start, end, page);
        ResponseHelper<ListResponse<EmdDiagnosis>> reply =
            co_await guardedReply(EmdRepoImpl::instance().searchEmdDiagnosis(filter));
        if (!ticket) co_return;
        if (!reply.isSuccess) {
            failed = true;
            break;
        }
        // A success without a body ends the paging but is no failure; the claims gathered so far
        // are still published.
        if (!reply.result) break;
        total = reply.result->totalCount;
        const std::size_t got = reply.result->data.size();
        for (EmdDiagnosis& claim : reply.result->data) claims.push_back(std::move(claim));
        // With a total of 250, pages 0, 1 and 2 bring the count to 100, 200 and 250, then the loop
        // ends. The test for an empty page stops it when the total promises more than the server
        // delivers.
        if (got == 0 || std::int64_t(claims.size()) >= total) break;
        ++page;
    }
    // After a failure claims and tally stay empty, so partial figures are not shown. The tally has
    // to be taken before the move empties the local list.
    if (!failed) {
        tally_ = tally(claims);
        claims_ = std::move(claims);
    }
    HIS_LOCAL::printClaimCount(claims_.size());
    // An overtaken run has returned by now, so it cannot clear the flag of the run that replaced
    // it.
    loading_ = false;
    emit changed();
}

} // namespace his

#include "moc_insurance_stats_model.cpp"
