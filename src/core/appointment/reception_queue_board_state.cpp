/*
 * Feeds a reception board with the day's appointments, queue entries and called patients. start()
 * reads the settings, launches the loads and sets up two repeating timers, one turning pages and
 * one calling refresh(), which loads again. searchAppointment() and searchQueue() both put
 * patients being served into inServicePatients_ through setActivePatient(). callPatient() gathers
 * calling appointments and queue entries and hands them to processData(), which rebuilds the
 * called list. Every load holds a ticket and drops its reply when that no longer holds.
 */
#include "core/appointment/reception_queue_board_state.h"

#include <algorithm>
#include <exception>

#include <QStringList>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/queue_repo.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/store/env.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A setting whose reading throws counts as absent, so start() can go on with its defaults.
std::optional<std::string> envValue(std::string_view key) {
    try {
        return Env::get(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Returns a copy, none when there are no providers or nobody is logged in. The board therefore
// keeps its practitioner until it asks the source again.
std::optional<Practitioner> loggedPractitioner() {
    AppProviders* providers = AppProviders::current();
    if (!providers) return std::nullopt;
    const auto& practitioner = providers->app().loggedPractitioner();
    if (!practitioner) return std::nullopt;
    return *practitioner;
}

// Read anew for each load, so a board left open past midnight moves on to the new day.
std::string today() { return Clock::now().toDateString(); }

Json statusList(std::initializer_list<const char*> statuses) {
    Json list = Json::array();
    for (const char* status : statuses) list.push_back(status);
    return list;
}

// The record's own patient id wins over the id inside the patient; with neither the result is "".
std::string patientIdOf(const std::optional<std::string>& recordPatientId, const std::optional<Patient>& patient) {
    if (recordPatientId) return *recordPatientId;
    return patient ? patient->id.value_or(std::string()) : std::string();
}

} // namespace HIS_LOCAL
} // namespace

ReceptionQueueBoardState::ReceptionQueueBoardState(PractitionerSource practitioner, QObject* parent)
    : QObject(parent), practitionerSource_(std::move(practitioner)) {
    // An empty std::function throws when called, so a missing source is replaced before start() or
    // refresh() can use it.
    if (!practitionerSource_) practitionerSource_ = HIS_LOCAL::loggedPractitioner;
}

ReceptionQueueBoardState::~ReceptionQueueBoardState() = default;

// Splits at commas, trims each part and drops empty ones and those with a slash, a backslash or
// two dots in a row: "12, a/b,,7" gives "12" and "7".
std::vector<std::string> ReceptionQueueBoardState::readFileIds(const std::optional<std::string>& value) {
    std::vector<std::string> ids;
    if (!value) return ids;
    const QStringList parts = QString::fromStdString(*value).split(QLatin1Char(','));
    for (const QString& part : parts) {
        const QString id = part.trimmed();
        if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) ||
            id.contains(QStringLiteral("..")))
            continue;
        ids.push_back(id.toStdString());
    }
    return ids;
}

// Call this once, as each call creates another pair of timers. The timers are children of the
// board and go with it.
void ReceptionQueueBoardState::start() {
    fileIds_ = readFileIds(HIS_LOCAL::envValue("RECEPTION_FILE_IDS"));
    queueType_ = HIS_LOCAL::envValue("RECEPTION_QUEUE_TYPE");
    // mode_ falls back to "individual", while queueType_ stays empty when unset;
    // calledAppointmentFilter() reads the latter.
    mode_ = queueType_.value_or("individual");
    // QCoro tasks start at the call and run on when the returned task is dropped, so the loads
    // overlap and nothing here waits for them.
    callPatient();
    // This must come before the two searches, which read practitioner_ for their filters as soon
    // as they start. callPatient() does not need it.
    setPractitioner();
    searchAppointment();
    searchQueue();
    pageTimer_ = new DelayTimer(this);
    pageTimer_->setSingleShot(false);
    connect(pageTimer_, &DelayTimer::timeout, this, &ReceptionQueueBoardState::timeListener);
    pageTimer_->start(kPageTurn);
    refreshTimer_ = new DelayTimer(this);
    refreshTimer_->setSingleShot(false);
    connect(refreshTimer_, &DelayTimer::timeout, this, &ReceptionQueueBoardState::refresh);
    refreshTimer_->start(kRefresh);
}

void ReceptionQueueBoardState::refresh() {
    // The practitioner may have been loaded since the board opened.
    practitioner_ = practitionerSource_();
    callPatient();
    searchAppointment();
    searchQueue();
}

