/*
 * Lays medication usages out as a calendar grid and supplies the texts shown with them. The model
 * takes all usages at once and builds everything in its constructor: days, one column per
 * prescription line, a row label for each date in the span, and cells where a column has usages on
 * a day. Days, columns and cells refer to usages by index into usages_, so that vector must not be
 * reordered or shortened afterwards. MedicationDayGroups separately sorts a list of usages and
 * groups it by displayed time.
 */
#include "core/inpatient/medication_calendar.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include <QDate>
#include <QStringList>

#include "core/base/date_extensions.h"
#include "core/pharmacy/prescription_dosing.h"
#include "core/pharmacy/prescription_print_lines.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::pair<MedicationStatus, const char*> kStatusTextKeys[] = {
    {MedicationStatus::Active, "Active"},
    {MedicationStatus::Given, "Given"},
    {MedicationStatus::Skipped, "Skipped"},
    {MedicationStatus::Refused, "Refused"},
};

// Unique per calendar date: 5 March 2024 gives 20240000 + 300 + 5 = 20240305. labelKey below
// leaves out the year and gives 305 for that day in any year.
int dayKey(const DateTime& at) { return at.year() * 10000 + at.month() * 100 + at.day(); }

QDate dateOf(const DateTime& at) { return QDate(at.year(), at.month(), at.day()); }

QString labelOf(const DateTime& at) { return dateOf(at).toString(QStringLiteral("MM/dd")); }

// What a "MM/dd" label is made of.
int labelKey(int month, int day) { return month * 100 + day; }

// Each blank-separated word with its first letter in upper case and the rest in lower case.
QString titleWords(const QString& text) {
    // Empty parts are kept by the split, so repeated blanks survive the join. "ON hold" becomes
    // "On Hold".
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

} // namespace HIS_LOCAL
} // namespace

MedicationStatus medicationStatus(const ProductUsage& usage) {
    return usage.status ? fromWire<MedicationStatus>(*usage.status) : MedicationStatus::Unknown;
}

QString medicationStatusText(const std::optional<std::string>& status) {
    if (!status) return {};
    const MedicationStatus kind = fromWire<MedicationStatus>(*status);
    for (const auto& [known, key] : HIS_LOCAL::kStatusTextKeys)
        if (known == kind) return translate(key);
    // A status outside the table is shown as its own wire text in title case rather than hidden.
    return HIS_LOCAL::titleWords(QString::fromStdString(*status));
}

