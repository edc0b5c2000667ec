#pragma once

// The ward's medication board: the period chooser over a grid of patients by days, the patient
// column and the day row fixed; each cell shows that patient's administrations of the day, and a
// tap opens the administration details of the cell.

#include <cstddef>
#include <string>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "core/inpatient/inpatient_records.h"
#include "core/nursing/medication_board_provider.h"

namespace his {

class AppSimpleCalendar;
class FrozenGridView;

// One patient's day: the administrations as calendar cards; a tap reports the cell.
class MedicationBoardCell : public QFrame {
    Q_OBJECT
public:
    MedicationBoardCell(std::size_t row, std::string dayKey, const std::vector<ProductUsage>& usages, QWidget* parent = nullptr);
    std::size_t row() const { return row_; }
    const std::string& dayKey() const { return dayKey_; }

signals:
    void tapped(std::size_t row, const std::string& dayKey);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    std::size_t row_;
    std::string dayKey_;
};

class NursingMedicationsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 170;
    static constexpr int kRowHeight = 200;
    static constexpr int kHeaderHeight = 30;

    explicit NursingMedicationsScreen(QWidget* parent = nullptr);

    MedicationBoardProvider& provider() { return provider_; }
    AppSimpleCalendar* periodChooser() const { return period_; }
    FrozenGridView* grid() const { return grid_; }
    // The cell of a row and day, or null.
    MedicationBoardCell* cell(std::size_t row, const std::string& dayKey) const;
    // Opens the details of one cell's administrations.
    void onTap(std::size_t row, const std::string& dayKey);

private:
    void render();
    FrozenGridView* buildGrid(QWidget* parent);

    MedicationBoardProvider provider_;
    AppSimpleCalendar* period_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* gridCard_ = nullptr;
    FrozenGridView* grid_ = nullptr;
};

} // namespace his
