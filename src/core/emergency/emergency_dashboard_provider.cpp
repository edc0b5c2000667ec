/*
 * Loads the lists behind the emergency dashboard and derives its figures from them. The case
 * search runs first because it yields the visit ids that the specimen, appointment, queue and
 * radiology filters are built from; the bed search likewise waits for the location ids. Each
 * search takes a ticket before sending and checks it after the reply, before touching any member.
 * A successful case search also starts the repeating timer that recomputes the waiting hours.
 * Views learn of new data through changed().
 */
#include "core/emergency/emergency_dashboard_provider.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include <QPointer>

#include "core/appointment/appointment_repo.h"
#include "core/appointment/queue_repo.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/list_response.h"
#include "core/directory/directory_endpoints.h"
#include "core/emergency/emergency_repo.h"
#include "core/inpatient/bed_repo.h"
#include "core/lab/lab_repo.h"
#include "core/net/guarded_reply.h"
#include "core/net/response_helper.h"
#include "core/radiology/radiology_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kMicrosPerMinute = 60LL * 1000 * 1000;

// Whole-number division rounded up, for positive operands.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// The shared base of the case and visit filters: one page of kListPageSize records, sorted by
// creation date. No further page is requested in this code.
BaseFilter listPage() {
    BaseFilter filter;
    filter.setRange(emergency_dashboard::kListPageSize, 0);
    filter.setSort(false, "dateCreated");
    return filter;
}

// A location without an id goes in as "", the same fallback getEmergencyLocation uses for
// BedStats::locationId.
Json idList(const std::vector<Location>& locations) {
    Json ids = Json::array();
    for (const Location& location : locations) ids.push_back(Json(location.id.value_or("")));
    return ids;
}

} // namespace HIS_LOCAL
} // namespace

namespace emergency_dashboard {

// From 10:00:00 to 10:02:59 is 2 minutes. A time ahead of now comes out negative once it is a full
// minute away: 90 seconds ahead gives -1.
std::int64_t wholeMinutesSince(const std::optional<DateTime>& since, const DateTime& now) {
    if (!since) return 0;
    return (now.toEpochMicros() - since->toEpochMicros()) / HIS_LOCAL::kMicrosPerMinute;
}

// 59 minutes give 0 and 125 give 2. A time 180 minutes ahead would give -3 and is raised to 0.
std::int64_t wholeHoursSince(const std::optional<DateTime>& since, const DateTime& now) {
    // A time ahead of the clock adds nothing rather than taking hours off the others.
    return std::max<std::int64_t>(0, wholeMinutesSince(since, now) / 60);
}

// 7 records in 3 hours are (7 + 3 - 1) / 3 = 3, shown as "3.0"; 25 in 2 hours are 13, shown as
// "13". The guard also keeps a zero divisor away from ceilDiv.
std::string patientsPerHour(std::int64_t records, std::int64_t hours) {
    if (records <= 0 || hours <= 0) return "0";
    const std::int64_t rate = HIS_LOCAL::ceilDiv(records, hours);
    // Two significant digits: a single digit gets its ".0".
    return rate < 10 ? std::to_string(rate) + ".0" : std::to_string(rate);
}

// The operands are swapped against patientsPerHour: 7 hours over 3 records give 3, shown as "3.0".
std::string averageWait(std::int64_t records, std::int64_t hours) {
    if (records <= 0 || hours <= 0) return "0";
    return std::to_string(HIS_LOCAL::ceilDiv(hours, records)) + ".0";
}

// Groups the beds by location once, then fills every entry from its group. Beds of a location that
// is not in stats are left out, and a location without beds ends up with zeros.
void countBeds(std::vector<BedStats>& stats, const std::vector<BedPatient>& beds) {
    std::map<std::string, std::vector<BedPatient>> byLocation;
    for (const BedPatient& bed : beds)
        if (bed.locationId) byLocation[std::string(*bed.locationId)].push_back(bed);
    for (BedStats& location : stats) {
        const auto found = byLocation.find(location.locationId);
        location.beds = found == byLocation.end() ? std::vector<BedPatient>() : found->second;
        location.total = static_cast<std::int64_t>(location.beds.size());
        // Clearing the counters first lets the function run again on the same stats without adding
        // to old figures. Beds with the states AVAILABLE, OCCUPIED, OCCUPIED and one unlisted give
        // total 4, available 1 and occupied 2, so the three counts need not add up to the total.
        location.available = location.occupied = location.temporary = 0;
        for (const BedPatient& bed : location.beds) {
            switch (fromWire<DashboardBedState>(bed.status.value_or(""))) {
            case DashboardBedState::Available: ++location.available; break;
            case DashboardBedState::Occupied: ++location.occupied; break;
            case DashboardBedState::Temporary: ++location.temporary; break;
            case DashboardBedState::Unknown: break;
            }
        }
    }
}

} // namespace emergency_dashboard

