#pragma once

// The ward's medication board: every planned administration of a period, one row per patient and
// one column per calendar day of the period. A period search overtaken by a newer one changes
// nothing.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

// One patient's row: the patient as last met and the usages of each day ("yyyy-MM-dd" of the
// local planned date), in reply order.
struct MedicationBoardRow {
    std::string patientId;
    Patient patient;
    std::map<std::string, std::vector<ProductUsage>> days;
};

struct MedicationBoard {
    std::vector<MedicationBoardRow> rows;  // in the order each patient first appears
    int leftOut = 0;                       // usages without a patient id, a planned date or a joined patient

    // The usages of a row's day; empty when there are none.
    const std::vector<ProductUsage>& usagesOf(std::size_t row, const std::string& dayKey) const;
};

// Groups usages by patient and local day of "plannedDate" in one pass; each one left out is
// logged.
MedicationBoard groupMedicationUsages(std::vector<ProductUsage> usages);
// Every calendar date from the first day to the last, both included, as "yyyy-MM-dd"; none when
// the last is before the first.
std::vector<std::string> medicationBoardDays(const DateTime& start, const DateTime& end);
// "plannedDate" BET the whole days of the period, 10,000 rows, newest created first.
BaseFilter medicationBoardFilter(const DateTime& start, const DateTime& end);

class MedicationBoardProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10000;
    static constexpr int kInitialDays = 7;

    // A week from today; searches at once.
    explicit MedicationBoardProvider(QObject* parent = nullptr);

    const DateTime& start() const { return start_; }
    const DateTime& end() const { return end_; }
    const std::vector<std::string>& days() const { return days_; }
    const MedicationBoard& board() const { return board_; }
    bool loading() const { return loading_; }

    // A new period: new columns, then its search.
    void onChangeDate(DateTime start, DateTime end);
    QCoro::Task<void> search();

signals:
    void changed();

private:
    DateTime start_;
    DateTime end_;
    std::vector<std::string> days_;
    MedicationBoard board_;
    bool loading_ = false;
    LoadSlot search_{this};
};

} // namespace his
