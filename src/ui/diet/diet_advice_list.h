#pragma once

// The diet advice list: every nutrition plan in one grid, ten a page, with three buttons per row:
// discontinue an open plan (after a confirmation), open the plan read-only, and open the
// patient's dietary logs.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/diet/diet_advice_table_state.h"
#include "core/diet/diet_records.h"

namespace his {

class AppTable;
class CustomPopUp;

class DietAdviceTable : public QWidget {
    Q_OBJECT
public:
    explicit DietAdviceTable(QWidget* parent = nullptr);
    ~DietAdviceTable() override;

    DietAdviceTableState& state() { return state_; }
    AppTable* table() const;
    // The discontinue confirmation while it is open.
    CustomPopUp* confirmation() const;

    void showReportsDialog(const QString& patientId);
    void showPlanDialog(const QString& id);
    void pausePlanDialog(const NutritionPlan& plan);

private:
    void restartTable();

    DietAdviceTableState state_;
    QPointer<AppTable> table_;
    QPointer<CustomPopUp> confirmation_;
};

class DietAdviceList : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/diet/adviceList";

    explicit DietAdviceList(QWidget* parent = nullptr);

    DietAdviceTable* adviceTable() const { return table_; }

private:
    DietAdviceTable* table_ = nullptr;
};

} // namespace his
