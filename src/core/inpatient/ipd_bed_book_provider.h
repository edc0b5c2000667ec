#pragma once

// The bed booking page of one ward: the ward's rooms, the beds of the chosen room with the
// bookings that overlap the window of days, the window itself (one column per calendar date) and
// the choice between the list and the calendar; and the calendar's geometry.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/directory/location.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

namespace bed_book {

inline constexpr int kBedColumnWidth = 130;
inline constexpr int kDayWidth = 70;
inline constexpr int kHeaderHeight = 50;
inline constexpr int kRowHeight = 30;
inline constexpr int kCardTop = 3;
// The window at first: today and the 29 days after it.
inline constexpr int kFirstWindowDays = 30;

// The calendar's whole width: the bed column and one column per day.
int calendarWidth(int dayCount);
// Calendar days from the local date of `from` to that of `to` (negative when earlier).
int dayIndex(const DateTime& from, const DateTime& to);

// Whole days from `from` to `to`, the fraction dropped (toward zero).
int wholeDays(const DateTime& from, const DateTime& to);
// The days a booking's card spans: its duration rounded up to whole days, at least one.
int slotDays(const DateTime& start, const DateTime& end);
// The card's text: the patient's name, " (", the days, " days)".
std::string slotText(const std::string& patientName, int days);

// Where a booking's card sits in its bed's row, from the calendar's left edge: x = 130 + 70 * d
// for the calendar days d from the window's start date to the booking's start date, whatever the
// times of day (left of 130 for one that began on an earlier date), as wide as its days. Nothing
// without both a start and an end.
struct SlotPlace {
    int x = 0;
    int width = 0;
    bool operator==(const SlotPlace&) const = default;
};
std::optional<SlotPlace> placeSlot(const BedPatientAssignmentMap& booking, const DateTime& windowStart);

// The card's fill by the booking's status.
enum class BookingTone { pending, cancelled, occupied, other };
BookingTone bookingTone(const std::optional<std::string>& status);

// The label of a bed in the calendar and the list: its type's name, " - ", its code.
std::string bedLabel(const Bed& bed);

} // namespace bed_book

class IPDBedBookProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    // The window starts now; loads the ward's rooms and chooses the first (nothing without a ward).
    explicit IPDBedBookProvider(std::optional<Location> ward, QObject* parent = nullptr);

    const std::optional<Location>& ward() const { return ward_; }
    const DateTime& startDate() const { return startDate_; }
    // The last date of the window.
    const DateTime& endDate() const { return endDate_; }
    // One entry per calendar date of the window, each at the start's time of day.
    const std::vector<DateTime>& days() const { return days_; }
    const std::vector<BedWithSlots>& bedsWithSlots() const { return bedsWithSlots_; }
    const std::vector<Location>& rooms() const { return rooms_; }
    bool isListView() const { return isListView_; }
    bool isLoading() const { return isLoading_; }
    const std::string& roomId() const { return roomId_; }

    QCoro::Task<void> searchLocation();
    // Chooses the room and searches its beds.
    void onChangeRoom(std::string roomId);
    // The chosen room's beds and the bookings of those beds that overlap the window, every page;
    // only the latest search fills the list. No room chosen: no beds.
    QCoro::Task<void> searchBeds();
    void changeIsListView();
    // A card's width: its days (see bed_book::slotDays) times 70.
    static double getSlotWidth(const DateTime& start, const DateTime& end);
    // A new window, from the date of `start` to that of `end`; the bookings are searched again.
    void onChangeDateRange(DateTime start, DateTime end);

    // The booking search of one page: the beds' ids, start before the day after the window and
    // end after its first day, latest start first.
    static BaseFilter slotSearch(const std::vector<std::string>& bedIds, const DateTime& firstDay, int dayCount, int page);

signals:
    void changed();

private:
    void generateDays();
    QCoro::Task<std::vector<BedPatientAssignmentMap>> getSlots(std::vector<std::string> bedIds, LoadSlot::Ticket ticket);

    std::optional<Location> ward_;
    DateTime startDate_;
    DateTime endDate_;
    std::vector<DateTime> days_;
    std::vector<BedWithSlots> bedsWithSlots_;
    std::vector<Location> rooms_;
    bool isListView_ = true;
    bool isLoading_ = false;
    std::string roomId_;
    LoadSlot rooms_load_{this};
    LoadSlot beds_load_{this};
};

} // namespace his
