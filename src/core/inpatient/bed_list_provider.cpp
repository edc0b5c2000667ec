/*
 * Loads the rooms of a ward, then the beds in those rooms one page at a time, with the bed tags
 * loaded apart. getWardLocations fills roomIds_ and goes on to searchBedPatient, which paging and
 * a new header search call again directly. Those searches share filter_ and page_, and each load
 * checks its own slot's ticket before it stores a reply. updateTag takes no ticket and changes no
 * member.
 */
#include "core/inpatient/bed_list_provider.h"

#include <utility>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/registry_records.h"
#include "core/inpatient/bed_board.h"
#include "core/inpatient/bed_repo.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
BedListProvider::BedListProvider(BedListType type, std::optional<Location> ward, QObject* parent)
    : QObject(parent), type_(type), ward_(std::move(ward)) {
    // Holds only until the first bed search sets a range of kPageSize and page_.
    filter_.setRange(100, 0);
    // Not awaited: each checks its ticket after its reply.
    (void)getWardLocations();
    (void)searchBedTag();
}

QCoro::Task<void> BedListProvider::getWardLocations() {
    if (!ward_ || !ward_->id) co_return;
    const LoadSlot::Ticket ticket = rooms_.begin();
    const BaseFilter filter = wardRoomSearch(*ward_->id);
    auto found = co_await guardedReply(PmsApi::searchLocation(filter));
    if (!ticket || !found.isSuccess || !found.result) co_return;
    // Cleared only once a good reply is in, so a failed load keeps the earlier room ids.
    roomIds_.clear();
    for (const Location& room : found.result->data) roomIds_.push_back(room.id.value_or(""));
    co_await searchBedPatient();
}

QCoro::Task<void> BedListProvider::searchBedPatient() {
    // Without rooms no request goes out, and the beds and counts stay as they are.
    if (roomIds_.empty()) co_return;
    const LoadSlot::Ticket ticket = bedSearch_.begin();
    Json ids = Json::array();
    for (const std::string& id : roomIds_) ids.push_back(Json(id));
    filter_.setFilterAnd("locationId", "EQ", ids);
    filter_.setRange(kPageSize, page_);
    filter_.setSort(false, "dateCreated");
    isLoading_ = true;
    emit changed();
    const BaseFilter filter = filter_;
    auto found = co_await guardedReply(BedRepoImpl::instance().searchBedPatient(filter));
    // Leaves before isLoading_ is touched: a search whose ticket has lapsed must not end the
    // loading state of a later one.
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        beds_ = std::move(found.result->data);
        totalPage_ = found.result->totalPage;
        totalCount_ = found.result->totalCount;
    }
    isLoading_ = false;
    emit changed();
}

QCoro::Task<void> BedListProvider::searchBedTag() {
    const LoadSlot::Ticket ticket = tags_.begin();
    const BaseFilter filter = bedTagSearch();
    auto found = co_await guardedReply(BedRepoImpl::instance().searchBedTag(filter));
    if (!ticket || !found.isSuccess || !found.result) co_return;
    bedTags_ = std::move(found.result->data);
    emit changed();
}

void BedListProvider::onChangePage(int page) {
    page_ = page;
    (void)searchBedPatient();
}

void BedListProvider::setSearchBody(BaseFilter filter) {
    // Replaces the whole filter; searchBedPatient puts the room ids, range and sort order back
    // before sending.
    filter_ = std::move(filter);
    page_ = 0;
    (void)searchBedPatient();
}

QCoro::Task<bool> BedListProvider::updateTag(std::string bedId, std::string tagId) {
    if (bedId.empty()) co_return false;
    // No ticket guards this change, so this pointer tells after the wait whether the provider
    // still exists.
    QPointer<BedListProvider> self(this);
    const UpdateBodyBed body = bedTagChange(std::move(tagId));
    auto reply = co_await guardedReply(BedRepoImpl::updateBed(bedId, body));
    // The page has left the screen: nothing to show.
    if (!self) co_return reply.isSuccess;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QString());
        co_await Ports::popup().error(message);
        co_return false;
    }
    const QString done = translate("Successfully");
    co_await Ports::popup().success(done);
    co_return true;
}

} // namespace his

#include "moc_bed_list_provider.cpp"
