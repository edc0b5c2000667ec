/*
 * Loads and holds one patient's latest appointments for the views of a profile. getAppointment
 * forgets the earlier patient, searches with appointmentFilter and stores the reply if its ticket
 * still holds, then emits changed.
 */
#include "core/lookup/patient_provider.h"

#include <exception>

#include "core/appointment/appointment_repo.h"
#include "core/base/log.h"

namespace his {

BaseFilter PatientProvider::appointmentFilter(const std::string& patientId) {
    BaseFilter filter;
    filter.setRange(kAppointmentCount, 0);
    filter.setFilterAnd("patientId", "EQ", Json(patientId));
    filter.setSort(false, "id");
    return filter;
}

void PatientProvider::reset() {
    patientId_.clear();
    appointments_.clear();
    count_ = 0;
    totalPage_ = 0;
}

QCoro::Task<void> PatientProvider::getAppointment(std::string patientId) {
    // Emptied before the wait, so the earlier patient's appointments are not held under the new
    // id. The same patient keeps its list while it is refreshed.
    if (patientId != patientId_) reset();
    patientId_ = patientId;
    const LoadSlot::Ticket ticket = search_.begin();
    const BaseFilter filter = appointmentFilter(patientId);
    ResponseHelper<ListResponse<Appointment>> reply;
    try {
        reply = co_await AppointmentRepoImpl::instance().searchAppointment(filter);
    } catch (const std::exception& e) {
        diag::printError(std::string("Appointment search failed: ") + e.what());
        // An exception is turned into an empty reply so that it takes the same way as a refused
        // search: the list stays and changed is still emitted.
        reply = ResponseHelper<ListResponse<Appointment>>();
    }
    // If patient B is asked for while A is loading, A's late reply stops here without a
    // notification.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        appointments_.clear();
        if (!reply.result->data.empty()) {
            appointments_ = std::move(reply.result->data);
            count_ = reply.result->count;
            totalPage_ = reply.result->totalPage;
            totalCount_ = reply.result->totalCount;
        }
    }
    emit changed();
}

} // namespace his

#include "moc_patient_provider.cpp"
