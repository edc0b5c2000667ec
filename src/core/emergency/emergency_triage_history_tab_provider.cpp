/*
 * Loads one page of a case's triage assessments and turns their temperature, heart rate and
 * respiratory rate texts into chart points. The constructor starts the first load and a page
 * change starts another; both go through the same search, which empties the lists, sends the
 * filter and fills the assessments and series from one reply. Discharging is a separate path that
 * closes the case on the server and then takes it out of the patient list.
 */
#include "core/emergency/emergency_triage_history_tab_provider.h"

#include <exception>
#include <utility>

#include <QPointer>
#include <QTimer>

#include "core/app/ui_ports.h"
#include "core/emergency/emergency_patient_list_provider.h"
#include "core/emergency/emergency_repo.h"
#include "core/net/reply_message.h"

namespace his {

EmergencyTriageHistoryTabProvider::EmergencyTriageHistoryTabProvider(EmergencyCase emergencyCase, QObject* parent)
    : QObject(parent), case_(std::move(emergencyCase)) {
    (void)searchEmergencyTriageQueue();
}

ChartData EmergencyTriageHistoryTabProvider::pointOf(const std::optional<std::string>& value,
                                                     const std::optional<DateTime>& created) {
    ChartData point;
    bool ok = false;
    // Surrounding spaces are dropped first: " 36.6 " gives 36.6, while "abc" leaves ok false and
    // the point at 0.
    const double number = value ? QString::fromStdString(*value).trimmed().toDouble(&ok) : 0;
    point.y = ok ? number : 0;
    point.dateValue = created;
    return point;
}

void EmergencyTriageHistoryTabProvider::clear() {
    queues_.clear();
    for (auto* series : {&respiratoryRate_, &heartRate_, &temperature_, &lowestBloodPressure_, &highestBloodPressure_})
        series->clear();
}

QCoro::Task<void> EmergencyTriageHistoryTabProvider::searchEmergencyTriageQueue() {
    const LoadSlot::Ticket ticket = search_.begin();
    clear();
    filter_.setRange(count, currentPage_);
    filter_.setSort(false, "dateCreated");
    filter_.setFilterAnd("emergencyCaseId", "EQ", Json(case_.id.value_or("")));
    ResponseHelper<ListResponse<EmergencyTriageQueue>> reply;
    try {
        reply = co_await EmergencyRepoImpl::searchEmergencyTriageQueue(filter_);
    } catch (const std::exception& e) {
        // A thrown error becomes a failed reply, so both signals below still go out and listeners
        // learn that the load has ended.
        reply.fail(e.what());
    }
    // A request overtaken by a newer one stops here, before it can overwrite the newer page or
    // emit anything.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        queues_ = std::move(reply.result->data);
        totalPage_ = reply.result->totalPage;
        totalCount_ = reply.result->totalCount;
        for (const EmergencyTriageQueue& q : queues_) {
            temperature_.push_back(pointOf(q.bodyTemperature, q.dateCreated));
            heartRate_.push_back(pointOf(q.hearthRate, q.dateCreated));
            respiratoryRate_.push_back(pointOf(q.respiratoryRate, q.dateCreated));
        }
    }
    emit loaded();
    emit changed();
}

QCoro::Task<void> EmergencyTriageHistoryTabProvider::onChangePage(int page) {
    currentPage_ = page;
    co_await searchEmergencyTriageQueue();
}

void EmergencyTriageHistoryTabProvider::addQueue(EmergencyTriageQueue queue) {
    queues_.push_back(std::move(queue));
    emit changed();
}

QCoro::Task<bool> EmergencyTriageHistoryTabProvider::discharge(EmergencyPatientListProvider* queue) {
    // Either object may be destroyed while the server answers, so both are held weakly and tested
    // before use.
    const QPointer<EmergencyTriageHistoryTabProvider> self(this);
    const QPointer<EmergencyPatientListProvider> list(queue);
    const auto reply = co_await EmergencyRepoImpl::instance().closeCase(case_.id.value_or(""));
    if (!self) co_return false;
    if (!reply.isSuccess) {
        co_await Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
        co_return false;
    }
    (void)Ports::popup().success(QStringLiteral("Successfully_discharge"));
    if (list) list->removeItem(case_);
    co_return true;
}

} // namespace his

#include "moc_emergency_triage_history_tab_provider.cpp"
