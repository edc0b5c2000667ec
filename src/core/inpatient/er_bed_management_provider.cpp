/*
 * Loads a ward's rooms and then the beds in them, and keeps them as a board of beds by room with a
 * counter for each status. searchLocation runs both requests under one ticket, while the tags load
 * in a slot of their own. Status and tag changes both go through sendBedUpdate, and a status
 * change then also updates the board in place without a reload. admit looks up the service of the
 * bed's location and opens the admission dialog with the bed and that service.
 */
#include "core/inpatient/er_bed_management_provider.h"

#include <utility>

#include <QPointer>

#include "core/app/dialog_key.h"
#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/notifier.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/registry_records.h"
#include "core/directory/service_repo.h"
#include "core/inpatient/bed_repo.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/ipd_admit_details_state.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

BaseFilter firstPage(int count) {
    BaseFilter filter;
    filter.setRange(count, 0);
    return filter;
}

BaseFilter bedsOf(const std::vector<Location>& rooms) {
    Json ids = Json::array();
    for (const Location& room : rooms) ids.push_back(Json(room.id.value_or("")));
    BaseFilter filter = firstPage(ErBedManagementProvider::kPageSize);
    filter.setFilterAnd("locationId", "EQ", ids);
    return filter;
}

// One record is enough, as admit takes only the first service.
BaseFilter serviceOf(const std::string& roomId) {
    BaseFilter filter = firstPage(1);
    filter.setFilterAnd("locationId", "EQ", Json(roomId));
    return filter;
}

UpdateBodyBed statusChange(std::string status) {
    UpdateBodyBed body;
    body.status = std::move(status);
    return body;
}

Json bedArgument(const BedPatient& bed) {
    Json out = Json::object();
    out["id"] = bed.id.value_or("");
    out["code"] = bed.code.value_or("");
    return out;
}

} // namespace HIS_LOCAL
} // namespace

ErBedManagementProvider::ErBedManagementProvider(std::optional<Location> ward, BedListType type, QObject* parent)
    : QObject(parent), ward_(std::move(ward)), type_(type) {
    // Not awaited: each checks its ticket after its reply.
    (void)searchLocation();
    (void)searchBedTag();
}

void ErBedManagementProvider::selectTab(int tab) {
    // A tab outside kBedTabStatuses, or the one already shown, is ignored without a changed().
    if (tab < 0 || tab >= static_cast<int>(kBedTabStatuses.size()) || tab == tab_) return;
    tab_ = tab;
    emit changed();
}

QCoro::Task<void> ErBedManagementProvider::searchLocation() {
    if (!ward_ || !ward_->id) co_return;
    const LoadSlot::Ticket ticket = load_.begin();
    isLoading_ = true;
    // The old board is emptied before the request, so it stays empty if the rooms or the beds fail
    // to load; rooms_ keeps its last list until a new one arrives.
    roomBeds_.clear();
    statusCounts_.fill(0);
    emit changed();
    const BaseFilter filter = wardRoomSearch(*ward_->id);
    auto found = co_await guardedReply(PmsApi::searchLocation(filter));
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        rooms_ = sortRooms(std::move(found.result->data));
        // The same ticket covers both requests. False means it has lapsed, and isLoading_ is then
        // left alone.
        const bool current = co_await searchBedPatients(ticket);
        if (!current) co_return;
    }
    isLoading_ = false;
    emit changed();
}

// Tells whether the ticket still holds, not whether the beds were read: a failed reply also gives
// true, so that the caller ends the loading state.
QCoro::Task<bool> ErBedManagementProvider::searchBedPatients(LoadSlot::Ticket ticket) {
    const BaseFilter filter = HIS_LOCAL::bedsOf(rooms_);
    auto found = co_await guardedReply(BedRepoImpl::instance().searchBedPatient(filter));
    if (!ticket) co_return false;
    if (found.isSuccess && found.result) {
        roomBeds_ = groupBeds(rooms_, std::move(found.result->data));
        statusCounts_ = countBedStatuses(roomBeds_);
    }
    co_return true;
}