QString medicationQuantityText(const std::optional<double>& quantity) {
    // A missing quantity counts as one and shows as "1.0".
    const double value = quantity.value_or(1.0);
    QString text = QString::number(value, 'g', 15);
    // Whole numbers get a decimal: 2 becomes "2.0", while 2.5 stays. The tests for "e" and "n"
    // keep the suffix off exponents such as "1e+20" and off "inf" and "nan".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

QString medicationRouteText(const std::optional<std::string>& route) {
    if (!route || route->empty()) return {};
    const std::string key = PrescriptionDosing::kRoutePrefix + *route;
    for (const char* known : PrescriptionDosing::routeKeys())
        if (key == known) return translate(known);
    return translate(key);
}

QString medicationDoseText(const PrescriptionDetails& line) {
    return line.dose ? QString::fromStdString(PrescriptionPrint::printedNumber(&*line.dose)) : QString();
}

QString medicationTimeText(const ProductUsage& usage) {
    // MedicationDayGroups uses this text as its group key, so a change of the placeholder or the
    // pattern also changes the grouping.
    if (!usage.plannedDate) return QStringLiteral("--:--");
    return QString::fromStdString(DateTimeFormatting::formatPattern(*usage.plannedDate, "hh:mm a"));
}

BaseFilter MedicationCalendarModel::searchFilter(const std::string& parentVisitId) {
    BaseFilter filter;
    filter.setFilterAnd("parentVisitId", "EQ", Json(parentVisitId));
    filter.setRange(kPageCount, 0);
    filter.setSort(false, "dateCreated");
    return filter;
}

MedicationCalendarModel::MedicationCalendarModel(std::vector<ProductUsage> usages, const DateTime& now)
    : usages_(std::move(usages)) {
    // Without usages there are no labels either, not even a row for today.
    if (usages_.empty()) return;
    const DateTime today = now.startOfDay();
    // Both bounds start at now, so today lies in the span: with now on 10 March and usages on 8
    // and 9 March, the rows run from 03/08 to 03/10.
    DateTime earliest = now;
    DateTime latest = now;
    std::unordered_map<int, std::size_t> dayIndex;
    std::unordered_map<std::string, std::size_t> columnIndex;
    constexpr std::size_t kNoColumn = std::size_t(-1);
    std::vector<std::size_t> columnOf(usages_.size(), kNoColumn);
    for (std::size_t i = 0; i < usages_.size(); ++i) {
        const ProductUsage& usage = usages_[i];
        // A usage without a planned date is filed under today.
        const DateTime day = usage.plannedDate ? usage.plannedDate->startOfDay() : today;
        // The size before the push is the index the new day will get; for a known day the stored
        // index is kept. Days therefore stand in order of first appearance, not of date.
        const auto [at, added] = dayIndex.try_emplace(HIS_LOCAL::dayKey(day), days_.size());
        if (added) days_.push_back({day, HIS_LOCAL::labelOf(day), {}});
        days_[at->second].usages.push_back(i);
        // A usage without a prescription line counts for its day but gets no column, and so no
        // cell.
        if (usage.prescriptionDetail) {
            const std::string id = usage.prescriptionDetail->id.value_or(std::string());
            const auto [column, fresh] = columnIndex.try_emplace(id, columns_.size());
            // The index kept here belongs to a usage that has a prescription line; line() relies
            // on that when it dereferences.
            if (fresh) columns_.push_back({id, i, 0, 0});
            MedicationColumn& kept = columns_[column->second];
            ++kept.times;
            if (medicationStatus(usage) == MedicationStatus::Given) ++kept.given;
            columnOf[i] = column->second;
        }
        if (usage.plannedDate) {
            if (*usage.plannedDate < earliest) earliest = *usage.plannedDate;
            if (*usage.plannedDate > latest) latest = *usage.plannedDate;
        }
    }

    QDate first = HIS_LOCAL::dateOf(earliest);
    QDate last = HIS_LOCAL::dateOf(latest);
    if (last < first) std::swap(first, last);  // bounds of different zones
    std::unordered_map<int, int> rowOf;  // the first row of each label
    int row = 0;
    // The validity test also ends the loop: an invalid date sorts before valid ones and stays
    // invalid when days are added.
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1), ++row) {
        labels_.push_back(d.toString(QStringLiteral("MM/dd")));
        rowOf.try_emplace(HIS_LOCAL::labelKey(d.month(), d.day()), row);
    }

    std::vector<std::vector<MedicationCell>> byColumn(columns_.size());
    // Holds, per column, the day of its newest cell. Days are handled one after another, so a
    // different value means a new cell is due. If a day's usages fall in columns 0, 1, 0, column 0
    // gets one cell with two usages and column 1 a cell with one.
    std::vector<std::size_t> openCell(columns_.size(), kNoColumn);
    for (std::size_t d = 0; d < days_.size(); ++d) {
        const auto found = rowOf.find(HIS_LOCAL::labelKey(days_[d].day.month(), days_[d].day.day()));
        if (found == rowOf.end()) continue;
        for (std::size_t i : days_[d].usages) {
            const std::size_t c = columnOf[i];
            if (c == kNoColumn) continue;
            std::vector<MedicationCell>& cells = byColumn[c];
            if (openCell[c] != d) {
                cells.push_back({int(c), found->second, d, {}});
                openCell[c] = d;
            }
            cells.back().usages.push_back(i);
        }
    }
    // Flattening gives cells_ column by column, each column's cells in the order of days_.
    for (auto& cells : byColumn)
        for (auto& cell : cells) cells_.push_back(std::move(cell));
}

const PrescriptionDetails& MedicationCalendarModel::line(const MedicationColumn& column) const {
    // The reference points into this model and must not outlive it; the column has to come from
    // the same model.
    return *usages_.at(column.firstUsage).prescriptionDetail;
}

std::vector<ProductUsage> MedicationCalendarModel::usagesOf(const MedicationCell& cell) const {
    std::vector<ProductUsage> out;
    out.reserve(cell.usages.size());
    for (std::size_t i : cell.usages) out.push_back(usages_.at(i));
    return out;
}

std::vector<ProductUsage> MedicationCalendarModel::usagesOfDay(std::size_t day) const {
    std::vector<ProductUsage> out;
    // A day index out of range gives an empty list, whereas a bad index inside a cell throws from
    // at() above.
    if (day >= days_.size()) return out;
    out.reserve(days_[day].usages.size());
    for (std::size_t i : days_[day].usages) out.push_back(usages_[i]);
    return out;
}

MedicationDayGroups::MedicationDayGroups(std::vector<ProductUsage> usages) {
    std::stable_sort(usages.begin(), usages.end(), [](const ProductUsage& a, const ProductUsage& b) {
        // Planned usages come before unplanned ones, and two unplanned ones count as equal, so the
        // stable sort leaves them in their given order.
        if (!a.plannedDate || !b.plannedDate) return a.plannedDate.has_value() && !b.plannedDate.has_value();
        return *a.plannedDate < *b.plannedDate;
    });
    for (ProductUsage& usage : usages) {
        const QString time = medicationTimeText(usage);
        // Compared by text, so usages at 08:00:10 and 08:00:50 share the group "08:00 AM".
        auto group = std::find_if(groups_.begin(), groups_.end(),
                                  [&](const MedicationTimeGroup& g) { return g.time == time; });
        if (group == groups_.end()) {
            groups_.push_back({time, {}});
            // The push may reallocate groups_ and invalidate the iterator, so it is taken anew.
            group = groups_.end() - 1;
        }
        group->usages.push_back(std::move(usage));
    }
}

std::vector<ProductUsage> MedicationDayGroups::ordered() const {
    // Follows the groups, so the result has the same order as the grouped display.
    std::vector<ProductUsage> out;
    for (const MedicationTimeGroup& group : groups_)
        for (const ProductUsage& usage : group.usages) out.push_back(usage);
    return out;
}

} // namespace his