EmergencyDashboardProvider::EmergencyDashboardProvider(QObject* parent, bool load)
    : QObject(parent), recompute_(new DelayTimer(this)) {
    std::vector<Datum> categories;
    for (const char* category : {"I", "II", "III", "IV", "V", "VI"}) categories.emplace_back(0, std::string(category));
    triageCounts_.data = std::move(categories);
    // The timer is only set up here, to fire repeatedly; it starts running in startTimer, after a
    // successful case search.
    recompute_->setSingleShot(false);
    recompute_->setInterval(std::chrono::seconds(emergency_dashboard::kRecomputeSeconds));
    connect(recompute_, &DelayTimer::timeout, this, &EmergencyDashboardProvider::timeCalculate);
    // Not awaited: every search checks its ticket after its reply.
    if (load) (void)init();
}

// The timer is a child object that QObject's destructor deletes later, after this class's members
// are gone, so it is stopped while cases_ still exists.
EmergencyDashboardProvider::~EmergencyDashboardProvider() { recompute_->stop(); }

bool EmergencyDashboardProvider::isRecomputing() const { return recompute_->isActive(); }

QCoro::Task<void> EmergencyDashboardProvider::init() {
    const QPointer<EmergencyDashboardProvider> self(this);
    co_await searchEmergencyCases();
    // The provider may have been destroyed during the wait; starting the next searches would then
    // use a dead object.
    if (!self) co_return;
    // Side by side; each notifies when it ends.
    QCoro::Task<void> locations = getEmergencyLocation();
    QCoro::Task<void> specimens = searchLabOrders();
    QCoro::Task<void> observations = searchObservations();
    QCoro::Task<void> radiology = searchRadiology();
    // The four tasks are already running, as a QCoro task starts when it is called. From here on
    // only these local tasks are used and no member, so self needs no second check.
    co_await std::move(locations);
    co_await std::move(specimens);
    co_await std::move(observations);
    co_await std::move(radiology);
}

Json EmergencyDashboardProvider::visitIdList() const {
    Json ids = Json::array();
    for (const std::string& id : visitIds_) ids.push_back(Json(id));
    return ids;
}

BaseFilter EmergencyDashboardProvider::caseFilter() const {
    BaseFilter filter = HIS_LOCAL::listPage();
    filter.setFilterAnd("status", "NEQ", Json("DISCHARGED"));
    return filter;
}

BaseFilter EmergencyDashboardProvider::specimenFilter() const {
    BaseFilter filter = HIS_LOCAL::listPage();
    filter.setFilterAnd("visitId", "EQ", visitIdList());
    // These calls must stay ahead of the append below, which needs a first filter group to add to.
    filter.setFilterAnd("statusId", "NEQ", Json("$confirmed"));
    // Appended as it stands: setFilterAnd would replace the term before it.
    filter.filter.front().emplace_back("statusId", "NEQ", Json("$released"));
    return filter;
}

BaseFilter EmergencyDashboardProvider::appointmentFilter() const {
    BaseFilter filter = HIS_LOCAL::listPage();
    filter.setFilterAnd("visitId", "EQ", visitIdList());
    filter.setFilterAnd("basedOnId", "EQ", visitIdList());
    filter.setFilterAnd("status", "NEQ", Json("FULFILLED"));
    return filter;
}

// Setting status again replaces the FULFILLED term taken over from appointmentFilter, so the
// entries are filtered by COMPLETED alone, along with the two visit terms.
BaseFilter EmergencyDashboardProvider::queueEntryFilter() const {
    BaseFilter filter = appointmentFilter();
    filter.setFilterAnd("status", "NEQ", Json("COMPLETED"));
    return filter;
}

BaseFilter EmergencyDashboardProvider::radiologyFilter() const {
    BaseFilter filter = HIS_LOCAL::listPage();
    filter.setFilterAnd("visitId", "EQ", visitIdList());
    return filter;
}

QCoro::Task<void> EmergencyDashboardProvider::searchEmergencyCases() {
    const LoadSlot::Ticket ticket = caseSearch_.begin();
    const BaseFilter filter = caseFilter();
    auto reply = co_await guardedReply(EmergencyRepoImpl::searchEmergencyCase(filter));
    if (!ticket) co_return;
    visitIds_.clear();
    if (reply.result)
        for (const EmergencyCase& c : reply.result->data) {
            // Cases with visits "v1", "v1" and none give the ids "v1" and "": duplicates are
            // dropped, a missing id counts as "", and the order of the reply is kept.
            const std::string id = c.visitId.value_or("");
            if (std::find(visitIds_.begin(), visitIds_.end(), id) == visitIds_.end()) visitIds_.push_back(id);
        }
    if (reply.isSuccess && reply.result) {
        // The move empties the reply's list, so it has to come after the loop that reads the visit
        // ids from it. An unsuccessful reply leaves the earlier cases in place.
        cases_ = std::move(reply.result->data);
        // Computed at once so that the new cases do not show the old total until the first tick.
        timeCalculate();
        startTimer();
    }
    notifyListeners();
}

