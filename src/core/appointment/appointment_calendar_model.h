#pragma once

// The appointment calendar's state: the resource tab, the chosen specialty, the slots and the
// appointments of a period, and the grid made from them. A reload sends the slot search and then
// the appointment search; only the latest reload's answers are kept. The grid is a pure function
// of the two lists and the period.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/net/load_slot.h"

namespace his {

class AppointmentProvider;

// Who a column belongs to.
enum class CalendarOwnerKind { practitioner, equipment, location, unknown };

// One column: the slots' owner key (practitioner, else device, else room id, else "") and the
// owner record of the key's last slot.
struct AppointmentCalendarColumn {
    std::string key;
    CalendarOwnerKind kind = CalendarOwnerKind::unknown;
    std::optional<Practitioner> practitioner;
    std::optional<Equipment> equipment;
    std::optional<Location> location;
};

enum class CalendarCellKind { booked, free, chips };

// One item of the grid. `row` counts from 1 (the first row label); `width` none is the whole column.
struct AppointmentCalendarCell {
    int column = 0;
    int row = 0;
    int minute = 0;
    int duration = 0;
    std::optional<double> width;
    double shift = 0;
    CalendarCellKind kind = CalendarCellKind::free;
    AppointmentSlot slot;                  // booked and free cells
    std::optional<Appointment> appointment;  // booked cells
    std::vector<AppointmentSlot> daySlots;   // chip cells: the day's slots of the column
    DateTime start;                          // free cells: the slot's start
};

struct AppointmentCalendarGrid {
    std::vector<AppointmentCalendarColumn> columns;
    std::vector<AppointmentCalendarCell> cells;
    std::vector<std::string> rowLabels;
    std::string activeLabel;
    bool oneDay = false;
};

namespace AppointmentCalendar {

inline constexpr double kColumnWidth = 170;
inline constexpr int kWholePeriod = 100000;

// "09:00" .. "23:00" from the earliest hour; one "yyyy-MM-dd" per day of the period.
std::vector<std::string> hourLabels(int earliestHour);
std::vector<std::string> dayLabels(const DateTime& start, const DateTime& end);
bool isOneDay(const DateTime& start, const DateTime& end);

// The grid of the two lists over the period; `now` gives the active row label. Cancelled
// bookings are left out; a slot with bookings and no open place gets no free cell.
AppointmentCalendarGrid build(const std::vector<AppointmentSlot>& slotList, const std::vector<Appointment>& appointments,
                              const DateTime& start, const DateTime& end, const DateTime& now);

struct FilterChoice {
    int tab = 0;
    std::optional<std::string> specialityId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> locationId;
};
// The two search bodies of a reload, over the period text (a "BET" value of whole days).
BaseFilter slotFilter(const std::string& period, const FilterChoice& choice);
BaseFilter appointmentFilter(const std::string& period, const FilterChoice& choice);

} // namespace AppointmentCalendar

class AppointmentCalendarModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kTabCount = 3;

    // The provider's period when one is given, else the dates given here. Nothing is loaded
    // until reload().
    AppointmentCalendarModel(AppointmentProvider* provider, DateTime start, DateTime end, QObject* parent = nullptr);

    int tab() const { return tab_; }
    const std::optional<Specialty>& specialty() const { return specialty_; }
    bool loading() const { return loading_; }
    const std::vector<AppointmentSlot>& slotList() const { return slots_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const AppointmentCalendarGrid& grid() const { return grid_; }
    // Raised with every new grid.
    int calendarKey() const { return calendarKey_; }
    DateTime periodStart() const;
    DateTime periodEnd() const;
    std::string periodText() const;
    // The column of that owner key, or null.
    const AppointmentCalendarColumn* column(const std::string& key) const;

    // Both searches again, with the chosen tab and specialty and, for this once, a doctor or a room.
    QCoro::Task<void> reload(std::optional<std::string> practitionerId = std::nullopt,
                             std::optional<std::string> locationId = std::nullopt);
    // Another tab: the specialty goes and both lists load again.
    QCoro::Task<void> chooseTab(int tab);
    // A specialty chosen (or cleared): both lists load again without doctor or room.
    QCoro::Task<void> chooseSpecialty(std::optional<Specialty> specialty);
    // The given dates changed: a reload, unless they are the dates already shown.
    QCoro::Task<void> setPeriod(DateTime start, DateTime end);
    // An enabled or disabled slot takes the place of the slot with its id; no request.
    void replaceSlot(const AppointmentSlot& slot);

signals:
    void changed();

private:
    void rebuildGrid();

    QPointer<AppointmentProvider> provider_;
    DateTime start_, end_;
    int tab_ = 0;
    std::optional<Specialty> specialty_;
    bool loading_ = false;
    std::vector<AppointmentSlot> slots_;
    std::vector<Appointment> appointments_;
    AppointmentCalendarGrid grid_;
    int calendarKey_ = 0;
    LoadSlot load_{this};
};

} // namespace his
