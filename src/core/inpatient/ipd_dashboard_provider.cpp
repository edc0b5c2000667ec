/*
 * Fills a dashboard from three independent server reads plus sample rows built in the constructor.
 * Each read takes a ticket from its own LoadSlot, waits for the reply, drops it when the ticket no
 * longer holds, stores its data and ends in finish(), which records the part's state and emits
 * changed(). The discharge read also groups the stays by local day, and initDaysWithData() turns
 * those groups into the day tiles. One reference time, taken at construction, drives both filters
 * and the tiles, so they agree on which day is the first even when midnight passes meanwhile.
 */
#include "core/inpatient/ipd_dashboard_provider.h"

#include <utility>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/base/schema.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/guarded_reply.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Weekday names by DateTime::weekday (Monday = 1), as the translation tables key them.
constexpr const char* kWeekdayKeys[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// The conversion to local time comes first, because a moment near midnight can fall on another
// calendar day in UTC. The tiles are looked up by the same text form.
std::string dayKey(const DateTime& moment) { return moment.toLocal().toDateString(); }

// 0 gives "A" and 9 gives "J"; the sum stays within the capital letters only for 0 to 25.
std::string letter(int i) { return std::string(1, char('A' + i)); }

} // namespace HIS_LOCAL
} // namespace

void CodeWithCount::describe(Schema<CodeWithCount>& s) {
    s.field("code", &CodeWithCount::code).field("count", &CodeWithCount::count);
}
HIS_RECORD_DEFAULTS(CodeWithCount)

void DoctorWithCount::describe(Schema<DoctorWithCount>& s) {
    s.field("doctor", &DoctorWithCount::doctor)
        .field("count", &DoctorWithCount::count)
        .field("diagnoseCode", &DoctorWithCount::diagnoseCode);
}
HIS_RECORD_DEFAULTS(DoctorWithCount)

void DoctorWithDischargedCount::describe(Schema<DoctorWithDischargedCount>& s) {
    s.field("doctor", &DoctorWithDischargedCount::doctor)
        .field("count", &DoctorWithDischargedCount::count)
        .field("patientAdmitted", &DoctorWithDischargedCount::patientAdmitted);
}
HIS_RECORD_DEFAULTS(DoctorWithDischargedCount)

QString TitleWithPatient::title() const {
    // Monday is 1 and sits at index 0, hence the minus one below; a weekday outside 1 to 7 gives
    // an empty name instead of reading past the table.
    const int weekday = day.weekday();
    const QString name = weekday >= 1 && weekday <= 7 ? translate(HIS_LOCAL::kWeekdayKeys[weekday - 1]) : QString();
    return name + QStringLiteral(", ") + QString::number(day.day());
}

IPDDashboardProvider::IPDDashboardProvider(QObject* parent, bool load)
    : QObject(parent), referenceTime_(Clock::now()) {
    // Ten rows for each sample table: i = 0 gives "A", "Dr. A" and 10, i = 9 gives "J", "Dr. J"
    // and 100.
    for (int i = 0; i < 10; ++i) {
        const std::int64_t count = (i + 1) * 10;
        CodeWithCount code;
        code.code = HIS_LOCAL::letter(i);
        code.count = count;
        codeRows_.push_back(std::move(code));
        DoctorWithCount doctor;
        doctor.doctor = "Dr. " + HIS_LOCAL::letter(i);
        doctor.count = count;
        doctor.diagnoseCode = HIS_LOCAL::letter(i);
        doctorRows_.push_back(std::move(doctor));
        DoctorWithDischargedCount discharged;
        discharged.doctor = "Dr. " + HIS_LOCAL::letter(i);
        discharged.count = count;
        discharged.patientAdmitted = count;
        dischargedRows_.push_back(std::move(discharged));
    }
    // With no load to call finish(), the parts would stay at loading, the value that states_
    // starts with.
    if (!load) {
        states_.fill(PartState::ready);
        return;
    }
    (void)searchAdmission();
    (void)getCounts();
    (void)searchAdmissionUpComingDischarge();
}

// Call this last in a load: changed() makes listeners read the part, so its data must already be
// in place.
void IPDDashboardProvider::finish(Part part, bool ok) {
    states_[std::size_t(part)] = ok ? PartState::ready : PartState::failed;
    emit changed();
}

