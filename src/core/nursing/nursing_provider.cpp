/*
 * Loads one stay, takes the patient and visit from it, and lists that patient's care-plan tasks.
 * The constructor starts the load matching the type; its reply goes through takeStay, which stores
 * the ids and starts the first task search. Later changes of date, page or table filter update a
 * member and search again, with activityFilter building the request from the current members.
 * Stay, search and status requests have separate slots, so one kind does not overtake another. A
 * small second provider holds a chosen patient and visit, and a free function counts the days to a
 * deadline.
 */
#include "core/nursing/nursing_provider.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "core/appointment/appointment_repo.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/inpatient/ipd_repo.h"
#include "core/nursing/nursing_repo.h"
#include "core/nursing/task_batch_status_body.h"

namespace his {
namespace nursing_provider_detail {
constexpr const char* kNotListed = "The task is not listed for this patient";

// The pointer refers into the vector and is valid only until the vector changes, so it must not be
// kept across a co_await. Tasks without an id never match.
CarePlanTask* listedTask(std::vector<CarePlanTask>& tasks, const std::string& taskId) {
    const auto it = std::find_if(tasks.begin(), tasks.end(),
                                 [&](const CarePlanTask& task) { return task.id && *task.id == taskId; });
    return it == tasks.end() ? nullptr : &*it;
}
} // namespace nursing_provider_detail

// Members initialise in declaration order, which lets endDate_ copy startDate_; the range starts
// as a single instant taken from one clock reading.
NursingProvider::NursingProvider(std::string visitId, EMRType type, QObject* parent)
    : QObject(parent), visitId_(std::move(visitId)), type_(type), startDate_(Clock::now()), endDate_(startDate_) {
    // Not awaited: each load checks its ticket after the reply. The task search waits for the
    // patient the stay names.
    if (type_ == EMRType::ipd) (void)getAdmission();
    else if (type_ == EMRType::outpatient) (void)getAppointment();
}

// Both stay loads end here. The ids must be stored before the search starts, because
// searchActivity returns at once without a patient; listeners are notified first and can show the
// patient before the tasks arrive.
void NursingProvider::takeStay(std::optional<std::string> patientId, std::optional<std::string> visitId,
                               std::optional<Patient> patient) {
    patientId_ = std::move(patientId);
    recordVisitId_ = std::move(visitId);
    patient_ = std::move(patient);
    stayLoaded_ = true;
    notify();
    (void)searchActivity();
}

QCoro::Task<void> NursingProvider::getAppointment() {
    const LoadSlot::Ticket ticket = stay_.begin();
    ResponseHelper<Appointment> reply;
    try {
        reply = co_await AppointmentRepoImpl::getAppointment(visitId_);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    Appointment& appointment = *reply.result;
    takeStay(std::move(appointment.patientId), std::move(appointment.visitId), std::move(appointment.patient));
}

QCoro::Task<void> NursingProvider::getAdmission() {
    const LoadSlot::Ticket ticket = stay_.begin();
    // An admission already held is not requested again; a repeated call only publishes it anew and
    // restarts the task search.
    if (!admission_) {
        ResponseHelper<Admission> reply;
        try {
            reply = co_await IpdRepoImpl::getAdmission(visitId_);
        } catch (const std::exception& e) {
            reply.fail(e.what());
        }
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        admission_ = std::move(reply.result);
    }
    // Copied, not moved as in getAppointment, because admission_ stays readable through its
    // accessor.
    takeStay(admission_->patientId, admission_->visitId, admission_->patient);
}

BaseFilter NursingProvider::activityFilter() const {
    // Works on a copy, so the date, patient and range terms do not pile up in filter_ from one
    // search to the next.
    BaseFilter filter = filter_;
    filter.setFilterAnd("scheduledDate", "BET", Json(Helper::dateToBaseFilterBet(startDate_, endDate_)));
    // Only this stay's patient: the table's own terms never reach another patient's tasks.
    filter.setFilterAnd("patientId", "EQ", Json(patientId_.value_or("")));
    filter.setRange(kCount, page_);
    return filter;
}

QCoro::Task<void> NursingProvider::searchActivity() {
    // Taken before the patient check, so even a call that sends nothing overtakes a search still
    // under way.
    const LoadSlot::Ticket ticket = search_.begin();
    if (!patientId_ || patientId_->empty()) co_return;
    ResponseHelper<ListResponse<CarePlanTask>> found;
    try {
        found = co_await NursingRepoImpl::searchCarePlanTask(activityFilter());
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket || !found.isSuccess || !found.result) co_return;
    activities_ = std::move(found.result->data);
    totalPage_ = found.result->totalPage;
    totalCount_ = found.result->totalCount;
    notify();
}

void NursingProvider::onChangeDate(DateTime start, DateTime end) {
    startDate_ = start;
    endDate_ = end;
    (void)searchActivity();
}

void NursingProvider::onChangeActivityPage(int page) {
    page_ = page;
    (void)searchActivity();
}

void NursingProvider::setActivitiesFilter(BaseFilter filter) {
    filter_ = std::move(filter);
    // The old page number belongs to the previous result set and may lie beyond the end of the new
    // one.
    page_ = 0;
    (void)searchActivity();
}

QCoro::Task<ResponseHelper<NoResult>> NursingProvider::changeActivityStatus(std::string taskId, std::string status) {
    ResponseHelper<NoResult> reply;
    if (taskId.empty() || !nursing_provider_detail::listedTask(activities_, taskId)) {
        reply.fail(std::string(nursing_provider_detail::kNotListed));
        co_return reply;
    }
    const LoadSlot::Ticket ticket = status_.begin();
    try {
        const Json body = TaskBatchStatusBody({taskId}, status, std::string()).toJson();
        reply = co_await CarePlanRepoImpl::taskBatchStatus(body);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // Only the holder's existence matters here, not whether a newer status change has begun: two
    // changes sent in quick succession may concern different tasks, and each must reach the list.
    if (!ticket.holderAlive() || !reply.isSuccess) co_return reply;
    // Looked up again because a search may have replaced activities_ during the wait. A task no
    // longer listed is skipped, and the caller still gets the successful reply.
    if (CarePlanTask* task = nursing_provider_detail::listedTask(activities_, taskId)) {
        task->status = status;
        notify();
    }
    co_return reply;
}

void NursingEmrProvider::setPatient(Patient patient) {
    patient_ = std::move(patient);
    // Cleared before the signal, so listeners never see the new patient with the previous one's
    // visit.
    visitId_.clear();
    emit changed();
}

void NursingEmrProvider::setAppointment(const Appointment& appointment) {
    visitId_ = appointment.visitId.value_or("");
    emit changed();
}

int nursingDaysLeft(const std::optional<DateTime>& scheduledDate, const DateTime& now) {
    if (!scheduledDate) return 0;
    // A task due in 71 hours gives 2, which nursingDeadlineOnTime treats as pressing; one that
    // passed 12 hours ago gives 0, not -1.
    constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
    // Integer division rounds toward zero.
    return static_cast<int>((scheduledDate->toEpochMicros() - now.toEpochMicros()) / kMicrosPerDay);
}

} // namespace his

#include "moc_nursing_provider.cpp"
