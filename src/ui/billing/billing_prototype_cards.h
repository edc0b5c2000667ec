#pragma once

// Sample cards of the patient's payment information: the deposits and the outstanding balances,
// each a titled card over a grid of fixed sample rows that no request fills. The rows are
// insurance-agency records used only to carry the sample texts the grid reads by key.

#include <QString>
#include <QWidget>

namespace his {

class AppSolidButton;
class AppTable;

class AppDeposit : public QWidget {
    Q_OBJECT
public:
    explicit AppDeposit(QWidget* parent = nullptr);
    AppTable* table() const { return table_; }
    AppSolidButton* addButton() const { return add_; }
    // The pop-up's "Intended Use" text, kept while the card lives.
    const QString& intendedUse() const { return intendedUse_; }

    // "Add deposit": the sample pop-up of a deposit. Its "Pay" is shown disabled: the sample
    // pays nothing.
    void openAddDeposit();

private:
    AppTable* table_ = nullptr;
    AppSolidButton* add_ = nullptr;
    QString intendedUse_;
};

class OutstandingBalance : public QWidget {
    Q_OBJECT
public:
    explicit OutstandingBalance(QWidget* parent = nullptr);
    AppTable* table() const { return table_; }
    AppSolidButton* receivablesButton() const { return receivables_; }

private:
    AppTable* table_ = nullptr;
    AppSolidButton* receivables_ = nullptr;
};

} // namespace his