QCoro::Task<void> EmergencyDashboardProvider::getEmergencyLocation() {
    const LoadSlot::Ticket ticket = locationSearch_.begin();
    BaseFilter filter;
    filter.setRange(emergency_dashboard::kBedPageSize, 0);
    filter.setFilterAnd("baseType", "EQ", Json("EMERGENCY"));
    auto reply = co_await guardedReply(PmsApi::searchLocation(filter));
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result) co_return;
    std::vector<Location> locations = std::move(reply.result->data);
    for (const Location& location : locations) {
        BedStats stats;
        stats.locationName = location.name.value_or("");
        stats.locationId = location.id.value_or("");
        bedStats_.push_back(std::move(stats));
    }
    // Announces the locations with zero counts, so they can be shown while their beds are still
    // loading.
    notifyListeners();
    co_await searchBedPatient(std::move(locations));
}

QCoro::Task<void> EmergencyDashboardProvider::searchBedPatient(std::vector<Location> locations) {
    const LoadSlot::Ticket ticket = bedSearch_.begin();
    BaseFilter filter;
    filter.setRange(emergency_dashboard::kBedPageSize, 0);
    filter.setFilterAnd("locationId", "EQ", HIS_LOCAL::idList(locations));
    auto reply = co_await guardedReply(BedRepoImpl::instance().searchBedPatient(filter));
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result) co_return;
    // Beds are matched to the entries by location id, so getEmergencyLocation must have added its
    // entries to bedStats_ before this point.
    emergency_dashboard::countBeds(bedStats_, reply.result->data);
    notifyListeners();
}

QCoro::Task<void> EmergencyDashboardProvider::searchLabOrders() {
    const LoadSlot::Ticket ticket = specimenSearch_.begin();
    const BaseFilter filter = specimenFilter();
    auto reply = co_await guardedReply(LabRepoImpl::instance().searchSpecimen(filter));
    if (!ticket) co_return;
    // A failed search keeps the specimens of the previous load; listeners are notified either way.
    if (reply.isSuccess && reply.result) specimens_ = std::move(reply.result->data);
    notifyListeners();
}

QCoro::Task<void> EmergencyDashboardProvider::searchObservations() {
    const LoadSlot::Ticket ticket = observationSearch_.begin();
    const BaseFilter appointmentsFilter = appointmentFilter();
    auto appointments = co_await guardedReply(AppointmentRepoImpl::instance().searchAppointment(appointmentsFilter));
    if (!ticket) co_return;
    // Unlike the specimen and radiology searches, a failure here empties the list, and the queue
    // entry search still follows.
    appointments_ = appointments.isSuccess && appointments.result ? std::move(appointments.result->data)
                                                                 : std::vector<Appointment>();
    const BaseFilter entriesFilter = queueEntryFilter();
    auto entries = co_await guardedReply(QueueRepoImpl::instance().searchQueueEntry(entriesFilter));
    // Checked a second time because the ticket may have lapsed during this wait too. Listeners
    // hear of both lists together, after the second reply.
    if (!ticket) co_return;
    queueEntries_ = entries.isSuccess && entries.result ? std::move(entries.result->data) : std::vector<QueueEntry>();
    notifyListeners();
}

QCoro::Task<void> EmergencyDashboardProvider::searchRadiology() {
    const LoadSlot::Ticket ticket = radiologySearch_.begin();
    const BaseFilter filter = radiologyFilter();
    auto reply = co_await guardedReply(RadiologyRepoImpl::instance().searchRadiologyOrder(filter));
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) radiologyOrders_ = std::move(reply.result->data);
    notifyListeners();
}

// Each case is rounded down before adding: waits of 90 and 150 minutes give 1 + 2 = 3 hours, not
// 4. Listeners are notified on every run, even if the total is unchanged.
void EmergencyDashboardProvider::timeCalculate() {
    const DateTime now = Clock::now();
    std::int64_t total = 0;
    for (const EmergencyCase& c : cases_) total += emergency_dashboard::wholeHoursSince(c.arrivalTime, now);
    totalWaitingHours_ = total;
    notifyListeners();
}

void EmergencyDashboardProvider::startTimer() {
    // Stopping first makes the interval count anew from this call, so a reload is followed by a
    // full 5 seconds before the next tick.
    recompute_->stop();
    recompute_->start();
}

} // namespace his

#include "moc_emergency_dashboard_provider.cpp"