QCoro::Task<void> ErBedManagementProvider::searchBedTag() {
    const LoadSlot::Ticket ticket = tags_.begin();
    const BaseFilter filter = bedTagSearch();
    auto found = co_await guardedReply(BedRepoImpl::instance().searchBedTag(filter));
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        bedTags_ = std::move(found.result->data);
        emit changed();
    }
}

// The pointer leads into roomBeds_ and is good only until that list is next filled or cleared, so
// look the bed up again after a wait. Null when no room holds the bed.
BedPatient* ErBedManagementProvider::findBed(const std::string& bedId) {
    for (BedsWithLocation& room : roomBeds_)
        for (BedPatient& bed : room.beds)
            if (bed.id && *bed.id == bedId) return &bed;
    return nullptr;
}

const BedPatient* ErBedManagementProvider::bed(const std::string& bedId) const {
    return const_cast<ErBedManagementProvider*>(this)->findBed(bedId);
}

// Shows the failure popup itself, so callers report only success. False also when the provider
// went away during the wait, whatever the server replied.
QCoro::Task<bool> ErBedManagementProvider::sendBedUpdate(std::string bedId, UpdateBodyBed body) {
    QPointer<ErBedManagementProvider> self(this);
    auto reply = co_await guardedReply(BedRepoImpl::updateBed(bedId, body));
    if (!self) co_return false;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QString());
        co_await Ports::popup().error(message);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ErBedManagementProvider::changeBedStatus(std::string bedId, std::string status) {
    // A status without a counter is refused before sending, which also keeps its index into
    // statusCounts_ below from being negative.
    if (bedId.empty() || bedStatusCounter(status) < 0) co_return false;
    QPointer<ErBedManagementProvider> self(this);
    const bool sent = co_await sendBedUpdate(bedId, HIS_LOCAL::statusChange(status));
    if (!self || !sent) co_return false;
    // Looked up after the wait, as a reload may have replaced the list. A bed no longer on the
    // board is skipped, and the change still counts as done.
    if (BedPatient* shown = findBed(bedId)) {
        const int from = shown->status ? bedStatusCounter(*shown->status) : -1;
        if (from > 0) --statusCounts_[static_cast<std::size_t>(from)];
        ++statusCounts_[static_cast<std::size_t>(bedStatusCounter(status))];
        shown->status = status;
        emit changed();
    }
    Notifier::success(translate("Successfully"));
    co_return true;
}

QCoro::Task<bool> ErBedManagementProvider::changeBedTag(std::string bedId, std::string tagId) {
    if (bedId.empty()) co_return false;
    QPointer<ErBedManagementProvider> self(this);
    const bool sent = co_await sendBedUpdate(bedId, bedTagChange(std::move(tagId)));
    if (!self || !sent) co_return false;
    Notifier::success(translate("Successfully"));
    co_return true;
}

QCoro::Task<void> ErBedManagementProvider::admit(std::string bedId) {
    const BedPatient* chosen = findBed(bedId);
    if (!chosen || chosen->bedStatus() != BedStatus::Available) co_return;
    QPointer<ErBedManagementProvider> self(this);
    IPDAdmitDetailsInputs inputs;
    inputs.baseType = admissionBaseType(type_);
    inputs.bed = HIS_LOCAL::bedArgument(*chosen);
    if (ward_ && ward_->id) inputs.queueLocationId = *ward_->id;
    // Last use of chosen: roomBeds_ may be refilled during the wait that follows, which would
    // leave the pointer dangling.
    const BaseFilter filter = HIS_LOCAL::serviceOf(chosen->locationId.value_or(""));
    auto found = co_await guardedReply(ServiceRepoImpl::instance().searchLocationService(filter));
    // A failed request ends here without a message; the popup below is for a good reply that holds
    // no service.
    if (!self || !found.isSuccess || !found.result) co_return;
    if (found.result->data.empty()) {
        const QString message = translate("No location service found for this bed");
        co_await Ports::popup().error(message);
        co_return;
    }
    inputs.locationService = found.result->data.front().toJson();
    const Json arguments = inputs.write();
    co_await openDialog(inpatient_dialogs::kAdmitDetails, arguments);
}

} // namespace his

#include "moc_er_bed_management_provider.cpp"
