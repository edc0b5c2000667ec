/*
 * Sets up the searches for transfer requests, decides which actions a request's status allows, and
 * sends the approval or confirmation. The provider holds two filters and two reload counters, and
 * changed() tells listeners to read them again. A doctor's choice runs from a suggestion through
 * choose() to save(). A room takes more steps: searchLocation() fills rooms_, searchBed() fills
 * freeBeds_, fetchSuggestions() joins both by room id, and onSelectLocation() accepts only an id
 * found in rooms_. After each wait the code checks that its object or ticket still holds before it
 * touches a member.
 */
#include "core/inpatient/resolve_request_provider.h"

#include <exception>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/base_table.h"
#include "core/base/json_parse.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner_bodies.h"
#include "core/directory/practitioner_repo.h"
#include "core/directory/service_repo.h"
#include "core/inpatient/bed_repo.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Both tabs and the room search start from this range, so a list longer than 100 entries shows
// only its first 100.
BaseFilter firstPage() {
    BaseFilter filter;
    filter.setRange(ResolveRequestProvider::kPageSize, 0);
    return filter;
}

BaseFilter roomsOfWard(const std::string& wardId) {
    BaseFilter filter = firstPage();
    filter.setFilterAnd("parentId", "EQ", Json(wardId), "location");
    return filter;
}

// One row is enough, since searchBed() only asks whether the room has a free bed and keeps the
// first.
BaseFilter firstAvailableBedOf(const std::string& locationId) {
    BaseFilter filter;
    filter.setFilterAnd("status", "EQ", Json("AVAILABLE"));
    filter.setFilterAnd("locationId", "EQ", Json(locationId));
    filter.setRange(1, 0);
    return filter;
}

} // namespace HIS_LOCAL
} // namespace

// baseType_ is declared before the filters and is therefore set when init() reads it. Both reload
// keys stand at 1 once the object is built.
ResolveRequestProvider::ResolveRequestProvider(std::string baseType, QObject* parent)
    : QObject(parent), baseType_(std::move(baseType)), wardFilter_(HIS_LOCAL::firstPage()),
      practitionerFilter_(HIS_LOCAL::firstPage()) {
    init();
}

// Any base type other than "ICU", an empty one included, gets the kIpdPath route.
QString ResolveRequestProvider::routePath() const {
    return QString::fromLatin1(baseType_ == "ICU" ? kIcuPath : kIpdPath);
}

const BaseFilter& ResolveRequestProvider::filterOf(TransferTab tab) const {
    return tab == TransferTab::ward ? wardFilter_ : practitionerFilter_;
}

// changed() comes last, so a listener that sees the new keys also sees the filters already set.
void ResolveRequestProvider::init() {
    ++wardReloadKey_;
    ++practitionerReloadKey_;
    wardFilter_.setFilterAnd("toBaseType", "EQ", Json(baseType_));
    wardFilter_.setSort(false, "dateCreated");
    practitionerFilter_.setFilterAnd("transferType", "EQ", Json("PRACTITIONER"));
    practitionerFilter_.setSort(false, "dateCreated");
    emit changed();
}

void ResolveRequestProvider::reloadWard() {
    ++wardReloadKey_;
    emit changed();
}

void ResolveRequestProvider::reloadPractitioner() {
    ++practitionerReloadKey_;
    emit changed();
}

// A missing status counts as empty text and matches neither word. On the Ward tab "REQUESTED"
// gives approve and cancel, "APPROVED" gives confirm and cancel, and no status gives cancel alone;
// on the Practitioner tab a status other than "REQUESTED" gives an empty list.
std::vector<TransferAction> ResolveRequestProvider::actionsFor(TransferTab tab, const TransferRequest& request) {
    const std::string status = request.status.value_or("");
    std::vector<TransferAction> actions;
    if (tab == TransferTab::ward) {
        if (status == "REQUESTED") actions.push_back(TransferAction::approve);
        if (status == "APPROVED") actions.push_back(TransferAction::confirm);
        actions.push_back(TransferAction::cancel);
    } else if (status == "REQUESTED") {
        actions = {TransferAction::approve, TransferAction::cancel};
    }
    return actions;
}

CreateBodyTransferPractitionerApprove practitionerApproveBody(const TransferRequest& request,
                                                              const Practitioner& practitioner) {
    CreateBodyTransferPractitionerApprove body;
    body.practitionerId = practitioner.id;
    body.transferRequestId = request.id;
    body.admissionId = request.admissionId;
    return body;
}

// The body names the room by locationId, while suggestions and chosenRoomId_ carry the
// location-service id; the two must not be swapped.
CreateBodyTransferLocationApprove locationCompleteBody(const TransferRequest& request, const LocationService& room) {
    CreateBodyTransferLocationApprove body;
    body.transferRequestId = request.id;
    body.admissionId = request.admissionId;
    body.locationId = room.locationId;
    return body;
}

// The doctor.

ResolvePractitionerState::ResolvePractitionerState(TransferRequest request, Kind kind, QObject* parent)
    : QObject(parent), request_(std::move(request)), kind_(kind) {}

