/*
 * Runs the day-and-time picker: it builds the searches, loads slots, rooms and room entries in
 * coroutines, and tells the caller which choice was made or taken back. A new owner or day starts
 * the loads again, and a slot or entry load first empties its list and withdraws the choices that
 * rested on it. The rooms' reply selects the first room and starts the entry load, whose reply
 * offers the next number while the queue is visible. Each kind of load has its own ticket source,
 * and a reply whose ticket no longer holds is dropped. changed() tells the view to read the state
 * again.
 */
#include "core/appointment/appointment_time_state.h"

#include <exception>

#include "core/appointment/appointment_repo.h"
#include "core/appointment/queue_repo.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_text.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kRows = 100;

std::string idOf(const std::optional<std::string>& id) { return id.value_or(std::string()); }

// The shown owner as one comparable key; empty without an owner.
std::string ownerKey(const AppointmentTimeOwner& owner) {
    // The order must match appointmentTimeSlotFilter, so that the key names the owner whose slots
    // are searched. The prefix keeps equal ids of different kinds apart: "equipment:7" is not
    // "practitioner:7".
    if (owner.equipment) return "equipment:" + idOf(owner.equipment->id);
    if (owner.practitioner) return "practitioner:" + idOf(owner.practitioner->id);
    if (owner.location) return "location:" + idOf(owner.location->id);
    return {};
}

template <class R> std::optional<std::string> idOrNone(const std::optional<R>& record) {
    // No record and a record without an id stay different: the first gives none, the second empty
    // text.
    if (!record) return std::nullopt;
    return idOf(record->id);
}

} // namespace HIS_LOCAL
} // namespace

std::optional<BaseFilter> appointmentTimeSlotFilter(const AppointmentTimeOwner& owner, const DateTime& day) {
    BaseFilter filter;
    filter.setRange(HIS_LOCAL::kRows, 0);
    // Just the first owner set, in this order, becomes a term. With none set there is no filter at
    // all, since a search without an owner term would not be limited to anyone's slots.
    if (owner.equipment)
        filter.setFilterAnd("equipmentId", "EQ", Json(HIS_LOCAL::idOf(owner.equipment->id)));
    else if (owner.practitioner)
        filter.setFilterAnd("practitionerId", "EQ", Json(HIS_LOCAL::idOf(owner.practitioner->id)));
    else if (owner.location)
        filter.setFilterAnd("locationId", "EQ", Json(HIS_LOCAL::idOf(owner.location->id)));
    else
        return std::nullopt;
    // The same day is given as both ends, so the range covers that one day.
    filter.setFilterAnd("startDateTime", "BET", Json(Helper::dateToBaseFilterBet(day, day)));
    filter.setFilterAnd("status", "EQ", Json("ACTIVE"));
    return filter;
}

BaseFilter appointmentTimeRoomFilter(const std::optional<std::string>& baseType) {
    BaseFilter filter;
    filter.setRange(HIS_LOCAL::kRows, 0);
    filter.setFilterAnd("baseType", "EQ", baseType ? Json(*baseType) : Json());
    filter.setFilterAnd("status", "EQ", Json("ACTIVE"));
    return filter;
}

BaseFilter appointmentTimeEntryFilter(const std::string& queueId, const DateTime& day) {
    BaseFilter filter;
    filter.setRange(HIS_LOCAL::kRows, 0);
    filter.setFilterAnd("queueId", "EQ", Json(queueId));
    filter.setFilterAnd("checkInAt", "BET", Json(Helper::dateToBaseFilterBet(day, day)));
    return filter;
}

QString queueRoomValue(const QueueRoom& room) { return QString::fromStdString(room.toJson().dump()); }

