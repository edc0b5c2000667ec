#pragma once

// "Results Review": a patient's laboratory results as a matrix, 80 % of the window wide: the
// result types to choose from above (the chosen one marked; choosing it again shows every type)
// and the matrix below. The matrix is one grid: the analysis (2 shares of the width), the dates'
// 100 px columns, the unit and the reference range (1 share each), so the dates and the results
// scroll sideways together. A tap on an analysis opens its trend chart.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/lab/lab_result_matrix.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QAbstractButton;
class QHBoxLayout;
class QTableView;

namespace his {

class LabResultMatrixModel;

class TestResultsDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // Starts the fetch at once.
    TestResultsDialog(QWidget* parent, std::string patientId, std::optional<std::string> initialTypeId = std::nullopt);

    TestResultsHolder& holder() { return holder_; }
    LabResultMatrixModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    // The type chips, in the order of the holder's types.
    QList<QAbstractButton*> typeChips() const;
    // Opens the trend chart of a matrix row.
    void openRow(int row);

    static constexpr int kDateColumnWidth = 100;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    // The shares of the fixed columns and the dates' widths, the unit and reference after the dates.
    void layoutColumns();

    TestResultsHolder holder_;
    LabResultMatrixModel* model_;
    QTableView* table_;
    QWidget* chips_;
    QHBoxLayout* chipsLayout_;
};

// One analysis's results in a 500 × 300 box: the list (ward, "dd/MM/yyyy", result with its mark,
// unit, reference) and below it the chart of the numeric results over their dates.
class TestResultGraphDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 300;
    static constexpr int kChartHeight = 350;

    TestResultGraphDialog(QWidget* parent, QString title, std::vector<LabResultSimple> results);

    const std::vector<ChartData>& chartData() const { return chartData_; }
    QWidget* chartCard() const { return chart_; }
    QTableView* table() const { return table_; }

private:
    std::vector<LabResultSimple> results_;
    std::vector<ChartData> chartData_;
    QWidget* chart_;
    QTableView* table_;
};

// Opens the matrix dialog; ends when it has closed.
QCoro::Task<void> showTestResults(QWidget* parent, std::string patientId, std::optional<std::string> initialTypeId = std::nullopt);

} // namespace his
