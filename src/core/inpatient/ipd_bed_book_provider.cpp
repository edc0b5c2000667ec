/*
 * Drives a ward's bed calendar: it turns booking times into pixel positions and loads rooms, beds
 * and bookings in a chain. Construction builds the day columns and starts the room search; its
 * reply picks the first room, which starts the bed search, which in turn pages through the
 * bookings. A new date range rebuilds the columns first, because the booking query takes its
 * window from them. Room and bed searches hold separate tickets, checked after a reply so that a
 * superseded one leaves the state alone. Views follow through the changed signal.
 */
#include "core/inpatient/ipd_bed_book_provider.h"

#include <algorithm>
#include <utility>

#include "core/base/civil_date.h"
#include "core/base/clock.h"
#include "core/directory/directory_endpoints.h"
#include "core/inpatient/bed_board.h"
#include "core/inpatient/bed_repo.h"
#include "core/net/guarded_reply.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Converts to local time before dropping the time of day, so two moments on either side of local
// midnight get consecutive numbers even when they are minutes apart.
std::int64_t civilDay(const DateTime& at) {
    const DateTime local = at.toLocal();
    return daysFromCivil(local.year(), static_cast<unsigned>(local.month()), static_cast<unsigned>(local.day()));
}

// Asks for page 0 alone, with kPageSize as the page size.
BaseFilter firstPage(const std::string& key, const std::string& value) {
    BaseFilter filter;
    filter.setFilterAnd(key, "EQ", Json(value));
    filter.setRange(IPDBedBookProvider::kPageSize, 0);
    return filter;
}

// 24 hours in microseconds, the unit of toEpochMicros.
constexpr std::int64_t kDayMicros = 86'400'000'000LL;

} // namespace HIS_LOCAL
} // namespace

namespace bed_book {

// A negative count is taken as zero, leaving the bed column alone. For 30 days: 30 * 70 + 130 =
// 2230.
int calendarWidth(int dayCount) { return std::max(dayCount, 0) * kDayWidth + kBedColumnWidth; }

// Compares dates, not durations: from 23:00 to 01:00 the next day gives 1, where wholeDays gives
// 0.
int dayIndex(const DateTime& from, const DateTime& to) {
    return static_cast<int>(HIS_LOCAL::civilDay(to) - HIS_LOCAL::civilDay(from));
}

int wholeDays(const DateTime& from, const DateTime& to) {
    return static_cast<int>((to.toEpochMicros() - from.toEpochMicros()) / HIS_LOCAL::kDayMicros);
}

// Adding one microsecond less than a day before dividing rounds up: 24 hours give 1, 25 hours give
// 2. An end at or before the start still gives 1, so the card keeps a width. The cap is applied in
// 64 bits, before the cast to int, and keeps the later multiplication by 70 within int range.
int slotDays(const DateTime& start, const DateTime& end) {
    const std::int64_t span = end.toEpochMicros() - start.toEpochMicros();
    if (span <= 0) return 1;
    return static_cast<int>(std::min<std::int64_t>((span + HIS_LOCAL::kDayMicros - 1) / HIS_LOCAL::kDayMicros, 100000));
}

std::string slotText(const std::string& patientName, int days) {
    return patientName + " (" + std::to_string(days) + " days)";
}

// A booking starting two dates after the window's start gets x = 130 + 70 * 2 = 270; one starting
// a date before it gets 60, under the bed column.
std::optional<SlotPlace> placeSlot(const BedPatientAssignmentMap& booking, const DateTime& windowStart) {
    if (!booking.startDatetime || !booking.endDateTime) return std::nullopt;
    const int x = kBedColumnWidth + kDayWidth * dayIndex(windowStart, *booking.startDatetime);
    return SlotPlace{x, static_cast<int>(IPDBedBookProvider::getSlotWidth(*booking.startDatetime, *booking.endDateTime))};
}

// The match is exact and case-sensitive; a missing status falls to other.
BookingTone bookingTone(const std::optional<std::string>& status) {
    const std::string s = status.value_or("");
    if (s == "PENDING") return BookingTone::pending;
    if (s == "CANCELLED") return BookingTone::cancelled;
    if (s == "OCCUPIED") return BookingTone::occupied;
    return BookingTone::other;
}

// The separator stays when a part is missing: a bed without a type name reads " - " and its code.
std::string bedLabel(const Bed& bed) {
    const std::string type = bed.bedType && bed.bedType->name ? *bed.bedType->name : std::string();
    return type + " - " + bed.code.value_or("");
}

} // namespace bed_book

// endDate_ is computed from startDate_, so startDate_ must stay declared before it in the class.
// The days are generated before the search starts because the booking query reads their count.
IPDBedBookProvider::IPDBedBookProvider(std::optional<Location> ward, QObject* parent)
    : QObject(parent), ward_(std::move(ward)), startDate_(Clock::now()),
      endDate_(startDate_.addDays(bed_book::kFirstWindowDays - 1)) {
    generateDays();
    // Not awaited: it checks its ticket after the reply.
    (void)searchLocation();
}

void IPDBedBookProvider::generateDays() {
    // The last date is included, hence the + 1: 1 June to 30 June is 29 apart and gives 30
    // columns. At least one column remains whatever the dates are.
    const int count = std::max(bed_book::dayIndex(startDate_, endDate_) + 1, 1);
    days_.clear();
    days_.reserve(static_cast<std::size_t>(count));
    for (int d = 0; d < count; ++d) days_.push_back(startDate_.addDays(d));
    emit changed();
}

