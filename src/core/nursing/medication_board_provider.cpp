/*
 * Loads the planned product usages of a period and arranges them as a board of patients by
 * calendar days. A change of dates recomputes the day columns, signals, and starts a search whose
 * reply is grouped into rows. Columns and cells meet through the day text: medicationBoardDays and
 * groupMedicationUsages must write it in the same form, since usagesOf looks cells up by it. A
 * search empties the board first and fills it only if its ticket is still current.
 */
#include "core/nursing/medication_board_provider.h"

#include <exception>
#include <utility>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/base/log.h"
#include "core/inpatient/ipd_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

void logLeftOut(const ProductUsage& usage) {
    diag::print("Medication board: usage " + usage.id.value_or("(no id)") +
                " left out: it names no patient, no planned date or no joined patient");
}

} // namespace HIS_LOCAL
} // namespace

// Returns a reference, so the empty case needs a list that outlives the call; the static one
// serves that. A reference to a found list lasts only until the board is replaced, which happens
// at each search.
const std::vector<ProductUsage>& MedicationBoard::usagesOf(std::size_t row, const std::string& dayKey) const {
    static const std::vector<ProductUsage> none;
    if (row >= rows.size()) return none;
    const auto found = rows[row].days.find(dayKey);
    return found == rows[row].days.end() ? none : found->second;
}

MedicationBoard groupMedicationUsages(std::vector<ProductUsage> usages) {
    MedicationBoard board;
    // Holds row indexes and not pointers, because adding a row may move the others in memory.
    std::unordered_map<std::string, std::size_t> rowOf;
    for (ProductUsage& usage : usages) {
        if (!usage.patientId || !usage.plannedDate || !usage.patient) {
            HIS_LOCAL::logLeftOut(usage);
            ++board.leftOut;
            continue;
        }
        // Taken before the usage is moved into its row at the end of the loop body.
        const std::string dayKey = usage.plannedDate->toLocal().toDateString();
        // The size before the insertion is the index the new row will get. For a known patient
        // emplace changes nothing and returns the existing index: usages of A, B, A go to rows 0,
        // 1, 0.
        const auto [at, added] = rowOf.emplace(*usage.patientId, board.rows.size());
        if (added) board.rows.push_back(MedicationBoardRow{*usage.patientId, *usage.patient, {}});
        MedicationBoardRow& row = board.rows[at->second];
        // The latest record of the patient is shown; the row keeps its place.
        if (!added) row.patient = *usage.patient;
        row.days[dayKey].push_back(std::move(usage));
    }
    return board;
}

// Both ends are cut to the start of their day, so the time of day cannot drop the last column: 1
// March 18:00 to 3 March 09:00 gives three dates.
std::vector<std::string> medicationBoardDays(const DateTime& start, const DateTime& end) {
    std::vector<std::string> days;
    const DateTime last = end.startOfDay();
    for (DateTime day = start.startOfDay(); day <= last; day = day.addDays(1)) days.push_back(day.toDateString());
    return days;
}

BaseFilter medicationBoardFilter(const DateTime& start, const DateTime& end) {
    BaseFilter filter;
    filter.setFilterAnd("plannedDate", "BET", Json(Helper::dateToBaseFilterBet(start, end)));
    filter.setRange(MedicationBoardProvider::kPageSize, 0);
    filter.setSort(false, "dateCreated");
    return filter;
}

MedicationBoardProvider::MedicationBoardProvider(QObject* parent) : QObject(parent) {
    const DateTime now = Clock::now();
    // Both ends are included, so adding one day less than kInitialDays gives 7 columns.
    onChangeDate(now, now.addDays(kInitialDays - 1));
}

void MedicationBoardProvider::onChangeDate(DateTime start, DateTime end) {
    start_ = start;
    end_ = end;
    days_ = medicationBoardDays(start_, end_);
    emit changed();
    (void)search();
}

QCoro::Task<void> MedicationBoardProvider::search() {
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    // Emptied before the signal, so rows of the previous period do not stand under the new columns
    // while loading.
    board_ = MedicationBoard();
    emit changed();
    ListResponse<ProductUsage> page;
    try {
        page = co_await IpdRepoImpl::instance().searchProductUsage(medicationBoardFilter(start_, end_));
    } catch (const std::exception&) {
        // A failed search ends like an empty reply: a board without rows, and no error kept.
        page = ListResponse<ProductUsage>();
    }
    if (!ticket) co_return;
    board_ = groupMedicationUsages(std::move(page.data));
    loading_ = false;
    emit changed();
}

} // namespace his

#include "moc_medication_board_provider.cpp"