void ReceptionQueueBoardState::setPractitioner() {
    practitioner_ = practitionerSource_();
    emit changed();
}

// Gives "" for a patient whose call the board has not seen. processData() keeps one entry per id,
// so the first match is the sole one.
std::string ReceptionQueueBoardState::patientRoom(const std::string& patientId) const {
    for (const auto& [id, room] : patientRooms_)
        if (id == patientId) return room;
    return {};
}

// The first called patient goes before the first one in service. If that called patient has no
// code, the result is "" and the second list is not tried.
std::string ReceptionQueueBoardState::calledNumber() const {
    if (!calledPatients_.empty()) return calledPatients_.front().code.value_or(std::string());
    if (!inServicePatients_.empty()) return inServicePatients_.front().code.value_or(std::string());
    return {};
}

// Replaces the patient with the same id or appends a new one, then takes that id off the called
// list so that nobody is shown as both. It emits nothing: the searches emit changed() once after
// their loops.
void ReceptionQueueBoardState::setActivePatient(const Patient& patient) {
    const std::string id = patient.id.value_or(std::string());
    auto it = std::find_if(inServicePatients_.begin(), inServicePatients_.end(),
                           [&](const Patient& p) { return p.id.value_or(std::string()) == id; });
    if (it == inServicePatients_.end())
        inServicePatients_.push_back(patient);
    else
        *it = patient;
    std::erase_if(calledPatients_, [&](const Patient& p) { return p.id.value_or(std::string()) == id; });
}

// The called list is rebuilt from scratch, but patientRooms_ is merely updated, so a patient's
// room can still be looked up after the call has ended. A later record for the same id overwrites
// the room.
void ReceptionQueueBoardState::processData(const std::vector<CalledRecord>& records) {
    calledPatients_.clear();
    for (const CalledRecord& record : records) {
        if (!record.patient) continue;  // nobody to call
        calledPatients_.push_back(*record.patient);
        const std::string id = HIS_LOCAL::patientIdOf(record.patientId, record.patient);
        auto it = std::find_if(patientRooms_.begin(), patientRooms_.end(), [&](const auto& r) { return r.first == id; });
        if (it == patientRooms_.end())
            patientRooms_.emplace_back(id, record.locationName);
        else
            it->second = record.locationName;
    }
    // Both signals go out even when the new list is empty, which lets listeners clear an ended
    // call.
    emit called();
    emit changed();
}

// The counter runs on without wrapping, so a listener has to fit it to its own number of pages.
void ReceptionQueueBoardState::timeListener() {
    ++page_;
    emit pageTurned(page_);
}

BaseFilter ReceptionQueueBoardState::appointmentFilter(const std::string& mode,
                                                       const std::optional<Practitioner>& practitioner,
                                                       const std::string& day) {
    BaseFilter filter;
    filter.setRange(kRows, 0);
    // In "individual" mode the condition is sent even without a known practitioner, with null as
    // its value; other modes leave it out.
    if (mode == "individual")
        filter.setFilterAnd("practitionerId", "EQ", practitioner && practitioner->id ? Json(*practitioner->id) : Json());
    filter.setFilterAnd("status", "NEQ",
                        HIS_LOCAL::statusList({"FULFILLED", "CANCELLED", "NO_SHOW", "ENTERED_IN_ERROR", "BOOKING"}));
    filter.setFilterAnd("dateTime", "DATE", Json(day));
    filter.setSort(true, "dateTime");
    return filter;
}

// Differs from the appointment filter in its statuses and in taking the day from checkInAt and the
// order from priority.
BaseFilter ReceptionQueueBoardState::queueFilter(const std::string& mode, const std::optional<Practitioner>& practitioner,
                                                 const std::string& day) {
    BaseFilter filter;
    filter.setRange(kRows, 0);
    if (mode == "individual")
        filter.setFilterAnd("practitionerId", "EQ", practitioner && practitioner->id ? Json(*practitioner->id) : Json());
    filter.setFilterAnd("status", "NEQ", HIS_LOCAL::statusList({"COMPLETED", "BOOKING"}));
    filter.setFilterAnd("checkInAt", "DATE", Json(day));
    filter.setSort(false, "priority");
    return filter;
}