// Clears the old rooms before asking, so a failed search ends with an empty list and the loading
// flag off. Without a ward id nothing changes.
QCoro::Task<void> IPDBedBookProvider::searchLocation() {
    if (!ward_ || !ward_->id) co_return;
    const LoadSlot::Ticket ticket = rooms_load_.begin();
    isLoading_ = true;
    rooms_.clear();
    emit changed();
    const BaseFilter filter = wardRoomSearch(*ward_->id);
    auto found = co_await guardedReply(PmsApi::searchLocation(filter));
    // A stale ticket leaves even isLoading_ alone, as the flag then belongs to the newer search.
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        rooms_ = std::move(found.result->data);
        // The bed search started here is not awaited, so isLoading_ covers the rooms only. A room
        // without an id passes "", which empties the bed list.
        if (!rooms_.empty()) onChangeRoom(rooms_.front().id.value_or(""));
    }
    isLoading_ = false;
    emit changed();
}

void IPDBedBookProvider::onChangeRoom(std::string roomId) {
    roomId_ = std::move(roomId);
    (void)searchBeds();
}

double IPDBedBookProvider::getSlotWidth(const DateTime& start, const DateTime& end) {
    return bed_book::slotDays(start, end) * double(bed_book::kDayWidth);
}

void IPDBedBookProvider::changeIsListView() {
    isListView_ = !isListView_;
    emit changed();
}

void IPDBedBookProvider::onChangeDateRange(DateTime start, DateTime end) {
    // An end before the start is raised to the start, giving a one-day window. The days must be
    // rebuilt before the search, which takes its window from startDate_ and days_.
    startDate_ = start;
    endDate_ = std::max(end, start);
    generateDays();
    (void)searchBeds();
}

// With a first day of 1 June and 30 days, the start is compared with 1 July and the end with 1
// June. Both bounds are sent as dates without a time.
BaseFilter IPDBedBookProvider::slotSearch(const std::vector<std::string>& bedIds, const DateTime& firstDay, int dayCount,
                                          int page) {
    Json ids = Json::array();
    for (const std::string& id : bedIds) ids.push_back(Json(id));
    BaseFilter filter;
    filter.setFilterAnd("bedId", "EQ", ids);
    filter.setFilterAnd("startDatetime", "LE", Json(firstDay.addDays(dayCount).toDateString()));
    filter.setFilterAnd("endDateTime", "GR", Json(firstDay.toDateString()));
    filter.setSort(false, "startDatetime");
    filter.setRange(kPageSize, page);
    return filter;
}

QCoro::Task<std::vector<BedPatientAssignmentMap>> IPDBedBookProvider::getSlots(std::vector<std::string> bedIds,
                                                                                LoadSlot::Ticket ticket) {
    std::vector<BedPatientAssignmentMap> bookings;
    if (bedIds.empty()) co_return bookings;
    // The window is copied before the first wait, so each page asks for the same days even if the
    // range changes meanwhile.
    const DateTime firstDay = startDate_;
    const int dayCount = static_cast<int>(days_.size());
    int page = 0;
    int pages = 1;
    while (page < pages) {
        const BaseFilter filter = slotSearch(bedIds, firstDay, dayCount, page);
        auto found = co_await guardedReply(BedRepoImpl::instance().searchBedPatientAssignmentMap(filter));
        // Stops on a stale ticket, a failure or an empty page and returns what was gathered so
        // far. The caller has to check the ticket again, since a partial list looks like a full
        // one.
        if (!ticket || !found.isSuccess || !found.result || found.result->data.empty()) break;
        for (BedPatientAssignmentMap& slot : found.result->data) bookings.push_back(std::move(slot));
        // The loop begins with one assumed page; the first reply supplies the real total.
        pages = found.result->totalPage;
        ++page;
    }
    co_return bookings;
}

QCoro::Task<void> IPDBedBookProvider::searchBeds() {
    // The ticket is taken before the empty-room test, so clearing the room also invalidates a
    // search still running.
    const LoadSlot::Ticket ticket = beds_load_.begin();
    bedsWithSlots_.clear();
    if (roomId_.empty()) {
        emit changed();
        co_return;
    }
    const BaseFilter filter = HIS_LOCAL::firstPage("locationId", roomId_);
    auto found = co_await guardedReply(BedRepoImpl::instance().searchBed(filter));
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        std::vector<std::string> ids;
        for (const Bed& bed : found.result->data)
            if (bed.id) ids.push_back(*bed.id);
        std::vector<BedPatientAssignmentMap> bookings = co_await getSlots(ids, ticket);
        if (!ticket) co_return;
        // Orders the merged pages by latest start. An empty optional compares less than any value,
        // so bookings without a start come last, and equal starts keep their order.
        std::stable_sort(bookings.begin(), bookings.end(), [](const BedPatientAssignmentMap& a, const BedPatientAssignmentMap& b) {
            return a.startDatetime > b.startDatetime;
        });
        for (Bed& bed : found.result->data) {
            BedWithSlots row;
            for (const BedPatientAssignmentMap& slot : bookings)
                if (slot.bedId && bed.id && *slot.bedId == *bed.id) row.bookings.push_back(slot);
            // The bed is moved only after its bookings are matched, because the matching reads
            // bed.id. A bed without an id still gets a row, with no bookings.
            row.bed = std::move(bed);
            bedsWithSlots_.push_back(std::move(row));
        }
    }
    emit changed();
}

} // namespace his

#include "moc_ipd_bed_book_provider.cpp"