// The old choice goes first, so an empty item and an unreadable value both end with no doctor
// chosen and save() refusing to send.
void ResolvePractitionerState::choose(const std::optional<AutocompleteItem>& item) {
    chosen_.reset();
    if (item) {
        try {
            chosen_ = Practitioner::fromJson(parseJsonOrThrow(item->value.toStdString()));
        } catch (const std::exception&) {
            chosen_.reset();
        }
    }
    emit changed();
}

QCoro::Task<void> ResolvePractitionerState::getPractitioner() {
    const std::string id = request_.fromPractitionerId.value_or("");
    if (id.empty()) co_return;
    const LoadSlot::Ticket ticket = read_.begin();
    const auto reply = co_await guardedReply(PractitionerRepoImpl::getPractitioner(id));
    // A read that has been replaced by a newer one stops here and leaves current_ alone.
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result) co_return;
    current_ = reply.result;
    emit changed();
}

QCoro::Task<bool> ResolvePractitionerState::save() {
    if (!chosen_) co_return false;
    // The state can be destroyed while the request is under way; self turns null then, and no
    // member may be read after that.
    QPointer<ResolvePractitionerState> self(this);
    const CreateBodyTransferPractitionerApprove body = practitionerApproveBody(request_, *chosen_);
    const bool wardApproval = kind_ == Kind::wardApproval;
    ResponseHelper<IpdTransfer> reply;
    // Both kinds send the same body and differ only in the endpoint that receives it.
    if (wardApproval) reply = co_await guardedReply(IpdRepoImpl::transferLocationApprove(body));
    else reply = co_await guardedReply(IpdRepoImpl::transferPractitionerApprove(body));
    if (!self) co_return false;
    if (!reply.isSuccess) {
        co_await Ports::popup().error(replyMessageOr(reply, QString()));
        co_return false;
    }
    if (wardApproval) Notifier::success(translate("Approved"));
    co_return true;
}

// The room.

ResolveLocationState::ResolveLocationState(TransferRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {}

QCoro::Task<void> ResolveLocationState::searchLocation() {
    QPointer<ResolveLocationState> self(this);
    const BaseFilter filter = HIS_LOCAL::roomsOfWard(request_.toLocationId.value_or(""));
    const auto found = co_await guardedReply(ServiceRepoImpl::searchLocationService(filter));
    if (!self || !found.isSuccess || !found.result) co_return;
    for (const LocationService& room : found.result->data) {
        // The room is stored before its bed search starts, so its name can be found when a bed
        // arrives. The dropped task keeps running on its own.
        rooms_.emplace_back(room.id.value_or(""), room);
        (void)searchBed(room);
    }
    emit changed();
}

// The room is taken by value because the search outlives the reply that searchLocation() is
// looping over.
QCoro::Task<void> ResolveLocationState::searchBed(LocationService room) {
    QPointer<ResolveLocationState> self(this);
    const std::string roomId = room.id.value_or("");
    const BaseFilter filter = HIS_LOCAL::firstAvailableBedOf(room.locationId.value_or(""));
    const auto found = co_await guardedReply(BedRepoImpl::instance().searchBed(filter));
    if (!self) co_return;
    // A failed search or a room with no available bed adds nothing, and such a room is never
    // suggested.
    if (found.isSuccess && found.result && !found.result->data.empty())
        freeBeds_.emplace_back(roomId, found.result->data.front());
    emit changed();
}

// The pointer leads into rooms_ and holds only until that vector grows, so it must not be kept
// across a wait.
const LocationService* ResolveLocationState::room(const std::string& id) const {
    for (const auto& [roomId, service] : rooms_)
        if (roomId == id) return &service;
    return nullptr;
}

std::vector<AutocompleteItem> ResolveLocationState::fetchSuggestions(const QString& text) const {
    std::vector<AutocompleteItem> items;
    for (const auto& [roomId, bed] : freeBeds_) {
        const LocationService* service = room(roomId);
        const QString label = service && service->location
                                  ? QString::fromStdString(service->location->name.value_or(""))
                                  : QString();
        // Case counts: "ICU" finds a room named "ICU 1" and "icu" does not. An empty text matches
        // every label.
        if (label.contains(text, Qt::CaseSensitive)) items.push_back({label, QString::fromStdString(roomId)});
    }
    return items;
}

void ResolveLocationState::onSelectLocation(const std::optional<AutocompleteItem>& item) {
    chosenRoomId_.reset();
    // An id that is not in rooms_ leaves no choice, so save() can count on finding the chosen
    // room.
    if (item && room(item->value.toStdString())) chosenRoomId_ = item->value.toStdString();
    emit changed();
}

QCoro::Task<bool> ResolveLocationState::save() {
    const LocationService* chosen = chosenRoomId_ ? room(*chosenRoomId_) : nullptr;
    if (!chosen) co_return false;
    QPointer<ResolveLocationState> self(this);
    // The body is filled before the wait, since chosen points into rooms_.
    const CreateBodyTransferLocationApprove body = locationCompleteBody(request_, *chosen);
    const auto reply = co_await guardedReply(IpdRepoImpl::transferLocationComplete(body));
    if (!self) co_return false;
    if (!reply.isSuccess) {
        co_await Ports::popup().error(replyMessageOr(reply, QString()));
        co_return false;
    }
    co_return true;
}

} // namespace his

#include "moc_resolve_request_provider.cpp"
