#pragma once

// The registration's insurance section: the loading view until the insurer search answers, then
// the title and the fixed table of rows with the add pop-up, editing in place and deleting.

#include <vector>

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include "core/patient/insurance_table_state.h"
#include "ui/common/json_form/form_description.h"

class QVBoxLayout;

namespace his {

class EMRPopUp;
class FixedTable;

class InsuranceTable : public QWidget {
    Q_OBJECT
public:
    // `titles`: one per column but the last (the add button's).
    InsuranceTable(std::vector<InsuranceModel> rows, QStringList titles, QWidget* parent = nullptr);

    InsuranceTableState& state() { return state_; }
    // The add pop-up's six descriptions (empty until the insurer search answered).
    const FormDescriptions& descriptions() const { return descriptions_; }
    FixedTable* table() const { return table_; }
    QCoro::Task<void> onAdd();

protected:
    // Cell widths follow the window the table is shown in.
    void showEvent(QShowEvent* event) override;

signals:
    void rowsChanged(const std::vector<InsuranceModel>& rows);

private:
    void buildDescriptions();
    InsuranceChoice chosen() const;
    void save(EMRPopUp& popup);
    void render();
    std::vector<std::function<QWidget*(const int&)>> cellBuilders();

    InsuranceTableState state_;
    QStringList titles_;
    FormDescriptions descriptions_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    FixedTable* table_ = nullptr;
};

} // namespace his