std::vector<DashboardStats> IPDDashboardProvider::cardsOf(const IpdDashboardCounts& counts) {
    const std::string icon = kCardIcon;
    return {
        {"Admitted_patients", counts.patients, icon},
        {"New_admitted_patients", counts.totalAdmissions, icon},
        {"Discharged_patients", counts.discharged, icon},
        {"Transferred_from", std::nullopt, icon},
        {"Transferred_to", counts.totalTransfer, icon},
        {"Available_beds", counts.availableBeds, icon},
        {"Total_beds", std::nullopt, icon},
    };
}

BaseFilter IPDDashboardProvider::todayFilter(const DateTime& reference) {
    BaseFilter filter;
    filter.setFilterAnd("dateCreated", "BET", Json(Helper::dateToBaseFilterBet(reference, reference)));
    return filter;
}

BaseFilter IPDDashboardProvider::dischargeFilter(const DateTime& reference) {
    BaseFilter filter;
    // The range names its last day, so seven days end at the reference day plus 6; adding kDays
    // itself would bring in an eighth day that has no tile.
    filter.setFilterAnd("dischargeDate", "BET",
                        Json(Helper::dateToBaseFilterBet(reference, reference.addDays(kDays - 1))));
    return filter;
}

QCoro::Task<void> IPDDashboardProvider::getCounts() {
    const LoadSlot::Ticket ticket = countsLoad_.begin();
    ResponseHelper<IpdDashboardCounts> reply = co_await guardedReply(IpdRepoImpl::ipdDashboardCounts());
    if (!ticket) co_return;
    const bool ok = reply.isSuccess && reply.result;
    // A failed reload empties the cards rather than leaving old figures under a failed state.
    cards_ = ok ? cardsOf(*reply.result) : std::vector<DashboardStats>();
    finish(Part::counts, ok);
}

QCoro::Task<void> IPDDashboardProvider::searchAdmission() {
    const LoadSlot::Ticket ticket = todayLoad_.begin();
    ResponseHelper<ListResponse<Admission>> reply =
        co_await guardedReply(IpdRepoImpl::searchAdmission(todayFilter(referenceTime_)));
    if (!ticket) co_return;
    const bool ok = reply.isSuccess && reply.result;
    if (ok) {
        todayAdmissions_ = std::move(reply.result->data);
        // The first page only: the filter's range.
        if (todayAdmissions_.size() > std::size_t(BaseRangeRequest().count))
            todayAdmissions_.resize(std::size_t(BaseRangeRequest().count));
    }
    finish(Part::todayAdmissions, ok);
}

QCoro::Task<void> IPDDashboardProvider::searchAdmissionUpComingDischarge() {
    const LoadSlot::Ticket ticket = dischargeLoad_.begin();
    ResponseHelper<ListResponse<Admission>> reply =
        co_await guardedReply(IpdRepoImpl::searchAdmission(dischargeFilter(referenceTime_)));
    if (!ticket) co_return;
    const bool ok = reply.isSuccess && reply.result;
    if (ok) {
        upcoming_.clear();
        for (Admission& admission : reply.result->data) {
            // A stay without a discharge date belongs to no day and is left out.
            if (!admission.dischargeDate) continue;
            // The key is taken before the stay is moved into its group, since the moved-from
            // record can no longer be relied on.
            const std::string day = HIS_LOCAL::dayKey(*admission.dischargeDate);
            upcoming_[day].push_back(std::move(admission));
        }
        // The tiles copy from upcoming_, so they are rebuilt after the grouping and before
        // finish() announces them.
        initDaysWithData();
    }
    finish(Part::discharges, ok);
}

void IPDDashboardProvider::initDaysWithData() {
    days_.clear();
    // Starting from local midnight keeps the tiles' dates in step with the keys made by dayKey().
    const DateTime start = referenceTime_.toLocal().startOfDay();
    for (int i = 0; i < kDays; ++i) {
        TitleWithPatient tile;
        tile.day = start.addDays(i);
        // A day without discharges keeps an empty tile, so the strip has kDays tiles whatever the
        // reply held.
        if (const auto found = upcoming_.find(tile.day.toDateString()); found != upcoming_.end())
            tile.admissions = found->second;
        days_.push_back(std::move(tile));
    }
}

} // namespace his

#include "moc_ipd_dashboard_provider.cpp"
