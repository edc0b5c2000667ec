#pragma once

// A patient's laboratory results as a matrix: one row per analysis (the result's id), one column
// per distinct confirmation date, ascending. The holder fetches once and groups again without a
// request when another result type is chosen; the types met stay offered.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"

namespace his {

// The grouping of one list of results. Cells and rows point into the list they were made from.
class LabResultMatrix {
public:
    struct Row {
        std::string key;  // the result id ("" when absent)
        // (date column, index into the results), ascending by column, one per filled column.
        std::vector<std::pair<std::size_t, std::size_t>> cells;
        std::size_t last = 0;  // the last result met for the row: its name, unit and reference
    };

    // Results of another type than `typeId` (when given) are left out; results without a
    // confirmation date fill a last "no date" column after the dates; a later result of the same
    // row and column replaces an earlier one.
    static LabResultMatrix group(const std::vector<LabResultSimple>& results, const std::optional<std::string>& typeId);

    const std::vector<Row>& rows() const { return rows_; }
    // The index of the result in the row's date column, or nothing.
    std::optional<std::size_t> cell(std::size_t row, std::size_t column) const;
    const std::vector<DateTime>& dates() const { return dates_; }
    // Whether some result has no confirmation date: its column follows the dates.
    bool hasUndatedColumn() const { return undated_; }
    // The dates' columns and the "no date" column.
    std::size_t columnCount() const { return dates_.size() + (undated_ ? 1 : 0); }
    // The types met, in the order met: (type id, type name), "" for absent values.
    const std::vector<std::pair<std::string, std::string>>& types() const { return types_; }

private:
    std::vector<Row> rows_;
    std::vector<DateTime> dates_;
    bool undated_ = false;
    std::vector<std::pair<std::string, std::string>> types_;
};

// The points of a row's trend chart: each result whose text is a decimal number and that has a
// confirmation date, in the given order (x 0, y the number, the date as dateValue).
std::vector<ChartData> labTrendPoints(const std::vector<LabResultSimple>& results);
// The result text as a finite decimal number (blanks around it allowed), else nothing.
std::optional<double> labResultNumber(const std::optional<std::string>& text);

// The matrix dialog's state.
class TestResultsHolder : public QObject {
    Q_OBJECT
public:
    using Types = std::vector<std::pair<std::string, std::string>>;

    explicit TestResultsHolder(std::string patientId, std::optional<std::string> initialTypeId = std::nullopt,
                               QObject* parent = nullptr);

    // Fetches the patient's results and groups them; a failure shows the server's message (or
    // "Failed to fetch lab results.") and leaves an empty matrix.
    QCoro::Task<void> load();
    // Groups the fetched results again for the chosen type (none: all), without a request.
    void selectType(std::optional<std::string> typeId);

    bool loading() const { return loading_; }
    const std::string& patientId() const { return patientId_; }
    int revision() const { return revision_; }
    const std::optional<std::string>& selectedTypeId() const { return selectedTypeId_; }
    // Every type met since the dialog opened, in the order met; never cleared.
    const Types& types() const { return types_; }
    const std::vector<LabResultSimple>& results() const { return results_; }
    const LabResultMatrix& matrix() const { return matrix_; }
    // The results of one row, in the order of the date columns.
    std::vector<LabResultSimple> rowResults(std::size_t row) const;

signals:
    void changed();

private:
    void processData();

    std::string patientId_;
    std::optional<std::string> selectedTypeId_;
    bool loading_ = true;
    int revision_ = 0;
    Types types_;
    std::vector<LabResultSimple> results_;
    LabResultMatrix matrix_;
    LoadSlot fetch_{this};
};

} // namespace his
