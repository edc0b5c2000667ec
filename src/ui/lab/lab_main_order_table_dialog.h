#pragma once

// The collection dialog of one laboratory visit: its orders grouped by test type with ticks for
// the order, the group and all, the collection of the selection's specimens (C) and their labels
// (P), which make the barcodes still missing first.

#include <vector>

#include <QCoroTask>

#include "core/lab/lab_collection_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QCheckBox;
class QShortcut;

namespace his {

class AppSolidButton;

class LabMainOrderTableDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    LabMainOrderTableDialog(QWidget* parent, LabVisit visit, LabOrderGroups groups);

    // Opens the dialog over the window and waits until it closes.
    static QCoro::Task<void> open(QWidget* parent, LabVisit visit, LabOrderGroups groups);

    LabCollectionState& state() { return *state_; }
    AppSolidButton* printButton() const { return print_; }
    AppSolidButton* collectButton() const { return collect_; }
    QCheckBox* selectAllBox() const { return all_; }
    QCheckBox* groupBox(std::size_t group) const { return groupBoxes_.at(group); }
    QCheckBox* orderBox(std::size_t group, std::size_t row) const { return orderBoxes_.at(group).at(row); }
    QWidget* spinner() const { return spinner_; }

    QCoro::Task<void> collectSpecimen();
    QCoro::Task<void> printBarcode();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTable();
    void refresh();

    LabCollectionState* state_;
    AppSolidButton* print_ = nullptr;
    AppSolidButton* collect_ = nullptr;
    QWidget* spinner_ = nullptr;
    QCheckBox* all_ = nullptr;
    std::vector<QCheckBox*> groupBoxes_;
    std::vector<std::vector<QCheckBox*>> orderBoxes_;
    bool focused_ = false;
};

} // namespace his
