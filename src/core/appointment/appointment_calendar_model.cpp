/*
 * Lays appointment slots and their bookings out as a calendar grid, and loads both lists for it. A
 * reload turns the period, the tab and the chosen specialty into two search bodies, awaits the
 * slots first and the appointments second, then rebuilds the grid from what it kept. The grid has
 * a column per slot owner; its rows are hours when the period lies within one local day, and days
 * otherwise. The layout and filter functions work from their arguments alone, while the model
 * holds the lists, the period and the load ticket that stops an outdated reload from writing its
 * results.
 */
#include "core/appointment/appointment_calendar_model.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <map>
#include <unordered_map>
#include <utility>

#include "core/appointment/appointment_provider.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_statuses.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"

namespace his {

namespace {
namespace HIS_LOCAL {

std::string twoDigitHour(int hour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", hour);
    return text;
}

std::string dayText(const DateTime& local) { return DateTimeFormatting::formatPattern(local, "yyyy-MM-dd"); }

// The literal catches the one-L spelling beside the enum's own wire text. A missing status is read
// as an empty string.
bool isCancelled(const Appointment& a) {
    const std::string status = a.status.value_or("");
    return fromWire<AppointmentStatus>(status) == AppointmentStatus::Cancelled || status == "CANCELED";
}

// Practitioner goes before equipment, and equipment before location. Slots with none of the three
// ids share the empty key and so one column. The result refers into the slot, or to the static
// string, so it must not outlive the slot.
const std::string& ownerKey(const AppointmentSlot& s) {
    static const std::string none;
    if (s.practitionerId) return *s.practitionerId;
    if (s.equipmentId) return *s.equipmentId;
    if (s.locationId) return *s.locationId;
    return none;
}

// Goes by the embedded records, whereas ownerKey goes by the ids: a slot that carries an id
// without its record gets a keyed column of unknown kind. Clearing all three first leaves at most
// one owner set.
void setOwner(AppointmentCalendarColumn& column, const AppointmentSlot& s) {
    column.practitioner.reset();
    column.equipment.reset();
    column.location.reset();
    if (s.practitioner) {
        column.kind = CalendarOwnerKind::practitioner;
        column.practitioner = s.practitioner;
    } else if (s.equipment) {
        column.kind = CalendarOwnerKind::equipment;
        column.equipment = s.equipment;
    } else if (s.location) {
        column.kind = CalendarOwnerKind::location;
        column.location = s.location;
    } else {
        column.kind = CalendarOwnerKind::unknown;
    }
}

// A key's slots by day, days in the order they first appear.
struct KeyDays {
    AppointmentCalendarColumn column;
    // Points into the list given to build, as the pointers in days do, so that list must stay
    // unchanged while the keys are in use.
    const AppointmentSlot* last = nullptr;
    std::vector<std::pair<std::string, std::vector<const AppointmentSlot*>>> days;
};

// Writes into the first term group, which must exist already: calling front() on an empty filter
// is undefined, so bodies begin with startFilter.
void addTerm(BaseFilter& f, const char* key, const char* op, Json value) { f.filter.front().emplace_back(key, op, std::move(value)); }

BaseFilter startFilter() {
    BaseFilter f;
    f.filter.emplace_back();
    f.setRange(100, 0);
    return f;
}

void addChoiceTerms(BaseFilter& f, const AppointmentCalendar::FilterChoice& choice) {
    if (choice.specialityId) addTerm(f, "specialityId", "EQ", *choice.specialityId);
    if (choice.practitionerId) addTerm(f, "practitionerId", "EQ", *choice.practitionerId);
    if (choice.locationId) addTerm(f, "locationId", "EQ", *choice.locationId);
}

// Comes last in both filters, because it replaces the range that startFilter set and drops any
// sort.
void wholePeriod(BaseFilter& f) {
    f.setRange(AppointmentCalendar::kWholePeriod, 0);
    f.sort.clear();
}

} // namespace HIS_LOCAL
} // namespace

namespace AppointmentCalendar {

// An earliest hour of 8 gives sixteen labels, 08:00 to 23:00. 24, which build passes when no slot
// has a start, gives none; a negative hour counts as 0.
std::vector<std::string> hourLabels(int earliestHour) {
    std::vector<std::string> labels;
    for (int h = std::max(0, earliestHour); h <= 23; ++h) labels.push_back(HIS_LOCAL::twoDigitHour(h));
    return labels;
}

// Counts full 24-hour spans between the two instants and labels one day more. From 00:00:00 on the
// 1st to 23:59:59 on the 3rd is 259199 seconds, two full spans, hence three labels. An end before
// the start still gives the first day.
std::vector<std::string> dayLabels(const DateTime& start, const DateTime& end) {
    const DateTime first = start.toLocal();
    const std::int64_t seconds = (end.toEpochMicros() - start.toEpochMicros()) / 1000000;
    const std::int64_t wholeDays = seconds >= 0 ? seconds / 86400 : 0;
    std::vector<std::string> labels;
    for (std::int64_t i = 0; i <= wholeDays; ++i) labels.push_back(HIS_LOCAL::dayText(first.addDays(int(i))));
    return labels;
}

bool isOneDay(const DateTime& start, const DateTime& end) {
    return HIS_LOCAL::dayText(start.toLocal()) == HIS_LOCAL::dayText(end.toLocal());
}

// Works in two passes: the first groups the slots by owner and day and finds the earliest hour,
// the second emits the cells. Columns keep the order in which their owners first appear in the
// slot list.
AppointmentCalendarGrid build(const std::vector<AppointmentSlot>& slotList, const std::vector<Appointment>& appointments,
                              const DateTime& start, const DateTime& end, const DateTime& now) {
    AppointmentCalendarGrid grid;
    grid.oneDay = isOneDay(start, end);
    grid.activeLabel = HIS_LOCAL::twoDigitHour(now.toLocal().hour());

    // Bookings by slot id, in list order; cancelled ones never show.
    std::unordered_map<std::string, std::vector<const Appointment*>> bySlot;
    for (const Appointment& a : appointments)
        if (!HIS_LOCAL::isCancelled(a)) bySlot[a.appointmentSlotId.value_or("")].push_back(&a);

    // One above the last hour of a day, so the first slot with a start always lowers it.
    int earliest = 24;
    std::vector<HIS_LOCAL::KeyDays> keys;
    std::unordered_map<std::string, std::size_t> keyAt;
    for (const AppointmentSlot& s : slotList) {
        std::optional<DateTime> from;
        if (s.startDateTime) from = s.startDateTime->toLocal();
        // Taken over all owners, so that every column counts its rows from the same hour.
        if (from) earliest = std::min(earliest, from->hour());
        const std::string& key = HIS_LOCAL::ownerKey(s);
        // The size before insertion is the index the new entry will get; for a known key emplace
        // changes nothing and returns the stored index. Indices stay valid when the vector grows,
        // pointers to its entries would not.
        const auto [it, fresh] = keyAt.emplace(key, keys.size());
        if (fresh) {
            keys.emplace_back();
            keys.back().column.key = key;
        }
        HIS_LOCAL::KeyDays& entry = keys[it->second];
        entry.last = &s;
        // A slot without a start is grouped under an empty day, which equals no row label and so
        // is left out of the multi-day view.
        const std::string day = from ? HIS_LOCAL::dayText(*from) : std::string();
        auto dayIt = std::find_if(entry.days.begin(), entry.days.end(), [&](const auto& d) { return d.first == day; });
        if (dayIt == entry.days.end()) {
            entry.days.emplace_back(day, std::vector<const AppointmentSlot*>());
            dayIt = std::prev(entry.days.end());
        }
        dayIt->second.push_back(&s);
    }

    grid.rowLabels = grid.oneDay ? hourLabels(earliest) : dayLabels(start, end);
    // Gives slots without bookings a lasting empty list, so the lookup below can bind a reference
    // in either case without copying.
    static const std::vector<const Appointment*> noBookings;
    for (std::size_t c = 0; c < keys.size(); ++c) {
        const int column = int(c);
        HIS_LOCAL::setOwner(keys[c].column, *keys[c].last);  // the key's last slot decides
        grid.columns.push_back(keys[c].column);
        if (keys[c].days.empty()) continue;
        if (grid.oneDay) {
            for (const AppointmentSlot* s : keys[c].days.front().second) {
                // Row and duration need both times; a slot lacking one gets no cell.
                if (!s->startDateTime || !s->endDateTime) continue;
                const DateTime from = s->startDateTime->toLocal();
                const auto found = bySlot.find(s->id.value_or(""));
                const auto& booked = found != bySlot.end() ? found->second : noBookings;
                const std::size_t n = booked.size();
                const bool open = s->activeSlotCount.value_or(0) > 0;
                const std::int64_t micros = s->endDateTime->toEpochMicros() - s->startDateTime->toEpochMicros();
                // Microseconds to whole minutes, the remainder dropped: 90 seconds give 1.
                const int duration = int(micros / 60000000);
                AppointmentCalendarCell base;
                base.column = column;
                // Rows count from 1. With 8 as the earliest hour, a slot at 10:15 lands in row 3
                // at minute 15.
                base.row = from.hour() + 1 - earliest;
                base.minute = from.minute();
                base.duration = duration;
                base.slot = *s;
                // An unbooked slot yields one free cell, whatever activeSlotCount says, and keeps
                // the cell's default width and shift.
                if (n == 0) {
                    base.kind = CalendarCellKind::free;
                    base.start = from;
                    grid.cells.push_back(std::move(base));
                    continue;
                }
                // The bookings share the column's width, with one more share for the free cell
                // while places remain. Two bookings on an open slot take a third each and the free
                // cell starts at two thirds; on a full slot they take half each. n is at least 1
                // here, so the division is sound.
                const double w = kColumnWidth / double(open ? n + 1 : n);
                for (std::size_t k = 0; k < n; ++k) {
                    AppointmentCalendarCell cell = base;
                    cell.kind = CalendarCellKind::booked;
                    cell.appointment = *booked[k];
                    cell.width = w;
                    cell.shift = double(k) * w;
                    grid.cells.push_back(std::move(cell));
                }
                if (!open) continue;  // every place taken: no free cell past the column's edge
                base.kind = CalendarCellKind::free;
                base.start = from;
                base.width = w;
                // The extra 1 sets the free cell just off the last booking's edge.
                base.shift = double(n) * w + 1;
                grid.cells.push_back(std::move(base));
            }
        } else {
            for (const auto& [day, daySlots] : keys[c].days) {
                // Works because the labels and the day keys both come from dayText and so have the
                // same format.
                const auto at = std::find(grid.rowLabels.begin(), grid.rowLabels.end(), day);
                if (at == grid.rowLabels.end()) continue;  // outside the period: no row to show it on
                AppointmentCalendarCell cell;
                cell.kind = CalendarCellKind::chips;
                cell.column = column;
                cell.row = int(at - grid.rowLabels.begin()) + 1;
                cell.minute = 0;
                cell.duration = 60;
                for (const AppointmentSlot* s : daySlots) cell.daySlots.push_back(*s);
                grid.cells.push_back(std::move(cell));
            }
        }
    }
    return grid;
}

BaseFilter slotFilter(const std::string& period, const FilterChoice& choice) {
    BaseFilter f = HIS_LOCAL::startFilter();
    HIS_LOCAL::addTerm(f, "startDateTime", "BET", period);
    HIS_LOCAL::addChoiceTerms(f, choice);
    // The tab's terms are added to those of the choice, so a chosen practitioner or location
    // narrows the tab further. An unknown tab adds nothing.
    switch (choice.tab) {
    case 0:
        HIS_LOCAL::addTerm(f, "practitionerId", "INN", true);
        break;
    case 1:
        HIS_LOCAL::addTerm(f, "practitionerId", "IN", false);
        HIS_LOCAL::addTerm(f, "locationId", "INN", true);
        HIS_LOCAL::addTerm(f, "equipmentId", "IN", true);
        break;
    case 2:
        HIS_LOCAL::addTerm(f, "equipmentId", "INN", true);
        break;
    default:
        break;
    }
    HIS_LOCAL::wholePeriod(f);
    return f;
}

// Takes no account of the tab. Bookings of slots outside it do no harm, since build looks bookings
// up by slot id and draws only those whose slot was loaded.
BaseFilter appointmentFilter(const std::string& period, const FilterChoice& choice) {
    BaseFilter f = HIS_LOCAL::startFilter();
    HIS_LOCAL::addChoiceTerms(f, choice);
    HIS_LOCAL::addTerm(f, "dateTime", "BET", period);
    HIS_LOCAL::addTerm(f, "status", "NEQ", toWireString(AppointmentStatus::Cancelled));
    HIS_LOCAL::wholePeriod(f);
    return f;
}

} // namespace AppointmentCalendar

AppointmentCalendarModel::AppointmentCalendarModel(AppointmentProvider* provider, DateTime start, DateTime end,
                                                   QObject* parent)
    : QObject(parent), provider_(provider), start_(start), end_(end) {
    if (!provider) return;
    // The screen's period moved: the grid follows it.
    connect(provider, &AppointmentProvider::changed, this, [this] {
        // Runs on each change the provider reports, even one that leaves the period alone;
        // setPeriod's comparison then ends it without a load.
        if (provider_) setPeriod(provider_->startDate(), provider_->endDate());
    });
}

// With a provider its dates win, and start_ and end_ only remember the last period for the
// comparison in setPeriod.
DateTime AppointmentCalendarModel::periodStart() const { return provider_ ? provider_->startDate() : start_; }
DateTime AppointmentCalendarModel::periodEnd() const { return provider_ ? provider_->endDate() : end_; }

std::string AppointmentCalendarModel::periodText() const {
    return provider_ ? provider_->dateFilter() : Helper::dateToBaseFilterBet(start_, end_);
}

// The pointer leads into the current grid and dangles once the grid is replaced, so don't keep it
// across a reload or replaceSlot. Null when no column has the key.
const AppointmentCalendarColumn* AppointmentCalendarModel::column(const std::string& key) const {
    for (const AppointmentCalendarColumn& c : grid_.columns)
        if (c.key == key) return &c;
    return nullptr;
}

// The practitioner and location apply to this load alone: they are not stored, so a later change
// of tab, specialty or period loads without them.
QCoro::Task<void> AppointmentCalendarModel::reload(std::optional<std::string> practitionerId,
                                                   std::optional<std::string> locationId) {
    const LoadSlot::Ticket ticket = load_.begin();
    // Emptied before the first await, so that listeners don't show the earlier lists under the new
    // choice while loading.
    slots_.clear();
    appointments_.clear();
    grid_ = AppointmentCalendarGrid();
    loading_ = true;
    emit changed();
    const std::string period = periodText();
    AppointmentCalendar::FilterChoice choice;
    choice.tab = tab_;
    if (specialty_ && specialty_->id) choice.specialityId = specialty_->id;
    choice.practitionerId = std::move(practitionerId);
    choice.locationId = std::move(locationId);
    // Both bodies are built before anything is awaited, so the two searches share one period and
    // choice even if the members change meanwhile.
    const BaseFilter slotBody = AppointmentCalendar::slotFilter(period, choice);
    const BaseFilter appointmentBody = AppointmentCalendar::appointmentFilter(period, choice);

    ResponseHelper<ListResponse<AppointmentSlot>> slotReply;
    try {
        slotReply = co_await AppointmentRepoImpl::searchAppointmentSlot(slotBody);
    } catch (const std::exception& e) {
        // An exception becomes a failed reply, so the load still runs to its end and loading_ is
        // cleared.
        slotReply.fail(e.what());
    }
    // Must follow each await and precede any write to members: another reload may have begun
    // during the suspension, and the lists are then no longer this one's to fill.
    if (!ticket) co_return;
    // A failed slot search leaves the list empty and the appointments are still fetched, but
    // without slots the grid has no columns.
    if (slotReply.isSuccess && slotReply.result) slots_ = std::move(slotReply.result->data);

    ResponseHelper<ListResponse<Appointment>> appointmentReply;
    try {
        appointmentReply = co_await AppointmentRepoImpl::searchAppointment(appointmentBody);
    } catch (const std::exception& e) {
        appointmentReply.fail(e.what());
    }
    if (!ticket) co_return;
    if (appointmentReply.isSuccess && appointmentReply.result) appointments_ = std::move(appointmentReply.result->data);
    rebuildGrid();
    loading_ = false;
    emit changed();
}

QCoro::Task<void> AppointmentCalendarModel::chooseTab(int tab) {
    // An index out of range goes to the nearest tab. The specialty is dropped with the change, so
    // the new tab starts unfiltered by it.
    tab_ = std::clamp(tab, 0, kTabCount - 1);
    specialty_.reset();
    co_await reload();
}

QCoro::Task<void> AppointmentCalendarModel::chooseSpecialty(std::optional<Specialty> specialty) {
    specialty_ = std::move(specialty);
    co_await reload();
}

QCoro::Task<void> AppointmentCalendarModel::setPeriod(DateTime start, DateTime end) {
    // Stops the provider's unrelated changes from clearing and reloading the calendar.
    if (start_.sameFields(start) && end_.sameFields(end)) co_return;
    start_ = start;
    end_ = end;
    co_await reload();
}

// Swaps the slot in place, which keeps its position in the list, and redraws without a search. An
// id not in the list changes no slot, yet the grid is still rebuilt and announced.
void AppointmentCalendarModel::replaceSlot(const AppointmentSlot& slot) {
    const auto found = std::find_if(slots_.begin(), slots_.end(), [&](const AppointmentSlot& s) { return s.id == slot.id; });
    if (found != slots_.end()) *found = slot;
    rebuildGrid();
    emit changed();
}

void AppointmentCalendarModel::rebuildGrid() {
    grid_ = AppointmentCalendar::build(slots_, appointments_, periodStart(), periodEnd(), Clock::now());
    // Goes up with each rebuild, so a changed value marks a newly built grid; the emptying at the
    // start of reload leaves it as it is.
    ++calendarKey_;
}

} // namespace his

#include "moc_appointment_calendar_model.cpp"
