/*
 * Lists preventive care plans by page. Changing the page or the filter stores the new value and
 * starts searchOrder, which reads both members, sends the request and replaces the list and total
 * together.
 */
#include "core/preventive/enrolled_patient_provider.h"

#include <utility>

#include "core/nursing/nursing_repo.h"
#include "core/store/color_tables.h"

namespace his {

CarePlanTab EnrolledPatientProvider::carePlanTab(const CarePlan& plan) {
    CarePlanTab tab;
    tab.title = "CarePlan " + (plan.patient ? plan.patient->nameSm() : std::string());
    tab.path = "/care-plan-details?id=" + plan.id.value_or("");
    if (plan.status) tab.colour = colorOfLowered(carePlanStatusColor(), QString::fromStdString(*plan.status));
    return tab;
}

EnrolledPatientProvider::EnrolledPatientProvider(QObject* parent) : QObject(parent) {
    // Not awaited: the slot leaves a closed screen's holder alone.
    (void)searchOrder();
}

QCoro::Task<void> EnrolledPatientProvider::searchOrder() {
    const LoadSlot::Ticket ticket = search_.begin();
    emit changed();
    // Range, order and episode type are set again on each load, because onChangeFilter replaces
    // the whole filter and would otherwise drop them.
    filter_.setRange(kPageSize, page_);
    filter_.setSort(false, "dateCreated");
    filter_.setFilterAnd("episodeType", "EQ", "PREVENTIVE");
    const BaseFilter sent = filter_;
    auto reply = co_await NursingRepoImpl::instance().searchCarePlan(sent);
    if (!ticket) co_return;
    if (reply.isSuccess) {
        // A success without a result empties the list and sets the total to 0.
        carePlans_ = reply.result ? std::move(reply.result->data) : std::vector<CarePlan>();
        total_ = reply.result ? reply.result->totalCount : 0;
    }
    emit changed();
}

void EnrolledPatientProvider::onChangePage(int page) {
    page_ = page;
    (void)searchOrder();
    emit changed();
}

void EnrolledPatientProvider::onChangeFilter(BaseFilter filter) {
    filter_ = std::move(filter);
    // Reset before the search, which reads page_ at its start: page 4 of the old filter may not
    // exist under the new one.
    page_ = 0;
    (void)searchOrder();
}

} // namespace his

#include "moc_enrolled_patient_provider.cpp"