BaseFilter ReceptionQueueBoardState::calledAppointmentFilter(const std::optional<std::string>& queueType,
                                                             const std::string& day) {
    BaseFilter filter;
    // Asks for a single row when the type is exactly "individual"; another type or an unset one
    // asks for kRows.
    filter.setRange(queueType == std::optional<std::string>("individual") ? 1 : kRows, 0);
    filter.setFilterAnd("status", "EQ", Json("CALLING"));
    filter.setFilterAnd("dateTime", "DATE", Json(day));
    return filter;
}

BaseFilter ReceptionQueueBoardState::calledQueueFilter(const std::string& day) {
    BaseFilter filter;
    filter.setRange(kRows, 0);
    filter.setFilterAnd("status", "EQ", Json("CALLING"));
    filter.setFilterAnd("baseType", "NEQ", Json("EMERGENCY"), "queue");
    filter.setFilterAnd("checkInAt", "DATE", Json(day));
    filter.setSort(false, "checkInAt");
    return filter;
}

QCoro::Task<void> ReceptionQueueBoardState::searchAppointment() {
    const LoadSlot::Ticket ticket = appointmentLoad_.begin();
    const BaseFilter filter = appointmentFilter(mode_, practitioner_, HIS_LOCAL::today());
    ResponseHelper<ListResponse<Appointment>> reply;
    // An exception is turned into a failed reply, so it takes the same way out as a refusal by the
    // server.
    try {
        reply = co_await AppointmentRepoImpl::searchAppointment(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // A failed load returns before anything is cleared, so the board goes on showing its last good
    // rows.
    if (!ticket || !reply.isSuccess) co_return;
    inServicePatients_.clear();
    // A success without a result counts as an empty list.
    appointments_ = reply.result ? std::move(reply.result->data) : std::vector<Appointment>();
    for (const Appointment& appointment : appointments_)
        if (appointment.status == std::optional<std::string>("IN_SERVICE") && appointment.patient)
            setActivePatient(*appointment.patient);
    emit changed();
}

QCoro::Task<void> ReceptionQueueBoardState::searchQueue() {
    const LoadSlot::Ticket ticket = queueLoad_.begin();
    const BaseFilter filter = queueFilter(mode_, practitioner_, HIS_LOCAL::today());
    ResponseHelper<ListResponse<QueueEntry>> reply;
    try {
        reply = co_await QueueRepoImpl::searchQueueEntry(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket || !reply.isSuccess) co_return;
    queueEntries_ = reply.result ? std::move(reply.result->data) : std::vector<QueueEntry>();
    // Adds to the patients in service without clearing them, so those found by searchAppointment()
    // stay.
    for (const QueueEntry& entry : queueEntries_)
        if (entry.status == std::optional<std::string>("IN_SERVICE") && entry.patient) setActivePatient(*entry.patient);
    emit changed();
}

QCoro::Task<void> ReceptionQueueBoardState::callPatient() {
    const LoadSlot::Ticket ticket = callLoad_.begin();
    // The day is taken once, so both searches ask about the same day even if midnight falls
    // between them.
    const std::string day = HIS_LOCAL::today();
    const BaseFilter appointmentTerms = calledAppointmentFilter(queueType_, day);
    ResponseHelper<ListResponse<Appointment>> appointments;
    try {
        appointments = co_await AppointmentRepoImpl::searchAppointment(appointmentTerms);
    } catch (const std::exception& e) {
        appointments.fail(e.what());
    }
    // Just a lost ticket stops the load here. A failed appointment search still lets the queue
    // search run, and its half is then missing from the records.
    if (!ticket) co_return;
    const BaseFilter queueTerms = calledQueueFilter(day);
    ResponseHelper<ListResponse<QueueEntry>> entries;
    try {
        entries = co_await QueueRepoImpl::searchQueueEntry(queueTerms);
    } catch (const std::exception& e) {
        entries.fail(e.what());
    }
    if (!ticket) co_return;
    std::vector<CalledRecord> records;
    if (appointments.isSuccess && appointments.result)
        for (const Appointment& a : appointments.result->data)
            records.push_back({a.patient, a.patientId, a.location ? a.location->name.value_or(std::string()) : std::string()});
    // Queue entries are added after the appointments, so calledNumber() shows a called appointment
    // first when there are both.
    if (entries.isSuccess && entries.result)
        for (const QueueEntry& q : entries.result->data)
            records.push_back({q.patient, q.patientId, q.location ? q.location->name.value_or(std::string()) : std::string()});
    processData(records);
}

} // namespace his

#include "moc_reception_queue_board_state.cpp"
