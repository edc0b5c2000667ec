#pragma once

// The duty roster of one department: the departments offered, the shifts of the chosen period
// (optionally of one practitioner), their grid of practitioners by days, and the shift changes
// made from the grid (one create, copies onto the following days, a delete with a reason).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_records.h"

namespace his {

// The loaded shifts by practitioner and day. Rows are the practitioners in order of their first
// shift; a shift without a start or a practitioner id has no place and is left out.
struct RosterShifts {
    struct Row {
        std::string practitionerId;
        Shared<Practitioner> practitioner;  // of the practitioner's last loaded shift
    };
    std::vector<Row> rows;
    // "yyyy-MM-dd" of the local start day → practitioner id → shifts in load order.
    std::map<std::string, std::map<std::string, std::vector<DutyRoster>>> byDay;
};
RosterShifts groupShifts(const std::vector<DutyRoster>& shifts);

// One cell of the grid: the empty cell of a day and practitioner (no shift), or one shift laid
// over it at the same place.
struct RosterCell {
    int column = 0;  // the day's index
    int row = 0;     // the practitioner's index
    DateTime day;
    std::optional<DutyRoster> shift;
};

struct RosterGrid {
    std::vector<DateTime> headers;  // one per day
    std::vector<RosterCell> cells;  // per day, per practitioner: the empty cell, then its shifts
};
// The layout rule of the roster: a shift lies only in the column of its local start day.
RosterGrid buildRosterGrid(const std::vector<DateTime>& days, const RosterShifts& shifts);

// The chip of a shift: "08 AM - 20 PM" (hour of the day, then its AM/PM mark); a missing time is
// left out with its dash.
QString shiftChipText(const std::optional<DateTime>& start, const std::optional<DateTime>& end);
// The whole hours from start to end, the break not subtracted; nothing when either is missing.
std::optional<std::int64_t> shiftHours(const std::optional<DateTime>& start, const std::optional<DateTime>& end);
// "appointment/duty-roster/entity/audit/" and the shift's id.
std::string dutyRosterAuditPath(const std::string& shiftId);

class NurseDutyRosterProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    // The current week, Monday to Sunday; loads nothing until `open`.
    explicit NurseDutyRosterProvider(QObject* parent = nullptr);

    bool loading() const { return loading_; }
    // The last load failed (its message in loadError); cleared by the next load.
    bool loadFailed() const { return loadError_.has_value(); }
    const std::optional<QString>& loadError() const { return loadError_; }
    const std::vector<DutyRoster>& shifts() const { return shifts_; }
    const RosterShifts& rosterShifts() const { return rosterShifts_; }
    const DateTime& periodStart() const { return periodStart_; }
    const DateTime& periodEnd() const { return periodEnd_; }
    const std::vector<DateTime>& days() const { return days_; }
    const std::vector<DropdownItem>& departmentOptions() const { return departments_; }
    const std::optional<std::string>& selectedDepartment() const { return department_; }
    const RosterGrid& grid() const { return grid_; }
    // Counts the grid's rebuilds, so that a view draws a new grid once.
    std::uint64_t gridGeneration() const { return gridGeneration_; }
    // The row labels: each row's practitioner's display name ("" without one).
    std::vector<QString> rowLabels() const;

    // The departments, then the shifts of the first one.
    QCoro::Task<void> open();
    QCoro::Task<void> searchOrganization();
    // The shifts of the period and department (of one practitioner when given); the grid follows.
    // An overtaken load changes nothing.
    QCoro::Task<void> dutyRoster(std::optional<std::string> practitionerId = std::nullopt);
    // The search body of a load.
    BaseFilter rosterFilter(const std::optional<std::string>& practitionerId) const;
    void buildCalendar();

    // A new period from the chooser: one column per day, then a load (after the current event).
    void onChangeStartEnd(DateTime start, DateTime end);
    void onChangeOrganization(std::string organizationId);
    // The picked suggestion's value, a practitioner's written form, filters that one load.
    void searchPractitioner(const AutocompleteItem& picked);
    void clearSearchPractitioner();

    // Creates `count` copies of the shift on the following days, one after another, each start,
    // end and break `i` × 24 hours later, with the same practitioner, department, type, status
    // ("ASSIGNED" when it has none) and overtime flag. The dates of copies that failed are shown
    // in one error popup at the end. Answers how many were created.
    QCoro::Task<int> repeatDuty(int count, DutyRoster shift);
    // One create; a success reloads.
    QCoro::Task<ResponseHelper<DutyRoster>> createDutyRoster(CreateBodyDutyRoster body);
    // Deletes the shift with the reason as the body; a success reloads.
    QCoro::Task<ResponseHelper<NoResult>> deleteShift(std::string shiftId, std::string reason);

    // The copy of the shift `days` days later.
    static CreateBodyDutyRoster copyOf(const DutyRoster& shift, int days);

signals:
    void changed();

private:
    void notify() { emit changed(); }
    void setPeriod(const DateTime& start, const DateTime& end);
    // A load that failed: its message shown, the loading over.
    void failLoad(const std::optional<std::string>& message);

    bool loading_ = true;
    std::optional<QString> loadError_;
    std::vector<DutyRoster> shifts_;
    RosterShifts rosterShifts_;
    DateTime periodStart_;
    DateTime periodEnd_;
    std::vector<DateTime> days_;
    std::vector<DropdownItem> departments_;
    std::optional<std::string> department_;
    RosterGrid grid_;
    std::uint64_t gridGeneration_ = 0;
    LoadSlot departmentsLoad_{this};
    LoadSlot rosterLoad_{this};
};

} // namespace his
