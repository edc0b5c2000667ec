/*
 * Feeds the grid of blood requests and carries out the two changes made from it, a deletion and
 * the booking of a received unit. The grid draws its rows through the static requestPage and is
 * told to load again by the reloadRequested signal, which getBloodRequest emits. A deletion is a
 * single call that hands getBloodRequest on as its follow-up. A booking is two calls in a fixed
 * order, so it emits the reload itself after the second and holds the addingStock_ flag from start
 * to end.
 */
#include "core/blood_bank/blood_request_provider.h"

#include <utility>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_bodies.h"
#include "core/base/notifier.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_bank_grid.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace blood_request_provider_detail {

using K = EnumTableColumnType;
using R = BloodRequest;

// Builds the cell getter from a member pointer, so that the two hospital columns share one lambda
// and differ only in the organization they follow.
auto organizationName(std::optional<Organization> R::*which) {
    return [which](const R& r) { return nested(r.*which, &Organization::name); };
}

TableColumns requestColumns() {
    // Built ahead of the list because the labels and colours have to be set before the column is
    // moved into its place.
    AppTableColumnMeta status = recordColumn<R>("status", "Request_status", &R::status, K::status);
    status.labels = statusMap();
    status.colors = bloodRequestStatusColor();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {12, recordColumn<R>("dateCreated", "Requested_date", &R::dateCreated, K::date)},
        {1, recordColumn<R>("patient/fullName", "Patient_name",
                            [](const R& r) { return r.patient ? std::optional(r.patient->fullName()) : std::nullopt; })},
        {2, recordColumn<R>("requestToOrganization/name", "Request_to", organizationName(&R::requestToOrganization))},
        {3, recordColumn<R>("requestFromOrganization/name", "Request_from", organizationName(&R::requestFromOrganization))},
        {4, std::move(status)},
        {5, recordColumn<R>("orderedPractitioner/fullName", "Requested_by",
                            [](const R& r) {
                                // Without a practitioner the cell gets no value, and fullName is
                                // not called on an absent record.
                                return r.orderedPractitioner ? std::optional(r.orderedPractitioner->fullName()) : std::nullopt;
                            })},
        {7, recordColumn<R>("requiredDate", "Required_on", &R::requiredDate, K::date)},
    };
}

// An organization that is there but has no id counts as missing.
bool hasBothHospitals(const BloodRequest& r) {
    return r.requestToOrganization && r.requestToOrganization->id && r.requestFromOrganization &&
           r.requestFromOrganization->id;
}

} // namespace blood_request_provider_detail
using namespace blood_request_provider_detail;

BloodRequestProvider::BloodRequestProvider(QObject* parent) : QObject(parent) {}

std::shared_ptr<AppTableMeta> BloodRequestProvider::gridMeta() {
    // The page source captures nothing and calls a static method, so it does not depend on this
    // provider's lifetime.
    return bloodBankGridMeta(kTableKey, EnumTableType::full, false,
                             pageSource([](BaseFilter filter) { return requestPage(std::move(filter)); }),
                             requestColumns());
}

QCoro::Task<ResponseHelper<ListResponse<BloodRequest>>> BloodRequestProvider::requestPage(BaseFilter filter) {
    co_return co_await bloodBankPage(DivavEduvRepoImpl::instance().searchBloodRequest(filter), "Request_list_not_read");
}

bool BloodRequestProvider::offersAddStock(const BloodRequest& request) {
    // The comparison is exact: any other status text gives false.
    return request.status == "REQUESTED" || request.status == "IN_STOCK";
}

void BloodRequestProvider::setAddingStock(bool on) {
    addingStock_ = on;
    emit addingStockChanged();
}

QCoro::Task<bool> BloodRequestProvider::deleteBloodRequest(QString id, QString reason) {
    if (id.isEmpty()) co_return false;
    // The slot is this action's own, separate from the two that a booking uses.
    co_return co_await applyBloodBankChange(
        delete_, DivavEduvRepoImpl::deleteBloodRequest(id.toStdString(), DeleteBody(reason.toStdString())),
        this, &BloodRequestProvider::getBloodRequest);
}

QCoro::Task<bool> BloodRequestProvider::addStock(BloodStock unit, BloodRequest request) {
    // There is no wait between this check and setAddingStock(true), so a second call in the same
    // thread finds the flag already set.
    if (addingStock_ || !request.id || request.id->empty()) co_return false;
    // The provider may be destroyed during a wait; self is then null, and it is tested after each
    // wait before a member is touched.
    const QPointer<BloodRequestProvider> self(this);
    setAddingStock(true);
    unit.bloodRequestId = request.id;
    unit.addedFrom = kStockFromRequest;
    // No reload is passed here, since the request still has to be updated; loading now could list
    // it with its old status.
    const bool stored = co_await applyBloodBankChange(stock_, DivavEduvRepoImpl::createBloodStock(unit));
    if (!self) co_return stored;
    if (stored) {
        // The unit is already stored at this point, so missing hospitals lead to a warning and the
        // result stays true.
        if (!hasBothHospitals(request)) {
            Notifier::warning(translate("Request_lacks_hospitals"));
        } else {
            (void)co_await applyBloodBankChange(
                request_, DivavEduvRepoImpl::updateBloodRequest(*request.id, CreateBodyBloodRequest::inStockFrom(request)));
            if (!self) co_return stored;
        }
        getBloodRequest();
    }
    // Reached after a failed store as well; if the flag stayed on, each later booking would be
    // turned away at the first check.
    setAddingStock(false);
    co_return stored;
}

} // namespace his

#include "moc_blood_request_provider.cpp"