std::optional<QueueRoom> queueRoomOfValue(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    // Text that is not JSON makes parse() throw, and an object that does not fit may throw in
    // fromJson(); both end as no room. Valid JSON such as 5 parses but is turned away by the
    // object test.
    try {
        const Json json = Json::parse(value->toStdString());
        if (!json.is_object()) return std::nullopt;
        return QueueRoom::fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

AppointmentTimeState::AppointmentTimeState(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), date_(Clock::now()) {
    // When slots are offered too, the queue starts hidden and setQueueVisible() has to show it.
    queueVisible_ = options_.showQueue && !options_.showSlot;
    if (options_.slot) {
        date_ = options_.slot->startDateTime.value_or(Clock::now());
        selectedSlot_ = options_.slot;
        slotReported_ = true;  // the caller's own choice
    }
}

void AppointmentTimeState::start() {
    // The tasks are not awaited. A QCoro task starts at once, so the slot search runs to its first
    // wait before the room search begins, and then both go on side by side.
    searchSlot();
    if (options_.showQueue) searchRooms();
}

void AppointmentTimeState::setOwner(AppointmentTimeOwner owner) {
    // The key sees just the shown owner; the two id tests add what it hides. With device 7 shown,
    // a change from practitioner 3 to 4 leaves the key at "equipment:7" but still reloads. All
    // this must be worked out before the old owner is overwritten below.
    const bool reload = HIS_LOCAL::ownerKey(owner) != HIS_LOCAL::ownerKey(options_.owner) ||
                        HIS_LOCAL::idOrNone(owner.equipment) != HIS_LOCAL::idOrNone(options_.owner.equipment) ||
                        HIS_LOCAL::idOrNone(owner.practitioner) != HIS_LOCAL::idOrNone(options_.owner.practitioner);
    options_.owner = std::move(owner);
    if (reload)
        start();
    else
        emit changed();
}

void AppointmentTimeState::onSelectedDate(const DateTime& date) {
    // Both searches read `date_`, so it is set first. If the rooms are still loading, their reply
    // starts the entry search itself, with the new day.
    date_ = date;
    searchSlot();
    if (selectedRoom_) searchQueueEntry();
}

void AppointmentTimeState::onChangeRoom(const std::optional<QString>& value) {
    selectedRoom_ = queueRoomOfValue(value);
    // Runs even when the value gave no room, because the search then empties the entries and
    // withdraws the number.
    searchQueueEntry();
}

std::optional<int> AppointmentTimeState::nextQueueNumber() const {
    if (!selectedRoom_) return std::nullopt;
    const auto count = std::int64_t(queueEntries_.size());
    // With a total of 10, nine entries give number 10 and ten give none. A room without a total
    // counts as 0 and gives out no number.
    if (count >= selectedRoom_->totalPriority.value_or(0)) return std::nullopt;
    return int(count + 1);
}

void AppointmentTimeState::onSelectedQueuePriority() {
    if (!nextQueueNumber()) return;
    offerQueueNumber();
    emit changed();
}

void AppointmentTimeState::onSelectedSlot(const AppointmentSlot& slot) {
    selectedSlot_ = slot;
    slotReported_ = true;
    // State and signal come before the callback, so a caller that reads this object there finds
    // the slot already selected.
    emit changed();
    if (options_.onSelectedSlot) options_.onSelectedSlot(slot);
}

void AppointmentTimeState::setQueueVisible(bool visible) {
    if (queueVisible_ == visible) return;
    queueVisible_ = visible;
    // During a load the entry list is empty and would wrongly suggest number 1, so nothing is
    // offered then; searchQueueEntry() makes the offer when the reply arrives.
    if (visible && !queueNumber_ && !entriesLoading_ && nextQueueNumber()) offerQueueNumber();
    emit changed();
}

void AppointmentTimeState::offerQueueNumber() {
    queueNumber_ = nextQueueNumber();
    // A number exists only with a selected room, which makes the dereference valid.
    if (queueNumber_ && options_.onSelectedQueue) options_.onSelectedQueue(date_, *selectedRoom_);
}

void AppointmentTimeState::clearSlotChoice() {
    selectedSlot_.reset();
    // The caller is told just about a slot it knows of. The flag is lowered before the callback,
    // so one choice is withdrawn once.
    if (!slotReported_) return;
    slotReported_ = false;
    if (options_.onCleared) options_.onCleared(Choice::slot);
}

void AppointmentTimeState::clearQueueChoice() {
    // The number serves as its own reported mark, since offerQueueNumber() sets it and tells the
    // caller in one go.
    if (!queueNumber_) return;
    queueNumber_.reset();
    if (options_.onCleared) options_.onCleared(Choice::queue);
}

QCoro::Task<void> AppointmentTimeState::searchSlot() {
    const LoadSlot::Ticket ticket = slotLoad_.begin();
    slotsLoading_ = true;
    slots_.clear();
    clearSlotChoice();
    clearQueueChoice();
    const std::optional<BaseFilter> filter = appointmentTimeSlotFilter(options_.owner, date_);
    if (!filter) {
        slotsLoading_ = false;
        emit changed();
        co_return;
    }
    emit changed();
    ResponseHelper<ListResponse<AppointmentSlot>> reply;
    try {
        reply = co_await AppointmentRepoImpl::searchAppointmentSlot(*filter);
    } catch (const std::exception& e) {
        // No caller here awaits the task, so an exception is turned into a failed reply; the list
        // then stays empty and the loading flag is still lowered.
        reply.fail(e.what());
    }
    // Must come before any member is written: a newer search now owns the list and the flag.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) slots_ = std::move(reply.result->data);
    slotsLoading_ = false;
    emit changed();
}

QCoro::Task<void> AppointmentTimeState::searchRooms() {
    const LoadSlot::Ticket ticket = roomLoad_.begin();
    const BaseFilter filter = appointmentTimeRoomFilter(options_.queueBaseType);
    ResponseHelper<ListResponse<QueueRoom>> reply;
    try {
        reply = co_await QueueRepoImpl::searchQueueRoom(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    // A failed search keeps the rooms and the selection as they were.
    if (!reply.isSuccess || !reply.result) co_return;
    rooms_ = std::move(reply.result->data);
    if (!rooms_.empty()) {
        selectedRoom_ = rooms_.front();
        searchQueueEntry();
    }
    emit changed();
}

QCoro::Task<void> AppointmentTimeState::searchQueueEntry() {
    const LoadSlot::Ticket ticket = entryLoad_.begin();
    queueEntries_.clear();
    clearQueueChoice();
    if (!selectedRoom_) {
        // An earlier entry load may have raised the flag, and its outdated reply will not lower
        // it, so it is lowered here.
        entriesLoading_ = false;
        emit changed();
        co_return;
    }
    entriesLoading_ = true;
    emit changed();
    const BaseFilter filter = appointmentTimeEntryFilter(HIS_LOCAL::idOf(selectedRoom_->id), date_);
    ResponseHelper<ListResponse<QueueEntry>> reply;
    try {
        reply = co_await QueueRepoImpl::searchQueueEntry(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) queueEntries_ = std::move(reply.result->data);
    entriesLoading_ = false;
    // While the queue is hidden the number is not reported; setQueueVisible() offers it later.
    if (queueVisible_) offerQueueNumber();
    emit changed();
}

} // namespace his

#include "moc_appointment_time_state.cpp"
