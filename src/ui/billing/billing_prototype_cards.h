#pragma once

// Prototype cards of the billing tab: the patient's deposits and outstanding balances, each a
// titled card over fixed sample rows that no request fills.

#include <QWidget>

namespace his {

class FixedTable;

class AppDeposit : public QWidget {
    Q_OBJECT
public:
    explicit AppDeposit(QWidget* parent = nullptr);
    FixedTable* table() const { return table_; }

private:
    FixedTable* table_;
};

class OutstandingBalance : public QWidget {
    Q_OBJECT
public:
    explicit OutstandingBalance(QWidget* parent = nullptr);
    FixedTable* table() const { return table_; }

private:
    FixedTable* table_;
};

} // namespace his
