#pragma once

// The medication administration calendar of a stay: the planned administrations grouped by day
// (one row per day of the window), one column per prescription line and one cell per line and
// day; and the time groups of one day's administrations. Planned dates are used as the record
// holds them, without a change of zone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/wire_enum.h"
#include "core/inpatient/inpatient_records.h"

namespace his {

// The status of one administration; only active ones can be acted on.
enum class MedicationStatus { Unknown, Active, Given, Skipped, Refused };
HIS_WIRE_ENUM(MedicationStatus, {MedicationStatus::Active, "ACTIVE"}, {MedicationStatus::Given, "GIVEN"},
              {MedicationStatus::Skipped, "SKIPPED"}, {MedicationStatus::Refused, "REFUSED"});

MedicationStatus medicationStatus(const ProductUsage& usage);
// The status word looked up with each word's first letter in upper case ("GIVEN" as "Given").
QString medicationStatusText(const std::optional<std::string>& status);
// A quantity as a real ("2.0", "2.5"); "1.0" when there is none.
QString medicationQuantityText(const std::optional<double>& quantity);
// The translated route ("Drug_" and the route); "" without one.
QString medicationRouteText(const std::optional<std::string>& route);
// The line's dose as written; "" without one.
QString medicationDoseText(const PrescriptionDetails& line);
// The planned time "hh:mm a"; "--:--" without a planned date.
QString medicationTimeText(const ProductUsage& usage);

// One day of the stay and its usages (indexes into the model's usages, in reply order).
struct MedicationDay {
    DateTime day;  // midnight of the planned date's day, as held
    QString label;  // "MM/dd"
    std::vector<std::size_t> usages;
};

// One prescription line's column.
struct MedicationColumn {
    std::string lineId;
    std::size_t firstUsage = 0;  // the usage the line was first met on
    int given = 0;               // the line's usages given so far
    int times = 0;               // the line's usages in the stay
};

// One line's usages of one day, at its column and the first row with the day's label.
struct MedicationCell {
    int column = 0;
    int row = 0;
    std::size_t day = 0;  // index into days()
    std::vector<std::size_t> usages;
};

class MedicationCalendarModel {
public:
    static constexpr int kPageCount = 10000;
    // {"parentVisitId" EQ id}, the whole stay in one page, newest first.
    static BaseFilter searchFilter(const std::string& parentVisitId);

    MedicationCalendarModel() = default;
    // `now` is the moment the window starts from.
    MedicationCalendarModel(std::vector<ProductUsage> usages, const DateTime& now);

    const std::vector<ProductUsage>& usages() const { return usages_; }
    // Days in first-occurrence order.
    const std::vector<MedicationDay>& days() const { return days_; }
    // The row labels "MM/dd", oldest day first, from the earliest to the latest planned day and
    // today.
    const std::vector<QString>& dayLabels() const { return labels_; }
    const std::vector<MedicationColumn>& columns() const { return columns_; }
    // By column, then by day in first-occurrence order.
    const std::vector<MedicationCell>& cells() const { return cells_; }
    // Nothing to draw: no usage carries a prescription line.
    bool isEmpty() const { return columns_.empty(); }

    const PrescriptionDetails& line(const MedicationColumn& column) const;
    std::vector<ProductUsage> usagesOf(const MedicationCell& cell) const;
    // Every usage of the day of a cell (all lines), in reply order; none for an unknown index.
    std::vector<ProductUsage> usagesOfDay(std::size_t day) const;

private:
    std::vector<ProductUsage> usages_;
    std::vector<MedicationDay> days_;
    std::vector<QString> labels_;
    std::vector<MedicationColumn> columns_;
    std::vector<MedicationCell> cells_;
};

// One time of day and its usages.
struct MedicationTimeGroup {
    QString time;  // "hh:mm a", or "--:--" for usages without a planned date
    std::vector<ProductUsage> usages;
};

// The usages of one day ordered by planned date (those without one last) and grouped by their
// "hh:mm a" time.
class MedicationDayGroups {
public:
    explicit MedicationDayGroups(std::vector<ProductUsage> usages);
    const std::vector<MedicationTimeGroup>& groups() const { return groups_; }
    // Every usage in group order.
    std::vector<ProductUsage> ordered() const;

private:
    std::vector<MedicationTimeGroup> groups_;
};

} // namespace his
