/*
 * Finds one free bed in each room of the current room's ward and keeps the one that is picked.
 * searchLocation stores the rooms and starts a searchBed for each, so freeBeds_ fills as the
 * replies arrive, with a changed() after each. The suggestions and the choice go by room id
 * through freeBeds_, so a room is offered only once its bed is known.
 */
#include "core/inpatient/bed_transfer_state.h"

#include <exception>

#include <QPointer>

#include "core/base/base_filter.h"
#include "core/directory/directory_endpoints.h"
#include "core/inpatient/bed_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kPageSize = 100;

BaseFilter roomsOfWard(const std::string& wardId) {
    BaseFilter filter;
    filter.setFilterAnd("parentId", "EQ", Json(wardId));
    filter.setRange(kPageSize, 0);
    return filter;
}

BaseFilter availableBedsOf(const std::string& roomId) {
    BaseFilter filter;
    filter.setFilterAnd("status", "EQ", Json("AVAILABLE"));
    filter.setFilterAnd("locationId", "EQ", Json(roomId));
    filter.setRange(kPageSize, 0);
    return filter;
}

} // namespace HIS_LOCAL
} // namespace

BedTransferState::BedTransferState(std::optional<Location> room, QObject* parent)
    : QObject(parent), room_(std::move(room)) {}

bool BedTransferState::hasWard() const { return room_ && room_->parentId && !room_->parentId->empty(); }

QCoro::Task<void> BedTransferState::searchLocation() {
    if (!hasWard()) co_return;
    QPointer<BedTransferState> self(this);
    const BaseFilter filter = HIS_LOCAL::roomsOfWard(*room_->parentId);
    ResponseHelper<ListResponse<Location>> found;
    // A throw becomes a failed reply, so both kinds of failure end at the one check below.
    try {
        found = co_await PmsApi::searchLocation(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!self || !found.isSuccess || !found.result) co_return;
    for (const Location& room : found.result->data) {
        // The room is stored before its bed search starts, so its name is there when the bed
        // arrives.
        rooms_.emplace_back(room.id.value_or(""), room);
        (void)searchBed(room);
    }
    emit changed();
}

// Takes the room by value, since the search can go on after the caller's reply with its rooms is
// gone.
QCoro::Task<void> BedTransferState::searchBed(Location room) {
    QPointer<BedTransferState> self(this);
    const std::string roomId = room.id.value_or("");
    const BaseFilter filter = HIS_LOCAL::availableBedsOf(roomId);
    ResponseHelper<ListResponse<Bed>> found;
    try {
        found = co_await BedRepoImpl::instance().searchBed(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!self) co_return;
    if (found.isSuccess && found.result && !found.result->data.empty())
        freeBeds_.emplace_back(roomId, found.result->data.front());
    emit changed();
}

std::vector<AutocompleteItem> BedTransferState::fetchSuggestions(const QString& text) const {
    std::vector<AutocompleteItem> items;
    for (const auto& [roomId, bed] : freeBeds_) {
        QString label;
        for (const auto& [id, room] : rooms_)
            if (id == roomId) label = QString::fromStdString(room.name.value_or(""));
        // Case counts: "Room" finds "Room 12" and "room" does not. An empty text is in every
        // label, so it offers every room in freeBeds_.
        if (label.contains(text, Qt::CaseSensitive)) items.push_back({label, QString::fromStdString(roomId)});
    }
    return items;
}

void BedTransferState::onSelectLocation(const std::optional<AutocompleteItem>& item) {
    // Cleared first, so an item whose room has no entry in freeBeds_ leaves no bed chosen.
    chosenBedId_.reset();
    if (item) {
        const std::string roomId = item->value.toStdString();
        for (const auto& [id, bed] : freeBeds_)
            if (id == roomId) {
                chosenBedId_ = bed.id;
                break;
            }
    }
    emit changed();
}

} // namespace his

#include "moc_bed_transfer_state.cpp"
